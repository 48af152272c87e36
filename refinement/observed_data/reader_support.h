// What every format reader of Read_Pattern_Data shares: the reader state
// kept between calls, the data file's lines, list-directed and formatted
// reads that refuse NaN and Inf, the stops, the point store with its "Too
// many points" report, the "DATT " line, and the check that leaves every
// point finite with a positive variance.
// Uses: the run tables, the run services, the run arrays, the run time's
// units and edit formats.
//
// Internal to this folder: the format files and pattern_data.cpp include it.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::observed_data::detail {

// The reader's stop texts that name no file, fixed ones and the beginnings
// of the formed ones (the pattern number or the window follows); every
// other stop names the data file. Is_Reader_Stop_Text takes them from here.
constexpr std::string_view Intensity_Error = " Error on Intensity file, check your instr parameter! ";
constexpr std::string_view Invalid_Instr = " Invalid INSTR parameter ";
constexpr std::string_view End_Of_Dat = " End of file *.DAT ";
constexpr std::string_view Too_Many_Points = " Too many points ";
constexpr std::string_view Zero_Time = " Zero time in *.DAT ";
constexpr std::string_view Interrupted = " Program interrupted";
constexpr std::string_view Gsas_No_Bank = " => Error in the input GSAS-file: BANK not found!";
constexpr std::string_view Gsas_Std_Bintyp = " => Only BINTYP=CONST or SLOG is allowed for standard data";
constexpr std::string_view Gsas_Esd_Bintyp = " => Only BINTYP=CONST or SLOG is allowed for ESD data";
constexpr std::string_view Gsas_Alt_Bintyp = " => Only BINTYP=RALF or CONST is allowed for ALT data";
constexpr std::string_view Gsas_Slog_Coefficients = " => SLOG binning needs a first time and a ratio dt/t above 0";
constexpr std::string_view Gsas_Time_Map = " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed";
constexpr std::string_view No_Points_After_Reduction = " No points left after the point reduction of pattern ";
constexpr std::string_view No_Point_In_Window = " => No point of pattern#";
inline constexpr std::array<std::string_view, 12> Fixed_Stop_Texts = {
    Intensity_Error, Invalid_Instr,   End_Of_Dat,      Too_Many_Points, Zero_Time,
    Interrupted,     Gsas_No_Bank,    Gsas_Std_Bintyp, Gsas_Esd_Bintyp, Gsas_Alt_Bintyp,
    Gsas_Slog_Coefficients, Gsas_Time_Map};
inline constexpr std::array<std::string_view, 2> Formed_Stop_Texts = {No_Points_After_Reduction, No_Point_In_Window};

// Reader state kept between calls; Reset_Pattern_Reader clears it.
struct Reader_State {
  bool file_open = false;   // the data file is open and positioned for the next pattern
  bool fresh_file = false;  // the file was opened by this call
  int bank = 1;
  int line = 0;             // the last line read of the data file
  // Multi-bank time-of-flight files: the Y factor, the instrument name, the
  // bank line that starts the next bank, and the RALF binning of this file.
  float fac_y = 1000.0f;
  std::string instrument;
  std::string bank_line;
  bool have_bank_line = false;
  bool ralf = false;
  // The running list_read_file, format_read_file or format_read_items: the
  // line before its first record, the line of its last record, and the
  // first value it read that is not finite (npos for none). Where a read
  // fails, the value that stopped it is looked for by reading the file
  // again from the read's first record: no record of the read is held.
  int read_start = 0;
  int last_line = 0;
  std::size_t nonfinite_item = std::string::npos;
  // A record of a formatted read that lacks a value the read needs: its
  // line and the number of the field left blank (0 for none).
  int missing_line = 0, missing_field = 0;
};
inline thread_local Reader_State state;

// Stops through Stop_Warning_Box with the stop flag; never returns.
[[noreturn]] void stop(std::string_view text);
// A line naming the file and the line, through Write_Message, then the stop.
[[noreturn]] void stop_at_line(int n, std::string_view what, std::string_view box);
// Free-format reader failures of codes 10 and 14: " Error reading a profile
// DATA file:", `detail` (the line naming the file, the line and the field),
// the free-format reader's lines when it failed, " Program interrupted".
[[noreturn]] void profile_read_error(std::string_view detail);

// The value that stops a reader: " => FILE: line L: field K (NAME): 'TEXT'
// is not a number" ("is not an integer" for an integer field, "is not a
// finite number" for a text that reads as NaN or Inf) in the listing, the
// message output and on standard error, then the stop with `box`.
[[noreturn]] void stop_at_value(int n, int line, int field, std::string_view name, std::string_view text,
                                std::string_view box, char kind = 'f');

// The fields of a record: `fmt` blank for the items of a list-directed read
// (separated by blanks, tabs or commas), otherwise the fields of that edit
// format; `kinds` the kind of each item in turn, 'i' (integer) or 'f'
// (real), cycled; `names` the name of each item of a record in turn,
// cycled. Only the items of columns `from` to `to` (1-based, inclusive) are
// looked at; fields are counted over the whole record.
struct Record_Layout {
  std::string_view fmt = {};
  std::string_view kinds = "f";
  std::vector<std::string_view> names;
  std::size_t from = 1, to = std::string_view::npos;
};

// The columns [first, last) of each item of one record under the layout's
// format, in order.
using Field_Columns = std::vector<std::pair<std::size_t, std::size_t>>;
Field_Columns field_columns(const Record_Layout& layout);

// The number (from 1) of the first of the first `needed` items of `record`
// whose columns are blank: a line cut short of its format. A real is never
// written as blanks; an integer field ('i', a count of detector cells) may
// be. 0 when every needed value stands in the record.
int missing_field(std::string_view record, const Field_Columns& columns, std::string_view kinds, std::size_t needed);

// The stop for field `field` of line `line` that is missing: " => FILE: line
// L: field K (NAME) is missing: the line holds fewer values than its format
// (FMT) reads", then the stop with `box`.
[[noreturn]] void stop_at_missing_field(int n, int line, int field, const Record_Layout& layout, std::string_view box);

// The numbers a free-format line begins with, at most `most`: the values a
// FindFMT read of it takes before those it leaves at 0.
int leading_numbers(std::string_view line, int most);

// The line naming a value that a free-format data line lacks: " => FILE:
// line L: field K (NAME) is missing: the line holds H value(s) where " and
// `where`, the line of the format or the first data line that holds more.
std::string missing_value_message(int n, int line, const Record_Layout& layout, int held, std::string_view where);

// The data lines of a free-format block (abscissa, intensity, sigma): the
// first one fixes whether the lines give a sigma; a line without its
// intensity, or without the sigma that the first data line gives, stops the
// reader through profile_read_error, `format` saying what a line holds.
struct Line_Values {
  int first = 0, first_line = 0;
  void check(int n, std::string_view line, const Record_Layout& layout, std::string_view format);
};

// The text of stop_at_value.
std::string value_message(int n, int line, int field, std::string_view name, std::string_view text, char kind);

// The first item of `record` that does not read under `layout`, among its
// first `items`: its field number, name, text and kind; false when every
// item reads.
struct Bad_Field {
  int field = 0;
  std::string name, text;
  char kind = 'f';
};
bool find_bad_field(std::string_view record, const Record_Layout& layout, std::size_t items, Bad_Field& bad);

// The line that names the first item of `record` (line `line` of the data
// file) that does not read under `layout` (the text of stop_at_value), or,
// when every item reads, the file and the line.
std::string field_message(int n, int line, std::string_view record, const Record_Layout& layout);

// The first item of `record` (line `line` of the data file) that does not
// read under `layout` stops the reader through stop_at_value; returns when
// every item reads. At most `items` items are looked at.
void stop_at_bad_field(int n, int line, std::string_view record, const Record_Layout& layout, std::string_view box,
                       std::size_t items = std::string_view::npos);

// After a list_read_file, format_read_file or format_read_items that
// failed: the first item that does not read under `layout`, among the
// `wanted` values, is named with its line (the failing record, or the one
// that holds the first value that is not finite); when every item read
// (the file ended first) the line names the end of the file and the values
// wanted. Then the stop with `box`.
[[noreturn]] void stop_at_unread_values(int n, const Record_Layout& layout, std::size_t wanted, std::string_view box);

// The first value of `values` that is not finite, noted for
// stop_at_unread_values as item offset + k * stride of the running read;
// true when every value is finite.
bool note_finite(std::span<const float> values, std::size_t stride = 1, std::size_t offset = 0);

// Data that end before the count their header gives: the points that are
// there are read, and the listing and the message output say so, " => FILE:
// line L: the data end after READ of the GIVEN points that COUNT gives", L
// the line that ends them (the last line at the end of the file).
void short_data_warning(int n, int line, std::string_view count, long long given, long long read);

// The edit descriptor "iW" for `v`, or "i0" when v does not fit W columns:
// counts and points of a million and more are written whole.
std::string int_field(int w, long long v);

void listing(std::string_view line);
void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);

std::string data_file_name(int n);
std::string_view trim(std::string_view s);

// One record of the data file, padded to 132 characters (next_line) or as it
// stands, of any length (next_record); false at the end of the file or on a
// read error (`status` tells which).
bool next_line(std::string& line, int* status = nullptr);
bool next_record(std::string& line, int* status = nullptr);
void push_back_line();

bool all_finite(std::span<const float> v);
bool list_read_file(std::span<float> values);
bool list_read_text(std::string_view text, std::span<float> values);
// Formatted reads over the data file's records under the layout's format;
// a record that lacks one of the first `needed` values (missing_field) ends
// the read as a failure, for stop_at_unread_values to name.
bool format_read_file(const Record_Layout& layout, std::span<float> values,
                      std::size_t needed = std::string_view::npos);
// The same for any items.
bool format_read_items(const Record_Layout& layout, std::span<const runtime::In_Item> items,
                       std::size_t needed = std::string_view::npos);
// One number from the whole of `text` (blanks around it allowed), finite;
// Fortran's D exponent is taken.
bool parse_number(std::string_view text, float& v);
bool parse_integer(std::string_view text, int& v);

// The sample temperature from the text after "TSAMP", 0 when it does not read.
void temperature_after_tsamp(std::string_view line, int n);

// The point store: `count` points are about to be held; beyond the point
// limit the "Too many points" report stops the program.
void need_points(long long count);
[[noreturn]] void too_many_points(long long npts);
// NPTS from a header range: truncation of (Thmax - Thmin)/Step + add.
int range_points(int n, float add);
// The fewest points a pattern can be refined with.
constexpr int Fewest_Points = 2;
// NPTS within Fewest_Points..limit, else the report, " No points ..." or
// the line naming the file, its format and the points, and the stop.
void check_points(int n, int npts);
void datt_line(int n);

// The last check of a reader before the common tail: every abscissa,
// intensity and variance of the NPTS points is finite (else the intensity
// error, naming the file and the point), and a variance that is zero or
// negative becomes 1.0, the floor the readers give a zero count; the number
// of such points is listed once.
void finish_points(int n);

}  // namespace qv::observed_data::detail

namespace qv::observed_data {
// The format readers besides the inline step-scan formats, each for pattern n
// on the open data file; every failure stops the program.
void Read_Multibank_TOF(int n);       // Ins 14, -14
void Read_Panalytical_File(int n);    // Ins 13, by extension
void Read_Multidetector_File(int n);  // Ins 1 to 6, -4
void Read_UXD_File(int n);            // Ins 9
void Read_GSAS_File(int n);           // Ins 12
void Read_XRDML_File(int n);          // Ins 13, .xrdml
void Read_UDF_File(int n);            // Ins 13, .udf
}  // namespace qv::observed_data
