// The starting background of each pattern.
#include "refinement/setup/initial_background.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/math/splines.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using runtime::Format_Text;
// Listing unit that put writes to, and that takes the coefficient block of
// Read_Background_Profiles.
constexpr int Out = 7;
constexpr int Profile_Unit = 12;  // the background files, as kind 12 opens them

// Shows the text in the stop box and then ends the program with code 1. Since it does not return,
// callers need no error path after it, but they must close their unit and write any longer reason
// first.
[[noreturn]] void stop(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  runtime::Program_Stop(1);
}

// One format can yield several records, for instance through a slash, so the text is collected as
// a list and each record is written to the listing as its own line.
void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) runtime::Write_Record(Out, r);
}

int points_of(int n) { return observed_data::Pattern_Data(n).NPTS; }

// b_k: background parameter k (1-based) of pattern n, global item 13 + k.
float b(int k, int n) { return tables::Global_Parameters.Value(13 + k, n); }

// Both numbers must be read and be finite. A text that reads as NaN or infinity is refused like an
// unreadable one, so such a value cannot enter the background through a two-column file.
bool finite_read(std::string_view text, float& x, float& y) {
  return runtime::List_Read_Text(text, {x, y}) == runtime::Io_Ok && std::isfinite(x) && std::isfinite(y);
}

// One value list-directed over the unit's records.
int read_values(int unit, std::span<float> v) {
  // The items are built from references to the elements of v, so the read fills v in place.
  // Elements the read does not reach keep what the caller put there, which background_file relies
  // on.
  std::vector<runtime::In_Item> items;
  for (float& x : v) items.emplace_back(x);
  return runtime::Read_List(unit, items);
}

// j0 of the interpolated backgrounds, bounded by NPTS.
int first_point(int n, float p1) {
  const auto& p = tables::Pattern_Tables(n);
  const int npts = points_of(n);
  auto& a = dimensions::Refinement_Arrays;
  int j0;
  // With a constant step the index is computed instead of searched. Adding 1.5 before the cut to
  // an integer gives the nearest point, counted from 1: with Thmin 10, Step 0.05 and p1 10.12, h
  // is 2.4 + 1.5 = 3.9, so j0 is 3, the point at 10.10.
  if (observed_data::Pattern_Data(n).Constant_Step == 1 && p.Step > 0.0f) {
    const double h = (static_cast<double>(p1) - p.Thmin) / p.Step + 1.5;
    // The comparison is made in double before the conversion, because a position far beyond the
    // pattern could give a number that does not fit an int.
    j0 = h >= npts ? npts : static_cast<int>(h);
  } else {
    // Without a constant step the position is located by bisection, which needs the abscissas of
    // the pattern in order.
    j0 = math::Bisect_Locate(lib::Vector_View<const float>(&a.TXV(1, n), npts), npts, p1);
  }
  // Callers use the result directly as a 1-based index into BK. The clamp needs npts of at least
  // 1, which Set_Starting_Background makes sure of by returning early on an empty pattern.
  return std::clamp(j0, 1, npts);
}

// Powers 0 to 8 of the relative distance from the origin Bkpos, then three inverse powers of x
// itself. With Bkpos 40 and x 60, t is 0.5 and the sum runs b1 + 0.5 b2 + 0.25 b3 and so on up to
// b9.
void polynomial(int n, int npts) {
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  for (int j = 1; j <= npts; ++j) {
    const float x = a.TXV(j, n);
    const float t = x / p.Bkpos - 1.0f;
    float sum = b(1, n), tp = 1.0f;
    for (int k = 2; k <= 9; ++k) {
      tp *= t;
      sum += b(k, n) * tp;
    }
    // The inverse terms are taken only when given (no 0/0 at x = 0).
    float xp = 1.0f;
    // Parameters 10, 11 and 12 go with 1/x, 1/x² and 1/x³. The power xp is advanced even when a
    // coefficient is zero, so that the next one still meets its own power.
    for (int k = 10; k <= 12; ++k) {
      xp *= x;
      if (b(k, n) != 0.0f) sum += b(k, n) / xp;
    }
    a.BK(j, n) = sum;
  }
}

// Constant term plus 17 cosines, so 18 parameters are used, with harmonic k taking parameter k +
// 1.
void cosine(int n, int npts) {
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  // For Uni 1 the abscissa is scaled so that Thmax falls at 180 degrees; otherwise x is used as an
  // angle in degrees as it stands. With Thmax 20000 and x 10000 the angle is 90, so harmonic 1
  // adds nothing and harmonic 2 adds -b3.
  const float f = p.Uni == 1 ? 180.0f / p.Thmax : 1.0f;
  for (int j = 1; j <= npts; ++j) {
    const float x = a.TXV(j, n);
    float sum = b(1, n);
    for (int k = 1; k <= 17; ++k) sum += b(k + 1, n) * math::Cos_Degrees(static_cast<float>(k) * f * x);
    a.BK(j, n) = sum;
  }
}

// Uses the identity T_k(u) = cos(k acos u), so no recurrence is needed. The constant and orders 1
// to 23 take parameters 1 to 24.
void chebyshev(int n, int npts) {
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  for (int j = 1; j <= npts; ++j) {
    const float x = a.TXV(j, n);
    // Maps Thmin to -1 and Thmax to 1. With limits 10 and 110, x = 85 gives 2 × 25 / 100 = 0.5.
    float u = 2.0f * (x - 0.5f * (p.Thmin + p.Thmax)) / (p.Thmax - p.Thmin);
    // acos is defined on -1 to 1 only, and rounding or a point outside the limits can pass these
    // ends, hence the clamp. If Thmin equals Thmax the division is not finite and the middle of
    // the range, 0, is taken.
    u = std::isfinite(u) ? std::clamp(u, -1.0f, 1.0f) : 0.0f;
    const float th = std::acos(u);
    float sum = b(1, n);
    for (int k = 1; k <= 23; ++k) sum += b(k + 1, n) * std::cos(static_cast<float>(k) * th);
    a.BK(j, n) = sum;
  }
}

void background_file(int n, int npts) {
  auto& a = dimensions::Refinement_Arrays;
  // The error state is shared by the run. It is cleared first so that a flag found after the open
  // belongs to this file.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(12, n, 0);
  if (tables::Run_Error_State.Run_Error_Flag) stop(tables::Run_Error_State.Run_Error_Text.view());
  // The name is taken while the unit is open, because the messages below may be written after it
  // is closed.
  const std::string file = runtime::Unit_File_Name(Profile_Unit);
  std::string line;
  // The first record is read and dropped in both layouts; the values start on the second one.
  if (runtime::Read_Record(Profile_Unit, line) != runtime::Io_Ok) {
    runtime::Close_Unit(Profile_Unit);
    stop(" End of file *.BAC ");
  }
  if (observed_data::Pattern_Data(n).Constant_Step == 1) {
    // NPTS values in free format; any failure, not only the end of the file,
    // stops, naming the first point without a value.
    std::vector<float> v(static_cast<std::size_t>(npts), std::numeric_limits<float>::quiet_NaN());
    const int st = read_values(Profile_Unit, v);
    const auto bad = std::find_if(v.begin(), v.end(), [](float x) { return !std::isfinite(x); });
    if (st != runtime::Io_Ok || bad != v.end()) {
      runtime::Close_Unit(Profile_Unit);
      const int j = static_cast<int>(bad - v.begin()) + 1;
      run_services::Write_Stop_Reason(Format_Text("(a,a,a,i6)", {" => ", file, ": no background value for point", j}));
      stop(" End of file *.BAC ");
    }
    for (int j = 1; j <= npts; ++j) a.BK(j, n) = v[static_cast<std::size_t>(j - 1)];
  } else {
    int j = 0;
    // The count is tested before the read, so no record is taken once all points are filled and j
    // cannot pass npts. Values go to the points in file order: the abscissa x must be readable but
    // is not compared with that of the point.
    while (j < npts && runtime::Read_Record(Profile_Unit, line) == runtime::Io_Ok) {
      const std::size_t s = line.find_first_not_of(' ');
      if (s != std::string::npos && line[s] == '!') continue;
      float x = 0, v = 0;
      // substr throws when its start lies beyond the text, so a line of blanks is passed on as
      // empty text instead.
      if (!finite_read(s == std::string::npos ? std::string_view{} : std::string_view(line).substr(s), x, v)) break;
      a.BK(++j, n) = v;
    }
    // A short file does not stop the run here, unlike in the constant-step branch. The points left
    // over keep the zeros that Set_Starting_Background wrote before the call.
    if (j < npts)
      run_services::Write_Message(Format_Text("(a,a,a,i6,a,i6,a)", {" => ", file, " holds", j, " background values for",
                                                                   npts, " points: the others are 0"}));
  }
  runtime::Close_Unit(Profile_Unit);
}

// The background points of the interpolated models: positions and heights,
// with the point at Thmax appended when `append` says so.
struct Points {
  // Two parallel lists counted from 0, while the pattern tables count from 1: background point i
  // is element i - 1.
  std::vector<float> x, h;
};

Points background_points(int n, int count) {
  const auto& p = tables::Pattern_Tables(n);
  Points pts;
  for (int i = 1; i <= count; ++i) {
    pts.x.push_back(p.Background_Position[static_cast<std::size_t>(i)]);
    pts.h.push_back(b(i, n));
  }
  return pts;
}

// Carries the last height flat to the end of the pattern and records the added point in the
// pattern table as well. It needs at least one point in the list; its callers are chosen for 2 or
// more points (linear) and 6 or more (spline).
void append_point(int n, Points& pts) {
  auto& p = tables::Pattern_Tables(n);
  p.Bkg_Extension_Pos = p.Thmax;
  p.Bkg_Extension_Height = pts.h.back();
  pts.x.push_back(p.Thmax);
  pts.h.push_back(pts.h.back());
}

void linear(int n, int npts, int count) {
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  Points pts = background_points(n, count);
  int j0 = 1;
  // Before the first background point there is no segment to interpolate on, so its height is held
  // flat up to the pattern point found by first_point. The loop below starts at that same point
  // and computes it again.
  if (pts.x[0] >= p.Thmin) {
    j0 = first_point(n, pts.x[0]);
    for (int j = 1; j <= j0; ++j) a.BK(j, n) = pts.h[0];
  }
  // The point is added even when the last one lies exactly at Thmax. The zero-width segment this
  // makes is covered by the slope test below.
  if (pts.x.back() <= p.Thmax) append_point(n, pts);
  const int m = static_cast<int>(pts.x.size());
  for (int j = j0; j <= npts; ++j) {
    const float x = a.TXV(j, n);
    // Takes the first segment whose right end lies strictly beyond x. With points (20, 100) and
    // (30, 150), x = 24 gives a slope of 5 and a height of 120.
    for (int i = 2; i <= m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      if (!(pts.x[k] > x)) continue;
      const float d = pts.x[k] - pts.x[k - 1];
      // Two background points at nearly the same position would give a division by about zero; the
      // segment is then taken as flat.
      const float s = std::fabs(d) > 1.0e-4f ? (pts.h[k] - pts.h[k - 1]) / d : 0.0f;
      a.BK(j, n) = pts.h[k - 1] + (x - pts.x[k - 1]) * s;
      break;
    }
  }
  // The search wants a right end strictly beyond x, and a last point at Thmax has none, so its
  // height would stay 0. It takes the height of its neighbour.
  if (npts >= 2) a.BK(npts, n) = a.BK(npts - 1, n);
}

void spline(int n, int npts, int count) {
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  Points pts = background_points(n, count);
  int j0 = 1;
  if (p.Thmin < pts.x[0]) {
    j0 = first_point(n, pts.x[0]);
    for (int j = 1; j <= j0; ++j) a.BK(j, n) = pts.h[0];
  }
  // The comparison is strict, unlike in linear: a second point at the same position would give the
  // spline an interval of zero width.
  if (p.Thmax > pts.x.back()) append_point(n, pts);
  // The work area holds exactly the points used.
  const int m = static_cast<int>(pts.x.size());
  std::vector<float> y2(pts.x.size());
  math::Spline_Second_Derivatives(pts.x, pts.h, m, 9.9e32f, 9.9e32f, y2);
  // The second derivatives depend on the background points alone, so they are worked out once and
  // reused for each pattern point.
  for (int j = j0; j <= npts; ++j) {
    float v = 0.0f;
    math::Spline_Interpolate(pts.x, pts.h, y2, m, a.TXV(j, n), v);
    a.BK(j, n) = v;
  }
}

}  // namespace

// A code "  bg1" gives "bg1.bac". A blank code for profile 2 of the data file "sample" gives
// "sample_2.bac".
std::string Background_Profile_File(int n, int k) {
  const auto& code = tables::Pattern_Tables(n).Background_Profile_Codes[static_cast<std::size_t>(k)];
  std::string_view t = code.trimmed();
  const std::size_t s = t.find_first_not_of(' ');
  if (s != std::string_view::npos) return std::string(t.substr(s)) + ".bac";
  return std::string(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()) + "_" +
         std::to_string(k) + ".bac";
}

// Fills the profile array that Set_Starting_Background adds to the model, so it has to run first.
// Both act for MORE 2 or 3 only. A file that cannot be opened stops the run.
void Read_Background_Profiles(int n) {
  detail::Trace("Read_Background_Profiles(" + std::to_string(n) + ")");
  auto& p = tables::Pattern_Tables(n);
  if (p.MORE != 2 && p.MORE != 3) return;
  const int nprof = std::clamp(p.Background_Profile_Count, 0, tables::Max_Background_Profiles);
  const int npts = points_of(n);
  // Point i of profile k at [i - 1 + npts (k - 1)]; the array grows when a
  // run needs more than it holds, and starts from zeros.
  auto& prof = tables::Bkg_Profiles[static_cast<std::size_t>(n)];
  const std::size_t need = static_cast<std::size_t>(std::max(npts, 0)) * static_cast<std::size_t>(nprof);
  if (prof.size() < need) {
    // The memory total is raised by 4 bytes for each added float, and before the resize, since
    // afterwards the difference would be 0.
    dimensions::Array_Memory_Total += 4 * static_cast<std::int64_t>(need - prof.size());
    prof.resize(need);
  }
  // Clears what an earlier call left behind. In the two-column layout an unreadable line writes
  // nothing, so its point must already be 0.
  std::fill(prof.begin(), prof.end(), 0.0f);
  p.Bkg_Profiles_Mode = p.MORE;
  std::vector<std::string> names;
  for (int k = 1; k <= nprof; ++k) {
    const std::string name = Background_Profile_File(n, k);
    names.push_back(name);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Old;
    o.action = runtime::File_Action::Read;
    if (runtime::Open_Unit(Profile_Unit, name, o) != runtime::Io_Ok) {
      run_services::Write_Stop_Reason(" Error opening the file: " + name);
      stop(" Error opening additional background file: " + name);
    }
    // First element of the column of profile k: with 1000 points, profile 2 starts at element
    // 1000. The pointer stays valid because the array is not resized inside the loop.
    float* col = prof.data() + static_cast<std::size_t>(npts) * static_cast<std::size_t>(k - 1);
    std::string line;
    // For Ins 10 six heading lines are skipped and then one line is taken per point. A bad line
    // costs that one point, which stays 0 and is reported, and reading goes on with the next.
    if (p.Ins == 10) {
      for (int h = 0; h < 6; ++h) runtime::Read_Record(Profile_Unit, line);
      for (int i = 1; i <= npts; ++i) {
        float x = 0, v = 0;
        if (runtime::Read_Record(Profile_Unit, line) == runtime::Io_Ok && finite_read(line, x, v)) {
          col[i - 1] = v;
        } else {
          run_services::Write_Message(
              runtime::Trim_Right(Format_Text("(a,i6)", {" Read background has been nullified at point: ", i})));
        }
      }
    } else {
      // The other layout is a heading line followed by npts values in free format. Here a missing
      // or non-finite value stops the run, and the values reach the shared array only once all
      // have passed.
      std::vector<float> v(static_cast<std::size_t>(npts));
      if (runtime::Read_Record(Profile_Unit, line) != runtime::Io_Ok || read_values(Profile_Unit, v) != runtime::Io_Ok ||
          !std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); })) {
        runtime::Close_Unit(Profile_Unit);
        run_services::Write_Stop_Reason(" Error reading background profile in the file: " + name);
        stop(" Error reading background profile in the file: " + name);
      }
      std::copy(v.begin(), v.end(), col);
    }
    runtime::Close_Unit(Profile_Unit);
  }
  put("(/,a,i2)", {" => Additional background profiles read : ", nprof});
  put("(a)", {"    Coefficients of the linear combination and codes : "});
  std::vector<runtime::Out_Item> values, codes;
  for (int k = 1; k <= nprof; ++k) {
    // The coefficient of profile k is global item 290 + k; Set_Starting_Background multiplies by
    // the same item.
    values.emplace_back(tables::Global_Parameters.Value(290 + k, n));
    codes.emplace_back(tables::Global_Parameters.Code(290 + k, n));
  }
  std::vector<std::string> rec;
  runtime::Format_Records("(10f12.4)", values, rec);
  runtime::Format_Records("(10f12.4,/)", codes, rec);
  for (const auto& r : rec) runtime::Write_Record(Out, r);
  for (int k = 1; k <= nprof; ++k) {
    // An i1 field has room for one digit, so numbers from 10 on are converted directly.
    const std::string num = k < 10 ? Format_Text("(i1)", {k}) : std::to_string(k);
    put("(a,a,a,a)", {"    Background profile #", num, " read from file: ", names[static_cast<std::size_t>(k - 1)]});
  }
  put("(a)", {" "});
}

// Works in three steps: set BK to zero, let one model fill it, then add the scaled profiles. The
// zeros matter because the file and broken-line models can leave points unwritten.
void Set_Starting_Background(int n) {
  detail::Trace("Set_Starting_Background(" + std::to_string(n) + ")");
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  const int npts = points_of(n);
  if (npts < 1) return;
  for (int j = 1; j <= npts; ++j) a.BK(j, n) = 0.0f;
  // The sign chooses between models with the same number of points. Nba 8 with a negative
  // Background_Sign becomes -8, a spline through 8 points; with a positive sign it stays 8, a
  // broken line.
  const int nba = p.Nba * (p.Background_Sign < 0 ? -1 : 1);
  // Limits the points to the size of the position table; the spline and linear models use it.
  const int count = std::min(std::abs(nba), tables::Max_Background_Points);
  if (nba == 0 || nba == -1 || nba == -3) {
    polynomial(n, npts);
  } else if (nba == 1 || nba == -2) {
    background_file(n, npts);
  } else if (nba == -4) {
    cosine(n, npts);
  } else if (nba == -5) {
    chebyshev(n, npts);
  } else if (nba <= -6) {
    spline(n, npts, count);
  } else {
    // What is left for this branch is nba of 2 or more.
    linear(n, npts, count);
  }
  if ((p.MORE == 2 || p.MORE == 3) && npts >= 1) {
    const auto& prof = tables::Bkg_Profiles[static_cast<std::size_t>(n)];
    const int nprof = std::clamp(p.Background_Profile_Count, 0, tables::Max_Background_Profiles);
    // The profiles are added only if the array covers all of them for this number of points, which
    // keeps the loop from reading past its end when it was filled for less or not at all.
    if (prof.size() >= static_cast<std::size_t>(npts) * static_cast<std::size_t>(nprof)) {
      for (int k = 1; k <= nprof; ++k) {
        const float c = tables::Global_Parameters.Value(290 + k, n);
        const float* col = prof.data() + static_cast<std::size_t>(npts) * static_cast<std::size_t>(k - 1);
        for (int j = 1; j <= npts; ++j) a.BK(j, n) += c * col[j - 1];
      }
    }
  }
}

}  // namespace qv::setup
