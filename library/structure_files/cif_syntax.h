// CIF 1.1 syntax: the tokens, data blocks, items and loops of a CIF text
// held as lines, read once and then addressed by tag (and loop values by
// column), so that the CIF readers never split lines themselves.
//   data_quartz                         a block (data_ in any case)
//   _cell_length_a   4.9134(2)          an item: tag and value
//   _symmetry_space_group_name_H-M 'P 32 2 1'
//   loop_ _atom_site_label _atom_site_fract_x
//   'O1_a' 0.4141  Si1 0.4699           a loop, values row by row
//   ;                                   a text field: ';' in column 1
//   A title over one or more lines
//   ;
// Values are bare words, '...' or "..." (the closing quote is the one
// followed by white space or the end of the line, so 'O'Brien' is one
// value), or text fields; "#" outside a value starts a comment.
// Uses: the text module's line arrays.
//
// A document does not copy the text: its values are views into the lines
// it was read from (a text field's lines, joined, are kept by the document),
// so the lines must outlive it. A loop holds 4 bytes a value, the value's
// place in the text, and the document the place of every 32nd line, so that
// a loop of one-character values (2 bytes of text each) is held in twice
// its size besides its lines. What else a document holds is bounded: at
// most Max_CIF_Names data names and blocks are read, and Max_Listed_Problems
// departures listed.
//
// Parse_CIF never fails: it reads what it can and, when asked, lists each
// departure from the syntax with its line and column. Check_CIF is that
// list, for writers that check what they wrote.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/key_search.h"

namespace qv::structure_files::cif {

struct Value {
  std::string_view text;  // without its quotes; a text field's lines joined by '\n'
  int line = 0;       // where the value starts (1-based, in the line array)
  int column = 0;     // 1-based
  char quote = 0;     // 0 bare, '\'' or '"' quoted, ';' text field
  bool missing = false;  // a tag that had no value at all

  // "?" (unknown) and "." (not applicable) written bare, or no value.
  bool is_null() const { return missing || (quote == 0 && (text == "?" || text == ".")); }
};

struct Pair {
  std::string tag;    // as written
  std::string key;    // Canonical_Name of the tag (tags compare without case)
  int line = 0;
  Value value;
};

// The data names and blocks a document holds: a text with more is read up
// to the one past this count, with a fatal problem there.
constexpr int Max_CIF_Names = 100000;
// The departures that are not fatal listed for one text; past them one more
// problem gives their count.
constexpr int Max_Listed_Problems = 1000;
// The longest window read: a value's place in it fits in 31 bits.
constexpr std::uint64_t Max_CIF_Text = 0x7fffffffu;

namespace detail {
// The place of every Offset_Step-th line of the window in its text.
constexpr int Offset_Step = 32;
// What the values of a document are read from: the lines it was parsed from
// and the text fields, joined. A place in the text counts the characters of
// the lines before it, each line's plus one, from the window's first line.
struct Text_Store {
  text::Line_Array lines;
  int first = 1;  // the window's first line
  int last = 0;
  std::vector<std::uint64_t> offsets;  // offsets[k]: the place of line first + k Offset_Step
  struct Field {
    std::string text;
    int line = 0;
  };
  std::deque<Field> fields;
  // The line and column (from 1) of place `at`.
  void locate(std::uint32_t at, int& line, int& column) const;
};
// A loop value is the place where it starts (its quote, when quoted), its
// line, column and text found from the lines again when it is asked for; a
// text field has the high bit set and the rest the index of its text.
constexpr std::uint32_t Field_Cell = 0x80000000u;
}  // namespace detail

struct Loop {
  int line = 0;                   // the loop_ line
  std::vector<std::string> tags;  // as written
  std::vector<std::string> keys;  // Canonical_Name of each tag
  std::vector<int> tag_lines;
  std::deque<std::uint32_t> cells;  // complete rows only, row by row (no copy as it grows)
  const detail::Text_Store* store = nullptr;

  std::size_t value_count() const { return cells.size(); }
  int rows() const { return tags.empty() ? 0 : static_cast<int>(cells.size() / tags.size()); }
  Value at(int row, int column) const;
};

struct Block {
  std::string name;  // the text after data_; blank for the items before any block
  int line = 0;      // the data_ line (0 for the items before any block)
  int last_line = 0; // the line before the next block (its own line when the
                     // next one opens on it), or the window's last
  bool global = false;  // data_global... or global_: skipped by the readers
  std::vector<Pair> pairs;
  std::vector<Loop> loops;
};

struct Document {
  // The items before the first data_ (not legal CIF); in a text whose
  // blocks are all global (data_global alone), the items of those blocks
  // too, in the order of the lines: the whole text is then one block.
  Block preamble;
  std::vector<Block> blocks;   // every data_ and global_ block, in order
  std::unique_ptr<detail::Text_Store> store;  // what the values are views into
};

struct Problem {
  int line = 0;
  int column = 0;
  std::string message;
  // The text cannot be read as it was meant: values may be lost or taken
  // for others (a file cut short, a stray ';'). Readers that build on the
  // text refuse it; the other departures are read all the same.
  bool fatal = false;
  std::string text() const;  // "line <l>, column <c>: <message>"
};

// Lines first..last of `lines` (cut to 1..size). Departures, each listed in
// `problems` when given, and how the text is read all the same:
//   a text field not closed (fatal)   it runs to the last line
//     "text field not closed: no line after it begins with ';'"
//   a loop whose values do not fill its rows (fatal), at its loop_
//     "loop of 8 tags holds 15 values: the row from line 29 has 7 of 8"
//                                     the incomplete row is dropped
//   an unbalanced quote               the rest of the line is the value
//   a bare value followed on its line by further bare values (an unquoted
//     symbol with blanks, "_symmetry_space_group_name_H-M P 21/c")
//     "value of <tag> holds blanks without quotes: read as 'P 21/c'"
//                                     the rest of that line, comments excepted
//   a data_ without a name, global_, stop_     (read as blocks, ignored)
//   a tag twice in one block, or two spellings of one name
//                                     the first one is found
//   a tag without a value, a value without a tag, items before any data_
//   more than Max_CIF_Names data names and blocks, a window of more than
//     Max_CIF_Text characters (fatal)   the text is read up to there
//     "more than 100000 data names and blocks: the text is read up to here"
//     "the text goes on past 2147483647 characters: it is read up to here"
Document Parse_CIF(text::Line_Array lines, int first, int last, std::vector<Problem>* problems = nullptr);

// The fatal problem a reader names when it refuses the text: a text field
// not closed (which explains the loops it swallowed), else the first fatal
// one by line; nullptr when there is none.
const Problem* First_Fatal(const std::vector<Problem>& problems);

// Every departure from the CIF 1.1 syntax in lines 1..n_lines, in order.
std::vector<Problem> Check_CIF(text::Line_Array lines, int n_lines);

// The data names of the core and magnetic dictionaries that the readers of
// this suite know, each with its dotted spellings: _cell_length_a and
// _cell.length_a, _atom_site_aniso_U_11 and _atom_site_aniso.U_11,
// _diffrn_radiation_wavelength and _diffrn_radiation_wavelength.value.
// Names compare without case; a tag is stored and found under its
// underscore name (Pair::key, Loop::keys), so that every look-up by either
// spelling finds the item written in the other.
struct Name_Alias {
  std::string_view name;    // the underscore name, in lower case
  std::string_view dotted;  // a dotted spelling of it, in lower case
};
std::span<const Name_Alias> Name_Aliases();

// The underscore name of `tag` when it is a dotted spelling in the table,
// else `tag` itself; in lower case.
std::string Canonical_Name(std::string_view tag);

// Two spellings of one name in one block (_cell_length_a on one line,
// _cell.length_a on another) whose values differ: the item cannot be read.
struct Alias_Clash {
  std::string first_tag, second_tag;  // as written
  int first_line = 0, second_line = 0;
  std::string text() const;  // "<tag> (line l) and <tag> (line m) give different values"
};
// The clashes of a block, in the order of their second lines; spellings of
// one name that give the same values are no clash.
std::vector<Alias_Clash> Alias_Clashes(const Block& block);

// The digits after the decimal point of a number as written ("5.4309" 4,
// "25." and "7" 0); what follows the digits, an uncertainty or an
// exponent, is not counted.
int Decimals_Written(std::string_view number);

// The values of a tag in one block: a pair gives one value, a loop column
// one value per row.
struct Column {
  const Pair* pair = nullptr;
  const Loop* loop = nullptr;
  int column = 0;   // within the loop
  int line = 0;     // the tag's line; 0 when the tag is absent
  explicit operator bool() const { return line > 0; }
  int size() const { return pair ? 1 : (loop ? loop->rows() : 0); }
  Value operator[](int row) const { return pair ? pair->value : loop->at(row, column); }
  std::string_view tag() const { return pair ? pair->tag : loop->tags[static_cast<std::size_t>(column)]; }
};

// The first occurrence of `tag` (any case, either spelling) in the block; an
// empty Column when it is absent or stands in a loop without values, so that
// a Column found holds at least one value.
Column find_column(const Block& block, std::string_view tag);

// The first occurrence of `tag` in the document, by line, preamble included
// (global blocks too when `with_global`).
Column find_first(const Document& doc, std::string_view tag, bool with_global = true);

// The data blocks a reader counts: every block but the global ones, in order.
std::vector<const Block*> data_blocks(const Document& doc);

// Data block `b` (from 1) of the document, the preamble (the whole text)
// when the document has no block but global ones and `b` is 1; nullptr when
// it names none.
const Block* data_block(const Document& doc, int b);

}  // namespace qv::structure_files::cif
