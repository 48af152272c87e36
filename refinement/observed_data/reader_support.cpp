// The helpers every format reader shares.
#include "refinement/observed_data/reader_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "library/text/findfmt.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data::detail {

using runtime::Format_Text;
using runtime::In_Item;

[[noreturn]] void stop(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  // Stop_Warning_Box with the stop flag does not return; should a test's exit
  // handler return, end here all the same.
  runtime::Program_Stop(1);
}

// The number shown is state.line, the count of records taken so far, so the call belongs right
// after the record it concerns and before another is read or pushed back.
[[noreturn]] void stop_at_line(int n, std::string_view what, std::string_view box) {
  run_services::Write_Stop_Reason(" => " + data_file_name(n) + ": line " + std::to_string(state.line) + ": " +
                                  std::string(what));
  stop(box);
}

// The reason lines go out before the box, since stop does not return. FindFMT's own lines are
// added only when its error code is set, and an empty detail is left out.
[[noreturn]] void profile_read_error(std::string_view detail) {
  run_services::Write_Stop_Reason(" Error reading a profile DATA file:");
  if (!detail.empty()) run_services::Write_Stop_Reason(detail);
  const auto& m = text::FindFMT_Message_Lines;
  if (text::FindFMT_Error_Code != 0)
    for (int i = 1; i <= m.count; ++i) run_services::Write_Stop_Reason(m.line(i).view());
  stop(Interrupted);
}

// kind takes the codes read_item returns: 'i', 'n', and 'f' through the last branch. With field 2,
// name "Y", text "abc" and kind 'f' the text ends in "field 2 (Y): 'abc' is not a number".
std::string value_message(int n, int line, int field, std::string_view name, std::string_view text, char kind) {
  const char* what = kind == 'i' ? "is not an integer" : kind == 'n' ? "is not a finite number" : "is not a number";
  return " => " + data_file_name(n) + ": line " + std::to_string(line) + ": field " + std::to_string(field) + " (" +
         std::string(name) + "): '" + std::string(text) + "' " + what;
}

[[noreturn]] void stop_at_value(int n, int line, int field, std::string_view name, std::string_view text,
                                std::string_view box, char kind) {
  const std::string m = value_message(n, line, field, name, text, kind);
  listing(m);
  run_services::Write_Stop_Reason(m);
  stop(box);
}

namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The 1-based number of the blank-separated word of `record` that begins at
// (0-based) `at`.
int word_number(std::string_view record, std::size_t at) {
  // Counts the words that begin before `at` and adds one for the word at `at`. In "1.0 2.0 x" with
  // at = 8, words begin at 0 and 4, so the result is 3. Counting starts at the record's first
  // column even when the layout starts further right, so the number fits the line as a user sees
  // it.
  int words = 0;
  for (std::size_t i = 0; i < at && i < record.size(); ++i)
    if (!separator(record[i]) && (i == 0 || separator(record[i - 1]))) ++words;
  return words + 1;
}

// Cuts the text to 40 characters and replaces what is not printable ASCII by '?', so that a binary
// or very long field still gives a one-line message.
std::string shown(std::string_view text) {
  std::string s(trim(text).substr(0, 40));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return s;
}

// One item of the kind read from `text`: 'n' when it reads as NaN or Inf,
// 0 when it reads, the kind when it does not.
char read_item(std::string_view text, char kind) {
  // The word goes through the runtime's own list-directed read rather than parse_number, so that
  // it is judged by the rules of the read that failed.
  if (kind == 'i') {
    int v = 0;
    return runtime::List_Read_Text(text, {v}) == runtime::Io_Ok ? 0 : 'i';
  }
  float v = 0.0f;
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok) return 'f';
  return std::isfinite(v) ? 0 : 'n';
}

// `item` goes in as the number of items earlier records supplied and is advanced past each word
// that reads, so kinds and names stay in step over several records. On true it is left at the bad
// item's index.
bool find_in_list(std::string_view record, const Record_Layout& l, std::size_t items, std::size_t& item, Bad_Field& bad) {
  // from and to are 1-based columns, to inclusive: 9 and 16 become the half-open range 8 to 16
  // here. A from of 0 starts at the first column, and a `to` past the record's end is cut to its
  // length.
  const std::size_t from = l.from > 0 ? l.from - 1 : 0;
  const std::size_t to = std::min(l.to == std::string_view::npos ? record.size() : l.to, record.size());
  std::size_t i = from;
  while (i < to && item < items) {
    if (separator(record[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < to && !separator(record[j])) ++j;
    std::string_view word = record.substr(i, j - i);
    // In list-directed input a slash ends the list and leaves the remaining items unset, so
    // nothing after it can be the bad value.
    if (word == "/") return false;
    // r*v repeats v r times; r* alone is a null item.
    std::size_t repeat = 1;
    // "3*1.5" gives repeat 3 and word "1.5"; "3*" gives an empty word, which is not tested but
    // still counts three items. When no positive integer stands before the star, the word is kept
    // whole and judged as it is.
    if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
      int r = 0;
      if (parse_integer(word.substr(0, star), r) && r > 0) {
        repeat = static_cast<std::size_t>(r);
        word = word.substr(star + 1);
      }
    }
    // Kinds repeat cyclically over the items: with kinds "iff", item 4 has index 4 % 3 = 1 and is
    // real.
    const char kind = l.kinds.empty() ? 'f' : l.kinds[item % l.kinds.size()];
    if (!word.empty()) {
      if (const char why = read_item(word, kind); why != 0) {
        bad.field = word_number(record, i);
        bad.name = l.names.empty() ? "value" : std::string(l.names[item % l.names.size()]);
        bad.text = shown(word);
        bad.kind = why;
        return true;
      }
    }
    item += repeat;
    i = j;
  }
  return false;
}

// The columns [first, last) of each item of a record under `fmt`: those in
// which the record written with 0 for items 1..k differs from the one whose
// item k is too wide for its field (asterisks fill it).
std::vector<std::pair<std::size_t, std::size_t>> item_columns(const runtime::Edit_Format& fmt, std::string_view kinds) {
  // Each round adds one item and writes the record twice, with 0 and with a huge value in the last
  // item. Under (2f8.2) the first round differs in columns 0 to 7 and the second in 8 to 15,
  // giving [0,8) and [8,16). A third item would start a second record, which ends the loop.
  std::vector<std::pair<std::size_t, std::size_t>> cols;
  std::vector<runtime::Out_Item> items;
  std::size_t before = 0;
  for (std::size_t k = 0; k < 400; ++k) {
    const bool integer = (kinds.empty() ? 'f' : kinds[k % kinds.size()]) == 'i';
    if (integer)
      items.emplace_back(0);
    else
      items.emplace_back(0.0f);
    std::vector<std::string> zero, wide;
    if (runtime::Format_Records(fmt, items, zero) != runtime::Io_Ok || zero.size() != 1) break;
    items.back() = integer ? runtime::Out_Item(-2147483647) : runtime::Out_Item(-3.0e38f);
    const bool other = runtime::Format_Records(fmt, items, wide) == runtime::Io_Ok && wide.size() == 1;
    // The item goes back to 0 before the next round; the earlier fields must be equal in both
    // records for the comparison to single out the newest one.
    items.back() = integer ? runtime::Out_Item(0) : runtime::Out_Item(0.0f);
    std::size_t a = std::string::npos, b = 0;
    for (std::size_t c = before; other && c < std::max(zero[0].size(), wide[0].size()); ++c) {
      const char x = c < zero[0].size() ? zero[0][c] : ' ', y = c < wide[0].size() ? wide[0][c] : ' ';
      if (x == y) continue;
      a = std::min(a, c);
      b = c + 1;
    }
    // No column differed, or the wide value could not be written as one record: the field is then
    // taken as all that this item added to the record.
    if (a == std::string::npos) {
      a = before;
      b = zero[0].size();
    }
    cols.emplace_back(a, b);
    before = zero[0].size();
  }
  return cols;
}

// The check of each record of the running formatted read, or none.
struct Field_Check {
  Field_Columns columns;
  std::string_view kinds;
  // Counted over the whole read, not per record; file_source subtracts what the earlier records
  // held.
  std::size_t needed = 0;
};
// Set only while checked_read runs its formatted read. It points to a local of that function, so
// it has to be null again before that function returns.
const Field_Check* record_check = nullptr;

// The read reports only a status, not the item that failed. So the record is read again with 1, 2,
// 3... items, and the first length that fails names the item: if one item reads and two do not,
// field 2 is bad. `items` is the number still wanted from this record, so that fields after it are
// not blamed.
bool find_in_fields(std::string_view record, const Record_Layout& l, std::size_t items, Bad_Field& bad) {
  runtime::Edit_Format fmt;
  if (runtime::Parse_Edit_Format(l.fmt, fmt) != runtime::Io_Ok) return false;
  const auto cols = item_columns(fmt, l.kinds);
  const std::size_t m = std::min(cols.size(), items);
  std::vector<int> ints(m, 0);
  std::vector<float> reals(m, 0.0f);
  for (std::size_t k = 1; k <= m; ++k) {
    std::vector<runtime::In_Item> in;
    for (std::size_t j = 0; j < k; ++j) {
      if ((l.kinds.empty() ? 'f' : l.kinds[j % l.kinds.size()]) == 'i')
        in.emplace_back(ints[j]);
      else
        in.emplace_back(reals[j]);
    }
    // The source hands out the one record and then reports end of file, so a format that goes on
    // to a second record cannot take data from elsewhere.
    bool given = false;
    const runtime::Record_Source one = [&](std::string& r) {
      if (given) return runtime::Io_End_Of_File;
      given = true;
      r.assign(record);
      return runtime::Io_Ok;
    };
    const char kind = l.kinds.empty() ? 'f' : l.kinds[(k - 1) % l.kinds.size()];
    const int st = runtime::Format_Read(fmt, one, in);
    char why = 0;
    // The items ran on past this record, so none of the fields within it is at fault.
    if (st == runtime::Io_End_Of_File) return false;
    if (st != runtime::Io_Ok) why = kind == 'i' ? 'i' : 'f';
    else if (kind != 'i' && !std::isfinite(reals[k - 1])) why = 'n';
    if (why == 0) continue;
    const auto [a, b] = cols[k - 1];
    bad.field = static_cast<int>(k);
    bad.name = l.names.empty() ? "value" : std::string(l.names[(k - 1) % l.names.size()]);
    // A record that ends before the field's first column has no text to show.
    bad.text = a < record.size() ? shown(record.substr(a, b - a)) : std::string();
    bad.kind = why;
    return true;
  }
  return false;
}

}  // namespace

// A format that does not parse gives no columns; missing_field then finds nothing to check.
Field_Columns field_columns(const Record_Layout& layout) {
  runtime::Edit_Format fmt;
  if (runtime::Parse_Edit_Format(layout.fmt, fmt) != runtime::Io_Ok) return {};
  return item_columns(fmt, layout.kinds);
}

// Returns the 1-based number of the first blank real field among the first `needed`, or 0. Fortran
// input takes a blank field as zero, so a cut-off line would otherwise pass as data. Integer items
// may be blank. With columns [0,8) and [8,16), needed 2 and a record of 8 characters, field 2 is
// reported.
int missing_field(std::string_view record, const Field_Columns& columns, std::string_view kinds, std::size_t needed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  for (std::size_t k = 0; k < std::min(needed, columns.size()); ++k) {
    if (!kinds.empty() && kinds[k % kinds.size()] == 'i') continue;
    // From the field's right end, where a number written in it ends.
    const auto [a, b] = columns[k];
    // A field cut short by the end of the line still counts as present if any character in it is
    // not blank: "12" at columns 8 and 9 satisfies [8,16).
    std::size_t c = std::min(b, record.size());
    while (c > a && blank(record[c - 1])) --c;
    if (c <= a) return static_cast<int>(k + 1);
  }
  return 0;
}

[[noreturn]] void stop_at_missing_field(int n, int line, int field, const Record_Layout& layout, std::string_view box) {
  const std::string name =
      layout.names.empty() ? "value" : std::string(layout.names[static_cast<std::size_t>(field - 1) % layout.names.size()]);
  const std::string m = " => " + data_file_name(n) + ": line " + std::to_string(line) + ": field " +
                        std::to_string(field) + " (" + name + ") is missing: the line holds fewer values than its format " +
                        std::string(layout.fmt) + " reads";
  listing(m);
  run_services::Write_Stop_Reason(m);
  stop(box);
}

// Counts the numbers at the start of the line, up to `most`, and stops at the first word that is
// not one: "10.0 250 # note" gives 2. Here a carriage return separates words too.
int leading_numbers(std::string_view line, int most) {
  int count = 0;
  for (std::size_t i = 0; i < line.size() && count < most;) {
    if (separator(line[i]) || line[i] == '\r') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && !separator(line[j]) && line[j] != '\r') ++j;
    float v = 0.0f;
    // NaN and Inf fail parse_number but are counted as held, so such a value is not reported as
    // missing.
    if (!parse_number(line.substr(i, j - i), v) && read_item(line.substr(i, j - i), 'f') != 'n') break;
    ++count;
    i = j;
  }
  return count;
}

std::string missing_value_message(int n, int line, const Record_Layout& layout, int held, std::string_view where) {
  // `held` is also the 0-based index of the first absent item: with one value held, names[1] and
  // field 2 are reported.
  const std::size_t k = static_cast<std::size_t>(held);
  const std::string name = k < layout.names.size() ? std::string(layout.names[k]) : std::string("value");
  return " => " + data_file_name(n) + ": line " + std::to_string(line) + ": field " + std::to_string(held + 1) + " (" +
         name + ") is missing: the line holds " + std::to_string(held) + (held == 1 ? " value" : " values") +
         " where " + std::string(where);
}

// The first data line sets how many values, 2 or 3, the later lines must hold at least. After a
// first line of three values, a line of two stops the read; after a first line of two, a third
// value is accepted. Call it once the line is counted in state.line, which the messages use.
void Line_Values::check(int n, std::string_view line, const Record_Layout& layout, std::string_view format) {
  const int held = leading_numbers(line, 3);
  if (held < 2) profile_read_error(missing_value_message(n, state.line, layout, held, format));
  // Zero means that no data line has been seen yet.
  if (first == 0) {
    first = held;
    first_line = state.line;
  } else if (held < first) {
    profile_read_error(missing_value_message(n, state.line, layout, held,
                                             "the first data line, line " + std::to_string(first_line) + ", holds " +
                                                 std::to_string(first)));
  }
}

bool find_bad_field(std::string_view record, const Record_Layout& layout, std::size_t items, Bad_Field& bad) {
  // An empty format marks a list-directed layout, where words are searched; otherwise the fields
  // lie in fixed columns.
  if (layout.fmt.empty()) {
    std::size_t item = 0;
    return find_in_list(record, layout, items, item, bad);
  }
  return find_in_fields(record, layout, items, bad);
}

std::string field_message(int n, int line, std::string_view record, const Record_Layout& layout) {
  Bad_Field bad;
  // No item limit is known here, so the whole record is searched. If each value reads on its own,
  // the message quotes the record instead.
  if (find_bad_field(record, layout, std::string_view::npos, bad))
    return value_message(n, line, bad.field, bad.name, bad.text, bad.kind);
  return " => " + data_file_name(n) + ": line " + std::to_string(line) + ": '" + shown(record) + "' does not read";
}

void stop_at_bad_field(int n, int line, std::string_view record, const Record_Layout& layout, std::string_view box,
                       std::size_t items) {
  Bad_Field bad;
  // Returns when no bad field is found, so the caller still has to deal with the failure itself.
  if (find_bad_field(record, layout, items, bad)) stop_at_value(n, line, bad.field, bad.name, bad.text, box, bad.kind);
}

namespace {

// The items a list-directed read takes from `record` (blank, tab or comma
// separated words, r*v counting r), within the layout's columns; a "/" ends
// the list (`ended`).
std::size_t list_items(std::string_view record, const Record_Layout& l, bool& ended) {
  // Uses the same column range and word rules as find_in_list, but only counts and does not test
  // whether the words read. "3*0.5 7.0 /" gives 4 and sets `ended`.
  const std::size_t from = l.from > 0 ? l.from - 1 : 0;
  const std::size_t to = std::min(l.to == std::string_view::npos ? record.size() : l.to, record.size());
  std::size_t count = 0;
  ended = false;
  for (std::size_t i = from; i < to;) {
    if (separator(record[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < to && !separator(record[j])) ++j;
    const std::string_view word = record.substr(i, j - i);
    if (word == "/") {
      ended = true;
      return count;
    }
    std::size_t repeat = 1;
    if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
      int r = 0;
      if (parse_integer(word.substr(0, star), r) && r > 0) repeat = static_cast<std::size_t>(r);
    }
    count += repeat;
    i = j;
  }
  return count;
}

// The data file read again from its start: the records of the running read,
// from its first one to line `to_line`, handed in turn to `each` with their
// line numbers until it returns true. False when the file cannot be read
// again so far, or `each` never returns true.
template <class F>
bool read_again(int to_line, F&& each) {
  // The records are read directly, not through next_record, so state.line keeps the number the
  // messages need. The unit is left at another place than before, which is acceptable only because
  // the one caller ends the program.
  if (runtime::Rewind_Unit(Data_Unit) != runtime::Io_Ok) return false;
  std::string record;
  for (int l = 1; l <= state.read_start; ++l)
    if (runtime::Read_Record(Data_Unit, record) != runtime::Io_Ok) return false;
  for (int l = state.read_start + 1; l <= to_line; ++l) {
    if (runtime::Read_Record(Data_Unit, record) != runtime::Io_Ok) return false;
    if (each(l, std::string_view(record))) return true;
  }
  return false;
}

}  // namespace

// Call this straight after the failed read, as it works from what begin_read, file_source and
// note_finite left in the state. A noted missing field comes first, then a search of the file for
// the bad value; if neither stops the program, the values ran out.
[[noreturn]] void stop_at_unread_values(int n, const Record_Layout& layout, std::size_t wanted, std::string_view box) {
  if (state.missing_field > 0) {
    const int line = state.missing_line, field = state.missing_field;
    state.missing_field = 0;
    stop_at_missing_field(n, line, field, layout, box);
  }
  Bad_Field bad;
  const std::size_t nonfinite = state.nonfinite_item;
  // The index is copied and cleared first, so that a later failure does not find an old one.
  state.nonfinite_item = std::string::npos;
  if (!layout.fmt.empty()) {
    // Every record of a formatted read takes one pass of the format.
    runtime::Edit_Format fmt;
    std::size_t per_record = 1;
    if (runtime::Parse_Edit_Format(layout.fmt, fmt) == runtime::Io_Ok)
      per_record = std::max<std::size_t>(item_columns(fmt, layout.kinds).size(), 1);
    const auto look = [&](int line, std::string_view record) {
      const std::size_t before = static_cast<std::size_t>(line - state.read_start - 1) * per_record;
      if (before < wanted && find_in_fields(record, layout, wanted - before, bad))
        stop_at_value(n, line, bad.field, bad.name, bad.text, box, bad.kind);
    };
    // The failing record is the read's last one; a value that is not
    // finite lies in the record of its item.
    const int line = nonfinite == std::string::npos ? state.last_line
                                                    : state.read_start + 1 + static_cast<int>(nonfinite / per_record);
    if (line > state.read_start) {
      read_again(line, [&](int l, std::string_view record) {
        if (l == line) look(l, record);
        return l == line;
      });
    }
  } else if (nonfinite == std::string::npos) {
    // The value that stopped the read is on its last record; the items
    // before it count only to name it.
    std::size_t item = 0;
    if (state.last_line > state.read_start) {
      read_again(state.last_line, [&](int line, std::string_view record) {
        if (line == state.last_line) {
          if (find_in_list(record, layout, wanted, item, bad))
            stop_at_value(n, line, bad.field, bad.name, bad.text, box, bad.kind);
          return true;
        }
        bool ended = false;
        // Earlier records did read, so their items are only counted; that keeps the kinds and
        // names right on the last record.
        item += list_items(record, layout, ended);
        return false;
      });
    }
  } else {
    // The record that holds item `nonfinite`.
    std::size_t item = 0;
    read_again(state.last_line, [&](int line, std::string_view record) {
      bool ended = false;
      const std::size_t here = list_items(record, layout, ended);
      // The first record whose items reach past `nonfinite` holds the value: with 4 items before
      // and 3 here, item 6 is on this record and item 7 is not.
      if (nonfinite < item + here && find_in_list(record, layout, wanted, item, bad))
        stop_at_value(n, line, bad.field, bad.name, bad.text, box, bad.kind);
      item += here;
      return ended || item > nonfinite;
    });
  }
  // Reached when no bad value was found in the file.
  std::string names;
  for (std::size_t k = 0; k < layout.names.size(); ++k) names += (k == 0 ? "" : ", ") + std::string(layout.names[k]);
  const std::string m = " => " + data_file_name(n) + ": line " + std::to_string(state.line) + ": the file ends before its " +
                        std::to_string(wanted) + " values (" + names + ") are read";
  listing(m);
  run_services::Write_Stop_Reason(m);
  stop(box);
}

// Stores the read item's index for stop_at_unread_values. stride and offset serve values that were
// interleaved with others in the read: with offset 1 and stride 3, values[2] was item 7.
bool note_finite(std::span<const float> values, std::size_t stride, std::size_t offset) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!std::isfinite(values[k])) {
      state.nonfinite_item = offset + k * stride;
      return false;
    }
  }
  return true;
}

// Only warns and returns, so the pattern goes on with the points that were read.
void short_data_warning(int n, int line, std::string_view count, long long given, long long read) {
  const std::string m = " => " + data_file_name(n) + ": line " + std::to_string(line) + ": the data end after " +
                        std::to_string(read) + " of the " + std::to_string(given) + " points that " +
                        std::string(count) + " gives";
  listing(m);
  run_services::Write_Message(m);
}

// Falls back to i0, which takes as many digits as needed, where a fixed width would print
// asterisks: with w = 6, 123456 gives "i6" and 1234567 gives "i0".
std::string int_field(int w, long long v) {
  return std::to_string(v).size() > static_cast<std::size_t>(w) ? "i0" : "i" + std::to_string(w);
}

void listing(std::string_view line) { runtime::Write_Record(Listing_Unit, line); }

void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) listing(r);
}

std::string data_file_name(int n) {
  const auto& names = tables::Run_File_Names;
  return std::string(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()) +
         std::string(names.Data_File_Ext[static_cast<std::size_t>(n)].trimmed());
}

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// state.line advances only when a record was read, so at end of file it still names the last line.
// One trailing carriage return is dropped, which lets files with CR LF line ends read alike.
bool next_record(std::string& line, int* status) {
  const int st = runtime::Read_Record(Data_Unit, line);
  if (status) *status = st;
  if (st != runtime::Io_Ok) return false;
  ++state.line;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool next_line(std::string& line, int* status) {
  if (!next_record(line, status)) return false;
  // Lines are padded or cut to exactly 132 characters, so fixed columns up to there exist on short
  // lines too. Text beyond is lost; next_record keeps it.
  line.resize(132, ' ');
  return true;
}

// The line count goes back together with the unit; otherwise later messages would be one line too
// high.
void push_back_line() {
  runtime::Backspace_Unit(Data_Unit);
  --state.line;
}

bool all_finite(std::span<const float> v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

namespace {
// The record source of both the list-directed and the formatted file reads. It counts lines as
// next_record does and also notes the last line, which stop_at_unread_values searches first.
int file_source(std::string& record) {
  const int st = runtime::Read_Record(Data_Unit, record);
  if (st != runtime::Io_Ok) return st;
  ++state.line;
  state.last_line = state.line;
  if (const Field_Check* c = record_check; c != nullptr) {
    // The values this record must hold: a full record, or what is left.
    const std::size_t per = std::max<std::size_t>(c->columns.size(), 1);
    const std::size_t before = static_cast<std::size_t>(state.line - state.read_start - 1) * per;
    // With 25 values needed and 10 per record, the third record must hold only 5; records past the
    // needed count are not checked.
    if (before < c->needed) {
      if (const int k = missing_field(record, c->columns, c->kinds, c->needed - before); k > 0) {
        state.missing_line = state.line;
        state.missing_field = k;
        // The error status makes the running read fail at once, while the noted line and field let
        // the stop name the missing value.
        return runtime::Io_Bad_Real;
      }
    }
  }
  return st;
}

// A read of the data file begins after the line last read.
void begin_read() {
  // Has to come before the first record of each read: record numbers and item counts are taken
  // relative to read_start, and marks of an earlier read would mislead the error report.
  state.read_start = state.line;
  state.last_line = state.line;
  state.nonfinite_item = std::string::npos;
  state.missing_field = 0;
}

// A formatted read of `items` under the layout, each record checked for the
// values it must hold.
int checked_read(const Record_Layout& layout, std::span<const In_Item> items, std::size_t needed) {
  begin_read();
  runtime::Edit_Format parsed;
  if (runtime::Parse_Edit_Format(layout.fmt, parsed) != runtime::Io_Ok) return runtime::Io_Bad_Format;
  // `needed` may be larger than the list, so it is cut to the number of items.
  const Field_Check check{field_columns(layout), layout.kinds, std::min(needed, items.size())};
  record_check = &check;
  const int st = runtime::Format_Read(parsed, file_source, items);
  // Without this a later list-directed read would pass through file_source with a pointer to the
  // ended local.
  record_check = nullptr;
  return st;
}
}  // namespace

bool list_read_file(std::span<float> values) {
  std::vector<In_Item> items;
  items.reserve(values.size());
  for (float& v : values) items.emplace_back(v);
  begin_read();
  // NaN and Inf can pass the read itself, so the values are checked afterwards; note_finite also
  // records where the first one stood.
  return runtime::List_Read(file_source, items) == runtime::Io_Ok && note_finite(values);
}

// The text is the only record, so fewer values than asked for gives false, unless a slash ends the
// list. The file reader's state is not touched.
bool list_read_text(std::string_view text, std::span<float> values) {
  std::vector<In_Item> items;
  for (float& v : values) items.emplace_back(v);
  bool given = false;
  const runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, items) == runtime::Io_Ok && all_finite(values);
}

bool format_read_file(const Record_Layout& layout, std::span<float> values, std::size_t needed) {
  std::vector<In_Item> items;
  items.reserve(values.size());
  for (float& v : values) items.emplace_back(v);
  return checked_read(layout, items, needed) == runtime::Io_Ok && note_finite(values);
}

// Does not test for finite values, as the items may be of mixed kinds. A caller can do so with
// note_finite, passing the stride and offset of its reals.
bool format_read_items(const Record_Layout& layout, std::span<const In_Item> items, std::size_t needed) {
  return checked_read(layout, items, needed) == runtime::Io_Ok;
}

// The whole trimmed text must be one finite number: "1.5D2" gives 150, while "12abc", "nan" and an
// overflowing value fail. On failure v keeps its value.
bool parse_number(std::string_view text, float& v) {
  std::string_view t = trim(text);
  if (t.empty()) return false;
  // std::from_chars does not accept a leading plus sign.
  if (t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 64) return false;
  // Fortran's D exponent, and nothing but a number.
  char buf[65];
  for (std::size_t i = 0; i < t.size(); ++i) buf[i] = (t[i] == 'd' || t[i] == 'D') ? 'e' : t[i];
  float x = 0.0f;
  const auto r = std::from_chars(buf, buf + t.size(), x, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != buf + t.size() || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// The whole trimmed text must be an integer that fits an int: "+12" reads, "12.0" and an
// overflowing value do not, and v is then left as it was.
bool parse_integer(std::string_view text, int& v) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  int x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return false;
  v = x;
  return true;
}

// Without TSAMP on the line the pattern's temperature stays as it is; with TSAMP but no readable
// number after it, it becomes 0. The 5 below is the length of the word.
void temperature_after_tsamp(std::string_view line, int n) {
  const std::size_t k = line.find("TSAMP");
  if (k == std::string_view::npos) return;
  const std::string_view rest = k + 5 < line.size() ? line.substr(k + 5) : std::string_view{};
  std::array<float, 1> v{};
  Pattern_Data(n).Sample_Temperature = list_read_text(rest, v) ? v[0] : 0.0f;
}

[[noreturn]] void too_many_points(long long npts) {
  // Every number whole, however large the count read from a header.
  const std::string limit = std::to_string(Point_Limit()), count = std::to_string(npts);
  listing(" => Program can handle " + limit + " points, ");
  listing(std::string(22, ' ') + count + " points were input");
  run_services::Write_Stop_Reason(" => Program can handle " + limit + " points, " + count + " points were input");
  stop(Too_Many_Points);
}

// Meant to be called before points are stored, as the run arrays have no row for more.
void need_points(long long count) {
  if (count > Point_Limit()) too_many_points(count);
}

// The number of points from the range, truncated after `add`: from 10 to 20 in steps of 0.5 with
// add 1.5 it is 20 + 1.5 = 21.5, so 21 points.
int range_points(int n, float add) {
  const auto& p = tables::Pattern_Tables(n);
  // Written as a negated test so that a NaN step stops here too, as zero and negative ones do.
  if (!(p.Step > 0.0f) || !std::isfinite(p.Thmin) || !std::isfinite(p.Thmax)) stop(Intensity_Error);
  // Single precision, as the range is held: 0.25/0.1 + 1.5 is 4 exactly.
  const float x = (p.Thmax - p.Thmin) / p.Step + add;
  if (!std::isfinite(x)) stop(Intensity_Error);
  // Tested before the conversion to int, which is undefined for a value out of range. Anything
  // below limit + 1 truncates to the limit at most. The cap of 1e15 keeps the conversion to long
  // long defined as well.
  if (x >= static_cast<float>(Point_Limit()) + 1.0f)
    too_many_points(static_cast<long long>(std::min(static_cast<double>(x), 1e15)));
  // A range that ends before it starts gives 0 points, which check_points reports.
  return x < 0.0f ? 0 : static_cast<int>(x);
}

// The smallest counts are told apart: no points at all gets its own box naming file and pattern,
// while a count from 1 up to Fewest_Points - 1 is reported with the line reached.
void check_points(int n, int npts) {
  if (npts > Point_Limit()) too_many_points(npts);
  if (npts < 1)
    stop(" No points in the data file " + data_file_name(n) + " of pattern " + std::to_string(n) + " ");
  if (npts < Fewest_Points)
    stop_at_line(n, "the file read as Ins " + std::to_string(tables::Pattern_Tables(n).Ins) + " gives " +
                        std::to_string(npts) + " point, where a refinement needs at least " +
                        std::to_string(Fewest_Points),
                 Intensity_Error);
}

void datt_line(int n) {
  // The line is written only when the .rpa output is switched on. Run number, bank and temperature
  // must be set before the call.
  if (tables::Job_Controls.Rpa <= 0) return;
  const auto& d = Pattern_Data(n);
  runtime::Write_Formatted(Rpa_Unit, "(a,i8,i4,f12.2)", {"DATT ", d.Run_Number, state.bank, d.Sample_Temperature});
}

// To be called once NPTS is set and rows 1 to NPTS of TXV, Y and VAR are filled. It leaves those
// rows finite with a positive variance, or stops.
void finish_points(int n) {
  auto& a = dimensions::Refinement_Arrays;
  const int npts = Pattern_Data(n).NPTS;
  check_points(n, npts);
  int floored = 0;
  for (int i = 1; i <= npts; ++i) {
    // This test must come before the one on the variance: a NaN variance also fails "greater than
    // 0" and would be replaced by 1 instead of stopping the program.
    if (!std::isfinite(a.TXV(i, n)) || !std::isfinite(a.Y(i, n)) || !std::isfinite(a.VAR(i, n))) {
      run_services::Write_Stop_Reason(Format_Text("(a,a,a," + int_field(6, i) + ",a)", {" => ", data_file_name(n), ": point", i,
                                                                  " is not a finite number"}));
      stop(Intensity_Error);
    }
    if (!(a.VAR(i, n) > 0.0f)) {
      a.VAR(i, n) = 1.0f;
      ++floored;
    }
  }
  // One line gives the number of replaced variances, rather than a line for each point.
  if (floored > 0)
    put("(a," + int_field(6, floored) + ",a)", {" => Variance zero or negative at", floored, " points: set to 1.0"});
}

}  // namespace qv::observed_data::detail
