// What the module's text readers share: the lines of a file, the messages
// that name the file and the line, numbers read from free-format words, and
// the keyword files (the instrument definition and the calibration).
// Uses: the run time's units and edit formats, the text basics (free unit).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::instruments {

// "<file>: line <n>: <what>" ("<file>: <what>" for line 0), within the 150
// characters of an error message once `room` characters are put before it.
// The reason is never cut: when the message does not fit, the file is named
// by its last path component, and when that is still too long, by "..."
// and the end of that component ("...cycle_3_of_2014.cal: line 1: ...").
std::string Located_Message(std::string_view file, int line, std::string_view what, int room = 0);

// `file` followed by `tail` (": line 2 is longer than ...", " is not a text
// file: ..."), the file shortened as Located_Message shortens it.
std::string File_Message(std::string_view file, std::string_view tail, int room = 0);

// The column (from 1) of the first byte below 32 other than a tab, or of a
// DEL; 0 when there is none.
int Control_Byte_Column(std::string_view line);

// "not a text line (byte 0x00 at column 7)" for that column of the line.
std::string Control_Byte_Text(std::string_view line, int column);

// The words of a text separated by blanks, tabs or commas.
std::vector<std::string_view> Free_Format_Words(std::string_view text);

// A word as a finite real or as an integer of the 32-bit range, through the
// edit-format layer (F and I editing of the word's own width). False for
// anything else: "1.5" is no integer, "1e99" no finite real, "1*2" neither.
bool Read_Real_Word(std::string_view word, double& value);
bool Read_Integer_Word(std::string_view word, int& value);

// A keyword file read whole: the lines after the first, each without its
// comment ("!" to the end of the line).
class Keyword_File {
 public:
  // Opens and reads the file. False (with `error` set) when it cannot be
  // opened, is empty, or its first word is not `signature` (any case); the
  // rest of the first line is returned in `first_rest`.
  bool open(std::string_view file, std::string_view signature, std::string& first_rest, std::string& error);

  // The next line that holds a word: its first word upper-cased and the rest
  // of the line. False at the end of the file or on a line holding a control
  // byte (`error` set then).
  bool next(std::string& keyword, std::string& rest, std::string& error);

  // `n` numbers for `keyword`: the words of `rest`, then of the lines that
  // follow (blank and comment lines skipped) until n are read. The line that
  // completes the list must hold no further word. On failure `error` names
  // the line: "DIM_XY: value 3 of 4 does not read as a number: 'abc'",
  // "the file ends inside the values of DET_OFF (1 of 3)", "DIST_DET:
  // more values than its 1".
  bool values(std::string_view keyword, std::string_view rest, int n, std::vector<double>& out, std::string& error);

  int line() const { return line_; }  // the number of the line taken last
  int last_line() const { return static_cast<int>(lines_.size()); }
  const std::string& file() const { return file_; }
  // A message of this file, leaving room for `room` characters before it.
  std::string located(int line, std::string_view what) const { return Located_Message(file_, line, what, room); }

  int room = 0;  // characters the caller puts before every message

 private:
  std::string file_;
  std::vector<std::string> lines_;  // all lines, line 1 first
  int line_ = 1;
};

// Reads every record of a text file (line ends dropped). False when the
// file cannot be opened or read; a read the units refused (no text, a line
// past their limit) then leaves their words in `refusal`, when given.
bool Read_Text_File(std::string_view file, std::vector<std::string>& lines, std::string* refusal = nullptr);

}  // namespace qv::instruments
