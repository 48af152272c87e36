// The options of one command of the numor-retrieval program Pul_Varo, the
// parser that fills them from a command text, and the help text.
// Uses: the text basics (separators, GETNUM, case), the console messages and
// data directories of the instrument module, the run time's units.
//
// A command is a text of options "-ins y5r -num 12 15 -dir data/ ..."; each
// "-" outside double quotes starts a segment; a segment that begins with a
// number (the "-10" of "-num 100 200 -10") is no option. Fields marked kept
// below carry over from one command of a directives file to the next.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "library/math/math3d.h"

namespace qv::retrieval {

constexpr int Command_Length = 1024;
constexpr int Max_Numor_Blocks = 5;
constexpr int Max_Numor_Number = 999999;  // six digits: the numor's file name
constexpr int Max_Excluded_Detectors = 128;
constexpr int Max_Excluded_Cells = 6400;

struct Retrieval_Options {
  std::string instrument;  // 4 characters, case as typed
  bool powder = true;
  int n_blocks = 0;
  std::array<int, Max_Numor_Blocks> numor_first{};
  std::array<int, Max_Numor_Blocks> numor_last{};
  int numor_step = 1;
  bool skip_multiples = false;
  int skip_period = 0;
  std::string data_dir;  // ends in "/"
  std::string code;      // 40 characters at most
  bool info_only = false;
  bool add_numors = false;
  int add_block = 0;  // kept
  float add_dT = 0;
  std::string calib_file;
  float zero_shift = 0;  // kept
  bool xmin_given = false;  // kept, with xmin
  float xmin = 0;
  bool xmax_given = false;  // kept, with xmax
  float xmax = 0;
  bool banana_angles = false;   // kept
  bool banana_permute = false;  // kept
  int scan_detector = 0;
  int output_format = 1;
  bool format_given = false;
  bool label_temperature = false;
  float norm_value = -1;
  float norm_signed = 0;  // kept
  // Kept and accumulated: flag v - 1 for detector v, cell v.
  std::array<bool, Max_Excluded_Detectors> excluded_detectors{};
  int n_excluded_detectors = 0;
  std::array<bool, Max_Excluded_Cells> excluded_cells{};
  int n_excluded_cells = 0;
  float vertical_percent = 100;  // kept
  int year = 0;
  int cycle = 0;
  bool use_database = false;
  std::string ub_file;  // kept, with the matrix and its wavelength
  math3d::Matrix3<float> ub_matrix{};
  bool ub_from_file = false;
  float ub_wavelength = 0;
  bool ub_wavelength_given = false;
  bool verbose = false;
  std::string unpack_command = "7z e -y";  // kept; 80 characters
};

// The options of the process, reused by every command.
inline Retrieval_Options Options;

// Restores every field, the kept ones included, as at start-up.
void Reset_Retrieval_Options();

// Sets unpack_command to the trimmed text (80 characters at most), or back
// to "7z e -y" without one.
void Set_Unpack_Command(std::string_view text = {});

// Parses one command into Options: error = 0 on success, 1 on failure. The
// fields marked reset take their defaults first. A failure stops the parse
// at once; its message, when it has one, is written on the console as
// " => Message Error: " + the message. Besides the options' own messages the
// parse refuses, naming the option and the number, what the tables and the
// numor names cannot hold:
//   "-num: numor 1000000 has more than six digits"
//   "-num: the numor step 0 must be at least 1"
//   "-num: the period 0 of the skipped multiples must be at least 1"
//   "-dex: detector 129 lies outside 1..128"
//   "-cex: cell 6401 lies outside 1..6400"
//   "-num: '1e3' does not read as a whole number"  (every number of -num,
//        -fmt, -det, -yc, -dex, -cex and -add N is a whole number)
//   "-zer: '2.5x' does not read as a number"  (of -zer, -xmin, -xmax, -nor,
//        -tor, -per and -add T)
//   "The command holds 1030 characters; a command holds at most 1024"
// A calibration file (-cal) of an instrument that reads one (Y5R, Y83, Y5K,
// Y8R, Y1K) is read once here, so that a file the calibration reader refuses
// stops the command as a missing one does, with the reader's message
// (" Problems reading Calibration File for Y5R Instrument: t.cal: line 1:
// not the expected file ...").
void Read_Retrieval_Options(std::string_view command, int& error);

// The double quotes of a command's text: a quote that opens a word opens a
// value (a directory or a code holding blanks or "-", "/data/y 83", as the
// plotter writes them), which the next quote closes at the end of a word.
// Any other quote, or one left open, would make the options after it part
// of a value ("-cod \"q -nor 100000" names the files 'q -nor 100000...').
// Returns the first word or value that breaks this, "" when none does.
std::string Misplaced_Quote(std::string_view text);

// The help text, one console line each.
void Write_Retrieval_Help();

// An error line of the program on the console, " => Message Error: " and the
// message without its trailing blanks; that console line is kept as the
// last error, which a stop on an error names on standard error as well.
void Write_Retrieval_Error(std::string_view message);
// The console line of the last error since Clear_Retrieval_Error; "" when none.
const std::string& Last_Retrieval_Error();
void Clear_Retrieval_Error();

}  // namespace qv::retrieval
