/*
 * Turns text files into lines, words and numbers, and builds error messages that fit the module's
 * length limit. A Keyword_File loads the whole file in open(), which has to come first; next() and
 * values() then move one shared line position forward. A caller takes a keyword with next() and
 * hands its rest to values(), which may consume further lines before next() goes on behind them.
 * Numbers pass a character check before the edit-format layer reads them.
 */
#include "library/instruments/keyword_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/core/module_error_state.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::instruments {

// The tail is kept whole and the name gets what is left: with a limit of 150, no room asked for
// and a tail of 60 characters, that is 90. A longer path is cut to its last component first, and
// to the end of that component if it is still too long.
std::string File_Message(std::string_view file, std::string_view tail, int room) {
  const std::string_view f = runtime::Trim_Right(file);
  const int room_for_name = lib::Error_Message_Length - room - static_cast<int>(tail.size());
  std::string_view name = f;
  if (static_cast<int>(name.size()) > room_for_name) {
    const std::size_t k = f.find_last_of("/\\");
    if (k != std::string_view::npos) name = f.substr(k + 1);
  }
  std::string m;
  if (static_cast<int>(name.size()) <= room_for_name) {
    m = name;
  } else {
    // The end of the name: where the files of one folder differ.
    const int keep = std::max(room_for_name - 3, 8);
    // The 3 taken off above pays for the dots. The inner min keeps the start of the substring from
    // going below zero when the name is shorter than the 8 characters kept at least.
    m = "..." + std::string(name.substr(name.size() - std::min<std::size_t>(name.size(), keep)));
  }
  return m + std::string(tail);
}

std::string Located_Message(std::string_view file, int line, std::string_view what, int room) {
  std::string tail;
  if (line > 0) tail = ": line " + std::to_string(line);
  tail += ": ";
  tail += what;
  return File_Message(file, tail, room);
}

int Control_Byte_Column(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Through unsigned char, bytes from 128 up compare as large values and pass; as a signed char
    // they would be negative and count as control bytes.
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < 32 && c != '\t') || c == 127) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string Control_Byte_Text(std::string_view line, int column) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(line[static_cast<std::size_t>(column - 1)]));
  return "not a text line (byte " + std::string(hex) + " at column " + std::to_string(column) + ")";
}

// The words are views into the text, so the text must outlive them unchanged. A run of separators
// counts as one: "1,,2" gives two words, not an empty one between them.
std::vector<std::string_view> Free_Format_Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  while (i < text.size()) {
    while (i < text.size() && sep(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !sep(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

namespace {

// Digits, signs, one decimal point and an exponent letter: the characters of
// a number. Anything else (the list reader's '*' and '/', letters of
// "Infinity") is refused before the edit-format layer sees the word.
bool number_characters(std::string_view w, bool integer) {
  if (w.empty() || w.size() > 60) return false;
  // At least one digit is required, so a lone sign or exponent letter stops here. The order of the
  // characters is not checked: "1-2" passes and is left to the edit-format layer.
  if (w.find_first_of("0123456789") == std::string_view::npos) return false;
  for (char c : w) {
    const bool digit = c >= '0' && c <= '9';
    const bool sign = c == '+' || c == '-';
    const bool real = c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D';
    if (!digit && !sign && !(real && !integer)) return false;
  }
  return true;
}

}  // namespace

bool Read_Real_Word(std::string_view word, double& value) {
  if (!number_characters(word, false)) return false;
  double v = 0;
  // The field is as wide as the word: "12.5" is read with (f4.0). With no implied decimals, "125"
  // stays 125. The caller's value is written on success alone.
  const std::string fmt = "(f" + std::to_string(word.size()) + ".0)";
  if (runtime::Read_Internal(word, fmt, {v}) != runtime::Io_Ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Read_Integer_Word(std::string_view word, int& value) {
  if (!number_characters(word, true)) return false;
  int v = 0;
  const std::string fmt = "(i" + std::to_string(word.size()) + ")";
  if (runtime::Read_Internal(word, fmt, {v}) != runtime::Io_Ok) return false;
  value = v;
  return true;
}

bool Read_Text_File(std::string_view file, std::vector<std::string>& lines, std::string* refusal) {
  lines.clear();
  if (refusal) refusal->clear();
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (unit < 1 || runtime::Open_Unit(unit, file, opt) != runtime::Io_Ok) return false;
  std::string s;
  int st = runtime::Io_Ok;
  while ((st = runtime::Read_Record(unit, s)) == runtime::Io_Ok) lines.push_back(s);
  // Any status but end of file is a failure, even after some lines were read. The refusal is asked
  // for by unit number, so it is taken before the unit is closed. A file that cannot be opened
  // leaves it empty, which Keyword_File::open relies on to tell the two cases apart.
  if (st != runtime::Io_End_Of_File && refusal) *refusal = runtime::Read_Refusal_Text(unit);
  runtime::Close_Unit(unit);
  return st == runtime::Io_End_Of_File;
}

namespace {

// The cut is made at the first "!" wherever it stands, so a text value such as a NAME ends there
// too.
std::string without_comment(std::string_view s) {
  const std::size_t k = s.find('!');
  return std::string(k == std::string_view::npos ? s : s.substr(0, k));
}

}  // namespace

bool Keyword_File::open(std::string_view file, std::string_view signature, std::string& first_rest,
                        std::string& error) {
  file_ = std::string(runtime::Trim_Right(file));
  // line_ is both the number of the line taken last, counted from 1, and the index of the next one
  // in lines_. Starting at 1 makes next() begin with the second line.
  line_ = 1;
  std::string refusal;
  if (!Read_Text_File(file_, lines_, &refusal)) {
    // The units name the file as it was opened: shortened here like the
    // module's own messages, so that the reason stays whole.
    if (refusal.empty())
      error = located(0, "cannot be opened");
    else if (refusal.compare(0, file_.size(), file_) == 0)
      error = File_Message(file_, std::string_view(refusal).substr(file_.size()), room);
    else
      error = refusal;
    return false;
  }
  const std::string expected = "its first word must be " + std::string(signature);
  if (lines_.empty()) {
    error = located(1, "the file is empty (" + expected + ")");
    return false;
  }
  if (const int c = Control_Byte_Column(lines_[0])) {
    error = located(1, Control_Byte_Text(lines_[0], c));
    return false;
  }
  const std::string first = without_comment(lines_[0]);
  const auto words = Free_Format_Words(first);
  if (words.empty() || text::Upper_Case(words[0]) != text::Upper_Case(signature)) {
    error = located(1, "not the expected file (" + expected + ")");
    return false;
  }
  // words[0] points into first, so the pointer difference is its offset there. For "QV_INSTRUMENT
  // v2" that is 0 + 13, and the rest is " v2".
  const std::size_t after = static_cast<std::size_t>(words[0].data() - first.data()) + words[0].size();
  first_rest = first.substr(after);
  return true;
}

// At the end of the file error is left untouched, so the caller must pass it in empty to tell the
// end from a refused line.
bool Keyword_File::next(std::string& keyword, std::string& rest, std::string& error) {
  while (line_ < static_cast<int>(lines_.size())) {
    const std::string& raw = lines_[static_cast<std::size_t>(line_)];
    ++line_;
    if (const int c = Control_Byte_Column(raw)) {
      error = located(line_, Control_Byte_Text(raw, c));
      return false;
    }
    const std::string s = without_comment(raw);
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) continue;
    // A comma does not end the keyword, unlike in Free_Format_Words: "NAME,x" is one word and
    // matches no keyword NAME.
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    keyword = text::Upper_Case(s.substr(i, j - i));
    rest = s.substr(j);
    return true;
  }
  return false;
}

bool Keyword_File::values(std::string_view keyword, std::string_view rest, int n, std::vector<double>& out,
                          std::string& error) {
  out.clear();
  std::string current(rest);
  const std::string key(keyword);
  while (true) {
    const auto words = Free_Format_Words(current);
    for (std::size_t k = 0; k < words.size(); ++k) {
      // Tested before the word is read, so a surplus word is reported as one value too many
      // whether or not it is a number.
      if (static_cast<int>(out.size()) == n) {
        error = located(line_,
                                key + ": more values than its " + std::to_string(n) + ": '" +
                                    std::string(words[k].substr(0, 20)) + "'");
        return false;
      }
      double v = 0;
      if (!Read_Real_Word(words[k], v)) {
        error = located(line_, key + ": value " + std::to_string(out.size() + 1) + " of " + std::to_string(n) +
                                   " does not read as a number: '" + std::string(words[k].substr(0, 20)) + "'");
        return false;
      }
      out.push_back(v);
    }
    if (static_cast<int>(out.size()) == n) return true;
    // The list goes on over the next line that holds a word.
    bool found = false;
    // The next line with a word is taken as values whatever it starts with. After "DIM_XY 1600
    // 400", a line "DIST_DET 764" fails as value 3 of 4 rather than opening a new entry.
    while (line_ < static_cast<int>(lines_.size())) {
      const std::string& raw = lines_[static_cast<std::size_t>(line_)];
      ++line_;
      if (const int c = Control_Byte_Column(raw)) {
        error = located(line_, Control_Byte_Text(raw, c));
        return false;
      }
      current = without_comment(raw);
      if (!Free_Format_Words(current).empty()) {
        found = true;
        break;
      }
    }
    if (!found) {
      error = located(line_,
                              "the file ends inside the values of " + key + " (" + std::to_string(out.size()) +
                                  " of " + std::to_string(n) + ")");
      return false;
    }
  }
}

}  // namespace qv::instruments
