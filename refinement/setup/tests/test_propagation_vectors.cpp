// Propagation vectors of a phase: the equivalence of k and -k for every
// lattice letter (2k a reciprocal-lattice vector of the centring), the
// repeated vectors of an augmented list, and the listing lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

class PropagationVectors : public obs_test::Obs_Fixture {};

void phase(const char* letter, const std::vector<std::array<float, 3>>& ks, bool augmented) {
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Space_Group.Bravais_Letter = letter;
  ph.Nvk = static_cast<int>(ks.size());
  ph.Nvk_Opposites = augmented ? "Y" : "N";
  auto& pl = tables::Phase_Line_Tables(1);
  for (std::size_t i = 0; i < ks.size(); ++i) {
    pl.Vk[i + 1] = ks[i];
    pl.Vk_Code[i + 1] = {0, 0, 0};
  }
}

}  // namespace

TEST_F(PropagationVectors, EquivalenceForEveryLattice) {
  // 2k must be integral and satisfy the centring's reflection condition.
  const struct {
    const char* lattice;
    std::array<float, 3> k;
    int equivalent;
  } cases[] = {{"P", {0.5f, 0, 0}, 1}, {"P", {0.5f, 0.5f, 0.5f}, 1}, {"P", {0.3f, 0, 0}, 0},
               {"I", {0.5f, 0, 0}, 0},  {"I", {0.5f, 0.5f, 0}, 1},   {"I", {1, 0, 0}, 1},
               {"C", {0.5f, 0, 0}, 0},  {"C", {0, 0, 0.5f}, 1},      {"C", {0.5f, 0.5f, 0}, 1},
               {"A", {0, 0.5f, 0}, 0},  {"A", {0.5f, 0, 0}, 1},      {"B", {0, 0.5f, 0}, 1},
               {"B", {0, 0, 0.5f}, 0},  {"F", {0.5f, 0, 0}, 0},      {"F", {0.5f, 0.5f, 0.5f}, 1},
               {"F", {1, 0, 0}, 1},     {"R", {0, 0, 1.5f}, 1},      {"R", {0, 0, 0.5f}, 0},
               {"R", {0.5f, 0, 0}, 0}};
  for (const auto& c : cases) {
    phase(c.lattice, {c.k}, false);
    setup::List_Propagation_Vectors(1);
    EXPECT_EQ(tables::Vector_Equivalence[1][1], c.equivalent) << c.lattice << " " << c.k[0] << " " << c.k[1] << " " << c.k[2];
  }
}

TEST_F(PropagationVectors, AugmentedListsAndListing) {
  // Nvk -2 in a primitive lattice: k1 = (0,0,1/2), k2 = (0.1,0,0), then -k1
  // (not used: it repeats k1) and -k2 (used).
  phase("P", {{0, 0, 0.5f}, {0.1f, 0, 0}, {0, 0, -0.5f}, {-0.1f, 0, 0}}, true);
  setup::List_Propagation_Vectors(1);
  const auto out = listing();
  const std::vector<std::string> expected = {
      "",
      " => The list of [K] vectors has been augmented with [-K]",
      "",
      "",
      " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower if some Ks are equivalent to -K",
      " => Vector [K]:   1  0.0000  0.0000  0.5000",
      "          Code:   1    0.00    0.00    0.00",
      " => Vector [K]:   2  0.1000  0.0000  0.0000",
      "          Code:   2    0.00    0.00    0.00",
      " => Vector [K]:   3  0.0000  0.0000 -0.5000 -> Not used (eq. to a previous k-vector)",
      "          Code:   3    0.00    0.00    0.00",
      " => Vector [K]:   4 -0.1000  0.0000  0.0000",
      "          Code:   4    0.00    0.00    0.00"};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(tables::Vector_Equivalence[1][3], 1);
  EXPECT_EQ(tables::Vector_Equivalence[1][4], 0);
}

TEST_F(PropagationVectors, PositiveNvkUsesEveryVector) {
  phase("P", {{0.5f, 0, 0}}, false);
  setup::List_Propagation_Vectors(1);
  const auto out = listing();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], " => Number of propagation vectors [K] =   1");
  EXPECT_EQ(out[2], " => Vector [K]:   1  0.5000  0.0000  0.0000");
  EXPECT_EQ(tables::Vector_Equivalence[1][1], 1);
}

TEST_F(PropagationVectors, MagneticCountsAndSymmetryFileHeadings) {
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Nat = 3;
  ph.Dis = 2;
  ph.Mom = 1;
  setup::List_Magnetic_Phase_Counts(1);
  const auto out = listing();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], " => Number of atoms:    3");
  EXPECT_EQ(out[1], " => Number   of   distance    constraints:    2");
  EXPECT_EQ(out[2], " => Number of magnetic moment constraints:    1");
}

// Beside the operators of a magnetic phase with propagation vectors, the
// listing says that their translations are used as written (the structure
// factors of satellites depend on it); without vectors it says nothing.
TEST_F(PropagationVectors, OperatorTranslationsAsWrittenAreStatedBesideTheOperators) {
  // The listing accumulates: the note once after the phase with a vector,
  // no second one after the same phase without vectors.
  for (int nvk : {1, 0}) {
    auto& ph = tables::Phase_Tables(1);
    ph = tables::Phase_Entry{};
    symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
    ph.Nvk = nvk;
    tables::Phase_Line_Tables(1).Vk[1] = {0.0f, 0.0f, 0.5f};
    setup::List_Magnetic_Phase_Group(1);
    const auto out = listing();
    int said = 0;
    for (std::size_t i = 0; i + 2 < out.size(); ++i)
      if (out[i] == " => With propagation vectors each operator's translation t is used as written") {
        ++said;
        EXPECT_EQ(out[i + 1], "    on its line: the image of an atom at x is at R x + t, not reduced into the");
        EXPECT_EQ(out[i + 2], "    cell, so writing +1/2 or -1/2 in a translation can change the satellites.");
      }
    EXPECT_EQ(said, 1) << nvk;
  }
}
