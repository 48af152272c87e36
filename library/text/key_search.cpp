/*
 * Loads the lines of a file and finds keywords in them, giving back the text, numbers or values
 * with uncertainties that follow. There are two loading paths: read_lines takes records one by one
 * for both Read_File_Lines overloads, while Read_File_Text_Lines takes the bytes in one read and
 * indexes them. The finders hand a Line_Array to search, drop the keyword's word with rest_after
 * and pass the remainder to GETNUM or Parse_Values_Sigmas. Failures go through the shared
 * Text_Error_State, which Find_Key_Values and Find_Key_Values_Std consult after the read to decide
 * whether the caller's line index moves.
 */
#include "library/text/key_search.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>

#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::text {

// The constructors set at most one of the pointers, so the order of the tests does not matter;
// with none set the lines are those of the text array. The caller keeps i within 1 to size().
std::string_view Line_Array::operator()(int i) const {
  if (spans_) return (*spans_)(i);
  if (strings_) return (*strings_)[static_cast<std::size_t>(i - 1)];
  if (views_) return (*views_)[static_cast<std::size_t>(i - 1)];
  if (source_) return source_->line(i);
  return texts_(i);
}

// Swapping with empty temporaries releases the capacity, which clear() on the members may keep.
// `length` is left as it is.
void Text_Lines::clear() {
  std::string().swap(text);
  std::vector<std::uint64_t>().swap(at);
}

namespace {

constexpr std::size_t npos = std::string::npos;

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string why(int status) {
  switch (status) {
    case runtime::Io_Open_Failed:
      return "cannot be opened";
    case runtime::Io_Already_Connected:
      return "is open on another unit";
    default:
      return "cannot be opened (I/O status " + number(status) + ")";
  }
}

// Opens the file for reading on a free unit; 0 on success, else the message
// tail ("no free unit", "cannot be opened").
int open_for_reading(std::string_view file, int& unit, std::string& fault) {
  // A negative unit means none was free. On success the caller has the open unit and must close
  // it.
  Get_Free_Unit(unit);
  if (unit < 0) {
    fault = "no free unit to read it";
    return 1;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  const int status = runtime::Open_Unit(unit, runtime::Trim_Right(file), o);
  if (status != runtime::Io_Ok) {
    fault = why(status);
    return 1;
  }
  return 0;
}

// Result of search. Positions have to agree between `original` and `lowered`, since `at` is found
// in the lowered text and used to cut either one.
struct Found {
  int line = 0;             // 0: not found
  std::string original;     // the left-adjusted line as in the file
  std::string lowered;      // the same in lower case
  std::size_t at = 0;       // where the keyword starts in them
};

bool blank(std::string_view s) { return s.find_first_not_of(' ') == npos; }

// The window search shared by the four finders.
Found search(Line_Array lines, int first, int last, std::string_view keyword, char comment) {
  const std::string key = Lower_Case(runtime::Adjust_Left(keyword));
  const std::size_t trimmed = static_cast<std::size_t>(runtime::Trimmed_Length(key));
  const int end = std::min(last, lines.size());
  Found fallback;
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::string line = runtime::Adjust_Left(lines(i));
    if (blank(line) || line[0] == '!' || (comment != '\0' && line[0] == comment)) continue;
    const std::string low = Lower_Case(line);
    std::size_t k = low.find(key);
    if (k == npos) continue;
    if (fallback.line == 0) fallback = {i, line, low, k};
    // The keyword ends at a blank or the end of the line: it is the whole word.
    for (; k != npos; k = low.find(key, k + 1)) {
      // With the keyword "length" and the line "_cell_length_a 5.4309", k is 6 and `after` is 12,
      // where '_' stands, so the line serves only as the fallback. A key with trailing blanks has
      // already matched a blank, which ends the word without a look at low[after]. Only the end is
      // tested: the keyword may begin inside a word.
      const std::size_t after = k + trimmed;
      if (trimmed < key.size() || after >= low.size() || low[after] == ' ') return {i, line, low, k};
    }
  }
  return fallback;
}

// The rest of the line from the keyword on, without its first word.
std::string rest_after(const std::string& line, std::size_t at) {
  // From "_cell_length_a 5.4309" and `at` 6 this takes "length_a 5.4309"; the cut then removes
  // what is left of the word, and "5.4309" remains.
  std::string rest = line.substr(at);
  if (rest.empty()) return rest;
  Cut_First_Word(rest);
  return std::string(runtime::Trim_Right(rest));
}

}  // namespace

void Count_File_Lines(std::string_view file, int& count, std::optional<std::string_view> keyword) {
  count = 0;
  if (!runtime::File_Exists(runtime::Trim_Right(file))) return;
  int unit = -1;
  std::string fault;
  if (open_for_reading(file, unit, fault) != 0) {
    lib::Set_Error(Text_Error_State, "Count_File_Lines: " + std::string(runtime::Trim_Right(file)) + ": " + fault);
    return;
  }
  std::string key;
  // Trailing blanks of the keyword do not count here, unlike in search. A blank keyword becomes
  // empty, matches the first record and gives 0.
  if (keyword) key = Upper_Case(runtime::Trim_Right(*keyword));
  std::string record;
  while (runtime::Read_Record(unit, record) == runtime::Io_Ok) {
    if (keyword) {
      std::string line = Upper_Case(runtime::Adjust_Left(record));
      line.resize(std::max(line.size(), key.size()), ' ');
      if (line.compare(0, key.size(), key) == 0) break;
    }
    ++count;
  }
  runtime::Close_Unit(unit);
}

namespace {

// Reads up to `count` records, handing each to `store(i, record)`.
void read_lines(std::string_view file, int count, const std::function<void(int, const std::string&)>& store) {
  Reset_Text_Error();
  const std::string name(runtime::Trim_Right(file));
  if (!runtime::File_Exists(name)) {
    lib::Set_Error(Text_Error_State, "The file " + name + " does not exist ");
    return;
  }
  if (count <= 0) return;
  int unit = -1;
  std::string fault;
  if (open_for_reading(file, unit, fault) != 0) {
    lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": " + fault);
    return;
  }
  std::string record;
  for (int i = 1; i <= count; ++i) {
    if (runtime::Read_Record(unit, record) != runtime::Io_Ok) {
      // A message set meanwhile, by `store` for a cut line for instance, is kept in favour of this
      // one.
      if (!Text_Error_State.flag)
        lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": ends after line " + number(i - 1) +
                                             " of the " + number(count) + " asked for");
      break;
    }
    store(i, record);
  }
  runtime::Close_Unit(unit);
}

}  // namespace

void Read_File_Lines(std::string_view file, int count, std::vector<std::string>& lines) {
  // The slots must exist before the first record arrives, as the callback indexes them without a
  // check; those beyond an early end of the file stay empty. The file is tested first so that a
  // missing one leaves the caller's lines alone.
  if (count > 0 && runtime::File_Exists(runtime::Trim_Right(file)))
    lines.assign(static_cast<std::size_t>(count), std::string());
  read_lines(file, count, [&](int i, const std::string& record) { lines[static_cast<std::size_t>(i - 1)] = record; });
}

void Read_File_Lines(std::string_view file, int count, Text_Array lines) {
  const std::string name(runtime::Trim_Right(file));
  const int n = std::min(count, lines.size());
  read_lines(file, n, [&](int i, const std::string& record) {
    lines(i).assign(record);
    // Both lengths are compared: a record of 100 characters whose last 20 are blanks fits lines of
    // 80 without a report. Only the first line that really loses text is named.
    if (static_cast<int>(record.size()) > lines.length() &&
        runtime::Trimmed_Length(record) > lines.length() && !Text_Error_State.flag)
      lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": line " + number(i) + ": " +
                                           number(runtime::Trimmed_Length(record)) + " characters, more than the " +
                                           number(lines.length()) + " of the lines");
  });
  if (count > lines.size() && !Text_Error_State.flag && runtime::File_Exists(name))
    lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": " + number(count) +
                                         " lines asked for, the array holds " + number(lines.size()));
}

void Read_File_Text_Lines(std::string_view file, int length, Text_Lines& lines) {
  Reset_Text_Error();
  lines.clear();
  lines.length = std::clamp(length, 1, 255);
  const std::string name(runtime::Trim_Right(file));
  if (!runtime::File_Exists(name)) {
    lib::Set_Error(Text_Error_State, "The file " + name + " does not exist ");
    return;
  }
  // The bytes by one read of a stream unit, then split here as the
  // run time splits formatted records.
  int unit = -1;
  Get_Free_Unit(unit);
  std::string fault;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  o.form = runtime::File_Form::Unformatted;
  o.access = runtime::File_Access::Stream;
  std::error_code ec;
  std::uintmax_t bytes = 0;
  if (unit < 0) {
    fault = "no free unit to read it";
  } else if (const int status = runtime::Open_Unit(unit, name, o); status != runtime::Io_Ok) {
    fault = why(status);
  } else {
    bytes = std::filesystem::file_size(name, ec);
    if (ec || bytes > lines.text.max_size()) {
      fault = "cannot be read";
    } else {
      lines.text.resize(static_cast<std::size_t>(bytes));
      if (bytes > 0 && runtime::Read_Bytes(unit, lines.text.data(), lines.text.size()) != runtime::Io_Ok)
        fault = "cannot be read";
    }
    runtime::Close_Unit(unit);
  }
  if (!fault.empty()) {
    lines.clear();
    lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": " + fault);
    return;
  }

  const char* const p = lines.text.data();
  const std::size_t n = lines.text.size();
  const std::size_t cut = static_cast<std::size_t>(lines.length);
  std::size_t count = 0;
  // A first pass counts the line ends so that the index is sized once. When q reaches the end of
  // the text the length is 0 and memchr returns null, which ends the loop, also for an empty file.
  for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(p + n - q))));
       ++q)
    ++count;
  if (n > 0 && p[n - 1] != '\n') ++count;
  if (count > static_cast<std::size_t>(INT_MAX)) {
    lines.clear();
    lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": more lines than a line number holds");
    return;
  }
  lines.at.resize(count);
  std::uint64_t* out = lines.at.data();
  bool reported = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const void* nl = std::memchr(p + start, '\n', n - start);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : n;
    std::size_t len = end - start;
    // The carriage returns before the line end go, as the units drop them
    // (CR LF, or CR CR LF from a file converted twice).
    while (len > 0 && p[start + len - 1] == '\r') --len;
    // The lines the units read end before the first one they refuse (a NUL
    // byte, a first line without its end within the first megabyte, a line
    // longer than their limit), which is named as they name it.
    if ((i == 0 && end - start > runtime::Text_Check_Bytes) || std::memchr(p + start, '\0', end - start) != nullptr ||
        len > runtime::Text_Line_Limit) {
      runtime::Check_Text_Bytes(name, lines.text);
      // The index was sized for the whole file; this drops the entry of the refused line and those
      // not filled yet.
      lines.at.resize(i);
      break;
    }
    if (len > cut && !reported) {
      const std::string_view whole(p + start, len);
      if (runtime::Trimmed_Length(whole) > lines.length) {
        reported = true;
        lib::Set_Error(Text_Error_State, "Read_File_Lines: " + name + ": line " + number(static_cast<int>(i + 1)) +
                                             ": " + number(runtime::Trimmed_Length(whole)) +
                                             " characters, more than the " + number(lines.length) + " of the lines");
      }
    }
    // Start 70000 and length 80 give 70000 * 256 + 80 = 17920080; Text_Lines gets them back by a
    // shift of 8 and the mask 0xff. This is why `length` is clamped to 255: a longer one would run
    // into the bits of the start.
    out[i] = static_cast<std::uint64_t>(start) << 8 | std::min(len, cut);
    start = end + 1;
  }
}

// The search begins at `first` itself, and `first` ends up on the line found, so to look for a
// further occurrence the caller must add 1 before the next call. `keyword` must not be a view into
// `text`, which is cleared before the search.
void Find_Key_Text(Line_Array lines, int& first, int last, std::string_view keyword, std::string& text,
                   char comment) {
  text.clear();
  const Found f = search(lines, first, last, keyword, comment);
  if (f.line == 0) return;
  text = rest_after(f.original, f.at);
  first = f.line;
}

void Find_Key_String(Line_Array lines, int& first, int last, std::string_view keyword, std::string& text,
                     lib::Vector_View<float>* values, lib::Vector_View<int>* ivalues, int* count, char comment) {
  const bool numbers = values && ivalues && count;
  if (numbers) {
    for (int k = 1; k <= values->size(); ++k) (*values)(k) = 0.0f;
    for (int k = 1; k <= ivalues->size(); ++k) (*ivalues)(k) = 0;
    *count = 0;
  }
  text.clear();
  const Found f = search(lines, first, last, keyword, comment);
  if (f.line == 0) return;
  text = rest_after(f.original, f.at);
  first = f.line;
  // `first` has moved by now and stays moved even if GETNUM fails. A keyword with nothing behind
  // it leaves the count at 0 without a call to GETNUM.
  if (numbers && !blank(text)) GETNUM(text, *values, *ivalues, *count);
}

void Find_Key_Values(Line_Array lines, int& first, int last, std::string_view keyword,
                     lib::Vector_View<float> values, lib::Vector_View<int> ivalues, int& count, char comment,
                     std::string* rest) {
  count = 0;
  for (int k = 1; k <= values.size(); ++k) values(k) = 0.0f;
  for (int k = 1; k <= ivalues.size(); ++k) ivalues(k) = 0;
  const Found f = search(lines, first, last, keyword, comment);
  if (f.line == 0) return;
  const std::string r = rest_after(f.lowered, f.at);
  // Set before the numbers are read, so the caller has it even when GETNUM fails; it is untouched
  // when the keyword is not found.
  if (rest) *rest = r;
  GETNUM(r, values, ivalues, count);
  if (!Text_Error_State.flag) first = f.line;
}

void Find_Key_Values_Std(Line_Array lines, int& first, int last, std::string_view keyword,
                         lib::Vector_View<float> values, lib::Vector_View<float> sigmas, int& count, char comment) {
  count = 0;
  for (int k = 1; k <= values.size(); ++k) values(k) = 0.0f;
  for (int k = 1; k <= sigmas.size(); ++k) sigmas(k) = 0.0f;
  const Found f = search(lines, first, last, keyword, comment);
  if (f.line == 0) return;
  Parse_Values_Sigmas(rest_after(f.lowered, f.at), values, sigmas, count);
  if (!Text_Error_State.flag) first = f.line;
}

// Each field adds its repeat count times its width, the letter being blanked out to leave plain
// numbers: 3I4 becomes "3 4" and adds 12, 2F8.3 loses ".3" and adds 16, 2X adds 2 and E12.5 adds
// 12, in all 42.
void NumCol_from_NumFmt(std::string_view format, int& columns) {
  std::string f;
  for (char c : Upper_Case(format))
    if (c != ' ') f.push_back(c);
  // Without the enclosing parentheses, whatever they are.
  f = f.size() >= 2 ? f.substr(1, f.size() - 2) : std::string();
  // 64 bits hold the product of two int values on top of a total not above INT_MAX, so the range
  // test can follow the addition.
  std::int64_t total = 0;
  bool legal = true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = f.find(',', from);
    std::string field = f.substr(from, comma == npos ? npos : comma - from).substr(0, 10);
    // The digits after the point are no columns and would keep the width from being read as an
    // integer.
    field = field.substr(0, field.find('.'));
    const std::size_t k = field.find_first_of("FIGEX");
    if (k == npos) {
      legal = false;
      break;
    }
    const char letter = field[k];
    field[k] = ' ';
    int a = 0, b = 0;
    if (k == 0 || letter == 'X') {  // 'I4' or '2X': one number
      if (runtime::List_Read_Text(field, {a}) == runtime::Io_Ok) {
        if (a < 0) legal = false;
        total += a;
      }
    } else if (runtime::List_Read_Text(field, {a, b}) == runtime::Io_Ok) {
      if (a < 0 || b < 0) legal = false;
      total += static_cast<std::int64_t>(a) * b;
    }
    if (!legal || total > INT_MAX) {
      legal = false;
      break;
    }
    if (comma == npos) break;
    from = comma + 1;
  }
  columns = legal && total > 0 ? static_cast<int>(total) : 0;
  if (columns == 0)
    lib::Set_Error(Text_Error_State, "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

}  // namespace text
