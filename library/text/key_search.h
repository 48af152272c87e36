// Keyword search in text files held as lines: counting and loading the lines
// of a file, and finding a keyword ("_cell_length_a", "_symmetry_space_group
// _name_H-M") in a window of lines to take the text, the numbers or the
// values with uncertainties behind it. Also the width of a numeric edit
// format.
// Uses: the text basics (words, GETNUM, free units), the v(s) reader and the
// run time's units.
//
// Failures set Text_Error_State; which routines clear it first is told per
// routine.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/text_basics.h"
#include "library/core/views.h"

namespace qv::text {

// A file's lines held as its text, for files too long to copy into a table
// of fixed-length lines: the bytes once, each line as its place in them with
// its length cut at `length`. The lines are the records Read_File_Lines reads
// (split at "\n", the "\r"s before it dropped, a last line without a
// terminator kept) without the blanks that would pad them to `length`.
struct Text_Lines {
  std::string text;
  std::vector<std::uint64_t> at;  // start << 8 | length, one per line
  int length = 0;

  int size() const { return static_cast<int>(at.size()); }
  bool empty() const { return at.empty(); }
  // Line i, from 1.
  std::string_view operator()(int i) const {
    const std::uint64_t a = at[static_cast<std::size_t>(i - 1)];
    return {text.data() + (a >> 8), static_cast<std::size_t>(a & 0xff)};
  }
  // Empty, with the memory given back.
  void clear();
};

// Lines kept in a form of their holder's own (a file's bytes with an index
// of some of its lines, say), handed out one at a time: line i from 1 to
// size(), a view that stays valid while the holder lives.
class Line_Source {
 public:
  virtual int size() const = 0;
  virtual std::string_view line(int i) const = 0;

 protected:
  ~Line_Source() = default;
};

// The lines a search runs over, 1-based: whole lines (std::string, as
// Read_File_Lines keeps them, or views into a file's bytes held elsewhere),
// a fixed-length text array, a file's Text_Lines or a Line_Source. Does not
// own.
class Line_Array {
 public:
  Line_Array(const std::vector<std::string>& v)  // NOLINT: both convert freely
      : strings_(&v), n_(static_cast<int>(v.size())) {}
  Line_Array(Const_Text_Array a) : texts_(a), n_(a.size()) {}  // NOLINT
  Line_Array(Text_Array a) : Line_Array(Const_Text_Array(a)) {}  // NOLINT
  template <int N>
  Line_Array(const std::vector<runtime::Fixed_Text<N>>& v) : Line_Array(Const_Text_Array(v)) {}  // NOLINT
  Line_Array(const Text_Lines& t) : spans_(&t), n_(t.size()) {}  // NOLINT
  Line_Array(const std::vector<std::string_view>& v)  // NOLINT
      : views_(&v), n_(static_cast<int>(v.size())) {}
  Line_Array(const Line_Source& s) : source_(&s), n_(s.size()) {}  // NOLINT
  int size() const { return n_; }
  std::string_view operator()(int i) const;

 private:
  const std::vector<std::string>* strings_ = nullptr;
  const Text_Lines* spans_ = nullptr;
  const std::vector<std::string_view>* views_ = nullptr;
  const Line_Source* source_ = nullptr;
  Const_Text_Array texts_{nullptr, 0, 0};
  int n_ = 0;
};

// The number of lines of the file before the first one that begins (after
// its leading blanks, compared in upper case) with the trimmed keyword; all
// its lines without one. A missing file gives 0 and no message; a read error
// ends the count there. A file that exists but cannot be opened, or no free
// unit, gives 0 and "Count_File_Lines: <file>: <why>".
void Count_File_Lines(std::string_view file, int& count, std::optional<std::string_view> keyword = std::nullopt);

// The first `count` lines of the file, each whole (CIF values are not cut).
// Clears Text_Error_State. Failures, with the lines read so far kept:
//   "The file <file> does not exist "      (lines untouched)
//   "Read_File_Lines: <file>: <why>"       (no free unit, cannot be opened)
//   "Read_File_Lines: <file>: ends after line <n> of the <count> asked for"
void Read_File_Lines(std::string_view file, int count, std::vector<std::string>& lines);
// The same into fixed-length lines: lines(1..count). Longer lines are stored
// cut and reported ("Read_File_Lines: <file>: line <n>: <m> characters, more
// than the <length> of the lines"), as is a count beyond the array
// ("... <count> lines asked for, the array holds <size>"; the array is filled).
void Read_File_Lines(std::string_view file, int count, Text_Array lines);

// The whole file into `lines`, each line cut at `length` (1 to 255), the
// file read once. Clears Text_Error_State; `lines` is emptied first. The
// failures are those of Read_File_Lines into fixed-length lines (a missing
// file, one that cannot be opened or read, the first line longer than
// `length` with the same message; that line is kept cut), and "Read_File_Lines:
// <file>: more lines than a line number holds" (nothing kept). As
// Count_File_Lines counts them, the lines end before the first line the
// units refuse (a NUL byte, a line longer than their limit, no line end in
// the first megabyte: units.h, Read_Record), and the refusal is added to
// the process's list of refused reads.
void Read_File_Text_Lines(std::string_view file, int length, Text_Lines& lines);

// ---- Finders ----------------------------------------------------------------------
// The keyword is taken left-adjusted and in lower case, with its full length
// (a keyword held in a longer blank-padded text needs as many blanks after it
// in the line). Lines first..min(last, size) are searched; lines beginning
// with '!' or with `comment` (none when '\0'), and blank lines, are skipped.
// The line chosen is the first in which the keyword ends at a blank or the
// end of the line ("_diffrn_radiation_wavelength" is not taken from
// "_diffrn_radiation_wavelength_id ..." when a later line holds it whole);
// when no line does, the first that holds it anywhere ("length" matches
// "_cell_length_a 5.4309"). What follows is the rest of that line from the
// start of the keyword, without its first word ("5.4309"). On success `first`
// becomes the index of the line (the numeric finders: only when the numbers
// read without error); otherwise it is unchanged.

// text = the rest, in the case of the file; blank (empty) when not found.
void Find_Key_Text(Line_Array lines, int& first, int last, std::string_view keyword, std::string& text,
                   char comment = '\0');

// As Find_Key_Text; when `values`, `ivalues` and `count` are all given, they
// are zeroed first and then hold the numbers of the text as GETNUM reads them.
void Find_Key_String(Line_Array lines, int& first, int last, std::string_view keyword, std::string& text,
                     lib::Vector_View<float>* values = nullptr, lib::Vector_View<int>* ivalues = nullptr,
                     int* count = nullptr, char comment = '\0');

// The numbers of the rest (in lower case) by GETNUM, with its messages; `rest`
// receives the rest in lower case. Arrays zeroed and count 0 first.
void Find_Key_Values(Line_Array lines, int& first, int last, std::string_view keyword,
                     lib::Vector_View<float> values, lib::Vector_View<int> ivalues, int& count, char comment = '\0',
                     std::string* rest = nullptr);

// The values and uncertainties of the rest (in lower case) by
// Parse_Values_Sigmas, with its messages ("Blank line" when nothing follows
// the keyword). Arrays zeroed and count 0 first.
void Find_Key_Values_Std(Line_Array lines, int& first, int last, std::string_view keyword,
                         lib::Vector_View<float> values, lib::Vector_View<float> sigmas, int& count,
                         char comment = '\0');

// Columns of a record written with a format of I, F, E, G and X descriptors
// with repeat counts: (3I4,2F8.3,2X,E12.5) gives 42. A field with none of
// those letters, a negative count, or a total of 0 or beyond the int range
// gives 0 and "Illegal format string passed to subroutine:  NumCol_from_NumFmt".
// Fields whose numbers cannot be read (1PE12.5, nested groups) add nothing.
// Does not clear Text_Error_State.
void NumCol_from_NumFmt(std::string_view format, int& columns);

}  // namespace text
