// The free-format line reader: reads the next data line of a file and builds
// the edit format that reads exactly the items on it, so that fixed-format
// reading code accepts items separated by blanks, of any width, with missing
// trailing items read as 0 or blank.
// Uses: the run time's units, edit formats and fixed-length text.
//
// One letter of the field-type string per item, any case:
//   I integer, F real, 1..9 a word of at most 1..9 characters,
//   A, B, C, D, E a word of at most 10, 11, 12, 13, 14 characters.
// '12  3.5 abc' with "IFA" gives "(i2,f5.0,tr1,a3)"; '   1   2' with "III"
// gives "(i1,i4,i1)" (the third item is missing and reads as 0).
//
// The reader's state is three module items, set by every FindFMT call. The
// reader prints nothing: after a failure FindFMT_Message_Lines holds the
// report (message, the line between apostrophes, a caret under the failing
// column, the line number) for the caller to list. Callers that fail to read
// a returned line may store their own code and message lines there too.
#pragma once
#include <array>
#include <cassert>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::text {

constexpr int FindFMT_Report_Width = 132;
constexpr int FindFMT_Report_Lines = 5;

struct FindFMT_Report {
  int count = 0;  // lines 1..count are filled
  std::array<runtime::Fixed_Text<FindFMT_Report_Width>, FindFMT_Report_Lines> lines;

  // Report line i, 1-based.
  runtime::Fixed_Text<FindFMT_Report_Width>& line(int i) {
    assert(i >= 1 && i <= FindFMT_Report_Lines);
    return lines[static_cast<std::size_t>(i - 1)];
  }
  const runtime::Fixed_Text<FindFMT_Report_Width>& line(int i) const {
    assert(i >= 1 && i <= FindFMT_Report_Lines);
    return lines[static_cast<std::size_t>(i - 1)];
  }
};

// 0 after success; -1 at the end of the file; -(I/O status) - 100 after a
// failed read; 1 to 12 for a line or a field-type string that does not fit
// (the message table in findfmt.cpp).
inline thread_local int FindFMT_Error_Code = 0;
// The last line read from the file, counting the comment and blank lines skipped.
inline thread_local int FindFMT_Line_Number = 0;
inline thread_local FindFMT_Report FindFMT_Message_Lines;

// Starts a file: the line counter set to `line_number`, the report emptied.
void Reset_FindFMT(int line_number = 0);

// Counts n lines of the file read without FindFMT, so that reported line
// numbers stay right.
void Advance_FindFMT_Line(int n);

// Reads the next data line of `unit` into `line` (whole, left-adjusted),
// skipping and counting blank lines and lines that begin with '!' or '#', and
// writes into `format` (its capacity is its declared length) the edit format
// that reads the items `field_types` asks for. With unit 0 or less, `line`
// itself is analysed as given. Each line read is echoed, without trailing
// blanks, to `echo_unit` when that is positive. A tab that separates a
// numeric item from the one before is turned into a blank in `line`.
// Sets FindFMT_Error_Code; on failure fills FindFMT_Message_Lines (codes other
// than -1 and 8 from a numeric field) and leaves `format` incomplete, not to
// be used. At the end of the file the code is -1 and the line
// " => Non FATAL End of file !,  logical unit: " with the unit in I4 is
// appended to the report; a failed read gives -(status) - 100. In both cases
// `line` is left empty, since no line was read.
void FindFMT(int unit, std::string& line, std::string_view field_types, runtime::Text_Ref format,
             int echo_unit = 0);

// Fills FindFMT_Message_Lines from FindFMT_Error_Code for a failure at
// `column` of `line` (0 for none: no caret line). Codes -1 and 0 write nothing.
void Report_FindFMT_Error(std::string_view line, int column);

// The field-scanning steps of FindFMT, for callers that build formats of
// their own. Positions are 1-based columns of `line`; `position` is the last
// column already consumed (0 before the first field) and `end` is the last
// column to look at (the trimmed length of the line).
//
// Moves `position` to the next letter of `field_types` (upper case) and gives
// its code: -1 for I, -2 for F, 48 + the maximum width for 1..9 and A..E, and
// 0 once `position` passes `count`. Another letter gives 0 and sets
// FindFMT_Error_Code to 6.
void Next_FindFMT_Field_Type(int& code, std::string_view field_types, int& position, int count);

// Scans one word of at most code - 48 characters after `position`: `skip`
// receives the blanks passed over, `code` becomes 48 + the word's length, and
// `position` moves to the word's last character. Sets FindFMT_Error_Code to 0,
// 8 (no word before a tab) or 10 (no blank or tab before the word, or a
// hundred or more blanks, which a descriptor cannot skip); `position` is then
// the failing column.
void Scan_FindFMT_Text_Field(int& code, std::string_view line, int end, int& position, int& skip);

// Scans one integer (code -1) or real (code -2) item after `position`:
// `width` receives its width counted from position + 1 and `position` moves to
// its last character. Sets FindFMT_Error_Code to 0 or to one of 3, 4, 5, 7,
// 10, 11, 12; `position` is then the failing column. A tab that begins the
// field after column 1 is turned into a blank in `line`.
void Scan_FindFMT_Number_Field(int code, std::string& line, int end, int& position, int& width);

}  // namespace text
