// Pattern files into the profile list: the selection of one or several
// files, the format from the last name's extension or from dialog 104, each
// file read by the pattern module into a new profile at nperfiles + 1,
// checked, handed to the x-space check and entered in the recent files.
// Uses: the pattern readers of library/diffraction_patterns, the plotter's
// tables, the x-space check, the recent files, the plot engine's recent-file
// menu, the GUI kit's choosers and dialogs, the library's message boxes.
//
// Names used elsewhere for the same data:
//   format_code      -> Format_Code
//   uniform_profiles -> plot_state::Uniform_Profiles
//   profile_rietv    -> plot_state::Profile_Calc_Shown
//   profile_type     -> origin,  format_name -> description,
//   info_file_name   -> profile_file,  info_file_dir -> profile_dir
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/plot_state/profile_list.h"

namespace qv::datafiles {

// Dialog 104 "Format of the data file": fourteen radio buttons from 1002;
// the position of the chosen one is the format code.
constexpr int Dialog_Format = 104;
constexpr int Radio_First_Format = 1002;

// Format code 1..14 -> the mode keyword of the pattern reader.
constexpr std::array<std::string_view, 14> Format_Keywords = {
    "FreeFormat", "Y5R",     "NLS",         "H71",         "Y5K",          "Y5KOLD", "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS",        "GSASTOF",     "PANALYTICAL",  "TIMEVARIABLE", "ISIS"};
constexpr int Format_ISIS = 14;
constexpr int Format_XYSIGMA = 9;
constexpr int Format_PANALYTICAL = 12;

// The format of the last opening (1..14), kept between openings; the
// buffer reader shares it.
inline int Format_Code = 1;

// The selection of the file chooser, as one text: a path, or a directory,
// NUL and names separated by NULs. NULs at the end are dropped; empty names
// are passed over. A selection without a directory separator is taken in
// `current_dir`. `extension` is the text from the last "." of the names to
// the first NUL after it, upper-cased, at most 10 characters.
struct Selection {
  std::string directory;
  std::vector<std::string> names;  // in the chooser's order
  std::string extension;
};
Selection Split_Selection(std::string_view text, char separator, std::string_view current_dir);
// The format code of an extension: 12 for ".CSV", ".UDF", ".JCP", ".XRDML";
// 9 for ".XY", ".XYS", ".XYE"; 8 for ".UXD"; 1 for ".SIM"; 0 for any other
// (dialog 104 asks).
int Format_From_Extension(std::string_view extension);
// Asks dialog 104, with the button of `preselect` (1..14) chosen first when
// given; false after Cancel or when no button was chosen (then
// `ok_without_format`, when given, says whether OK was pressed).
bool Ask_Format(int& format_code, int preselect = 0, bool* ok_without_format = nullptr);
// Format_XYSIGMA when the first data lines of the file (at most 20, lines
// beginning with "#" or "!" and blank ones passed over) are each two to
// four numbers separated by blanks, tabs, commas or semicolons
// (Separators_As_Blanks), at least three of them, with increasing first
// numbers: a plain "x y" or "x y sigma" export; also when
// the first of these lines begins with the keyword XYDATA. 0 otherwise or
// when the file cannot be read.
int Format_From_Contents(std::string_view path);
// True when a ".csv" file is columns of numbers as Format_From_Contents
// reads them, under lines of column titles or none, with no line that
// opens a section ("[", as "[Measurement conditions]" and "[Scan points]"
// of HighScore's export): Open_Pattern_Files reads such a file as
// Format_XYSIGMA, not as PANalytical's csv.
bool Csv_Holds_Columns(std::string_view path);
// True when the first 64 KiB of the file hold a carriage return and no
// line feed: lines that end in CR alone, as old Macintosh programs wrote
// them, which the readers take for one line. A reader's refusal of such a
// file says so.
bool Lines_End_In_CR_Alone(std::string_view path);

// The three tests of a new profile: xmin < xmax, npts >= 1, x(1) < x(npts).
// False with the line of the failed test ("xmin value >= xmax value",
// "npts<1", "x(1)>=x(npts)").
bool Pattern_Is_Usable(const plot_state::Diffraction_Pattern_Type& p, std::string& why);

// The first point of the profile whose abscissa or intensity is not
// finite, or whose variance (sigma) is negative or not finite: the reason
// with the point and, in a column file (Format_XYSIGMA) and in bank `bank`
// (from 1) of an ISIS file, its line ("a variance that is negative at point
// 1 (line 3)"); "" when every point is sound. `path` is the file read,
// `code` its format.
std::string Point_Fault(const plot_state::Diffraction_Pattern_Type& p, const std::string& path, int code, int bank = 0);

// A profile of one point, or whose abscissae do not increase, or with a
// value that is not a number or a negative variance (Point_Fault), is
// refused as a failed test naming the point (and its line in a column or
// ISIS file).
//
// A blank name shows the chooser of several files. The names are read from
// the last to the first; a reader error or a failed test of a single
// pattern ends the opening (the profiles before it stay), a refusal of the
// x-space check drops that profile alone; in a multi-bank file a failed
// bank is dropped alone. At the end the last profile keeps only the arrays
// of its mode ("RIETV" up to 20 profiles, "DATA" beyond), and
// Uniform_Profiles tells whether two or more profiles came into an empty
// list. Every message is shown in the error box.
void Open_Pattern_Files(std::string_view name);

// The slot n made ready for a profile of a file: info reset with its names,
// origin and description, the four reflection arrays present and empty.
void Set_File_Profile_Info(plot_state::Profile_Info_Type& info, std::string_view file, std::string_view dir,
                           std::string_view origin, std::string_view description);

}  // namespace qv::datafiles
