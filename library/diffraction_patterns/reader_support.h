// What the instrument and laboratory pattern readers share: the limits of
// the intensities, numbers read in free format from a part of a line, the
// fixed-column fields of one line, the name and directory of a file, and the
// words of a line.
// Uses: the run time's edit formats, this module's record.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/edit_format.h"

namespace qv::diffraction_patterns {

// ymin and ymax over y(1..npts); the largest real and its negative when the
// pattern has no point.
void Set_Intensity_Limits(Diffraction_Pattern_Type& pattern);

// One real (or integer) in free format from `text`: false when the text is
// blank, holds no number first, or the number is infinite or NaN. The
// variable is changed only on success.
bool Read_Free_Value(std::string_view text, float& value);
bool Read_Free_Value(std::string_view text, double& value);
bool Read_Free_Value(std::string_view text, int& value);

// The items of `fmt` from the one line `line` (a short line reads as padded
// with blanks). Gives the number of leading items read before the first that
// could not be: items.size() on success. Every real read must be finite.
std::size_t Read_Line_Fields(std::string_view line, const runtime::Edit_Format& fmt,
                             std::span<const runtime::In_Item> items);

// Whether a line of free text begins with two numbers, each read (a line
// "/*" or ",," holds none): the test that tells a pattern's first point
// from a header line.
bool Starts_With_Two_Numbers(std::string_view line);

// Max_Points_In_File as a real for the range rules, never above 2^30 so
// that a count within it is an int.
float Points_Bound(int unit, int lines_taken);

// The parsed form of a format the module spells correctly.
runtime::Edit_Format Module_Format(std::string_view text);

// The name part and the directory of a file name: either separator, "/" or
// "\", ends the directory; the directory keeps its closing separator. A name
// without a directory gets "./" (".\" on Windows).
void Split_File_Name(std::string_view name, std::string& file_name, std::string& file_path);

// Opens the existing file `file_name` (trailing blanks dropped, the result in
// `name`) for reading on a free unit and returns the unit; -1 when it cannot,
// with the pattern error " The file NAME doesn't exist" or open_message
// followed by the name.
int Open_Pattern_Input(std::string_view file_name, std::string_view open_message, std::string& name);

// The blank-separated words of `line`, any number of any length (tabs count
// as blanks).
std::vector<std::string_view> Line_Words(std::string_view line);

// The intensity fields of a line of a UDF raw scan, taken between their
// separators: the commas, and blanks between numbers within a comma's field
// (a file whose fields are wider or narrower than the eight columns of the
// usual layout reads alike). A "/" closes the scan: nothing after it is a
// field. The fields come trimmed, in order; the empty fields after the last
// value (a line that ends in a comma) are dropped, an empty field before a
// value is kept as "" (no number).
std::vector<std::string_view> Split_Udf_Line(std::string_view line);

// One intensity field of a UDF raw scan as a number: the whole field a
// finite real ("6x9" or "" is none). The value is changed only on success.
bool Read_Udf_Intensity(std::string_view field, float& value);

// A block of fixed-column values read line by line: groups of `width`
// items, `per_line` groups a line, the last line holding the rest, until `n`
// groups are read, the file ends or a field cannot be read (an infinite or
// NaN real counts as unreadable). `store`(index from 0, the reals of the
// group, its integer) takes each group read; with `first_int` the first
// item of a group is an integer (its place in the reals is left 0). A group
// of `columns` characters that lies wholly past the end of its line reads
// as zeros, as formatted input has it; `missing` counts those of the last
// line read, for the readers that take the end of the file as the end of
// the data and must not count them as points.
struct Block_Read {
  int groups = 0;            // groups read and stored
  bool end_of_file = false;  // the file ended before n groups
  int line = 0;              // the line of the unreadable field, 0 when none
  int missing = 0;           // groups of the last line read that lay past its end
  int present() const { return end_of_file ? groups - missing : groups; }
};

template <class Store>
Block_Read Read_Block(Unit_Lines& lines, const runtime::Edit_Format& fmt, int n, int per_line, int width,
                      int columns, Store store, bool first_int) {
  Block_Read r;
  std::string line;
  std::vector<runtime::In_Item> items;
  std::vector<float> buf;
  std::vector<int> ibuf;
  while (r.groups < n) {
    if (lines.next(line) != runtime::Io_Ok) {
      r.end_of_file = true;
      break;
    }
    const int k = std::min(per_line, n - r.groups);
    buf.assign(static_cast<std::size_t>(k * width), 0.0f);
    ibuf.assign(static_cast<std::size_t>(k), 0);
    items.clear();
    for (int g = 0; g < k; ++g)
      for (int w = 0; w < width; ++w) {
        if (first_int && w == 0)
          items.emplace_back(ibuf[static_cast<std::size_t>(g)]);
        else
          items.emplace_back(buf[static_cast<std::size_t>(g * width + w)]);
      }
    const int groups = static_cast<int>(Read_Line_Fields(line, fmt, items)) / width;
    for (int g = 0; g < groups; ++g)
      store(r.groups + g, &buf[static_cast<std::size_t>(g * width)], ibuf[static_cast<std::size_t>(g)]);
    r.groups += groups;
    const int on_line = (static_cast<int>(runtime::Trim_Right(line).size()) + columns - 1) / columns;
    r.missing = std::max(0, groups - on_line);
    if (groups < k) {
      r.line = lines.line;
      break;
    }
  }
  return r;
}

// True when `line` holds nothing but blanks, tabs and carriage returns.
inline bool Is_Blank_Line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// True when `line` begins with `key` (exact case).
inline bool Starts_With(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

}  // namespace qv::diffraction_patterns
