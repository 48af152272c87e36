/*
 * Checks how the atom step moves the slots of a one-atom phase and prints them, and how a phase is
 * classified from its table entries. Each test starts from a fixture that resets the shared job
 * tables; refine then ties slots to parameters, and only after that is the update called, since it
 * reads both. The results are compared as exact text from unit 7 (main listing), unit 8 (summary)
 * and unit 2 (archive), so a changed column width fails here too.
 */
#include "refinement/results/atom_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job_fixture.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

struct Fixture {
  test::Job_Fixture job{4};
  test::Listing_Files files;
  Fixture() {
    auto& S = results::Cycle_Results_State;
    S.Main_Switch = S.Summary_Switch = true;
    tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
    tables::Phase_Pattern_Tables(1, 1).Nref = 9;
    tables::Pattern_Tables(1).Lambda1 = tables::Pattern_Tables(1).Lambda2 = 1.0f;
    auto& ph = tables::Phase_Tables(1);
    ph.Name = "Layers";
    ph.Spg_Symbol = "P 1";
    ph.Nat = 1;
    tables::Atom_Tables(1) = tables::Atom_Entry{};
    tables::Atom_Tables(1).Label = "C1";
    // This multiplicity is the closing 2 of the summary line.
    tables::Atom_Multiplicity[1] = 2;
  }
};

// The multiplier of 1 makes the slot's shift equal vx and its sigma sqrt(rjac), so 6.25 stands for
// a sigma of 2.5.
void refine(int slot, int k, float value, float vx, float rjac) {
  auto& a = tables::Atom_Tables(1);
  a.Value[static_cast<std::size_t>(slot)] = value;
  a.Code[static_cast<std::size_t>(slot)] = 1.0f;
  a.Number[static_cast<std::size_t>(slot)] = k;
  test::solution(k, vx, rjac);
}

}  // namespace

// LAYER_B: y, its shift and its sigma listed times b in both listings, the
// archive keeping the fraction; a coordinate sigma of 0.5 gives 50000, which
// I4 shows as asterisks; an occupancy sigma of 2.5 shows 999.
TEST(AtomResults, LayerFactorsAndListedSigmas) {
  Fixture f;
  tables::Phase_Tables(1).Layer_Axis = 2;
  // The three lengths differ so that a wrong axis shows: with b = 20, y 0.26, shift 0.01 and sigma
  // 0.0001 list as 5.2, 0.2 and 0.002.
  tables::Phase_Cell[1].Lengths = {3.0f, 20.0f, 4.0f};
  refine(1, 1, 0.1f, 0.0f, 0.25f);    // sigma(x) 0.5
  refine(2, 2, 0.25f, 0.01f, 1.0e-8f);  // y 0.26, sigma 1e-4: times 20
  refine(5, 3, 0.5f, 0.0f, 6.25f);    // sigma(occ) 2.5
  tables::Atom_Tables(1).Value[4] = 1.5f;
  tables::Job_Controls.Rpa = 1;
  results::Update_Atom_Parameters(1, 0);
  const auto out = f.files.lines(7);
  // The occupancy sigma of 2.5 is capped just below 1 for printing, which five decimals round to
  // 1.00000.
  EXPECT_EQ(out.back(),
            " C1       0.10000 0.00000 0.50000  5.20000 0.20000 0.00200  0.00000 0.00000 0.00000  1.50000 0.00000 "
            "0.00000  0.50000 0.00000 1.00000");
  const auto sum = f.files.lines(8);
  EXPECT_EQ(sum.back(), " C1      0.10000(****)  5.20000( 200)  0.00000(   0)  1.500(  0)  0.500(999)    2");
  const auto rpa = f.files.lines(2);
  EXPECT_EQ(rpa[4], "ATOM C1       0.10000   0.26000   0.00000   1.50000   0.50000  0  0    0");
  EXPECT_EQ(rpa[5], "SIGM        0.50000   0.00010   0.00000   0.00000   1.00000");
  // The cap belongs to the text; the run array keeps the full sigma.
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.SVALX(3), 2.5f);
}

TEST(AtomResults, RigidBodyAnglesInDegreesOrAsStored) {
  for (int vek : {0, 1}) {
    // A new fixture for each pass: the update changes the tables and adds to the listings, so a
    // second pass on the same one would read the first pass's state.
    Fixture f;
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = 4;
    auto& a = tables::Atom_Tables(1);
    a.Vek = vek;
    refine(7, 1, 0.5f, 0.0f, 1.0e-6f);  // Theta 0.5 rad, sigma 0.001
    a.Value[8] = 1.0f;
    results::Update_Atom_Parameters(1, 0);
    const auto out = f.files.lines(7);
    const auto sum = f.files.lines(8);
    if (vek == 0) {
      EXPECT_EQ(out.back(), "          0.50000 0.00000 0.00100  1.00000 0.00000 0.00000");
      EXPECT_EQ(sum.back(), "         0.50000( 100) 1.00000(   0)");
    } else {
      EXPECT_EQ(out.back(), "           28.648   0.000   0.057   57.296   0.000   0.000");
      // In degrees the summary has three decimals, so the sigma 0.001 rad = 0.0573 degrees shows
      // as 57; as stored, with five decimals, it shows as 100.
      EXPECT_EQ(sum.back(), "          28.648(  57)  57.296(   0)");
    }
    EXPECT_EQ(out[5], " Atom        x1     dx1     sx1       y2     dy2     sy2       z3     dz3     sz3       b4     "
                      "db4     sb4     o5     do5     so5");
    EXPECT_EQ(out[6], "          Thet7     dP7     sT7     Phi8     dP8     sP8");
  }
}

TEST(AtomResults, PhaseKinds) {
  Fixture f;
  // Inputs first, then the expected answers. In these rows 8 slots go with a structure and 5 with
  // the other kinds; Jbt -1 and -10 are spherical, while -6 alone is not.
  const struct {
    int jbt, isy, depmat;
    bool structure, pm;
    int slots, spherical;
  } rows[] = {
      {0, 0, 0, true, false, 8, 0},   {1, 0, 0, false, false, 5, 0},   {-1, 0, 0, false, false, 5, 1},
      {2, 0, 0, true, true, 8, 0},    {10, 2, 0, false, false, 5, 0},  {-10, 2, 0, false, false, 5, 1},
      {15, 0, 1, false, false, 5, 0}, {-6, 0, 0, false, false, 5, 0},  {4, 0, 0, true, false, 8, 0},
  };
  // The rows share one fixture, so all three inputs are written on each pass; otherwise the Isy 2
  // of the Jbt 10 rows would carry over into the next ones.
  for (const auto& r : rows) {
    tables::Phase_Tables(1).Jbt = r.jbt;
    tables::Phase_Tables(1).Isy = r.isy;
    tables::Phase_Symmetry_Tables(1).DepMat = r.depmat;
    const auto k = results::Classify_Phase(1);
    EXPECT_EQ(k.structure, r.structure) << r.jbt;
    EXPECT_EQ(k.profile_matching, r.pm) << r.jbt;
    EXPECT_EQ(k.slot_count, r.slots) << r.jbt;
    EXPECT_EQ(k.spherical, r.spherical) << r.jbt;
  }
  // Jbt -6 becomes spherical when an atom has slot 12 above 1.
  tables::Phase_Tables(1).Jbt = -6;
  tables::Atom_Tables(1).Value[12] = 1.5f;
  EXPECT_EQ(results::Classify_Phase(1).spherical, 1);
}
