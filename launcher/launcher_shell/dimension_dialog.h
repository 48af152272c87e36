// The dimensions file quorvane.dim as the launcher edits it: the four array
// dimensions of lines 1 to 4 and the window-size factor `shorten` in
// dialog 101, written back with every other line as it was.
// Uses: the run time's edit formats and list-directed reads, the kit's
// dialogs, the message windows, the settings (Dim_File).
//
//   MaxPOINT  = 50000     ! Maximum number of data points per pattern
//   ...
//   shorten   =  0.700    ! Control the size of the window ...
// The refinement program reads the same file; its own standard values
// (70000, 20000, 500, 2024) apply only when it finds no value. The values
// here are the launcher's.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::launcher_shell {

constexpr int Dimensions_Dialog = 101;
constexpr std::array<int, 4> Standard_Dimensions = {50000, 20000, 300, 2000};
constexpr double Standard_Shorten = 0.7;
constexpr int Max_Dimension = 9999999;  // what a 7-column field holds

struct Dimension_Values {
  std::array<int, 4> max{Standard_Dimensions};  // MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL
  double shorten = Standard_Shorten;
};

// The five standard lines ("=" in column 11, "!" in column 23).
std::vector<std::string> Standard_Dimension_Lines();

// The lines of a file's text (a final line end or none; "\r" before "\n"
// dropped). Every line is kept, whatever the count.
std::vector<std::string> Dimension_File_Lines(std::string_view text);

// The values of a file's lines: lines 1 to 4 by position, an integer read
// list-directed between the first "=" and the first "!" (else the standard
// value of the position); `shorten` from the first of lines 5 onward that
// holds "shorten", read after its first "=" (else 0.7). Fewer than four
// lines: the standard values.
Dimension_Values Read_Dimension_Lines(const std::vector<std::string>& lines);

// The lines with the values put in: in lines 1 to 4 the integer right-
// aligned in the 7 columns after "=" (the rest up to the column before "!"
// blanked), a line with no room (no "=", no "!" after it, fewer than 7
// columns) rebuilt from its standard line; in the first "shorten" line the
// value F6.3 in the columns e+2 to e+7 after "=" (the value's old columns
// blanked), or, with no room before its "!" or no "!", in place of the old
// value with the rest of the line after it (no "=": the standard line).
// Fewer than four lines: the standard lines first.
std::vector<std::string> Rewrite_Dimension_Lines(std::vector<std::string> lines, const Dimension_Values& v);

// The check of OK: "" when the values may be written, else the message
// naming the first field that may not (integers 1 to 9999999, `shorten`
// in (0, 1]).
std::string Check_Dimension_Values(const Dimension_Values& v);

// Command 40071: reads Dim_File, runs dialog 101 and on OK writes the file
// (beside the old one, renamed over it). Cancel leaves the file as it was.
void Write_Dimension_File();

}  // namespace qv::launcher_shell
