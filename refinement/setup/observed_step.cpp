// The observed-data step of each pattern.
#include "refinement/setup/observed_step.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using runtime::Format_Text;
constexpr int Out = 7, Sum = 8;

// Ends the run after showing the text. Since it never returns, callers need no else branch after a
// failed check.
[[noreturn]] void stop(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  runtime::Program_Stop(1);
}

// Expands the items through the format into records first, then writes them one by one, because a
// format holding a slash gives more than one record from a single call.
void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) runtime::Write_Record(unit, r);
}

// Intensity correction with coefficients and their standard deviations.
// F and its variance V = sum (dF/dc_k)^2 s_k^2; then Var(Y/F) = VAR/F^2 +
// Y^2 V/F^4 and Y := Y/F.
void correct_intensities(int n, int npts) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  const int N = p.Cor_Count;
  // Coefficients and deviations are taken by 1-based index and widened to double, so that the
  // powers of x and of F below are worked out in double and only the final results are cut back to
  // float.
  auto c = [&](int k) { return static_cast<double>(p.Cor_Coeff[static_cast<std::size_t>(k)]); };
  auto s = [&](int k) { return static_cast<double>(p.Cor_Sigma[static_cast<std::size_t>(k)]); };
  if (p.Cor_Function == 1) {
    // M counts the pairs of coefficients that follow the first three. An even N is rounded up to a
    // whole pair: N = 7 gives M = 2 and uses c(1) to c(7), while N = 4 gives M = 1 and uses c(1)
    // to c(5).
    const int M = N >= 4 ? (N - 2) / 2 : 0;
    // The test is on 2*M+3, the highest index used in the loop, and not on N, which can be one
    // lower. It stands before the loop so that no coefficient is taken from past the end of the
    // table.
    if (2 * M + 3 > tables::N_Correction_Values)
      stop(Format_Text("(a,i3,a,i2)", {" Intensity correction: function 1 cannot use", N,
                                       " coefficients (at most 149) -> Pattern#", n}));
  } else if (p.Cor_Function != 2) {
    // A function number other than 1 or 2 leaves Y and VAR as they were read.
    return;
  }
  // No coefficients means no correction. The upper bound matters for function 2 only, as function
  // 1 has already stopped on too large a count.
  if (N < 1 || N > tables::N_Correction_Values) return;
  for (int j = 1; j <= npts; ++j) {
    const double x = a.TXV(j, n);
    double F = 0.0, V = 0.0;
    if (p.Cor_Function == 1) {
      const int M = N >= 4 ? (N - 2) / 2 : 0;
      // An abscissa of 0 makes e infinite or not a number; this passes on to F and is caught by
      // the finite test after the sums.
      const double e = std::exp(-c(3) / (x * x)) / std::pow(x, 5);
      F = c(1) + c(2) * e;
      // dF/dc1 = 1, dF/dc2 = e, dF/dc3 = -c2 e / x^2.
      V = s(1) * s(1) + e * e * (s(2) * s(2) + s(3) * s(3) * c(2) * c(2) / (x * x * x * x));
      for (int m = 1; m <= M; ++m) {
        const double g = std::exp(-c(2 * m + 3) * x * x);
        F += c(2 * m + 2) * g;
        // dF/dc(2m+2) = g, dF/dc(2m+3) = -c(2m+2) x^2 g.
        V += g * g * (s(2 * m + 2) * s(2 * m + 2) + s(2 * m + 3) * s(2 * m + 3) * c(2 * m + 2) * c(2 * m + 2) * x * x * x * x);
      }
    } else {
      // Function 2 is a polynomial, with xk carrying the running power of x. For N = 3 and x = 2,
      // F = c1 + 2 c2 + 4 c3 and V = s1^2 + 4 s2^2 + 16 s3^2.
      double xk = 1.0;
      for (int k = 0; k < N; ++k) {
        F += c(k + 1) * xk;
        V += s(k + 1) * s(k + 1) * xk * xk;
        xk *= x;
      }
    }
    // F is a divisor below, up to its fourth power, so a zero or non-finite factor stops the run
    // before it can spoil the intensities and variances.
    if (F == 0.0 || !std::isfinite(F) || !std::isfinite(V))
      stop(Format_Text("(a,i3,a,g14.6)", {" Intensity correction factor zero or not finite: pattern#", n,
                                          " at abscissa", static_cast<float>(x)}));
    // The variance needs the uncorrected intensity, so y is kept and VAR is written before Y. With
    // Y = 100, VAR = 100, F = 2 and V = 0.01, VAR becomes 100/4 + 10000*0.01/16 = 31.25 and Y
    // becomes 50.
    const double y = a.Y(j, n);
    a.VAR(j, n) = static_cast<float>(a.VAR(j, n) / (F * F) + y * y * V / (F * F * F * F));
    a.Y(j, n) = static_cast<float>(y / F);
  }
}

// Writes the same block to both listings, with wording chosen by Uni. Only the last layout, used
// for every Uni but 1 and 2, shows the step.
void range_listing(int n, int npts) {
  const auto& p = tables::Pattern_Tables(n);
  // A count of a million points and more is written whole.
  const std::string count = npts > 999999 ? "i0" : "i6";
  for (int unit : {Sum, Out}) {
    if (p.Uni == 1) {
      put(unit, "(a)", {" ==> T.O.F. range, and number of points:"});
      put(unit, "(2(a,f14.6),/,a," + count + ")",
          {"    TOFmin: ", p.Thmin, "  TOFmax: ", p.Thmax, "    No. of points: ", npts});
    } else if (p.Uni == 2) {
      put(unit, "(a)", {" ==> Energy range, and number of points:"});
      put(unit, "(2(a,f14.6),/,a," + count + ")", {"   Emin: ", p.Thmin, "  Emax: ", p.Thmax, "    No. of points: ", npts});
    } else {
      put(unit, "(a)", {" ==> Angular range, step and number of points:"});
      put(unit, "(3(a,f14.6),a," + count + ")",
          {"     2Thmin: ", p.Thmin, "  2Thmax: ", p.Thmax, "  Step: ", p.Step, "  No. of points: ", npts});
    }
  }
}

// Looks for the first record that holds both the data file's name with its extension and the word
// TSAMP, and reads the number after that word. A failure does not stop the run: it is listed, and
// the pattern keeps the sample temperature it had.
void external_temperature(int n) {
  const std::string file(Temperature_File_Name.trimmed());
  put(Out, "(a,a)", {" => Trying to read temperature in the external file: ", file});
  const auto& names = tables::Run_File_Names;
  const std::string data = std::string(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()) +
                           std::string(names.Data_File_Ext[static_cast<std::size_t>(n)].trimmed());
  // Stays false when the file cannot be opened, when no record matches and when the number is
  // unreadable, so all three end in the same message.
  bool ok = false;
  float t = 0.0f;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Temperature_Unit, file, o) == runtime::Io_Ok) {
    std::string line;
    while (runtime::Read_Record(Temperature_Unit, line) == runtime::Io_Ok) {
      // Brings each record to 132 characters, so a name, keyword or temperature beyond that column
      // is not seen.
      line.resize(132, ' ');
      const std::size_t k = line.find("TSAMP");
      if (line.find(data) == std::string::npos || k == std::string::npos) continue;
      // Skips the five letters of TSAMP and reads what follows, refusing a value that is not
      // finite. The search ends at this record even if the number is bad; later matching records
      // are not tried.
      ok = runtime::List_Read_Text(line.substr(k + 5), {t}) == runtime::Io_Ok && std::isfinite(t);
      break;
    }
    runtime::Close_Unit(Temperature_Unit);
  }
  if (ok) {
    observed_data::Pattern_Data(n).Sample_Temperature = t;
    put(Out, "(a,i3,a,f8.2)", {" => The temperature of pattern ", n, " is ", t});
  } else {
    put(Out, "(a,i3,a,a)", {" => Unable to read the temperature of pattern ", n, ":  ", file});
  }
}

}  // namespace

void Observed_Data_Step(int n) {
  detail::Trace("Observed_Data_Step(" + std::to_string(n) + ")");
  auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  auto& d = observed_data::Pattern_Data(n);
  // Jobs 2, 3, -2, -3 and -4 build their abscissae from the range and step. Job 4 is excluded by
  // its sign and reads a data file like jobs 0, 1 and -1.
  if (std::abs(p.Job) >= 2 && p.Job != 4) {
    d.Constant_Step = 1;
    int npts = 0;
    if (p.Step > 0.0f) {
      // One is added to count both ends of the range and a half to round to nearest. From 10 to 12
      // in steps of 0.5 this gives 4 + 1.5 = 5.5, cut to 5 points.
      const float x = (p.Thmax - p.Thmin) / p.Step + 1.5f;
      // Tested as a float before the conversion, since a value too large for int has no defined
      // result. The negated form also stops on a value that is not a number.
      if (!(x < static_cast<float>(observed_data::Point_Limit()) + 1.0f))
        stop(Format_Text("(a,i3,a)", {" Too many points for the simulated pattern#", n, " "}));
      npts = x > 0.0f ? static_cast<int>(x) : 0;
    }
    d.NPTS = npts;
    for (int j = 1; j <= npts; ++j) a.TXV(j, n) = p.Thmin + static_cast<float>(j - 1) * p.Step;
    // One abscissa beyond the last point is set as well, at index npts + 1; NPTS does not count
    // it.
    if (npts > 0) a.TXV(npts + 1, n) = p.Thmin + static_cast<float>(npts) * p.Step;
  } else {
    runtime::Fixed_Text<256> msg;
    runtime::Write_Internal(msg, "(a,i2)", {" => Reading intensity file of pattern ", n});
    const auto& names = tables::Run_File_Names;
    std::string text = std::string(msg.trimmed()) + "  " +
                       std::string(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed());
    text += std::string(names.Data_File_Ext[static_cast<std::size_t>(n)].trimmed());
    run_services::Write_Message(text);
    detail::Trace("Read_Pattern_Data(" + std::to_string(n) + ")");
    observed_data::Read_Pattern_Data(n);
    const int npts = d.NPTS;
    // The correction comes before the weighting rules because it rescales the variances that were
    // read. With Iwg = 2 the loop below then replaces those by 1, while the corrected intensities
    // stay.
    if (p.Cor == 2 && p.Cor_Kind == 2 && npts >= 1) correct_intensities(n, npts);
    if (d.Constant_Step == 0 && p.Prf == 1) p.Prf = -3;
    if (p.Iwg == 2)
      for (int j = 1; j <= npts; ++j) a.VAR(j, n) = 1.0f;
    if (p.Iwg == 3) Correct_Variances_From_File(n, npts);
    // Only reports the factor; no point is dropped in this step.
    if (p.Ste > 1) put(Out, "(a,i2)", {" => The number of data points has been reduced by a factor of ", p.Ste});
    range_listing(n, npts);
  }
  // The cycles read the point count, the kind of step and the largest
  // intensity from the pattern's table.
  p.Npts = d.NPTS;
  p.Step_Const = d.Constant_Step != 0;
  p.Yobs_Max = d.Max_Intensity;
  // The temperature file belongs to the series that named it: a run made
  // outside sequential mode after such a series does not read it.
  if (Temperature_From_File && tables::Sequential_Mode != 0) external_temperature(n);
}

void Check_Fourier_Filter_Size(int n) {
  const auto& p = tables::Pattern_Tables(n);
  // Applies to Nba 2 with a negative sign only. NPTS is taken from the observed data, so the data
  // step of the pattern has to come first.
  if (!(p.Nba == 2 && p.Background_Sign == -1)) return;
  const int npts = observed_data::Pattern_Data(n).NPTS;
  // The loop below finds the smallest power of 2 not less than k. With 3000 points and a window of
  // 100.4, k = 2*(3000 + 100) = 6200 and m = 8192. The 64-bit type keeps the doubling from
  // overflowing.
  const long long k = 2LL * (npts + std::lround(p.Fourier_Filtering_Window));
  long long m = 2;
  while (m < k) m *= 2;
  const int maxp = tables::Run_Dimensions.MaxPOINT;
  if (m > maxp) {
    run_services::Write_Message_Int(" Too many data points for Fourier filtering, NPTS= ", npts, 0.0f, 1);
    run_services::Write_Message_Int("                                          FWINDOW= ", 0,
                                    p.Fourier_Filtering_Window, 2);
    // The message takes an int, so a larger power of 2 is cut to the largest int for display.
    run_services::Write_Message_Int(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ",
                                    static_cast<int>(std::min<long long>(m, 2147483647LL)), 0.0f, 1);
    run_services::Write_Message_Int(" M(2^k) should be less than ", maxp, 0.0f, 1);
    stop(" You should diminish your maximum 2Theta/TOF/En ! ");
  }
}

}  // namespace qv::setup
