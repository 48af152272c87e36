/*
 * Turns the text of one command into the process-wide Options record and holds the quote check,
 * the error lines and the help text that go with it. Read_Retrieval_Options resets the per-command
 * fields, cuts the text at its separators, hands the option segments to parse_option in order and,
 * after the last one, checks what a command cannot do without. parse_option checks how numbers are
 * spelled before it stores them, and passes -num and -mat to parsers of their own. Errors go
 * through Write_Retrieval_Error, which also keeps the latest one. Fields that are not reset carry
 * over, so the outcome of a command can depend on the commands before it.
 */
#include "retrieval/retrieval_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/instruments/calibration_file.h"
#include "library/instruments/console_messages.h"
#include "library/instruments/data_directories.h"
#include "library/math/system_utilities.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::retrieval {

namespace {

// Length of both tables in Numbers, which GETNUM fills side by side.
constexpr int Max_Numbers = 100;

// Only blanks and tabs are cut; a carriage return or a line feed would stay. Text of blanks alone
// gives an empty string.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// True for empty text as well, so "no argument" and "an argument of blanks" are treated alike.
bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The first blank-delimited word and the rest after it (left-adjusted).
void split_first_word(std::string_view s, std::string& word, std::string& rest) {
  const std::string t = trim(s);
  const auto e = t.find_first_of(" \t");
  // For a single word e is npos, which substr takes as "to the end". The next line has to test for
  // it, because a substr starting at npos would throw.
  word = t.substr(0, e);
  rest = e == std::string::npos ? std::string() : trim(std::string_view(t).substr(e));
}

// One list of numbers in two readings, real and whole, under the same index. Callers look at count
// before they use an entry.
struct Numbers {
  std::vector<float> values = std::vector<float>(Max_Numbers);
  std::vector<int> ints = std::vector<int>(Max_Numbers);
  int count = 0;
};

// GETNUM also reports through text::Text_Error_State; read_values in read_ub_file looks at that
// flag directly after this call, so no other text call may come between them.
Numbers numbers_of(std::string_view text) {
  Numbers n;
  text::GETNUM(text, n.values, n.ints, n.count);
  return n;
}

// A segment is a bare number when its first word reads as one.
bool starts_with_number(std::string_view segment) {
  std::string word, rest;
  split_first_word(segment, word, rest);
  if (word.empty()) return false;
  return numbers_of(word).count >= 1;
}

// Reports only. The caller still has to return false itself, or fall back as read_ub_file does.
void error_line(std::string_view message) { Write_Retrieval_Error(message); }

// "12", "-3", "+40110": digits with an optional sign (how large a number an
// option takes, its own check says).
bool whole_word(std::string_view w) {
  std::size_t i = !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0;
  // Catches the empty word and a lone sign, neither of which has a digit left to check.
  if (i == w.size()) return false;
  for (std::size_t k = i; k < w.size(); ++k)
    if (w[k] < '0' || w[k] > '9') return false;
  return true;
}

// "2.53", "-.5", "1e3", "60.": a decimal number, finite in single precision.
bool real_word(std::string_view w) {
  std::size_t i = !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0;
  std::size_t digits = 0;
  // Advances i over a run of digits and returns its length, so the same step serves the whole
  // part, the decimals and the exponent.
  auto run = [&] {
    std::size_t n = 0;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i, ++n;
    return n;
  };
  digits += run();
  if (i < w.size() && w[i] == '.') {
    ++i;
    digits += run();
  }
  // Digits on either side of the point are enough: "60." counts 2 + 0 and "-.5" counts 0 + 1,
  // while "." or "-" counts 0 and is refused.
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    // An exponent needs digits of its own, so "1e" and "1e+" are refused. They are not added to
    // `digits`, which covers the mantissa only.
    if (run() == 0) return false;
  }
  if (i != w.size()) return false;
  // strtod sees only words that passed the syntax above, so its other forms ("inf", "nan",
  // hexadecimal) never get this far. The value is taken in double and then compared with the
  // single-precision limit: "1e39" is finite here but refused, and "1e400" becomes infinite and is
  // refused too.
  const double v = std::strtod(std::string(w).c_str(), nullptr);
  return std::isfinite(v) && std::fabs(v) <= 3.4028235e38;
}

// Every word of an option's numbers reads wholly as the option's kind of
// number; false after "-num: '1e3' does not read as a whole number".
bool numbers_read_wholly(const std::string& option, std::string_view text, bool whole) {
  // Stops at the first word that fails and names it. Text without words passes, so whether enough
  // numbers were given is left to the caller.
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t", pos)) != std::string_view::npos) {
    // For the last word find_first_of gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
    const std::string_view w = text.substr(pos, end - pos);
    if (!(whole ? whole_word(w) : real_word(w))) {
      error_line(option + ": '" + std::string(w) + "' does not read as " + (whole ? "a whole number" : "a number"));
      return false;
    }
    pos = end;
  }
  return true;
}

// A double quote at the first position and one at the last non-blank
// position become blanks (each on its own), then the text is trimmed.
std::string unquote(std::string_view s) {
  std::string t(s);
  const auto b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  if (t[b] == '"') t[b] = ' ';
  const auto e = t.find_last_not_of(" \t");
  // When the text is a single quote, the step above has already blanked it and nothing is left to
  // find, hence the test for npos.
  if (e != std::string::npos && t[e] == '"') t[e] = ' ';
  return trim(t);
}

// Gives the fields that belong to one command their defaults again. A field missing from this list
// is kept for the next command, so a new member of Retrieval_Options has to be added here unless
// it is meant to carry over. The values repeat the member initialisers in the header, and the two
// must agree.
void reset_fields(Retrieval_Options& o) {
  o.instrument.clear();
  o.powder = true;
  o.n_blocks = 0;
  o.numor_first.fill(0);
  o.numor_last.fill(0);
  o.numor_step = 1;
  o.skip_multiples = false;
  o.skip_period = 0;
  o.data_dir.clear();
  o.code.clear();
  o.info_only = false;
  o.add_numors = false;
  o.add_dT = 0;
  o.calib_file.clear();
  o.scan_detector = 0;
  o.output_format = 1;
  o.format_given = false;
  o.label_temperature = false;
  o.norm_value = -1;
  o.year = 0;
  o.cycle = 0;
  o.use_database = false;
  o.verbose = false;
}

// Three rows of three reals and a wavelength, in free format: each read
// starts at a new line and takes as many lines as its values need.
void read_ub_file(Retrieval_Options& o) {
  if (!runtime::File_Exists(o.ub_file)) {
    error_line("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    o.ub_from_file = false;
    return;
  }
  // The error_code overloads report trouble without throwing. If the size cannot be had, file_size
  // returns the largest value of its type, which exceeds 65536 and takes the same way out. The
  // test comes before the open because reading a device might never end.
  std::error_code ec;
  // A UB file is three short lines and a wavelength; a device or a huge
  // file is no UB file.
  if (!std::filesystem::is_regular_file(o.ub_file, ec) || std::filesystem::file_size(o.ub_file, ec) > 65536) {
    error_line("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    o.ub_from_file = false;
    return;
  }
  const int unit = 74;
  runtime::Open_Options opts;
  opts.status = runtime::File_Status::Old;
  opts.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(unit, o.ub_file, opts) != runtime::Io_Ok) {
    error_line("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    o.ub_from_file = false;
    return;
  }
  // Reads `want` numbers, line after line; false at the end of the file or
  // at a word that is not a number.
  auto read_values = [&](int want, std::vector<float>& out) {
    out.clear();
    std::string line;
    // A line without numbers adds nothing and the next one is read. Numbers beyond `want` are
    // dropped with their line, so with "1 0 0 5" as a row the 5 is lost and the next row begins on
    // the next line.
    while (static_cast<int>(out.size()) < want) {
      if (runtime::Read_Record(unit, line) != runtime::Io_Ok) return false;
      if (line.size() > 4096) return false;
      Numbers n = numbers_of(line);
      // A reading error matters only while numbers are still lacking: if GETNUM sets its flag on a
      // line but has already counted the three wanted, the row is accepted.
      if (text::Text_Error_State.flag && static_cast<int>(out.size()) + n.count < want) return false;
      for (int k = 0; k < n.count && static_cast<int>(out.size()) < want; ++k) out.push_back(n.values[k]);
    }
    return true;
  };
  std::vector<float> row;
  bool ok = true;
  // The rows are collected in a local matrix and copied after all nine values are read, so a file
  // that breaks off in row 3 leaves the earlier ub_matrix as it was and only clears ub_from_file.
  math3d::Matrix3<float> ub{};
  for (int i = 1; i <= 3 && ok; ++i) {
    ok = read_values(3, row);
    if (ok)
      for (int j = 1; j <= 3; ++j) ub(i, j) = row[j - 1];
  }
  if (!ok) {
    error_line("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
    o.ub_from_file = false;
  } else {
    o.ub_matrix = ub;
    // The wavelength is optional. Without it the matrix still counts, ub_wavelength_given becomes
    // false, and ub_wavelength keeps its former number, so the flag has to be tested first.
    o.ub_wavelength_given = read_values(1, row);
    if (o.ub_wavelength_given) o.ub_wavelength = row[0];
    o.ub_from_file = true;
  }
  runtime::Close_Unit(unit);
}

// The numor blocks of -num. False on failure (message written when it has one).
bool parse_numors(Retrieval_Options& o, const Numbers& n, std::string_view command, int next_separator) {
  const auto& a = n.ints;
  const int count = n.count;
  if (count < 1) return false;
  // Beyond three numbers they are taken as pairs, so an odd count would leave a block without its
  // end.
  if (count == 5 || count == 7 || count == 9) {
    error_line("The number of blocks for Numors are wrong!");
    return false;
  }
  // More than ten numbers exceed the five blocks and none is stored. Unless an earlier -num of the
  // same command set some, n_blocks is still 0 and Read_Retrieval_Options ends with "No numors
  // were written!".
  if (count > 10) return true;
  if (count <= 3) {
    o.n_blocks = 1;
    if (count == 1) {
      o.numor_first[0] = o.numor_last[0] = a[0];
      o.numor_step = 1;
    } else {
      // The limits may come in either order: "-num 200 100" gives the block 100 to 200.
      o.numor_first[0] = std::min(a[0], a[1]);
      o.numor_last[0] = std::max(a[0], a[1]);
      o.numor_step = count == 3 ? a[2] : 1;
    }
    if (count == 2 && next_separator > 0) {
      // "-num 100 200 -10": the word after the next separator, when a number,
      // is the period of the multiples to skip.
      std::string_view tail = command.substr(static_cast<std::size_t>(next_separator - 1));
      const auto e = tail.find_first_of(" \t");
      Numbers m = numbers_of(tail.substr(0, e));
      if (m.count == 1 && !numbers_read_wholly("-num", tail.substr(0, e), true)) return false;
      if (m.count == 1) {
        o.skip_multiples = true;
        o.skip_period = std::abs(m.ints[0]);
        if (o.skip_period < 1) {
          error_line("-num: the period " + std::to_string(o.skip_period) +
                     " of the skipped multiples must be at least 1");
          return false;
        }
      }
    }
  } else {
    // Four, six, eight or ten numbers give two to five blocks: with "1 5 10 20", k = 0 takes 1 to
    // 5 and k = 1 takes 10 to 20. There is no place for a step in this form.
    o.n_blocks = count / 2;
    for (int k = 0; k < o.n_blocks; ++k) {
      o.numor_first[k] = std::min(a[2 * k], a[2 * k + 1]);
      o.numor_last[k] = std::max(a[2 * k], a[2 * k + 1]);
    }
  }
  // Checked for every form at once, after the limits are sorted. The fields are already filled by
  // then, so after a false return Options holds the refused numbers.
  for (int k = 0; k < o.n_blocks; ++k) {
    if (o.numor_first[k] < 1 || o.numor_last[k] < 1) {
      error_line("Numors numbers are not valid!");
      return false;
    }
  }
  for (int k = 0; k < o.n_blocks; ++k) {
    if (o.numor_last[k] > Max_Numor_Number) {
      error_line("-num: numor " + std::to_string(o.numor_last[k]) + " has more than six digits");
      return false;
    }
  }
  if (o.numor_step < 1) {
    error_line("-num: the numor step " + std::to_string(o.numor_step) + " must be at least 1");
    return false;
  }
  return true;
}

// One option; false on failure.
bool parse_option(Retrieval_Options& o, const std::string& word, const std::string& arg, const std::string& segment,
                  std::string_view command, int next_separator) {
  // Options of numbers: each must read wholly as its kind ("-num 1e3" is
  // no numor 1).
  static const char* const whole_options[] = {"-num", "-fmt", "-det", "-yc", "-dex", "-cex"};
  // -add is in neither list because its kind of number depends on the letter that follows; its
  // branch makes the check itself.
  static const char* const real_options[] = {"-zer", "-xmin", "-xmax", "-nor", "-tor", "-per"};
  for (const char* w : whole_options)
    if (word == w && !numbers_read_wholly(word, arg, true)) return false;
  for (const char* w : real_options)
    if (word == w && !numbers_read_wholly(word, arg, false)) return false;
  const Numbers n = numbers_of(arg);
  // Exactly one number: both "-det" and "-det 3 4" fail this test.
  auto one = [&] { return n.count == 1; };
  if (word == "-inf") {
    o.info_only = true;
  } else if (word == "-ins") {
    if (blank(arg)) {
      error_line("The instrument name is empty!");
      return false;
    }
    o.instrument = trim(arg).substr(0, 4);
    // Only the comparison is in upper case; the name is stored as typed. A name in neither list
    // leaves `powder` alone, which is true after the reset.
    const std::string up = text::Upper_Case(o.instrument);
    if (up == "Y5K" || up == "Y5R" || up == "Y8R" || up == "Y1K" || up == "Y83") o.powder = true;
    if (up == "Y3K" || up == "Y47" || up == "Y74") o.powder = false;
  } else if (word == "-num") {
    return parse_numors(o, n, command, next_separator);
  } else if (word == "-dir") {
    // A "-" outside double quotes starts a new segment, so a path such as /data/y83-2014 arrives
    // whole only when it is quoted.
    std::string dir = trim(arg);
    if (!dir.empty() && dir.front() == '"') dir = unquote(dir);
    // A "\" typed at the end stands for the separator.
    if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!dir.empty() && math::Directory_Present(dir)) {
      // The path is stored here and also passed to the instrument module, so that both have the
      // same directory. data_dir is emptied with each new command, so every command needs its own
      // -dir.
      o.data_dir = dir;
      instruments::Set_Instrm_Directory(dir);
    } else {
      error_line("  The Directory " + dir + "  doesn't exist!");
      return false;
    }
  } else if (word == "-mat") {
    std::string file = unquote(arg);
    o.ub_file = file.empty() ? std::string("ubfrom.raf") : file.substr(0, 80);
    // The result is not tested: a UB file that cannot be used gives a message, clears ub_from_file
    // and lets the command go on.
    read_ub_file(o);
  } else if (word == "-ver") {
    o.verbose = true;
  } else if (word == "-add") {
    // Plain -add only sets this flag. add_dT is cleared with each command but add_block is kept,
    // so the block size of an earlier "-add N 4" is still there.
    o.add_numors = true;
    if (!blank(arg)) {
      std::string kind, rest;
      split_first_word(arg, kind, rest);
      const Numbers m = numbers_of(rest);
      // The argument is not blank, so `kind` has at least one character. Only that first letter
      // decides, in either case.
      const char c = kind[0];
      if ((c == 't' || c == 'T' || c == 'n' || c == 'N') &&
          !numbers_read_wholly("-add " + std::string(1, c), rest, c == 'n' || c == 'N'))
        return false;
      if (c == 't' || c == 'T') {
        if (m.count != 1) {
          error_line("The correct format for 'add' is: -add T dT ");
          return false;
        }
        // The range has a floor of 0.01: "-add T 0" stores 0.01, "-add T 5" stores 5.
        o.add_dT = std::max(m.values[0], 0.01f);
      } else if (c == 'n' || c == 'N') {
        if (m.count != 1) {
          error_line("The correct format for 'add' is: -add N n ");
          return false;
        }
        // A block holds at least one numor, so "-add N 0" stores 1.
        o.add_block = std::max(m.ints[0], 1);
      } else {
        error_line("The correct format for 'add' is: -add T dT  or -add N n");
        return false;
      }
    }
  } else if (word == "-cal") {
    // Only the presence of the file is tested here. Its content is read after the loop, because
    // -ins may come later in the command than -cal.
    o.calib_file = unquote(arg);
    if (o.calib_file.empty() || !runtime::File_Exists(o.calib_file)) {
      error_line("  The calibration file is not found in " + o.calib_file);
      return false;
    }
  } else if (word == "-zer") {
    if (!one()) return false;
    o.zero_shift = n.values[0];
  } else if (word == "-ang") {
    o.banana_angles = true;
  } else if (word == "-prm") {
    o.banana_permute = true;
  } else if (word == "-fmt") {
    o.format_given = true;
    if (!one()) {
      error_line("Code not valid for Output Format!");
      return false;
    }
    o.output_format = n.ints[0];
  } else if (word == "-yc") {
    if (n.count != 2) return false;
    o.year = n.ints[0];
    o.cycle = n.ints[1];
    // Outside these limits the option is still accepted and both numbers are stored, but the
    // database stays off: "-yc 2014 3" turns it on, "-yc 1970 3" does not.
    o.use_database = o.year >= 1973 && o.cycle >= 1 && o.cycle <= 6;
  } else if (word == "-dex" || word == "-cex") {
    const bool detectors = word == "-dex";
    const int least = detectors ? 2 : 1;
    const int limit = detectors ? Max_Excluded_Detectors : Max_Excluded_Cells;
    if (n.count < least) return false;
    // All numbers are checked before the first flag is set. The flags are kept between commands,
    // so a refused list must not leave half of itself behind.
    for (int k = 0; k < n.count; ++k) {
      const int v = n.ints[k];
      if (v < 1 || v > limit) {
        error_line(word + ": " + (detectors ? "detector " : "cell ") + std::to_string(v) + " lies outside 1.." +
                   std::to_string(limit));
        return false;
      }
    }
    // Number v sets flag v - 1. Flags add up over options and commands, while the count is that of
    // the latest list: after "-dex 3 5" and then "-dex 5 7", three flags are true and
    // n_excluded_detectors is 2.
    for (int k = 0; k < n.count; ++k) {
      if (detectors)
        o.excluded_detectors[n.ints[k] - 1] = true;
      else
        o.excluded_cells[n.ints[k] - 1] = true;
    }
    (detectors ? o.n_excluded_detectors : o.n_excluded_cells) = n.count;
  } else if (word == "-cod") {
    if (blank(arg)) {
      error_line("The Codefile is empty!");
      return false;
    }
    // The code names every output file: one longer than its 40 characters
    // is refused, never cut (a cut one would name other files, and lose
    // its closing quote).
    const std::string code = unquote(trim(arg));
    if (code.size() > 40) {
      error_line("-cod: the code " + code + " is longer than 40 characters");
      return false;
    }
    o.code = code;
  } else if (word == "-nor" || word == "-tor") {
    if (!one()) {
      error_line(word == "-nor" ? "A value for Monitor normalization should be given!"
                                : "A value for Time normalization should be given!");
      return false;
    }
    // norm_signed carries the kind of normalization in its sign: "-nor 100000" stores 100000,
    // "-tor 60" stores -60, while norm_value is positive in both cases. The next command sets
    // norm_value back to -1 but keeps norm_signed.
    o.norm_value = n.values[0];
    o.norm_signed = word == "-nor" ? n.values[0] : -n.values[0];
  } else if (word == "-xmin" || word == "-xmax") {
    const bool low = word == "-xmin";
    if (!one()) {
      error_line(low ? "A value for minimum two-theta should be given!"
                     : "A value for maximum two-theta should be given!");
      return false;
    }
    (low ? o.xmin_given : o.xmax_given) = true;
    (low ? o.xmin : o.xmax) = n.values[0];
    // Echoes the accepted limit on the console; with F8.3 a limit of 5 appears as "5.000", padded
    // to eight places.
    runtime::Write_Record(6, runtime::Format_Text("(A,F8.3,A)", {low ? " => Minimum Twotheta output: "
                                                                      : " => Maximum Twotheta output: ",
                                                                  n.values[0], " degrees"}));
  } else if (word == "-per") {
    if (!one()) {
      error_line("The instruction -per needs a value for percentage of contributing vertical cells for Y8R!");
      return false;
    }
    o.vertical_percent = n.values[0];
  } else if (word == "-lab") {
    // Only the first letter counts, in either case.
    const std::string t = trim(arg);
    if (t.empty() || (t[0] != 't' && t[0] != 'T')) {
      error_line("At the moment the only option is -label T");
      return false;
    }
    o.label_temperature = true;
  } else if (word == "-det") {
    if (!one()) {
      error_line("Need the number of detector!");
      return false;
    }
    o.scan_detector = n.ints[0];
  } else {
    // Any other word ends the parse and the whole segment is shown. -fil has no branch above, so a
    // command that still contains it stops here.
    error_line(" Command line: " + trim(segment));
    return false;
  }
  return true;
}

}  // namespace

// Replaces the whole record, so the kept fields, the exclusion flags and the unpack command go
// back to their member initialisers too.
void Reset_Retrieval_Options() { Options = Retrieval_Options{}; }

void Set_Unpack_Command(std::string_view text) {
  Options.unpack_command = blank(text) ? std::string("7z e -y") : trim(text).substr(0, 80);
}

void Read_Retrieval_Options(std::string_view command, int& error) {
  // Failure is assumed from the start and withdrawn only on the last line, so each early return
  // reports 1. Options set before a failure are not undone.
  error = 1;
  Retrieval_Options& o = Options;
  reset_fields(o);
  if (command.size() > static_cast<std::size_t>(Command_Length)) {
    // Only the trimmed length counts: 1020 characters followed by ten blanks are accepted although
    // the text holds 1030.
    const std::string t = trim(command);
    if (t.size() > static_cast<std::size_t>(Command_Length)) {
      error_line("The command holds " + std::to_string(t.size()) + " characters; a command holds at most " +
                 std::to_string(Command_Length));
      return;
    }
    // For text of blanks alone find_last_not_of returns npos, and npos + 1 wraps round to 0. The
    // command becomes empty and is refused below for having no separator.
    command = command.substr(0, command.find_last_not_of(" \t") + 1);
  }
  // As many positions as characters, so no command can fill the table.
  std::vector<int> positions(Command_Length + 1);
  int count = 0;
  text::Find_Separator_Positions(command, '-', positions, count);
  if (count < 1) {
    error_line("Not valid arguments on the command line");
    return;
  }
  // Positions count from 1, and next = 0 marks the last segment. In "-ins y5r -num 12 15" they are
  // 1 and 10, so the first segment takes nine characters from index 0 and is trimmed to "-ins
  // y5r". Text before the first separator is never looked at.
  for (int s = 0; s < count; ++s) {
    const int start = positions[s];
    const int next = s + 1 < count ? positions[s + 1] : 0;
    const std::size_t b = static_cast<std::size_t>(start - 1);
    const std::string segment = trim(next > 0 ? command.substr(b, static_cast<std::size_t>(next - start))
                                              : command.substr(b));
    // A segment such as "-10" was already dealt with by parse_numors, which looks ahead from -num.
    if (starts_with_number(segment)) continue;
    std::string word, arg;
    split_first_word(segment, word, arg);
    // The word keeps its leading "-", and lower case lets "-NUM" match "-num".
    word = text::Lower_Case(word.substr(0, 10));
    if (!parse_option(o, word, arg, segment, command, next)) return;
  }
  // Options may come in any order, so the required ones can be tested only after the loop.
  if (blank(o.instrument)) {
    error_line("Instrument name was not provided!");
    return;
  }
  if (o.n_blocks < 1) {
    error_line("No numors were written!");
    return;
  }
  if (blank(o.data_dir)) {
    error_line("Directory Data for Numors for Windows System have to be written!");
    return;
  }
  if (blank(o.code)) o.code = trim(o.instrument);
  // A calibration file that does not read is refused with the command: no
  // pattern is written without the calibration it asked for.
  const std::string up = text::Upper_Case(trim(o.instrument));
  if (!o.calib_file.empty() && (up == "Y5R" || up == "Y83" || up == "Y5K" || up == "Y8R" || up == "Y1K")) {
    // The record is local and dropped at the end of the block: the reading serves only to find out
    // whether the file is accepted. For other instruments the test made at -cal is the only one.
    instruments::Detector_Calibration_Type calibration;
    instruments::Read_Calibration_File(o.calib_file, up, calibration);
    if (instruments::Numor_Error_State.flag) {
      error_line(instruments::Numor_Error_State.message.trimmed());
      return;
    }
  }
  error = 0;
}

std::string Misplaced_Quote(std::string_view text) {
  // Positions past the end count as blank, so a quote that closes on the last character is in its
  // place and close + 1 needs no separate bounds test.
  auto blank_at = [&](std::size_t i) { return i >= text.size() || text[i] == ' ' || text[i] == '\t'; };
  std::size_t i = 0;
  while (i < text.size()) {
    if (blank_at(i)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      // A value left open runs to the end of the text, and all of it is returned: for -cod "q -nor
      // 100000 that is "q -nor 100000 with its quote.
      if (close == std::string_view::npos) return trim(text.substr(start));
      if (!blank_at(close + 1)) {
        // The search starts at the closing quote, as the value itself may hold blanks. For "a b"c
        // d the result is "a b"c.
        const std::size_t end = text.find_first_of(" \t", close);
        return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
      }
      i = close + 1;
      continue;
    }
    while (!blank_at(i)) ++i;
    const std::string_view word = text.substr(start, i - start);
    // This word did not open with a quote, so a quote anywhere in it is out of place, as in ab"c.
    if (word.find('"') != std::string_view::npos) return std::string(word);
  }
  return {};
}

namespace {
// Stays set until Clear_Retrieval_Error; a new command does not clear it. After the fall-back of
// -mat it holds that message even when the command succeeds.
std::string last_error;
}  // namespace

void Write_Retrieval_Error(std::string_view message) {
  // This call has to return: the next line stores the message, and the parsers go on to their own
  // return or fall-back after it.
  instruments::Write_Error_And_Stop(message);
  last_error = " => Message Error: " + std::string(runtime::Trim_Right(message));
}

// Returns a reference to the stored text, which the next error or Clear_Retrieval_Error changes.
// Copy it to keep it longer.
const std::string& Last_Retrieval_Error() { return last_error; }
void Clear_Retrieval_Error() { last_error.clear(); }

void Write_Retrieval_Help() {
  // One entry is one console line. The -prm entry consists of two adjacent literals that the
  // language joins, so a comma between them would break it into two lines.
  static const char* const lines[] = {
      "  ",
      "  PUL_VARO PROGRAM",
      "  ================",
      "  The program PUL_VARO can be used for retrieving information on the Norvald DataBase or for",
      "  creating corrected files from powder diffraction instruments (Y5K, Y5R, Y8R,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (Y5R, Y5K,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -xmin  value               : Minimum 2theta angle for output",
      "  -xmax  value               : Maximum 2theta angle for output",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana "
      "detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run pul_varo program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for Y5R/Y83)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (Y8R)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs Norvald DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  Pul_Varo -ins y5r -dir ./data/y5r -num 12341 12387 -cod ymn2 -add -fmt 0",
      "  ",
      "  Pul_Varo -ins y8r -dir /mnt/norvald/data/y8r -num 5001 5024 -cod ni_ref -fmt 1",
      "  ",
      "  Pul_Varo -fil run_y83",
      "  ",
      "  The content of the file 'run_y83' in the last example is formed by the four lines below:",
      "  -ins y83 -dir \"/home/user/data/y83-2014\" -num 40110 40125 -add &",
      "  -fmt 1 -cod \"lamno3_300K\" -tor 60.0 -zer 2.53  &",
      "  -cal \"/home/user/calib/y83_calib-2014.cal\" &",
      "  -cex 1 2 3 4 5 6 7 8 1593 1594 1595 1596 1597 1598 1599 1600",
      "  ",
  };
  for (const char* line : lines) runtime::Write_Record(6, line);
}

}  // namespace qv::retrieval
