// UDF files (Ins 13, .udf): key lines ending in two closing characters, then
// the raw scan, eight intensities a line separated by commas.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

using namespace detail;
using runtime::Format_Text;

// Records the message as the stop reason, then stops with the Interrupted text. It does not
// return, so callers need no path for going on after a failure.
[[noreturn]] void fail(std::string_view message) {
  run_services::Write_Stop_Reason(message);
  stop(Interrupted);
}

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The value field from column `col` up to, not including, the last two
// non-blank characters of the line.
std::string_view value_field(std::string_view line, std::size_t col) {
  // With column 14, "ScanStepSize,0.02,/" has its last non-blank at index 18, so the value ends
  // before index 17 and "0.02" is returned.
  const std::size_t last = line.find_last_not_of(' ');
  // A blank line, or one whose only character is the first, has no value; leaving here also keeps
  // the unsigned last - 1 from wrapping.
  if (last == std::string_view::npos || last < 1) return {};
  const std::size_t end = last - 1;  // one past the value
  if (col - 1 >= end) return {};
  return line.substr(col - 1, end - (col - 1));
}

}  // namespace

// Reads the key lines up to RawScan, derives the number of points from range and step, then fills
// rows 1 to NPTS of column n in Y, VAR and TXV.
void Read_UDF_File(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  std::vector<std::string> rec;
  runtime::Format_Records("(/,A)", {" => Reading a profile DATA file in format: PANalytical-UDF"}, rec);
  for (const auto& r : rec) listing(r);
  d.Constant_Step = 1;
  const std::string file = data_file_name(n);
  auto bad = [&](std::string_view key, std::string_view value) {
    fail(" => " + file + ": line " + std::to_string(state.line) + ": " + std::string(key) + " '" +
         std::string(trim(value).substr(0, 40)) + "' is not a number");
  };
  // The key lines may come in any order, so these record that both the range and the step were
  // seen before RawScan.
  bool have_range = false, have_step = false;
  std::string line;
  for (;;) {
    if (!next_line(line)) fail(" Error reading a profile UDF-DATA file: end of file!");
    const std::string_view l = line;
    std::array<float, 2> v{};
    if (starts(l, "SampleIdent,")) {
      put("(A,A)", {" -> Sample Identification: ", trim(l.substr(12))});
    } else if (starts(l, "LabdaAlpha1,")) {
      // The wavelengths and their ratio are only listed, so a value that does not read is passed
      // over; a bad range or step stops the run.
      if (list_read_text(value_field(l, 23), std::span(v).first(1))) put("(A,F10.5)", {" -> K-Alpha1 wavelength: ", v[0]});
    } else if (starts(l, "LabdaAlpha2,")) {
      if (list_read_text(value_field(l, 23), std::span(v).first(1))) put("(A,F10.5)", {" -> K-Alpha2 wavelength: ", v[0]});
    } else if (starts(l, "RatioAlpha21,")) {
      if (list_read_text(value_field(l, 14), std::span(v).first(1)))
        put("(A,F10.5)", {" -> Ratio K-Alpha2/K-Alpha1: ", v[0]});
    } else if (starts(l, "DataAngleRange,")) {
      if (!list_read_text(value_field(l, 16), v)) bad("DataAngleRange,", value_field(l, 16));
      p.Thmin = v[0];
      p.Thmax = v[1];
      have_range = true;
      put("(A,2F10.5)", {" -> Data angle range: ", p.Thmin, p.Thmax});
    } else if (starts(l, "ScanStepSize,")) {
      if (!list_read_text(value_field(l, 14), std::span(v).first(1))) bad("ScanStepSize,", value_field(l, 14));
      p.Step = v[0];
      have_step = true;
      put("(A,F10.6)", {" -> Scan step size: ", p.Step});
    } else if (starts(l, "RawScan")) {
      break;
    }
  }
  // The number of points from the range and the step, whatever their order.
  if (!have_range || !have_step || !(p.Step > 0.0f))
    fail(" => " + file + ": the header needs a DataAngleRange, line and a positive ScanStepSize, line");
  // One is added to count both ends, and 0.2 so that rounding in the quotient does not lose a
  // point on truncation: 10 to 10.4 in steps of 0.1 gives about 5.2, hence 5 points.
  const float x = (p.Thmax - p.Thmin) / p.Step + 1.2f;
  // Compared as a float, before the conversion to int could overflow. With a limit of 99, 99.2
  // passes and 100.2 is refused.
  if (!(x < static_cast<float>(Point_Limit()) + 1.0f))
    too_many_points(static_cast<long long>(std::min(static_cast<double>(x), 1e15)));
  const int npts = x > 0.0f ? static_cast<int>(x) : 0;
  put("(A," + int_field(5, npts) + ")", {" -> No. of points: ", npts});
  check_points(n, npts);
  int read = 0;
  // Captures read by reference, so the message gives the count reached at the moment of failure.
  auto short_block = [&]() {
    fail(Format_Text("(a,a,a," + int_field(6, read) + ",a," + int_field(6, npts) + ",a)",
                     {" Error reading a profile UDF-DATA file: ", file, ":", read, " of", npts, " intensities read"}));
  };
  // Eight intensities a line, taken between their separators (commas)
  // whatever the width of their fields; fewer than the line should hold is
  // a short block.
  while (read < npts) {
    if (!next_line(line)) short_block();
    // The last line owes only the remainder: 20 points are wanted as 8, 8 and 4. Fields beyond
    // that are ignored.
    const int want = std::min(8, npts - read);
    const std::vector<std::string_view> fields = diffraction_patterns::Split_Udf_Line(line);
    const int here = std::min(want, static_cast<int>(fields.size()));
    for (int k = 0; k < here; ++k) {
      const std::string_view text = fields[static_cast<std::size_t>(k)];
      float v = 0.0f;
      if (!diffraction_patterns::Read_Udf_Intensity(text, v)) {
        // Names the line and the field, counted from 1, before short_block reports how many
        // intensities were read.
        run_services::Write_Stop_Reason(value_message(n, state.line, k + 1, "intensity", text, 'f'));
        short_block();
      }
      a.Y(++read, n) = v;
    }
    // Tested after storing, so the count includes the short line: 5 values on the second line of a
    // 16-point scan report 13 of 16.
    if (here < want) short_block();
  }
  for (int i = 1; i <= npts; ++i) {
    // The variance is the intensity itself, as for counts; an intensity of 1e-5 or less gets 1.0,
    // so no variance is zero.
    a.VAR(i, n) = a.Y(i, n) > 1e-5f ? a.Y(i, n) : 1.0f;
    // Computed from Thmin for each point rather than by adding steps, which would pile up rounding
    // errors.
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  d.NPTS = npts;
}

}  // namespace qv::observed_data
