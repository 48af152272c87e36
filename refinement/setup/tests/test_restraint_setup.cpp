// The listings of the soft constraints of a phase, of the parameter limits
// with the cell limits converted, of the search conditions and of the count
// of search parameters, line by line.
#include "refinement/setup/restraint_setup.h"

#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/listing_support.h"
#include "refinement/tables/restraint_tables.h"

using namespace qv;
using listing_test::Listing_Fixture;

namespace {

// Tests fill the global tables, make one set-up call and compare the text it leaves in memory
// units. Soft_Constraints outlives a test, so it is emptied both before and after each one;
// otherwise the constraints of one test would be listed in the next. Because whole listings are
// compared, a test that makes a second call has to drop the first call's lines with
// clear_listings.
class RestraintSetup : public Listing_Fixture {
 protected:
  void SetUp() override {
    Listing_Fixture::SetUp();
    for (auto& s : tables::Soft_Constraints) s = {};
    clear_listings();
  }
  void TearDown() override {
    for (auto& s : tables::Soft_Constraints) s = {};
    Listing_Fixture::TearDown();
  }
  // Connecting units 7 and 8 to memory again discards what they hold, so the next comparison sees
  // the lines of the following call alone.
  static void clear_listings() {
    runtime::Connect_Unit_To_Memory(7, "");
    runtime::Connect_Unit_To_Memory(8, "");
  }
  static tables::Distance_Restraint dist(const char* a, const char* b, int code, std::array<float, 3> t, float d,
                                         float s) {
    tables::Distance_Restraint r;
    r.Label1 = a, r.Label2 = b, r.Code = code, r.T = t, r.Target = d, r.Sigma = s;
    return r;
  }
};

const std::string Header = "    ITnum  Rotation part       Associated Translation";
const std::string See = "    (See output file *.OUT for symmetry details)";

}  // namespace

// Codes 1 to 24 index the cubic table directly and -1 to -24 its second half, so -13 gives 24 + 13
// = 37. Codes 25 to 36 index the hexagonal table after subtracting 24 (30 gives 6), and their
// negatives lie 12 rows further (-30 gives 18). Codes 0 and 37 or beyond give entry 0 and an empty
// text.
TEST_F(RestraintSetup, RotationTextsAgreeWithTheSymmetryModule) {
  const struct {
    int code, entry;
    const char* text;
  } cases[] = {{1, 1, "( x, y, z)"},       {-1, 25, "(-x,-y,-z)"},      {24, 24, "(-z,-y,-x)"},
               {-24, 48, "( z, y, x)"},    {-13, 37, "(-y,-x, z)"},     {30, 6, "( x-y, x  , z)"},
               {-30, 18, "(-x+y,-x  ,-z)"}, {25, 1, "( x  ,   y, z)"}, {-36, 24, "(-x  ,-x+y, z)"},
               {0, 0, ""},                  {37, 0, ""},                 {-37, 0, ""}};
  for (int code = -36; code <= 36; ++code) {
    // Code 0 names no rotation and has entry 0, which cannot index a table; it is checked in the
    // explicit cases below.
    if (code == 0) continue;
    const auto r = setup::Restraint_Rotation_Text(code);
    const int m = code < 0 ? -code : code;
    const auto& rows = symmetry::Rotation_Text_Table;
    // Entries count from 1 while the table arrays count from 0, hence the subtraction. The size of
    // the code, not its sign, picks the table.
    const auto want = m <= 24 ? rows.Cubic[static_cast<std::size_t>(r.entry - 1)].Seitz_Text
                              : rows.Hexagonal[static_cast<std::size_t>(r.entry - 1)].Seitz_Text;
    EXPECT_EQ(r.text, want) << code;
    EXPECT_EQ(r.entry, symmetry::rotation_text_row(code)) << code;
  }
  for (const auto& c : cases) {
    const auto r = setup::Restraint_Rotation_Text(c.code);
    EXPECT_EQ(r.entry, c.entry) << c.code;
    EXPECT_EQ(r.text, c.text) << c.code;
  }
}

TEST_F(RestraintSetup, DistanceAngleAndMomentListings) {
  auto& ph = tables::Phase_Tables(1);
  // The counts in the phase table are set beside the constraint vectors and agree with their
  // lengths: two distances and one angle.
  ph.Dis = 2;
  tables::Phase_Tables.Ang(1) = 1;
  auto& set = tables::Soft_Constraints[1];
  // Code -1 has to be listed as row 25 and code 30 as hexagonal row 6. The number in brackets in
  // the listing is thus the table entry, not the code.
  set.Distances = {dist("Fe1", "O1", -1, {0, 0, 0}, 1.95f, 0.01f), dist("O1", "O2", 30, {0.5f, -1, 0}, 2.8f, 0.02f)};
  tables::Angle_Restraint a;
  // An angle has an operation for its second and its third atom. Only T3 is given here, so the
  // second atom's row shows a zero translation; code -30 of the third atom becomes row 18.
  a.Label1 = "O1", a.Label2 = "Fe_oct", a.Label3 = "O2", a.Code2 = 5, a.Code3 = -30;
  a.T3 = {1, 0, 0}, a.Target = 90.0f, a.Sigma = 0.5f;
  set.Angles = {a};
  setup::List_Phase_Constraints(1);
  const std::vector<std::string> out = {
      "",
      " => Constraints on distances for phase  1",
      "",
      "    Distance between Fe1 and O1 is   1.95000 with standard error:   0.01000",
      " -> The following operation will be applied to the second atom:",
      Header,
      "     (25)     (-x,-y,-z) + {  0.0000  0.0000  0.0000}",
      "    Distance between O1 and O2 is   2.80000 with standard error:   0.02000",
      " -> The following operation will be applied to the second atom:",
      Header,
      "     ( 6) ( x-y, x  , z) + {  0.5000 -1.0000  0.0000}",
      "",
      " => Constraints on angles for phase  1",
      "",
      "    Angle between atoms O1, Fe_oct and O2 is  90.00000 with standard error:   0.50000",
      " -> The following operation will be applied to the second and third atoms:",
      Header,
      "     ( 5)     ( z, x, y) + {  0.0000  0.0000  0.0000}",
      "     (18) (-x+y,-x  ,-z) + {  1.0000  0.0000  0.0000}"};
  EXPECT_EQ(listing(), out);
  // The summary has the same constraints without the operator rows and blank lines, and closes
  // each block with a pointer to the output file.
  const std::vector<std::string> sum = {
      " => Constraints on distances for phase  1",
      "    Distance between Fe1 and O1 is   1.95000 with standard error:   0.01000",
      "    Distance between O1 and O2 is   2.80000 with standard error:   0.02000",
      See,
      " => Constraints on angles for phase  1",
      "    Angle between atoms O1, Fe_oct and O2 is  90.00000 with standard error:   0.50000",
      See};
  EXPECT_EQ(summary(), sum);
  // A phase with moment constraints only.
  clear_listings();
  auto& ph2 = tables::Phase_Tables(2);
  // With only Mom set, no distance or angle heading may appear. Moments have no symmetry
  // operation, so listing and summary are identical here.
  ph2.Mom = 1;
  tables::Soft_Constraints[2].Moments = {{runtime::Fixed_Text<6>("Fe1"), 4.5f, 0.1f}};
  setup::List_Phase_Constraints(2);
  const std::vector<std::string> mom = {"", " => Constraints on magnetic moments for phase  2", "",
                                        "    Moment of Fe1 is    4.500 with standard error:  0.10000", ""};
  EXPECT_EQ(listing(), mom);
  EXPECT_EQ(summary(), mom);
}

// The stop text gives the position of the constraint within its phase as well as the phase, so the
// entry can be found in a long list.
TEST_F(RestraintSetup, CodeNamingNoRotationStopsTheRun) {
  tables::Phase_Tables(1).Dis = 1;
  tables::Soft_Constraints[1].Distances = {dist("Fe1", "O1", 0, {0, 0, 0}, 1.95f, 0.01f)};
  const std::string text = stop_text([] { setup::List_Phase_Constraints(1); });
  EXPECT_EQ(text, " => Symmetry code 0 of the soft distance constraint 1 names no rotation (1 to 36, or -36 to -1)"
                  " -> Phase# 1");
}

// ILI gives the parameter number of each limit. VLIM1 and VLIM2 are indexed by that parameter
// number, but DVX and JPOUT by the position of the limit: parameter 5 has its bounds at index 5
// and its step 0.01 at index 2.
TEST_F(RestraintSetup, LimitsAndSearchConditions) {
  auto& jc = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;
  tables::Run_Dimensions.NPATT = 2;
  tables::Control_File_Head.Pattern_Use_Flags[1] = tables::Control_File_Head.Pattern_Use_Flags[2] = 1;
  jc.Nph = 1;
  jc.Nre = 2;
  R.ILI(1) = 2, R.VLIM1(2) = 4.9f, R.VLIM2(2) = 5.1f, R.DVX(1) = 0.0f, R.JPOUT(1) = 0;
  R.ILI(2) = 5, R.VLIM1(5) = -0.1f, R.VLIM2(5) = 0.1f, R.DVX(2) = 0.01f, R.JPOUT(2) = 1;
  for (int n = 1; n <= 2; ++n) {
    tables::Phase_Parameters.Number(1, 6, n) = 2;  // a of the phase in both patterns
    tables::Phase_Line_Tables(1, n).Pattern_Cell = {5, 5, 5, 90, 90, 90};
  }
  // One pattern first: the limits of a become limits on A = 1/a^2.
  tables::Run_Dimensions.NPATT = 1;
  // The reciprocal square swaps the bounds: the upper limit 5.1 gives the lower 1/5.1^2 = 0.03845,
  // and 4.9 gives the upper 0.04165.
  setup::Set_Parameter_Limits();
  const std::vector<std::string> one = {
      "",
      " => The following parameter limits have been read:",
      "",
      "  -> Parameter no.:    2 Limits:     4.9000    5.1000 Step for SA & BoundaryCond:     0.0000    0",
      "  -> Parameter no.:    5 Limits:    -0.1000    0.1000 Step for SA & BoundaryCond:     0.0100    1",
      "  -> Modified internal limit for cell parameter no.:    2 Limits:      0.03845     0.04165"};
  EXPECT_EQ(listing(), one);
  // The phase in two patterns: the modified limit is listed once per pattern.
  clear_listings();
  tables::Run_Dimensions.NPATT = 2;
  // The first call turned these into limits on A, so the direct values are put back; the second
  // listing expects 4.9 and 5.1 again.
  R.VLIM1(2) = 4.9f, R.VLIM2(2) = 5.1f;
  jc.Cry = 2;
  jc.NCyclM = 10000, jc.Num_Ref = 120, jc.Nsolu = 3, jc.Nscalef = 0;
  setup::Set_Parameter_Limits();
  auto lines = listing();
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t k : {5u, 6u}) {
    EXPECT_EQ(lines[k].substr(0, 65), "  -> Modified internal limit for cell parameter no.:    2 Limits:");
    // The values on the two modified lines are cut off, so only their text up to "Limits:" is
    // compared.
    lines[k].resize(65);
  }
  const std::vector<std::string> out = {
      "",
      " => The following parameter limits have been read:",
      "",
      "  -> Parameter no.:    2 Limits:     4.9000    5.1000 Step for SA & BoundaryCond:     0.0000    0",
      "  -> Parameter no.:    5 Limits:    -0.1000    0.1000 Step for SA & BoundaryCond:     0.0100    1",
      "  -> Modified internal limit for cell parameter no.:    2 Limits:",
      "  -> Modified internal limit for cell parameter no.:    2 Limits:",
      "",
      "  => A number of   10000 random configurations will be tested on  120 observations",
      "     The best   3 solutions will be printed"};
  EXPECT_EQ(lines, out);
  // The direct bounds are kept for the control file written back.
  EXPECT_TRUE(tables::Cell_Bounds[1].Given);
  EXPECT_FLOAT_EQ(tables::Cell_Bounds[1].Lower[0], 4.9f);
  // Only a has a limit. The bound of b is the cell's own value, 5.
  EXPECT_FLOAT_EQ(tables::Cell_Bounds[1].Upper[1], 5.0f);

  clear_listings();
  // Nre 0 suppresses the limit block, so the listing begins with the annealing conditions chosen
  // by Cry 3.
  jc.Nre = 0;
  jc.Cry = 3;
  jc.T_ini = 4.0f, jc.Anneal = 0.9f, jc.Accept = 0.3f, jc.NumTemps = 90, jc.InitConf = 5;
  // InitConf, ISwap, Var_Real_Imag, Nscalef and NAlgor choose between wordings or add a line; the
  // other values are printed as numbers.
  jc.NCyclM = 20, jc.Num_Ref = 100, jc.NumThCyc = 2, jc.Nsolu = 1, jc.ISwap = 1, jc.Var_Real_Imag = -2;
  jc.Nscalef = 0, jc.NAlgor = 1;
  setup::Set_Parameter_Limits();
  const std::vector<std::string> sa = {
      "",
      "  => SIMULATED ANNELING PARAMETERS    ",
      "",
      "  => The Initial temperature for SA is    :  4.00000",
      "  => The annealing parameter        is    :    0.900",
      "  => The minimun accepted conf.(%)  is    :  0.30000",
      "  => The maximum number of temperatures is:       90",
      "  => The initial configuration is read from PCR file",
      "  => A number of      20 cycles/temperature will be performed on  100 observations",
      "  => A number of       2 thermalization cycles will be performed before taking averages",
      "     The best   1 solutions will be printed",
      "  => Swaping of coordinates are allowed in this SAn run",
      " => Coefficients allowed to switch Real/Imaginary:",
      "     The scale factor is fixed (or in the parameter set)",
      "     The steps in parameter space are fixed by user"};
  EXPECT_EQ(listing(), sa);
}

// The count is written to listing and summary before it is tested, so a run stopped for 0
// parameters still shows the line with the zero.
TEST_F(RestraintSetup, SearchParameterCounts) {
  auto& jc = tables::Job_Controls;
  jc.Nre = 12;
  setup::List_Annealing_Conditions();
  const std::vector<std::string> twelve = {" => Simulated Annealing for a number of  12 parameters"};
  EXPECT_EQ(listing(), twelve);
  EXPECT_EQ(summary(), twelve);
  clear_listings();
  jc.Nre = 0;
  EXPECT_EQ(stop_text([] { setup::List_Monte_Carlo_Conditions(); }), "Montecarlo search for 0 parameters???");
  const std::vector<std::string> zero = {" => Montecarlo search for a number of   0 parameters"};
  EXPECT_EQ(listing(), zero);
  EXPECT_EQ(summary(), zero);
  clear_listings();
  EXPECT_EQ(stop_text([] { setup::List_Annealing_Conditions(); }), "Simulated Annealing for 0 parameters???");
}
