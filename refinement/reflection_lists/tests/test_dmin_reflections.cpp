// Reflections for simulated integrated intensities: primary counts against
// cctbx build_set (tests/data/gen_dmin_counts.py), GAM from an orientation
// matrix, the satellites and the reverse copy into the top half, and the
// limits (the cut at half the tables, indices beyond the code, one phase).
#include "refinement/reflection_lists/dmin_reflections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;
namespace rl = qv::reflection_lists;

namespace {

// This is both the table size set up in Run_Dimensions and the capacity passed to the calls, and
// the two have to agree: the reverse copy is looked for at Maxr + 1 - j and the cut at Maxr / 2 -
// 1 = 999.
constexpr int Maxr = 2000;

class Dmin : public ::testing::Test {
 protected:
  // The sizes go into Run_Dimensions between the release and the allocation, since the arrays are
  // allocated to those sizes. With wavelength 1 and a maximum of 179 degrees the pattern reaches d
  // = 0.5 / sin(89.5) = 0.50, so the values of Dmin_User between 1.9 and 3.9 set below are the
  // tighter limit.
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    auto& P = tables::Pattern_Tables(1);
    P.Thmin = 0.0f, P.Thmax = 179.0f, P.Lambda1 = 1.0f;
  }
  // Arrays and dimensions are global. The last test leaves MaxREFLX at 40000, which would carry
  // over into whatever runs next in the same program.
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
  }
  static void phase(int c, const std::string& sg, std::array<float, 3> abc, std::array<float, 3> ang) {
    symmetry::Set_SpaceGroup(sg, tables::Phase_Tables(c).Space_Group);
    cell::Set_Cell_Params(abc, ang, tables::Phase_Cell[static_cast<std::size_t>(c)]);
  }
  // Gives the first listed line that begins with the text, or an empty string if there is none, so
  // a comparison with "" tells whether the line was printed.
  static std::string listed(Capture& cap, const std::string& start) {
    for (const auto& l : cap.listing())
      if (l.rfind(start, 0) == 0) return l;
    return "";
  }
  static auto& R() { return dimensions::Refinement_Arrays; }
};

TEST_F(Dmin, PrimaryCountsEqualCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/dmin_counts.txt");
  std::string sg;
  int cases = 0;
  // A row holds the symbol with underscores for blanks, six cell values, the d limit and then the
  // expected count. The loop ends at the first failed read, so a file that does not open gives no
  // cases and is caught only by the count of 4 at the end.
  for (float a, b, c, al, be, ga, dmin; in >> sg >> a >> b >> c >> al >> be >> ga >> dmin;) {
    int want = 0;
    in >> want;
    for (char& ch : sg)
      if (ch == '_') ch = ' ';
    SCOPED_TRACE(sg);
    // Clears what the previous row left, its Nref included, before the new limit is set.
    tables::Phase_Pattern_Tables(1, 1) = {};
    tables::Phase_Pattern_Tables(1, 1).Dmin_User = dmin;
    phase(1, sg, {a, b, c}, {al, be, ga});
    Capture cap;
    rl::Generate_Reflections_Dmin(Maxr, 1, std::nullopt);
    EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).Nref, want);
    EXPECT_EQ(listed(cap, " => The number of primary reflections generated is:"),
              runtime::Format_Text("(a,i8)", {" => The number of primary reflections generated is: ", want}));
    EXPECT_NE(tables::Phase_Pattern_Tables(1, 1).Nref, want + 1);  // a perturbed reference fails
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

// In a cell of 4 A only the h00 type has d = 4 above the limit of 3.9; the next, 110, has d =
// 2.83. Six vectors pass, and one of each opposite pair is kept, which gives 3.
TEST_F(Dmin, OrientationMatrixTopHalfAndCounts) {
  phase(1, "P 1", {4, 4, 4}, {90, 90, 90});
  tables::Phase_Pattern_Tables(1, 1).Dmin_User = 3.9f;  // (1 0 0), (0 1 0), (0 0 1) and their mates
  Capture cap;
  const std::array<std::array<float, 3>, 3> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  rl::Generate_Reflections_Dmin(Maxr, 1, identity);
  const int n = tables::Phase_Pattern_Tables(1, 1).Nref;
  ASSERT_EQ(n, 3);
  for (int j = 1; j <= n; ++j) {
    const auto c = reflections::Decode_Reflection_Code(R().IREFS(j, 1));
    const bool along_z = c.h == 0 && c.k == 0;
    EXPECT_FLOAT_EQ(R().GAM(j, 1), along_z ? 0.0f : 1.0f) << c.h << c.k << c.l;
    // sin(theta) = lambda / 2d = 1 / 8 = 0.125, so 2theta is 14.36 degrees for the three of them.
    EXPECT_NEAR(R().REFS(j, 2, 1), 2 * std::asin(0.125) * 180 / M_PI, 1e-4);
    // The reverse copy.
    const int top = Maxr + 1 - j;
    // Row j reappears at Maxr + 1 - j: row 1 at 2000, row 2 at 1999, row 3 at 1998.
    EXPECT_EQ(R().IREFS(top, 1), R().IREFS(j, 1));
    EXPECT_EQ(R().ICOD(top, 1), 1);
    EXPECT_FLOAT_EQ(R().SIGM(top, 1), 0.1f);
    EXPECT_FLOAT_EQ(R().GAM(top, 1), R().GAM(j, 1));
  }
  const auto& t = tables::Integrated_Intensity_Tables(1, 1);
  EXPECT_EQ(t.Int_Refl_Count, 3);
  EXPECT_EQ(t.Nobserv, 3);
  EXPECT_FLOAT_EQ(t.SumF2w, 1.0f);
  // The phase number sits in the code from bit 27 upwards.
  EXPECT_EQ(R().IREFS(1, 1) >> 27, 1);
}

TEST_F(Dmin, SatellitesOfTheOriginAndOfPrimaries) {
  phase(1, "P 1", {4, 4, 4}, {90, 90, 90});
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0, 0, 0.5f};
  tables::Phase_Pattern_Tables(1, 1).Dmin_User = 2.1f;
  Capture cap;
  rl::Generate_Reflections_Dmin(Maxr, 1, std::nullopt);
  std::set<std::tuple<int, int, int, int, int>> got;  // h k l ivk mlt
  for (int j = 1; j <= tables::Phase_Pattern_Tables(1, 1).Nref; ++j) {
    const auto c = reflections::Decode_Reflection_Code(R().IREFS(j, 1));
    got.insert({c.h, c.k, c.l, R().IHKL(j, 1), R().MLT(j, 1)});
  }
  // A satellite carries the indices of its generating reflection in the code and the number of its
  // vector in IHKL. The one of the origin therefore shows as 0 0 0 with vector 1, and its
  // multiplicity 2 stands for +k and -k.
  EXPECT_EQ(got.count({0, 0, 0, 1, 2}), 1u);  // (0 0 1/2) once, multiplicity 2
  int satellites_of_101 = 0;
  for (const auto& e : got)
    if (std::get<0>(e) == 1 && std::get<1>(e) == 0 && std::get<2>(e) == 1 && std::get<3>(e) == 1) ++satellites_of_101;
  // Both satellites of 101 pass the limit of 2.1: (1 0 1/2) has d = 3.58 and (1 0 3/2) has d =
  // 2.22.
  EXPECT_GE(satellites_of_101, 1);
}

TEST_F(Dmin, LimitsAreReported) {
  // Half the tables less one: the cut is listed.
  phase(1, "P 1", {16, 16, 16}, {90, 90, 90});
  // With 16 A and d = 2 the indices fill a sphere of radius 8, about 2145 points or 1070 opposite
  // pairs, just more than the 999 places.
  tables::Phase_Pattern_Tables(1, 1).Dmin_User = 2.0f;
  {
    Capture cap;
    rl::Generate_Reflections_Dmin(Maxr, 1, std::nullopt);
    EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).Nref, Maxr / 2 - 1);
    EXPECT_EQ(listed(cap, " => The list of reflections is cut at"),
              runtime::Format_Text("(a,i8,a)", {" => The list of reflections is cut at ", Maxr / 2 - 1,
                                                " (half the reflection tables less one)"}));
  }
  // Indices beyond the 8-bit code are skipped and counted.
  tables::Run_Dimensions.MaxREFLX = 40000;
  // A new MaxREFLX takes effect only through a new allocation, and the capacity passed below has
  // to match it.
  dimensions::Free_Refinement_Arrays();
  dimensions::Allocate_Refinement_Arrays();
  phase(1, "P m m m", {300, 2, 2}, {90, 90, 90});
  // h reaches 300 / 1.9 = 157, beyond the 127 that the code can hold.
  tables::Phase_Pattern_Tables(1, 1).Dmin_User = 1.9f;
  {
    Capture cap;
    rl::Generate_Reflections_Dmin(40000, 1, std::nullopt);
    EXPECT_NE(listed(cap, " => Reflections skipped, indices outside -128..127:"), "");
  }
  // A second phase in the pattern stops the run.
  phase(2, "P 1", {4, 4, 4}, {90, 90, 90});
  Capture cap;
  EXPECT_THROW(rl::Generate_Reflections_Dmin(40000, 2, std::nullopt), Program_Stopped);
}

}  // namespace
