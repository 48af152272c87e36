/*
 * Writes patterns point by point from the shared refinement arrays, and rescales the calculated
 * pattern from a raw data file. The three entry points do not call each other, but they meet in
 * those arrays, and each limits its loops to the count that points() allows. Two of them change
 * the arrays for whatever runs later: the simulation overwrites Y with noisy counts, and the
 * renormalisation overwrites Y and VAR before scaling YC. The point file only reads them.
 */
#include "refinement/results/pattern_point_files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "library/random/random_discrete.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::results {
namespace {

using runtime::Out_Item;

constexpr int Point_File_Unit = 12;
constexpr int Sim_Unit = 14;
constexpr int Raw_Unit = 4;

// Opens a run file of the given kind for pattern i. The error record is reset first so that an
// older error is not taken for a failure of this opening, which goes to the stop box.
void open_or_stop(int kind, int i) {
  tables::Reset_Run_Error();
  run_services::Open_Run_File(kind, i, 0);
  if (tables::Run_Error_State.Run_Error_Flag)
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
}

// The nearest integer, halves away from zero, held inside the 32-bit range;
// a value that is not finite counts as 0.
int nint(float x) {
  if (!std::isfinite(x)) return 0;
  const double r = std::round(static_cast<double>(x));
  // The limits are doubles because a float cannot hold 2147483647 exactly. Clamping comes before
  // the cast, since converting an out-of-range value to int is undefined.
  constexpr double hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  return static_cast<int>(std::clamp(r, lo, hi));
}

// The points of pattern i that its arrays hold.
int points(int i) {
  const auto& R = dimensions::Refinement_Arrays;
  int n = tables::Pattern_Tables(i).Npts;
  // Each array can only lower the count: Npts 600 with an array indexed 1 to 500 gives 500. One
  // array that is not allocated, or has no column i, gives 0, so callers then loop over nothing.
  for (const auto* a : {&R.TXV, &R.Y, &R.YC, &R.VAR, &R.BK}) {
    if (!a->allocated() || a->extent(2) < i) return 0;
    n = std::min(n, a->lower() + a->extent(1) - 1);
  }
  return std::max(n, 0);
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Values in rows of `per_line` integers under `fmt`.
void write_integers(int unit, std::string_view fmt, const std::vector<float>& v) {
  std::vector<Out_Item> items;
  items.reserve(v.size());
  for (float x : v) items.emplace_back(nint(x));
  // The format is reused until the items run out, so 25 values under (10I8) fill rows of 10, 10
  // and 5. With no values no record is written.
  if (!items.empty()) Write_Items(unit, fmt, items);
}

}  // namespace

void Write_Point_Pattern_File(int i, int ppl, float zero_shift) {
  Trace_Final_Output("Write_Point_Pattern_File(" + std::to_string(i) + "," + std::to_string(ppl) + "," +
                     std::to_string(zero_shift) + ")");
  // Other choices leave before the opening, so no empty file is created for them.
  if (ppl < 2 || ppl > 4) return;
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(i);
  const float Z = zero_shift;
  const int n = points(i);
  const std::string code = trimmed(tables::Run_File_Names.File_Code().view());
  const std::string data = trimmed(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)].view());
  open_or_stop(-12, i);
  const int u = Point_File_Unit;
  if (ppl == 4) {
    Write_Items(u, "(A)", {"XYDATA"});
    Write_Items(u, "(A,A)", {"Zero-corrected difference pattern + background of:", code});
    Write_Items(u, "(A,F14.6)", {"INTER   1.0  1.0  0", P.Step});
    Write_Items(u, "(A,F12.4)", {"TEMP  ", observed_data::Pattern_Data(i).Sample_Temperature});
    Write_Items(u, "(A)", {"2Theta/TOF/E(KeV)     Intensity         Sigma"});
    Write_Items(u, "(A)", {std::string(45, '-')});
    for (int p = 1; p <= n; ++p) {
      // The background is not subtracted here, so it stays in the difference. Sigma is the root of
      // the variance, with fabs guarding against a negative entry.
      Write_Items(u, "(F17.4,2F14.2)", {R.TXV(p, i) - Z, R.Y(p, i) - R.YC(p, i), std::sqrt(std::fabs(R.VAR(p, i)))});
    }
    runtime::Close_Unit(u);
    return;
  }
  const bool background = ppl == 2;
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int p = 1; p <= n; ++p) {
    const float b = cycle::Get_Background_Point(p, i);
    // With Y 120, background 20 and YC 95, the background file gets 20 and the difference file 5;
    // the Ppl 4 branch above would write 25.
    v[static_cast<std::size_t>(p - 1)] = background ? b : R.Y(p, i) - b - R.YC(p, i);
  }
  // A constant step needs only the shifted range in the first record, followed by values rounded
  // to integers. Otherwise each point carries its own abscissa and keeps four decimals.
  if (P.Step_Const) {
    Write_Items(u, "(3F16.6,A,A)",
                {P.Thmin - Z, P.Step, P.Thmax - Z, background ? "  Background of: " : "  Difference of: ",
                 background ? data : code});
    write_integers(u, "(10I8)", v);
  } else {
    Write_Items(u, "(A,A)", {background ? "!  Background of: " : "!  Difference pattern for : ", background ? data : code});
    for (int p = 1; p <= n; ++p) Write_Items(u, "(2F14.4)", {R.TXV(p, i) - Z, v[static_cast<std::size_t>(p - 1)]});
  }
  runtime::Close_Unit(u);
}

void Write_Simulated_Pattern(int i) {
  Trace_Final_Output("Write_Simulated_Pattern(" + std::to_string(i) + ")");
  const auto& P = tables::Pattern_Tables(i);
  // Only a pattern calculation holds the calculated pattern in Y here; for
  // a refinement (electron data among them) Y is still the observed counts.
  if (std::abs(P.Job) != 2 && std::abs(P.Job) != 3) return;
  auto& R = dimensions::Refinement_Arrays;
  const int n = points(i);
  open_or_stop(14, i);
  run_services::Set_Random_Seed(Simulated_Pattern_Seed);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int p = 1; p <= n; ++p) {
    int k = 0;
    // Y(p) goes in as the mean and the drawn count comes back in k, so a second call for the same
    // pattern would add noise to already noisy counts.
    deviates::Poisson_Deviate(R.Y(p, i), k);
    R.Y(p, i) = static_cast<float>(k);
    v[static_cast<std::size_t>(p - 1)] = R.Y(p, i);
  }
  std::string_view title = tables::Control_File_Head.Title.view();
  // Only the keyword is cut. The blank after it stays, because trimmed() works on the right end
  // alone.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  Write_Items(Sim_Unit, "(3F16.6,2X,A)", {P.Thmin, P.Step, P.Thmax, trimmed(title)});
  write_integers(Sim_Unit, "(8I10)", v);
  runtime::Close_Unit(Sim_Unit);
}

void Renormalise_From_Raw_Data(int i) {
  Trace_Final_Output("Renormalise_From_Raw_Data(" + std::to_string(i) + ")");
  auto& R = dimensions::Refinement_Arrays;
  const std::string name = trimmed(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)].view()) + ".dat";
  if (runtime::Open_Unit(Raw_Unit, name, {runtime::File_Status::Old, runtime::File_Action::Read}) != runtime::Io_Ok) {
    run_services::Stop_Warning_Box(" => Error opening the raw data file: " + name, 1);
    return;
  }
  std::string line;
  int status = runtime::Io_Ok;
  // Four records are passed over; the scan range is read from what follows them.
  for (int k = 0; k < 4 && status == runtime::Io_Ok; ++k) status = runtime::Read_Record(Raw_Unit, line);
  float start = 0.0f, step = 0.0f, end = 0.0f;
  if (status == runtime::Io_Ok) status = runtime::Read_List(Raw_Unit, {start, step, end});
  // One is added to count both ends, and the half makes the later truncation round: 10 to 20 by
  // 0.1 gives about 101.5, hence 101 points. A zero step gives an infinity or NaN, which the next
  // test rejects.
  const double span = (static_cast<double>(end) - start) / step + 1.5;
  if (status != runtime::Io_Ok || !std::isfinite(span) || span < 1.0) {
    runtime::Close_Unit(Raw_Unit);
    run_services::Write_Message(" => No scan range (start, step, end) in the raw data file " + name +
                                ": the calculated pattern is not renormalised");
    return;
  }
  const int npts = points(i);
  // The minimum is taken in double, so a huge span is cut to the array size before the conversion
  // to int.
  const int m = static_cast<int>(std::min(span, static_cast<double>(npts)));
  if (m < 1) {
    runtime::Close_Unit(Raw_Unit);
    return;
  }
  // Five pairs (normalisation, counts) a line; a blank or unreadable field
  // ends the data, and the points after it keep their values.
  int p = 0;
  while (p < m && runtime::Read_Record(Raw_Unit, line) == runtime::Io_Ok) {
    bool more = true;
    for (int f = 0; f < 5 && p < m; ++f) {
      const std::size_t at = static_cast<std::size_t>(16 * f);
      // A pair takes 16 columns, so the fields start at 0, 16, 32, 48 and 64. Blanks are tested
      // first because a Fortran-style numeric field reads blank as zero, which would pass for
      // data.
      if (at >= line.size() || runtime::Trim_Right(line.substr(at, 16)).find_first_not_of(' ') == std::string::npos) {
        more = false;
        break;
      }
      float norm = 0.0f, counts = 0.0f;
      if (runtime::Read_Internal(line.substr(at, 16), "(F6.0,F10.0)", {norm, counts}) != runtime::Io_Ok) {
        more = false;
        break;
      }
      // The index advances only after a good read, so a field that fails does not touch the
      // arrays.
      ++p;
      R.VAR(p, i) = norm;
      R.Y(p, i) = counts;
    }
    if (!more) break;
  }
  runtime::Close_Unit(Raw_Unit);
  double sum = 0.0;
  // The mean covers the m points of the scan range, the same ones that are rescaled below.
  for (int q = 1; q <= m; ++q) sum += R.VAR(q, i);
  const float a = static_cast<float>(sum / m);
  // Tested before the division. On this exit YC is unchanged, but Y and VAR already hold the raw
  // file's values.
  if (a == 0.0f || !std::isfinite(a)) {
    run_services::Write_Message(" => The normalisation values of the raw data file " + name +
                                " average to 0: the calculated pattern is not renormalised");
    return;
  }
  // A point with normalisation 90 against a mean of 100 has its YC of 50 scaled to 45.
  for (int q = 1; q <= m; ++q) R.YC(q, i) = R.YC(q, i) * R.VAR(q, i) / a;
}

}  // namespace qv::results
