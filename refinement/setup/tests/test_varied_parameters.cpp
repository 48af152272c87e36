// The list of varied parameters, the end of the preliminary calculations and
// the integrated-intensity steps of the last stage.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "library/structure/chem_tables.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/names/all_param_names.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/tests/listing_support.h"
#include "refinement/tables/phase_symmetry_tables.h"

using namespace qv;
using listing_test::Listing_Fixture;

namespace {

// Drives the set-up calls on small hand-filled global tables and checks what they leave in the
// tables, the listing and the messages. A test writes parameter numbers and values into slots,
// names them with Name_Refined_Parameters, then lets List_Varied_Parameters copy values to VALX
// and print them. The Flipping tests use that second call for another effect: it decides whether a
// later rescaling may run, so it comes before the pattern steps. The tables and arrays are shared
// state, so the fixtures refill what a test depends on, and the order of calls inside a test
// matters.
class Varied : public Listing_Fixture {
 protected:
  void SetUp() override {
    Listing_Fixture::SetUp();
    tables::Phase_Symmetry_Tables = tables::Phase_Symmetry_Tables_Type{};
    tables::Job_Controls.Codes_Split = true;
  }
  // Phase 1 of pattern 1 with its six cell slots numbered 1 to 6.
  void cell_job(int laue) {
    // Slots 6 to 11 carry parameters 1 to 6 with values 0.1 to 0.6: slot 8, for instance, is
    // parameter 3 with 0.3. VALX is preset to 9.0, a value no slot holds, so an element still at
    // 9.0 was not copied.
    auto& jc = tables::Job_Controls;
    jc.Nph = 1;
    jc.Number_Of_Refined_Parameters = 6;
    tables::Phase_Symmetry_Tables(1).Laue_Class_Number = laue;
    for (int s = 6; s <= 11; ++s) {
      tables::Phase_Parameters.Number(1, s, 1) = s - 5;
      tables::Phase_Parameters.Value(1, s, 1) = 0.1f * static_cast<float>(s - 5);
      dimensions::Refinement_Arrays.VALX(s - 5) = 9.0f;
    }
  }
  bool message(const std::string& text) const {
    // A stored message ends in a carriage return and line feed, and the whole entry must match,
    // not a part of it.
    return std::find(messages.begin(), messages.end(), text + "\r\n") != messages.end();
  }
};

TEST_F(Varied, HexagonalCellCopiesOnlyAAndC) {
  cell_job(12);  // 6/mmm
  setup::Name_Refined_Parameters();
  setup::List_Varied_Parameters();
  auto& valx = dimensions::Refinement_Arrays.VALX;
  EXPECT_FLOAT_EQ(valx(1), 0.1f);
  // With class 12 only parameters 1 and 3 are taken from their slots; the 9.0 here is the preset
  // value left in place.
  EXPECT_FLOAT_EQ(valx(2), 9.0f);
  EXPECT_FLOAT_EQ(valx(3), 0.3f);
  for (int k = 4; k <= 6; ++k) EXPECT_FLOAT_EQ(valx(k), 9.0f);
  const auto o = out_text();
  const std::string dashes(62, '-');
  const std::string head = "\n     " + dashes + "\n      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:\n     " +
                           dashes + "\n\n";
  EXPECT_EQ(o.substr(0, head.size()), head);
  EXPECT_TRUE(has_line(listing(), "      ->  Parameter number    1   -> Symbolic Name:      Cell_A_ph1_pat1"
                                  "    0.10000000E+00"));
  // The listing prints VALX, not the slot: parameter 2 appears as 9.0 although its slot holds 0.2.
  EXPECT_TRUE(has_line(listing(), "      ->  Parameter number    2   -> Symbolic Name:      Cell_B_ph1_pat1"
                                  "    0.90000000E+01"));
  EXPECT_EQ(listing().back(), "  ");
  EXPECT_TRUE(message(" => End of preliminary calculations !"));
  // Any other class copies all six.
  cell_job(3);
  setup::List_Varied_Parameters();
  EXPECT_FLOAT_EQ(valx(6), 0.6f);
}

TEST_F(Varied, ChiralFractionIsNamedInItsOwnSlot) {
  // A magnetic phase refining its scale and the chiral fraction it reads
  // after its propagation vectors (the last phase slot).
  auto& jc = tables::Job_Controls;
  jc.Nph = 1;
  jc.Number_Of_Refined_Parameters = 2;
  tables::Phase_Tables(1).Jbt = 1;
  tables::Phase_Parameters.Number(1, 1, 1) = 1;
  tables::Phase_Parameters.Value(1, 1, 1) = 2.5f;
  tables::Phase_Parameters.Number(1, tables::Chiral_Fraction_Slot, 1) = 2;
  tables::Phase_Parameters.Value(1, tables::Chiral_Fraction_Slot, 1) = 0.3f;
  // VALX(2) is filled by hand, so the value listed below does not prove a copy from the slot. As a
  // float 0.3 is about 0.300000012, hence the printed 0.30000001E+00.
  dimensions::Refinement_Arrays.VALX(2) = 0.3f;
  setup::Name_Refined_Parameters();
  setup::List_Varied_Parameters();
  EXPECT_EQ(dimensions::Refinement_Arrays.NAMPAR(2).trimmed(), "Chir_frac_ph1_pat1");
  EXPECT_TRUE(has_line(listing(), "      ->  Parameter number    2   -> Symbolic Name:   Chir_frac_ph1_pat1"
                                  "    0.30000001E+00"));
  // The round trip: the name made from the slot must parse back to the same slot. Status starts at
  // -1 so that the 0 has to be written by the parser.
  names::Param_Name_Record r;
  int status = -1;
  names::Parse_Param_Name("Chir_frac_ph1_pat1", r, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.kind, 3);
  EXPECT_EQ(r.slot, tables::Chiral_Fraction_Slot);
  // Takes the number off the slot again, since the table is global and outlives this test.
  tables::Phase_Parameters.Number(1, tables::Chiral_Fraction_Slot, 1) = 0;
}

TEST_F(Varied, NoParameterAndSearchNames) {
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  // With a count of 0 no name may be written; this text would be overwritten if the naming touched
  // element 1 regardless.
  dimensions::Refinement_Arrays.NAMPAR(1) = "kept";
  setup::Name_Refined_Parameters();
  setup::List_Varied_Parameters();
  EXPECT_EQ(dimensions::Refinement_Arrays.NAMPAR(1).trimmed(), "kept");
  // Not even the heading is printed without parameters, only the closing line of two blanks.
  EXPECT_EQ(listing(), (std::vector<std::string>{"  "}));
  EXPECT_TRUE(message(" => End of preliminary calculations !"));
  // A search run cuts at "_ph1".
  cell_job(3);
  tables::Job_Controls.Cry = 3;
  setup::Name_Refined_Parameters();
  // The comparison includes the padding: two blanks, the six characters of the name and twelve
  // blanks make 20.
  EXPECT_EQ(dimensions::Refinement_Arrays.NAMPAR(1).view(), "  Cell_A            ");
}

TEST_F(Varied, ProfileMatchingPhasesGetIrf2) {
  set_dimensions(4000, 2);
  tables::Job_Controls.Nph = 2;
  tables::Phase_Tables(1).Jbt = -2;
  tables::Phase_Tables(2).Jbt = 0;
  for (int n = 1; n <= 2; ++n) {
    // Both phases start from 0 in each pattern, so the 2 of phase 1 (Jbt -2) comes from this call,
    // and the 0 of phase 2 shows that Jbt 0 is passed over.
    tables::Phase_Pattern_Tables(1, n).Irf = 0;
    tables::Phase_Pattern_Tables(2, n).Irf = 0;
    setup::Apply_Profile_Matching_Irf(n);
    EXPECT_EQ(tables::Phase_Pattern_Tables(1, n).Irf, 2);
    EXPECT_EQ(tables::Phase_Pattern_Tables(2, n).Irf, 0);
  }
}

class Flipping : public Varied {
 protected:
  std::array<float, 16> given{};
  void SetUp() override {
    // The base set-up goes first because it resets tables that are filled below.
    Varied::SetUp();
    given.fill(1.0f);
    auto& jc = tables::Job_Controls;
    jc.Nph = 3;
    jc.Number_Of_Refined_Parameters = 5;
    // Phase 1: a nuclear phase with its scale refined; phases 2 and 3
    // magnetic (Jbt 1 and -1) with the scale fixed and one atom each.
    const int jbt[] = {0, 1, -1};
    for (int p = 1; p <= 3; ++p) {
      tables::Phase_Tables(p).Jbt = jbt[p - 1];
      tables::Phase_Tables(p).Nat = p == 1 ? 0 : 1;
      tables::Phase_Pattern_Tables(p, 1).Irf = 4;
    }
    auto& pp = tables::Phase_Parameters;
    pp.Value(1, 1, 1) = 2.0f;
    pp.Number(1, 1, 1) = 1;
    pp.Value(1, 20, 1) = 3.0f;
    pp.Number(1, 20, 1) = 2;
    pp.Value(1, 2, 1) = 5.0f;  // not refined
    // Phase 1 has no atoms, so atom 1 belongs to phase 2 (Jbt 1) and atom 2 to phase 3 (Jbt -1).
    // Slots 6 to 10 share parameter 3 and slot 11 is fixed, which lets one atom show both
    // outcomes.
    for (int a = 1; a <= 2; ++a) {
      auto& at = tables::Atom_Tables(a);
      at.N_t = 1;
      for (int s = 6; s <= 11; ++s) {
        at.Value[static_cast<std::size_t>(s)] = 4.0f;
        at.Number[static_cast<std::size_t>(s)] = s == 11 ? 0 : 3;
      }
    }
  }
  // The full path, in which the factors come from a simulation if one is allowed; rescale_by_given
  // below skips it and supplies them directly.
  void run_pattern() {
    setup::Apply_Profile_Matching_Irf(1);
    setup::Rescale_Flipping_Ratios(1);
  }
  // The rescaling by the factors `given`, as after a simulation.
  void rescale_by_given() {
    setup::Apply_Profile_Matching_Irf(1);
    setup::Rescale_By_Flipping_Factors(1, given);
  }
  // The trace accumulates over a test, so this is the total so far, not the count of the last run.
  int simulations() const { return static_cast<int>(std::count(trace.begin(), trace.end(), "Simulate_Flipping_Ratios(1)")); }
};

TEST_F(Flipping, FactorsWithinHalfOfOneChangeNothing) {
  // 1.4 is 0.4 away from 1, inside the limit of 0.5, so the values must stay exactly as they were.
  given.fill(1.4f);
  setup::List_Varied_Parameters();  // the start of the last stages
  rescale_by_given();
  EXPECT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 2.0f);
  EXPECT_EQ(tables::Atom_Tables(1).Value[6], 4.0f);
}

TEST_F(Flipping, FactorsBeyondHalfRescaleScalesOrMoments) {
  // 1.6 is 0.6 away from 1, so the refined scales become 3.2 and 4.8. Moments take the square
  // root, about 1.265, because magnetic intensity goes with the square of the moment: 4.0 becomes
  // about 5.06.
  given.fill(1.6f);
  setup::List_Varied_Parameters();
  rescale_by_given();
  auto& pp = tables::Phase_Parameters;
  EXPECT_FLOAT_EQ(pp.Value(1, 1, 1), 2.0f * 1.6f);
  EXPECT_FLOAT_EQ(pp.Value(1, 20, 1), 3.0f * 1.6f);
  EXPECT_FLOAT_EQ(pp.Value(1, 2, 1), 5.0f);  // not refined
  const float root = std::sqrt(1.6f);
  // Jbt 1: the refined moment parameters 6 to 10; 11 is not refined.
  for (int s = 6; s <= 10; ++s) EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[static_cast<std::size_t>(s)], 4.0f * root);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[11], 4.0f);
  // Jbt -1: parameters 6 and 9 only.
  const auto& a2 = tables::Atom_Tables(2);
  EXPECT_FLOAT_EQ(a2.Value[6], 4.0f * root);
  EXPECT_FLOAT_EQ(a2.Value[7], 4.0f);
  EXPECT_FLOAT_EQ(a2.Value[9], 4.0f * root);
}

TEST_F(Flipping, NotCalledForTwoPatternsDomainsOrLaue) {
  set_dimensions(4000, 2);
  setup::List_Varied_Parameters();
  run_pattern();
  EXPECT_EQ(simulations(), 0);
  // Each obstacle is removed before the next is set, so every zero count is due to one condition
  // alone.
  set_dimensions(4000, 1);
  tables::Phase_Tables(2).N_Domains = 2;
  run_pattern();
  EXPECT_EQ(simulations(), 0);
  tables::Phase_Tables(2).N_Domains = 0;
  tables::Pattern_Tables(1).Uni = 10;
  run_pattern();
  EXPECT_EQ(simulations(), 0);
  // Cry 4 raises no mark.
  tables::Pattern_Tables(1).Uni = 0;
  tables::Job_Controls.Cry = 4;
  // Called again after each change of Cry, because this is the call that raises the mark or leaves
  // it down.
  setup::List_Varied_Parameters();
  run_pattern();
  EXPECT_EQ(simulations(), 0);
  // The real simulation runs; phases without a used observation give the
  // factor 0, which leaves their scales as they were.
  tables::Job_Controls.Cry = 0;
  setup::List_Varied_Parameters();
  EXPECT_EQ(stop_text([this] { run_pattern(); }), "");
  // Exactly one in the whole test: the earlier runs added none and this one simulated once.
  EXPECT_EQ(simulations(), 1);
  EXPECT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 2.0f);
  EXPECT_EQ(tables::Phase_Parameters.Value(1, 20, 1), 3.0f);
}

TEST_F(Flipping, AFactorOfZeroLeavesTheScales) {
  // Zero is further than 0.5 from 1, yet it must not be applied: multiplying by it would wipe out
  // the scales and moments.
  given.fill(0.0f);
  setup::List_Varied_Parameters();
  rescale_by_given();
  EXPECT_EQ(tables::Phase_Parameters.Value(1, 1, 1), 2.0f);
  EXPECT_EQ(tables::Atom_Tables(1).Value[6], 4.0f);
}

// A whole set-up: the end message; a Job 2 pattern returns after it with the
// library tables kept; a normal end frees them, and they fill again on use.
TEST_F(Varied, EndOfTheSetUp) {
  auto& p = tables::Pattern_Tables(1);
  tables::Job_Controls.Nph = 0;
  p.Job = 2;
  // 10 to 14 in steps of 1 gives five points; the data file written further down has the same
  // range and five counts.
  p.Thmin = 10.0f;
  p.Step = 1.0f;
  p.Thmax = 14.0f;
  setup::Setup_Run();
  EXPECT_TRUE(message(" => End of preliminary calculations !"));
  // The trace is not cleared between the two set-ups, so this absence has to be checked before the
  // second one adds the entry.
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "stage refinement checks"), trace.end());
  EXPECT_TRUE(chem_tables::Xray_FF_Table.allocated());
  p.Job = 0;
  write_file("p1.dat", " 10 1 14\n 5 6 7 8 9\n");
  use_file(1, "p1.dat", 0);
  setup::Setup_Run();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "stage refinement checks"), trace.end());
  EXPECT_FALSE(chem_tables::Xray_FF_Table.allocated());
  EXPECT_FALSE(chem_tables::Element_Table.allocated());
  chem_tables::Set_Xray_FF_Table();
  EXPECT_TRUE(chem_tables::Xray_FF_Table.allocated());
  // Frees the refilled table so that it does not stay allocated for later tests.
  chem_tables::Free_Xray_FF_Table();
}

}  // namespace
