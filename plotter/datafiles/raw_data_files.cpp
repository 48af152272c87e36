/*
 * Turns a raw multi-detector scan into one profile per detector and appends them to the plotter's
 * list. Open_Raw_Data_File settles the file name, asks about the efficiency correction and stores
 * the answer in the shared flag Raw_Data_Opened, which Read_Raw_Data_File consults, so the flag
 * must be set before the read. The reader parses and checks the whole file into local vectors
 * first and touches the profile tables only afterwards. The opener then raises nperfiles, runs the
 * x-space check on each new profile and puts the old number back if one is refused.
 */
#include "plotter/datafiles/raw_data_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace {

// Reader::next cuts each line to this length, so the numbers asked for must lie within it. With 70
// detectors a data line has 72 numbers; at 7 characters each and single separators they fill 72 *
// 7 + 71 = 575.
constexpr std::size_t Line_Length = 575;
constexpr float Largest = 3.4028235e38f;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Free format: the first n numbers of a line, separated by blanks, tabs
// or commas; what follows them is not read. False when the line ends
// before n numbers or a word among them is not a finite number.
bool numbers_of(std::string_view line, std::size_t n, std::vector<float>& v) {
  v.clear();
  std::size_t i = 0;
  const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; };
  while (v.size() < n) {
    while (i < line.size() && separator(line[i])) ++i;
    // Running out of text before n numbers is a failure, while v keeps those already read; callers
    // use v only after a true result.
    if (i >= line.size()) return false;
    std::size_t j = i;
    while (j < line.size() && !separator(line[j])) ++j;
    std::string_view w = line.substr(i, j - i);
    // std::from_chars takes a minus sign but no plus sign, so "+1.5" is handed over as "1.5". A
    // lone "+" becomes empty and is refused below.
    if (w[0] == '+') w.remove_prefix(1);
    float f = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), f);
    // The whole word must be consumed, so "12abc" fails although 12 could be read from it. The
    // isfinite test is needed because from_chars accepts "inf" and "nan" as valid numbers.
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(f)) return false;
    v.push_back(f);
    i = j;
  }
  return true;
}

// Couples the unit with a count of the records read from it. Header and blank lines count too, so
// the first line after the header is reported as #13, matching what an editor shows.
struct Reader {
  int unit = -1;
  int line_number = 0;
  bool next(std::string& line) {
    if (runtime::Read_Record(unit, line) != runtime::Io_Ok) return false;
    if (line.size() > Line_Length) line.resize(Line_Length);
    ++line_number;
    return true;
  }
};

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

// Only the file name is searched, not its folders, and the match is case-sensitive and may fall
// anywhere: "run.h79.old" gives 70. A plain ".8p5" name lacks the final "o" and falls through to
// 50.
int Raw_Detector_Count(std::string_view name) {
  const std::string_view file = os::file_name(name);
  if (file.find(".h79") != std::string_view::npos) return 70;
  if (file.find(".8p5o") != std::string_view::npos) return 20;
  return 50;
}

void Read_Raw_Data_File(std::string_view name_in, int ndet, int& count, bool& error, std::string& message) {
  error = true;
  const std::string name = trim(name_in.substr(0, std::min<std::size_t>(name_in.size(), 250)));
  if (!runtime::File_Exists(name)) {
    message = "ERROR 00: File not found";
    return;
  }
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  const std::size_t s = name.rfind(sep);
  // A separator in first place yields an empty directory: "/a.h79" is split into "" and "a.h79".
  const std::string dir = (s == std::string::npos || s == 0) ? std::string() : name.substr(0, s);
  const std::string file = s == std::string::npos ? name : name.substr(s + 1);
  // Checked before the file is opened, because the new profiles take the places count + 1 to count
  // + ndet and the last of them must still exist in the tables.
  if (ndet < 1 || count < 0 || count + ndet > ps::Max_Profiles) {
    message = "The maximum number of profiles has been attained!";
    return;
  }
  Reader r;
  text::Get_Free_Unit(r.unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (r.unit < 0 || runtime::Open_Unit(r.unit, name, o) != runtime::Io_Ok) {
    message = "Error open file";
    return;
  }
  // Every failure after the unit is open must go through here so that the unit is closed. error
  // needs no change, as it has been true since entry.
  const auto fail = [&](std::string text) {
    runtime::Close_Unit(r.unit);
    message = std::move(text);
  };
  static const char* const header_messages[12] = {
      "ERROR: Reading line #1",
      "ERROR: Reading line #2: wavelength",
      "ERROR: Reading line #3",
      "ERROR: Reading line #4:",
      "ERROR: Reading line #5: detectors shift",
      "ERROR: Reading line #6: alpha1 divergency",
      "ERROR: Reading line #7: monitor value",
      "ERROR: Reading line #8: omega",
      "ERROR: Reading line #9: sample temperature",
      "ERROR: Reading line #10: sample owner",
      "ERROR: Reading line #11",
      "ERROR: Reading line #12: descriptors"};
  float lambda = 0.0f;
  std::vector<float> efficiency(static_cast<std::size_t>(ndet), 1.0f), offset(static_cast<std::size_t>(ndet), 0.0f);
  std::string line;
  std::vector<float> v;
  // All twelve lines must be present, though only 2, 4 and 5 are interpreted; the others are read
  // to keep the position. Message k - 1 belongs to line k.
  for (int k = 1; k <= 12; ++k) {
    if (!r.next(line)) return fail(header_messages[k - 1]);
    if (k == 2 && line.find("lambda :") != std::string::npos) {
      const std::size_t colon = line.find(':');
      // The number is taken from behind the first colon, so "lambda : 1.5" gives 1.5 and text
      // after the number is ignored.
      if (!numbers_of(std::string_view(line).substr(colon + 1), 1, v)) return fail(header_messages[1]);
      lambda = v[0];
    } else if (k == 4) {
      // An unreadable line of efficiencies leaves them all at 1.
      if (numbers_of(line, static_cast<std::size_t>(ndet), v))
        for (int d = 0; d < ndet; ++d) efficiency[static_cast<std::size_t>(d)] = v[static_cast<std::size_t>(d)] > 0 ? v[static_cast<std::size_t>(d)] : 1.0f;
    } else if (k == 5) {
      // Unlike the efficiencies, the offsets are mandatory: fewer than ndet readable numbers end
      // the read.
      if (!numbers_of(line, static_cast<std::size_t>(ndet), v)) return fail(header_messages[4]);
      std::copy(v.begin(), v.begin() + ndet, offset.begin());
    }
  }
  if (!ps::Raw_Data_Opened) std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  // First pass over the data: every non-blank line must hold the angle,
  // the ndet counts and the temperature.
  struct Step_Line {
    float angle;
    std::vector<float> counts;
  };
  std::vector<Step_Line> steps;
  float temperature = 0.0f;
  while (r.next(line)) {
    if (is_blank(line)) continue;
    // The layout of v from here on is v[0] the angle, v[1] to v[ndet] the counts and v[ndet + 1]
    // the temperature.
    if (!numbers_of(line, static_cast<std::size_t>(ndet + 2), v))
      return fail("ERROR: Reading line #" + std::to_string(r.line_number) + " of " + file + ": the scan angle, " +
                  std::to_string(ndet) + " counts and the temperature expected");
    for (int d = 0; d < ndet; ++d) {
      const std::size_t i = static_cast<std::size_t>(d);
      // Finite operands can still overflow: a count of 1e38 over an efficiency of 0.001 is
      // infinite in single precision. These are the same expressions the second pass evaluates, so
      // testing them here means that no profile has been changed when a line is refused.
      if (!std::isfinite(v[0] - offset[i]) || !std::isfinite(v[i + 1] / efficiency[i]))
        return fail("ERROR: Reading line #" + std::to_string(r.line_number) + " of " + file + ": detector " +
                    std::to_string(d + 1) + " gives no finite angle or intensity");
    }
    // steps is still empty only at the first data line, so this must stand before the push_back;
    // later temperatures are read but not kept.
    if (steps.empty()) temperature = v[static_cast<std::size_t>(ndet + 1)];
    steps.push_back({v[0], std::vector<float>(v.begin() + 1, v.begin() + 1 + ndet)});
  }
  runtime::Close_Unit(r.unit);
  if (steps.empty()) {
    message = "ERROR: no data line after line 12 in " + file;
    return;
  }
  const int npts = static_cast<int>(steps.size());
  // Detectors and profiles count from 1, the vectors from 0. With count = 3, detector 1 fills
  // profile 4 from offset[0] and efficiency[0].
  for (int d = 1; d <= ndet; ++d) {
    auto& p = ps::Profile_Pattern(count + d);
    auto& info = ps::Profile_Info(count + d);
    // The place may still hold an earlier profile, so pattern and info are both reset before being
    // filled.
    p = ps::Diffraction_Pattern_Type{};
    ps::Reset_Profile_Info(info);
    p.title = "Detector No. " + runtime::Format_Text("(i6)", {d}) + " of " + file;
    p.scat_var = "2theta";
    p.npts = npts;
    p.x.resize(static_cast<std::size_t>(npts));
    p.y.resize(static_cast<std::size_t>(npts));
    p.has_x = p.has_y = true;
    p.wave[0] = p.wave[1] = lambda;
    p.t_sample = temperature;
    // The limits start reversed so that the first point replaces all four.
    p.xmin = p.ymin = Largest;
    p.xmax = p.ymax = -Largest;
    // With an offset of 2.5 and an efficiency of 0.8, a step at 30 with 120 counts becomes x =
    // 27.5, y = 150.
    const float off = offset[static_cast<std::size_t>(d - 1)], eff = efficiency[static_cast<std::size_t>(d - 1)];
    for (int j = 0; j < npts; ++j) {
      const float x = steps[static_cast<std::size_t>(j)].angle - off;
      const float y = steps[static_cast<std::size_t>(j)].counts[static_cast<std::size_t>(d - 1)] / eff;
      p.x[static_cast<std::size_t>(j)] = x;
      p.y[static_cast<std::size_t>(j)] = y;
      p.xmin = std::min(p.xmin, x);
      p.xmax = std::max(p.xmax, x);
      p.ymin = std::min(p.ymin, y);
      p.ymax = std::max(p.ymax, y);
    }
    info.profile_file = file;
    info.profile_dir = dir;
    info.origin = "RAW";
  }
  count += ndet;
  error = false;
}

void Open_Raw_Data_File(std::string_view given) {
  std::string name(given.substr(0, std::min<std::size_t>(given.size(), 250)));
  name = trim(name);
  const std::size_t nul = name.find('\0');
  // A single choice may arrive with a NUL as its next-to-last character; those last two characters
  // are dropped. A NUL left after that separates several names, which is refused.
  if (nul != std::string::npos && nul + 2 == name.size()) name.resize(name.size() - 2);
  if (name.find('\0') != std::string::npos) {
    messages::Show_Error("Trying to select more than one file!");
    return;
  }
  // The correction stays on when the dialog cannot be loaded.
  bool correct = true;
  if (guikit::dialog_load(Dialog_Raw_Efficiency)) {
    guikit::dialog_show(guikit::Dialog_Mode::Modal);
    int position = 1;
    guikit::field_get_radio(Radio_Correct, position);
    correct = position == 1;
    guikit::dialog_unload();
  }
  ps::Raw_Data_Opened = correct;
  const int m = ps::nperfiles;
  bool error = true;
  std::string message;
  // The reader works on a copy, so nperfiles covers the new profiles only once all are filled.
  int count = ps::nperfiles;
  Read_Raw_Data_File(name, Raw_Detector_Count(name), count, error, message);
  if (error) {
    messages::Show_Error(trim(message.substr(0, 200)));
    ps::nperfiles = m;
    return;
  }
  ps::nperfiles = count;
  for (int k = m + 1; k <= count; ++k) {
    bool failed = true;
    std::string check;
    scattering_variables::Check_New_Profile_XSpace(ps::Profile_Pattern(k), ps::Profile_Info(k), failed, check);
    if (failed) {
      messages::Show_Error(trim(check.substr(0, 200)));
      // Lowering the number is enough to drop the file: with m = 3, a refusal at profile 10 also
      // takes 4 to 9 out of the list.
      ps::nperfiles = m;
      return;
    }
  }
}

}  // namespace qv::datafiles
