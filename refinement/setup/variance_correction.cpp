// The variances of a pattern corrected from a user's file (Iwg 3), the file
// tabulated against 2-theta, time of flight, s = 1/d or Q = 2 pi/d. Declared
// in stage_entries.h (the set-up's Modify_Variances).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

constexpr int Out = 7, Wgt_Unit = 43, Test_Unit = 93, Test2_Unit = 94;

// One format can give several records (a slash starts a new one), so each is written to the unit
// on its own.
void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) runtime::Write_Record(unit, r);
}

// Shared ending of the refusals: the reason, then the warning. Each call comes before VAR is
// touched, so the caller's return leaves the variances as they were.
void not_used(std::string_view first) {
  put(Out, "(/,a)", {first});
  put(Out, "(a,/)", {" => WARNING: corrected variances are not used!"});
}

}  // namespace

// Reads the nodes, interpolates their squared ordinates at each point of pattern n into c, then
// divides each variance by 1 + |c| / 3.0e7. VAR is overwritten in place, so a second call on the
// same data would correct it twice.
void Correct_Variances_From_File(int n, int npts) {
  detail::Trace("Correct_Variances_From_File(" + std::to_string(n) + ")");
  const auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  // Keeps the loops below within the MaxPOINT points of a pattern. A count of 0 or less reads no
  // nodes and ends at the test for too few points.
  npts = std::clamp(npts, 0, tables::Run_Dimensions.MaxPOINT);
  // A file named after the pattern's own data file comes first; corr_var.wgt serves the patterns
  // that have none.
  std::string file = std::string(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()) + ".wgt";
  if (!runtime::File_Exists(file)) file = "corr_var.wgt";
  if (!runtime::File_Exists(file)) {
    not_used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Wgt_Unit, file, o) != runtime::Io_Ok) {
    not_used(" => WARNING: error reading file => " + file);
    return;
  }
  std::string header, line;
  runtime::Read_Record(Wgt_Unit, header);
  header = header.substr(0, 120);
  int code = 0;
  float factor = 0.0f;
  // The unit is open from here on, so a refusal has to close it before returning.
  if (runtime::Read_List(Wgt_Unit, {code, factor}) != runtime::Io_Ok || !std::isfinite(factor)) {
    runtime::Close_Unit(Wgt_Unit);
    not_used(" => WARNING: error reading file => " + file);
    return;
  }
  put(Out, "(/,a)", {" => File for modifying variances => " + file});
  put(Out, "(a)", {" => Variances are modified according to Var= Var(statistics) - fact * corr "});
  put(Out, "(a)", {"    Where corr is interpolated between the SQUARES of the given values "});
  put(Out, "(a)", {" => Header: " + std::string(runtime::Trim_Right(header))});
  put(Out, "(a,f10.4)", {"    Multiplier factor: ", factor});
  switch (code) {
    case 0: put(Out, "(a)", {"    Scattering variable: 2Theta "}); break;
    case 1: put(Out, "(a)", {"    Scattering variable: T.O.F. "}); break;
    case 2: put(Out, "(a)", {"    Scattering variable: s=1/d "}); break;
    case 3: put(Out, "(a)", {"    Scattering variable: Q= 2pi/d "}); break;
    default: break;
  }
  // m says whether a point's abscissa must be converted, and f scales 1/d: 1 for s, 2 pi for Q.
  // Any other code, listed or not, compares the pattern's own abscissa with the nodes.
  const float m = (code == 2 || code == 3) ? 1.0f : 0.0f;
  const float f = code == 2 ? 1.0f : code == 3 ? 6.2831855f : 0.0f;
  // Every line that reads as two numbers is a node, up to the first that
  // does not, at most npts of them.
  std::vector<float> x, y;
  while (static_cast<int>(x.size()) < npts && runtime::Read_Record(Wgt_Unit, line) == runtime::Io_Ok) {
    float xv = 0, yv = 0;
    if (runtime::List_Read_Text(line.substr(0, std::min<std::size_t>(line.size(), 120)), {xv, yv}) != runtime::Io_Ok ||
        !std::isfinite(xv) || !std::isfinite(yv))
      break;
    x.push_back(xv);
    // Squared here, so the interpolation runs between squares: ordinates 3 and 5 give 9 and 25,
    // and halfway 17, not 16.
    y.push_back(yv * yv);
  }
  runtime::Close_Unit(Wgt_Unit);
  const int nodes = static_cast<int>(x.size());
  if (nodes < 5) {
    not_used(" => WARNING: too small number of points in file => " + file);
    return;
  }
  // Strictly rising abscissae keep the interpolation's divisor above zero and make the first and
  // last nodes the limits of the range.
  for (int k = 1; k < nodes; ++k) {
    if (!(x[static_cast<std::size_t>(k)] > x[static_cast<std::size_t>(k - 1)])) {
      not_used(" => WARNING: error reading file => " + file);
      put(Out, "(a,i4,a)", {" => WARNING: the node abscissae do not increase at node", k + 1, " "});
      return;
    }
  }
  runtime::Open_Options w;
  w.status = runtime::File_Status::Replace;
  w.action = runtime::File_Action::Write;
  runtime::Open_Unit(Test_Unit, "test_var.xy", w);
  runtime::Open_Unit(Test2_Unit, "test_var2.xy", w);
  // Zero means no correction: points outside the nodes, and all points when Uni is neither 0 nor
  // 1, keep their variance.
  std::vector<float> c(static_cast<std::size_t>(npts), 0.0f);
  if (p.Uni == 0 || p.Uni == 1) {
    const float zero = tables::Global_Parameters.Value(1, n);
    // The search resumes at the previous point's interval, and starts again
    // from the first when the converted abscissa goes down (s or Q of a
    // time-of-flight pattern decrease along it).
    int start = 0;  // 0-based interval of the previous point
    for (int i = 1; i <= npts; ++i) {
      const float t = a.TXV(i, n);
      float v = t;
      // For Uni 0, 1/d = 2 sin(theta) / lambda, the divisor turning 2theta in degrees into theta
      // in radians: 60 degrees after the zero shift and lambda 1.54 give s = 0.649. Otherwise d =
      // t / Dtt1.
      if (m == 1.0f)
        v = p.Uni == 0 ? f * 2.0f * std::sin((t - zero) / 114.59156f) / p.Lambda1 : f * p.Total_Dtt1 / t;
      // Written as a negation so that a NaN abscissa is skipped too.
      if (!(v >= x.front() && v <= x.back())) continue;
      if (v < x[static_cast<std::size_t>(start)]) start = 0;
      for (int j = start; j <= nodes - 2; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        if (x[k] <= v && v <= x[k + 1]) {
          c[static_cast<std::size_t>(i - 1)] = y[k] + (v - x[k]) * (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
          start = j;
          break;
        }
      }
    }
  }
  // Must run before the next loop, which overwrites the variances this one reads.
  for (int i = 1; i <= npts; ++i) {
    const float ci = c[static_cast<std::size_t>(i - 1)];
    if (ci > 0.0f)
      put(Test2_Unit, "(3f20.5)", {a.VAR(i, n) - factor * ci, a.TXV(i, n), a.VAR(i, n) / (factor * ci)});
  }
  runtime::Close_Unit(Test2_Unit);
  for (int i = 1; i <= npts; ++i) {
    const float ci = c[static_cast<std::size_t>(i - 1)];
    // A correction of 0 changes nothing, 3.0e7 halves the variance and 9.0e7 quarters it.
    const float vn = a.VAR(i, n) / (1.0f + std::fabs(ci) / 3.0e7f);
    put(Test_Unit, "(4f20.5)", {a.TXV(i, n), a.VAR(i, n), ci, vn});
    a.VAR(i, n) = vn;
  }
  runtime::Close_Unit(Test_Unit);
}

}  // namespace qv::setup
