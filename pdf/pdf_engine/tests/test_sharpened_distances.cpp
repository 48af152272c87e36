// The choice of the sharpened pairs by restraints, by the distances within
// the asymmetric unit and for every pair, phase by phase, and its listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/refinement_codes/restraints.h"
#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {
namespace {

namespace rc = refinement_codes;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Phase 1: C1, C2 1.5 apart and O1 2.0 from C1; phase 2: N1 with N2 at 2.03
// and N3 at 2.04. Restraints: phase 1 C1-C2 1.54 and O1-C1 2.0; phase 2
// N1-N2 and N1-N3, both 1.54 (their atoms numbered in phase 2's list).
void setup(int mode1, int mode2) {
  Phase_In p1;
  p1.cell = {10, 10, 10, 90, 90, 90};
  p1.atoms = {{"C1", "C", 0, 0, 0, 1, 0.5f}, {"C2", "C", 0.15f, 0, 0, 1, 0.5f}, {"O1", "O", 0, 0.2f, 0, 1, 0.5f}};
  p1.sharpf = 0.5f;
  p1.mode = mode1;
  Phase_In p2;
  p2.cell = {8, 8, 8, 90, 90, 90};
  p2.atoms = {{"N1", "N", 0, 0, 0, 1, 0.5f}, {"N2", "N", 0, 0, 0.25375f, 1, 0.5f},
              {"N3", "N", 0, 0.255f, 0, 1, 0.5f}};
  p2.sharpf = 0.8f;
  p2.model = "EXPONENT";
  p2.mode = mode2;
  Pattern_In pin;
  pin.npts = 10;
  setup_job(pin, {p1, p2});
  auto& run = prd::Pdf_Run_Data;
  run.dist_restraint_counts = {2, 2};
  rc::Dist_Restraints.assign(4, {});
  rc::Dist_Restraints[0].Dobs = 1.54f;
  rc::Dist_Restraints[0].Atoms = {1, 2};
  rc::Dist_Restraints[1].Dobs = 2.0f;
  rc::Dist_Restraints[1].Atoms = {3, 1};
  rc::Dist_Restraints[2].Dobs = 1.54f;
  rc::Dist_Restraints[2].Atoms = {1, 2};
  rc::Dist_Restraints[3].Dobs = 1.54f;
  rc::Dist_Restraints[3].Atoms = {1, 3};
  rc::Num_Dist_Restraints = 4;
}

// The marked pairs as "phase:asym-cell" words.
std::string marked() {
  const auto& t = Sharpened_Pair_Table;
  std::string s;
  for (int f = 1; f <= t.nphase; ++f)
    for (int i = 1; i <= t.nasym; ++i)
      for (int j = 1; j <= t.ncell; ++j)
        if (t(j, i, f)) s += std::to_string(f) + ":" + std::to_string(i) + "-" + std::to_string(j) + " ";
  return s;
}

// Each test writes its own file: CTest runs them side by side.
std::string choose(const std::vector<int>& modes, bool write_file, const char* code = "modes") {
  std::string out;
  EXPECT_EQ(run_caught([&] { Write_Sharpened_Distances(modes, code, write_file); }, out), -1) << out;
  return marked();
}

TEST(SharpenedDistances, EachPhaseByItsOwnRestraintsAndMode) {
  const struct {
    int mode1, mode2;
    std::string marked;
  } cases[] = {
      // Restraints: the first atom as the asymmetric-unit atom only; phase 2
      // by its own two restraints (2.03 against 1.54 matches, 2.04 not).
      {1, 1, "1:1-2 1:3-1 2:1-2 "},
      // Within the asymmetric unit: (I, J) with I < J, within 0.5.
      {2, 2, "1:1-2 1:1-3 1:2-3 2:1-2 2:1-3 2:2-3 "},
      // Every pair of a phase; the other mode keeps its own column.
      {3, 4, "1:1-1 1:1-2 1:1-3 1:2-1 1:2-2 1:2-3 1:3-1 1:3-2 1:3-3 "},
      {1, 3, "1:1-2 1:3-1 2:1-1 2:1-2 2:1-3 2:2-1 2:2-2 2:2-3 2:3-1 2:3-2 2:3-3 "},
      {3, 9, "1:1-1 1:1-2 1:1-3 1:2-1 1:2-2 1:2-3 1:3-1 1:3-2 1:3-3 "},
  };
  for (const auto& c : cases) {
    setup(c.mode1, c.mode2);
    EXPECT_EQ(choose({c.mode1, c.mode2}, false), c.marked) << c.mode1 << " " << c.mode2;
    // Writing the file changes nothing in the table.
    EXPECT_EQ(choose({c.mode1, c.mode2}, true), c.marked) << c.mode1 << " " << c.mode2;
  }
}

TEST(SharpenedDistances, TheListingFile) {
  // Both phases by their own restraints; then every pair of phase 1, the
  // intramolecular pairs of phase 2, and no restraint-mode lines at all
  // when no phase has restraints.
  setup(1, 1);
  choose({1, 1}, true, "sharp");
  const std::string restraints = slurp("sharp_dist_sharp.out");
  setup(3, 2);
  prd::Pdf_Run_Data.dist_restraint_counts = {0, 0};
  choose({3, 2, 1}, true, "sharp");
  const std::string all_and_intra = slurp("sharp_dist_sharp.out");
  EXPECT_EQ(restraints + "----\n" + all_and_intra, slurp(std::string(QV_TEST_DATA_DIR) + "/sharp_dist.golden"));
}

TEST(SharpenedDistances, IntramolecularList) {
  setup(2, 2);
  std::vector<float> dist;
  std::vector<std::string> l1, l2;
  int n = 0;
  List_Intra_Distances(2, dist, n, l1, l2, 2);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(l1, (std::vector<std::string>{"N1", "N1", "N2"}));
  EXPECT_EQ(l2, (std::vector<std::string>{"N2", "N3", "N3"}));
  EXPECT_NEAR(dist[0], 2.03f, 1e-5);
  EXPECT_NEAR(dist[1], 2.04f, 1e-5);
  EXPECT_NEAR(dist[2], std::hypot(2.03f, 2.04f), 1e-5);
}

TEST(SharpenedDistances, RefusesRestraintsItCannotResolve) {
  setup(1, 1);
  rc::Dist_Restraints[3].Atoms = {1, 7};
  std::string out;
  EXPECT_EQ(run_caught([] { Write_Sharpened_Distances({1, 1}, "none", false); }, out), 1);
  EXPECT_NE(out.find("Distance restraint 2 of phase 2 names an atom outside its asymmetric unit"), std::string::npos)
      << out;
  setup(1, 1);
  rc::Num_Dist_Restraints = 3;
  EXPECT_EQ(run_caught([] { Write_Sharpened_Distances({1, 1}, "none", false); }, out), 1);
  EXPECT_NE(out.find("Phase 2 has 2 distance restraints, of which the restraint list holds 1"), std::string::npos)
      << out;
  rc::Dist_Restraints.clear();
  rc::Num_Dist_Restraints = 0;
}

}  // namespace
}  // namespace qv::pdf_engine::testing
