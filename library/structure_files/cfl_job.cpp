/*
 * Builds a job description from a window of lines: title, phases, command lines and, for each
 * diffraction pattern, its ranges in several equivalent units. Read_Job_Info first passes over the
 * window to store the title and note where the other instructions stand, then sizes the arrays
 * from those counts, and only then reads the pattern, phase and command lines. The numbers of each
 * pattern line go to set_pattern, which fills in defaults and derives the sin(theta)/lambda, Q and
 * d ranges from one another. A window without pattern or phase lines still gives one of each.
 */
#include "library/structure_files/cfl_job.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "library/math/math_core.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

// Q = 4 pi sin(theta)/lambda, so this factor turns a Stl_Range into a Q_Range.
constexpr float four_pi = static_cast<float>(4.0 * std::numbers::pi);

// Columns from..120 of a 120-column line (1-based), blank-padded.
std::string columns(const std::string& line, std::size_t from) {
  return from <= line.size() ? line.substr(from - 1) : std::string();
}

Range2 times(float f, const Range2& r) { return {f * r[0], f * r[1]}; }

// d of a time of flight: the positive root of t = dtt1 d + dtt2 d^2, in the
// form 2t / (dtt1 + sqrt(dtt1^2 + 4 dtt2 t)), which has no cancellation.
float tof_to_d(float t, float dtt1, float dtt2) {
  // Without the quadratic term the relation is a plain division. With dtt1 = 1000, dtt2 = 10 and t
  // = 2040 the root below is 1040, and d = 4080 / 2040 = 2.
  if (dtt2 == 0.0f) return t / dtt1;
  const double s = std::sqrt(static_cast<double>(dtt1) * dtt1 + 4.0 * dtt2 * static_cast<double>(t));
  return static_cast<float>(2.0 * t / (dtt1 + s));
}

// Pattern k (0-based) from the numbers of its PATT_ line.
void set_pattern(Job_Description_Type& job, std::size_t k, const runtime::Fixed_Text<16>& kind,
                 const float (&a)[5]) {
  // Stored whatever the word is. A kind matching no branch below keeps the zero ranges that
  // Read_Job_Info assigned.
  job.Pattern_Kind[k] = kind;
  const std::string_view nine = kind.view().substr(0, 9);
  // Nine characters are compared, which is why the shorter time-of-flight name further down
  // carries a blank.
  if (nine == "XRAY_2THE" || nine == "NEUT_2THE" || nine == "XRAY_SXTA" || nine == "NEUT_SXTA") {
    const float l1 = a[0] <= 1.0e-6f ? 1.5405f : a[0];
    float l2 = a[1], ratio = a[2];
    // No second wavelength means a single line: it repeats the first, and the ratio given is
    // dropped.
    if (l2 <= 1.0e-6f) {
      l2 = l1;
      ratio = 0.0f;
    }
    // An upper limit not above the lower one counts as missing and becomes 120 degrees.
    const float t1 = a[3], t2 = a[4] <= a[3] ? 120.0f : a[4];
    job.Wavelengths[k] = {l1, l2};
    job.Wavelength_Ratio[k] = ratio;
    job.Two_Theta_Range[k] = {t1, t2};
    job.Stl_Range[k] = {math::Sin_Degrees(0.5f * t1) / l1, math::Sin_Degrees(0.5f * t2) / l2};
    job.Q_Range[k] = times(four_pi, job.Stl_Range[k]);
    // d = 0.5 / (sin(theta)/lambda), so the limits change places to keep the smaller d first. A
    // lower angle of 0 gives an infinite upper d.
    job.D_Range[k] = {0.5f / job.Stl_Range[k][1], 0.5f / job.Stl_Range[k][0]};
  } else if (nine == "NEUT_TOF ") {
    const float dtt1 = a[0] <= 1.0e-6f ? 1000.0f : a[0], dtt2 = a[1];
    // A missing or too small upper time becomes twice the size of the lower one; the third number
    // of the line is not used for this kind.
    const float t1 = a[3], t2 = a[4] <= a[3] ? 2.0f * std::abs(a[3]) : a[4];
    job.Dtt1[k] = dtt1;
    job.Dtt2[k] = dtt2;
    job.Tof_Range[k] = {t1, t2};
    const float d1 = tof_to_d(t1, dtt1, dtt2), d2 = tof_to_d(t2, dtt1, dtt2);
    job.D_Range[k] = {d1, d2};
    // The longer time has the larger d and so the smaller sin(theta)/lambda, hence the exchange of
    // d1 and d2.
    job.Stl_Range[k] = {0.5f / d2, 0.5f / d1};
    job.Q_Range[k] = times(four_pi, job.Stl_Range[k]);
  } else if (nine == "XRAY_ENER") {
    const float ed = a[0] <= 1.0e-6f ? 12.4f : a[0];
    job.Dtt1[k] = ed;
    job.Dtt2[k] = 0.0f;
    job.Energy_Range[k] = {a[2], a[3]};
    const float e1 = a[2] <= 1.0e-5f ? 0.01f : a[2], e2 = a[3] <= 1.0e-5f ? 2.0f : a[3];
    // Here d = ed / energy, so the higher energy gives the lower d. The defaults 12.4, 0.01 and 2
    // give d from 6.2 to 1240.
    job.D_Range[k] = {ed / e2, ed / e1};
    job.Stl_Range[k] = {0.5f * e1 / ed, 0.5f * e2 / ed};
    job.Q_Range[k] = times(four_pi, job.Stl_Range[k]);
  }
}

}  // namespace

void Read_Job_Info(text::Line_Array lines, int first, int last, Job_Description_Type& job) {
  job = Job_Description_Type{};
  text::Reset_FindFMT(first);
  job.Title = " General Job: Talvex";
  int npatt = 1;
  std::vector<int> phase_lines, command_lines, pattern_lines;

  // Upper case and a fixed 120 columns let the keywords be compared without regard to case and
  // make the column cuts below valid on short lines.
  const auto upper_line = [&](int i) {
    std::string s = text::Upper_Case(runtime::Adjust_Left(lines(i)));
    s.resize(120, ' ');
    return s;
  };
  // Cut to the array. An empty window skips the loop, and all the defaults below apply.
  const int from = std::max(first, 1), to = std::min(last, lines.size());
  for (int i = from; i <= to; ++i) {
    const std::string s = upper_line(i);
    if (s.compare(0, 5, "TITLE") == 0) {
      job.Title = columns(s, 7);
    } else if (s.compare(0, 5, "NPATT") == 0) {
      if (runtime::List_Read_Text(columns(s, 7), {npatt}) != runtime::Io_Ok) npatt = 1;
    } else if (s.compare(0, 6, "PHASE_") == 0) {
      // Only the line number is kept, because the arrays can be sized only once all such lines
      // have been counted.
      phase_lines.push_back(i);
    } else if (s.compare(0, 4, "CMDL") == 0) {
      command_lines.push_back(i);
    } else if (s.compare(0, 5, "PATT_") == 0) {
      pattern_lines.push_back(i);
    }
  }

  // At least one phase and one pattern, so that element 0 exists for the defaults written below.
  job.Phase_Count = phase_lines.empty() ? 1 : static_cast<int>(phase_lines.size());
  job.Pattern_Count = std::max(1, static_cast<int>(pattern_lines.size()));  // whatever NPATT said
  job.Command_Count = static_cast<int>(command_lines.size());
  const auto np = static_cast<std::size_t>(job.Pattern_Count);
  job.Pattern_Kind.assign(np, {});
  for (auto* r : {&job.Stl_Range, &job.Q_Range, &job.D_Range, &job.Two_Theta_Range, &job.Energy_Range,
                  &job.Tof_Range, &job.Wavelengths})
    r->assign(np, Range2{});
  for (auto* v : {&job.Wavelength_Ratio, &job.Dtt1, &job.Dtt2}) v->assign(np, 0.0f);
  job.Phase_Name.assign(static_cast<std::size_t>(job.Phase_Count), {});
  if (job.Command_Count > 0) job.Command_Lines.assign(command_lines.size(), {});

  if (pattern_lines.empty()) {
    const float lambda = 1.5405f;
    job.Pattern_Kind[0] = "XRAY_2THE";
    job.Wavelengths[0] = {lambda, lambda};
    job.Two_Theta_Range[0] = {0.0f, 120.0f};
    // Half of 120 degrees: sin 60 / 1.5405 is about 0.562, which makes the smallest d about 0.889.
    job.Stl_Range[0] = {0.0f, math::Sin_Degrees(60.0f) / lambda};
    job.Q_Range[0] = times(four_pi, job.Stl_Range[0]);
    job.D_Range[0] = {0.5f / job.Stl_Range[0][1], std::numeric_limits<float>::infinity()};  // 0.5 / 0
  } else {
    for (std::size_t k = 0; k < pattern_lines.size(); ++k) {
      std::string line = columns(upper_line(pattern_lines[k]), 8);
      line.resize(static_cast<std::size_t>(runtime::Trimmed_Length(line)));
      runtime::Fixed_Text<200> format;
      // Works out a format for one word and five numbers from the line itself; the read below then
      // uses it.
      text::FindFMT(0, line, "9fffff", format);
      runtime::Fixed_Text<16> kind;
      float a[5] = {};
      int status = runtime::Io_Ok;
      // Read only with a format that was found. Both the error code and the status are tested
      // afterwards, since status stays Io_Ok when the read was skipped.
      if (text::FindFMT_Error_Code == 0)
        status = runtime::Read_Internal(line, format.trimmed(), {kind, a[0], a[1], a[2], a[3], a[4]});
      if (text::FindFMT_Error_Code != 0 || status != runtime::Io_Ok) {
        const std::string why = text::FindFMT_Message_Lines.count > 0
                                    ? std::string(runtime::Adjust_Left(text::FindFMT_Message_Lines.line(1).view()))
                                    : "FindFMT: data string, read error !";
        lib::Set_Error(Structure_Files_Error_State,
                       std::string(runtime::Trim_Right(why)) + " at line " +
                           runtime::Format_Text("(i0)", {pattern_lines[k]}));
        // Stops the whole job at the first bad pattern line: earlier patterns are filled, later
        // ones keep their zeros, and phase names and command lines stay blank.
        return;
      }
      set_pattern(job, k, kind, a);
    }
  }

  if (phase_lines.empty()) {
    job.Phase_Name[0] = job.Title.view();
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k) {
      // Taken from the caller's line again and not from upper_line, so names keep their upper and
      // lower case; the command lines below are treated alike.
      std::string s = runtime::Adjust_Left(lines(phase_lines[k]));
      s.resize(120, ' ');
      job.Phase_Name[k] = columns(s, 8);
    }
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k) {
    std::string s = runtime::Adjust_Left(lines(command_lines[k]));
    s.resize(120, ' ');
    job.Command_Lines[k] = columns(s, 8);
  }
}

}  // namespace qv::structure_files
