/*
 * Turns the text of an instrumental resolution file into one global record, irf_fit_data.
 * Read_IRF_For_Fitting resets the record, takes the first line as the title and sends each later
 * line to a branch chosen by its keyword; a line with no known keyword is tried as a row of bare
 * numbers. The small readers before it parse into local copies, so a line of reals that fails
 * leaves the record as it was. The order of lines matters in two places: D2TOF depends on the job
 * set by an earlier JOBT, and THRG and TOFRG write the same range.
 */
#include "plotter/datafiles/irf_for_fitting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"

namespace qv::datafiles {

namespace {

constexpr std::size_t Irf_Line_Length = 150;

// Truncates toward zero, so 3.9 gives 3 and -3.9 gives -3. The clamp comes before the cast because
// casting a float outside the range of int is undefined; callers pass values already found finite.
int integer_part(float v) { return static_cast<int>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f)); }

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// bytes above 127 can be.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Columns count from 1: column 5 of "WAVE 1.5" gives " 1.5". The length test keeps substr from
// throwing on a line that ends before the column.
std::string from_column(const std::string& line, std::size_t col) {
  return line.size() >= col ? line.substr(col - 1) : std::string();
}

// n finite reals in free format.
template <std::size_t N>
bool read_reals(const std::string& text, std::array<float, N>& out, std::size_t n = N) {
  // Works on a copy, so a failed read or a value that is not finite leaves `out` untouched;
  // elements from n on keep their old values.
  std::array<float, N> v = out;
  int rc = runtime::Io_Ok;
  switch (n) {
    case 1: rc = runtime::List_Read_Text(text, {v[0]}); break;
    case 2: rc = runtime::List_Read_Text(text, {v[0], v[1]}); break;
    case 3: rc = runtime::List_Read_Text(text, {v[0], v[1], v[2]}); break;
    default: rc = runtime::List_Read_Text(text, {v[0], v[1], v[2], v[3]}); break;
  }
  if (rc != runtime::Io_Ok) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  out = v;
  return true;
}

bool read_real(const std::string& text, float& out) {
  std::array<float, 1> v{out};
  if (!read_reals(text, v)) return false;
  out = v[0];
  return true;
}

// The words of a text, blank-delimited.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) w.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// Returns how many numbers the text holds, or -1 when GETNUM reports an error or a value is not
// finite. The capacity may be at most 8, the size of the local arrays, and `v` must have that many
// places. On -1 `v` may be partly filled, so test the count first.
int numbers(std::string_view text, float* v, int capacity) {
  std::array<float, 8> f{};
  std::array<int, 8> iv{};
  int count = 0;
  text::GETNUM(text, lib::Vector_View<float>(f.data(), capacity), lib::Vector_View<int>(iv.data(), capacity), count);
  if (text::Text_Error_State.flag) return -1;
  for (int k = 0; k < count; ++k) {
    if (!std::isfinite(f[static_cast<std::size_t>(k)])) return -1;
    v[k] = f[static_cast<std::size_t>(k)];
  }
  return count;
}

}  // namespace

void Read_IRF_For_Fitting(std::string_view name_in, int& status) {
  auto& R = irf_fit_data;
  R = Irf_Fit_Data_Type{};
  status = 0;
  const std::string name(runtime::Trim_Right(name_in));
  // ".irf" unless the file's own name (not a folder above it) has an extension.
  const bool has_extension = os::extension_dot(name) != std::string::npos;
  const std::string path = has_extension ? name : name + ".irf";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    messages::Show_Error("Error when openning the IRF File: " + path);
    status = 1;
    return;
  }
  // Gives the next line without a trailing carriage return, so files with either line ending read
  // alike, and cut to 150 characters. False means that no line is left.
  auto next = [&](std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Irf_Line_Length) line.resize(Irf_Line_Length);
    return true;
  };
  std::string line;
  if (!next(line)) {
    messages::Show_Error("Error reading IRF File: " + path);
    status = 1;
    return;
  }
  const std::string title = runtime::Adjust_Left(line);
  R.title = std::string_view(title);
  // The search is case-sensitive and the number is sought after the first blank that follows:
  // "ireso: 7" gives 7. Unless exactly one number is found there, ireso stays 0.
  const std::size_t at = title.find("ireso");
  if (at != std::string::npos) {
    const std::string rest = title.substr(at);
    const std::size_t blank = rest.find(' ');
    float v[7];
    if (blank != std::string::npos && numbers(std::string_view(rest).substr(blank), v, 7) == 1)
      R.ireso = integer_part(v[0]);
  }
  while (next(line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    // Leading blanks and tabs go first, so the column numbers used below count from the start of
    // the keyword.
    line = line.substr(first);
    if (line[0] == '!' || line[0] == '#') continue;
    // The key is the first five characters in upper case, cut at a blank: "wave 1.54" gives "WAVE"
    // and "RKK 0.5" gives "RKK".
    std::string key = upper(line.substr(0, std::min<std::size_t>(5, line.size())));
    if (const std::size_t b = key.find(' '); b != std::string::npos) key.resize(b);
    // Values start after the keyword: column 5 for four letters, column 6 for five.
    const std::string c5 = from_column(line, 5), c6 = from_column(line, 6);
    if (key == "JOBT") {
      const auto w = words(c5);
      if (!w.empty()) {
        // The second word counts when there is one, else the first. The added blanks let "TOF"
        // match "TOF " while "TOFC" does not; an unknown word changes neither job nor flag.
        const std::string word = upper(w.size() > 1 ? w[1] : w[0]) + "    ";
        int job = 0;
        if (word.compare(0, 3, "XR ") == 0) job = 1;
        else if (word.compare(0, 3, "XRC") == 0) job = 2;
        else if (word.compare(0, 4, "NEUT") == 0) job = 3;
        else if (word.compare(0, 4, "NEUC") == 0) job = 4;
        else if (word.compare(0, 4, "TOF ") == 0) job = 5;
        else if (word.compare(0, 4, "TOFC") == 0) job = 6;
        if (job != 0) {
          R.job = job;
          R.flags[Irf_JOBT] = 1;
        }
      }
    } else if (key == "PROF") {
      int p = 0;
      float a = 0, b = 0, c = 0;
      if (runtime::List_Read_Text(c5, {p, a, b, c}) == runtime::Io_Ok && std::isfinite(a) && std::isfinite(b) &&
          std::isfinite(c)) {
        R.prof = p;
        R.prof_values = {a, b, c};
        R.flags[Irf_PROF] = 1;
      }
    } else if (key == "THRG") {
      if (read_reals(c5, R.range)) R.flags[Irf_THRG] = 1;
    } else if (key == "WAVE") {
      if (read_reals(c5, R.wave)) R.flags[Irf_WAVE] = 1;
    } else if (key == "GEOM") {
      const auto w = words(c5);
      if (!w.empty()) {
        const std::string g = upper(w[0]) + "    ";
        if (g.compare(0, 4, "BRAG") == 0) R.geometry = 1;
        else if (g.compare(0, 4, "DEBY") == 0) R.geometry = 2;
        else if (g.compare(0, 4, "SYNC") == 0) R.geometry = 3;
        else if (g.compare(0, 3, "PSD") == 0) R.geometry = 4;
        else if (g.compare(0, 4, "TRMB") == 0) R.geometry = 5;
        else if (g.compare(0, 4, "TRMF") == 0) R.geometry = 6;
        R.flags[Irf_GEOM] = 1;
        // With single blanks, as in "GEOM SYNC 0.5", the parameter starts in column 11; "PSD" is
        // one letter shorter, hence column 10. A parameter that does not read leaves the old
        // value.
        if (R.geometry == 3 || R.geometry == 5) read_real(from_column(line, 11), R.geometry_parameter);
        if (R.geometry == 4) read_real(from_column(line, 10), R.geometry_parameter);
      }
    } else if (key == "CTHM") {
      if (read_real(c5, R.cthm)) R.flags[Irf_CTHM] = 1;
    } else if (key == "RKK") {
      if (read_real(from_column(line, 4), R.rkk)) R.flags[Irf_RKK] = 1;
    } else if (key == "ASYM") {
      if (read_reals(c5, R.asym)) R.flags[Irf_ASYM] = 1;
    } else if (key == "D2TOF") {
      // Two values are read for job 6 and one otherwise, so the JOBT line has to come before this
      // one to have effect.
      if (read_reals(c6, R.d2tof, R.job == 6 ? 2 : 1)) R.flags[Irf_D2TOF] = 1;
    } else if (key == "TWOTH") {
      if (read_real(c6, R.twoth)) R.flags[Irf_TWOTH] = 1;
    } else if (key == "TOFRG") {
      // Shares its storage with THRG: if a file has both, the later line's values stay and both
      // flags are set.
      if (read_reals(c6, R.range)) R.flags[Irf_TOFRG] = 1;
    } else if (key == "D2TOT") {
      if (read_reals(c6, R.d2tot)) R.flags[Irf_D2TOT] = 1;
    } else if (key == "SIGMA") {
      if (read_reals(c6, R.sigma)) R.flags[Irf_SIGMA] = 1;
    } else if (key == "GAMMA") {
      if (read_reals(c6, R.gamma)) R.flags[Irf_GAMMA] = 1;
    } else if (key == "ALFBE") {
      if (read_reals(c6, R.alfbe)) R.flags[Irf_ALFBE] = 1;
    } else if (key == "ALFBT") {
      if (read_reals(c6, R.alfbt)) R.flags[Irf_ALFBT] = 1;
    } else {
      float v[7];
      // The count of numbers alone decides where a row goes: 1, 3 or 6. Other counts, and rows
      // beyond the room of their table, are passed over; a later single number replaces an earlier
      // one.
      const int n = numbers(line, v, 7);
      if (n == 1) {
        R.single = integer_part(v[0]);
      } else if (n == 3 && R.n_three < Irf_Max_Three_Rows) {
        R.three[static_cast<std::size_t>(R.n_three++)] = {v[0], v[1], v[2]};
      } else if (n == 6 && R.n_six < Irf_Max_Six_Rows) {
        R.six[static_cast<std::size_t>(R.n_six++)] = {v[0], v[1], v[2], v[3], v[4], v[5]};
        R.flags[Irf_Six_Rows] = 1;
      }
    }
  }
}

}  // namespace qv::datafiles
