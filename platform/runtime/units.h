// File units: the process-wide registry of numbered I/O units through which
// every program reads and writes its files, records and byte streams.
// Uses: fixed_text.h (blank trimming) and POSIX file calls.
//
// Units 5, 6 and 0 are connected at start to standard input, standard output
// and standard error. Any other unit from 0 to Max_Unit can be connected to a
// named file. Every call returns an I/O status: 0 for success, Io_End_Of_File
// (negative) at the end of a file, or one of the positive codes below; no call
// throws or stops the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::runtime {

constexpr int Max_Unit = 9999;

// I/O status codes. Positive codes have at most 4 digits, so that a listing
// can print any of them in an I4 field.
constexpr int Io_Ok = 0;
constexpr int Io_End_Of_File = -1;
constexpr int Io_Bad_Unit = 1001;           // unit number outside 0..Max_Unit
constexpr int Io_Not_Connected = 1002;      // no file is connected to the unit
constexpr int Io_File_Not_Found = 1003;     // status "old" and the file is missing
constexpr int Io_File_Exists = 1004;        // status "new" and the file is there
constexpr int Io_Open_Failed = 1005;        // the system refused to open the file
constexpr int Io_Read_Failed = 1006;        // the system reported a read error
constexpr int Io_Write_Failed = 1007;       // the system reported a write error
constexpr int Io_Action_Denied = 1008;      // write on a read-only unit, or read on write-only
constexpr int Io_Wrong_Access = 1009;       // record call on an unformatted file unit, byte call
                                            // on a formatted one, backspace on a stream unit
constexpr int Io_Already_Connected = 1010;  // the file is connected to another unit
constexpr int Io_Bad_Format = 1011;         // malformed edit format
constexpr int Io_Format_Item_Mismatch = 1012;  // item type does not suit its descriptor
constexpr int Io_Bad_Integer = 1013;        // input field is not an integer
constexpr int Io_Bad_Real = 1014;           // input field is not a real number
constexpr int Io_Bad_Logical = 1015;        // input field is not a logical
constexpr int Io_Bad_List_Item = 1016;      // list-directed item of the wrong type
constexpr int Io_Record_Overflow = 1017;    // output longer than an internal record
constexpr int Io_Bad_Record_Marker = 1018;  // damaged unformatted sequential record
constexpr int Io_Backspace_Failed = 1019;   // rewind or backspace on a unit that cannot go back
                                            // (a terminal, a pipe, a standard stream)
constexpr int Io_Short_Record = 1020;       // unformatted sequential record shorter than the read
constexpr int Io_Out_Of_Memory = 1021;      // no memory for a record or a buffer
constexpr int Io_Record_Too_Long = 1022;    // a record longer than the unit's limit (it is skipped)
constexpr int Io_Not_Text = 1023;           // a NUL byte, or no line end in the first
                                            // Text_Check_Bytes: the unit reads no further
// 1024: Io_Read_Only_File (file_replace.h). 1030 onward: edit formats.
constexpr int Io_Format_Limit = 1030;       // a format ran past the layer's bounds (steps or
                                            // output size), e.g. '(9999(9999(9999x)))'

enum class File_Status { Old, New, Replace, Unknown, Scratch };
enum class File_Action { Read, Write, Read_Write };
enum class File_Position { Rewind, Append };
enum class File_Form { Formatted, Unformatted };
// Unformatted sequential records carry 4-byte little-endian length markers
// before and after the data; stream access has no framing at all.
enum class File_Access { Sequential, Stream };

struct Open_Options {
  File_Status status = File_Status::Unknown;
  File_Action action = File_Action::Read_Write;
  File_Position position = File_Position::Rewind;
  File_Form form = File_Form::Formatted;
  File_Access access = File_Access::Sequential;
};

// Connects `unit` to the file `path`. The path is used as it is (no shell, no
// patterns) except that trailing blanks are dropped, since names often come
// from blank-padded texts. Opening a unit that is already connected closes it
// first (Fortran's rule for a new file name); when the open fails the old
// connection is kept. Opening a file that another unit holds (the same file by
// any path) gives Io_Already_Connected. A directory cannot be opened. A
// scratch file ignores `path`, has no name to the caller and is gone when
// closed or when the program ends.
//
// Writing on a sequential unit makes the record written the last one of the
// file: a write after a rewind, a backspace or some reads cuts the file there.
// Stream units overwrite in place and never cut.
int Open_Unit(int unit, std::string_view path, const Open_Options& options = {});

// Closes the unit, deleting the file when asked (scratch files always are).
// Closing a unit that is not connected is not an error. Units 0, 5 and 6
// return to the standard streams when closed.
int Close_Unit(int unit, bool delete_file = false);

// Inquiry by unit and by name. Names are compared as files, not as texts:
// "data/./a.dat", a symbolic link and "a.dat" seen from its directory are the
// same file. Trailing blanks of `path` are dropped.
bool Unit_Is_Open(int unit);
std::string Unit_File_Name(int unit);          // the name it was opened with; "" when not
                                               // connected to a named file
int Unit_Of_File(std::string_view path);       // the lowest unit connected to it, or -1
bool File_Exists(std::string_view path);       // true for directories too

// Formatted sequential records. A record is one line without its terminator;
// "\r\n" and "\n" both end a record on input, and a last line without a
// terminator is still a record. The marks other programs' text files carry
// outside their text are not read as text: the UTF-8 byte order mark that
// may open a file (EF BB BF) is no part of its first record, and a record
// that begins with the end-of-file character of DOS files (1A) ends the
// file. At the end of the file Read_Record gives Io_End_Of_File (and "" in
// `record`) as often as it is called.
//
// Records are read up to the unit's record limit (Text_Line_Limit unless
// Set_Record_Limit gives the longest line of the unit's format), and never
// held beyond it: a longer record gives Io_Record_Too_Long with "" and is
// passed over, so the next read gives the record after it. A unit that
// holds a NUL byte in the record read, or no line end in its first
// Text_Check_Bytes, is no text: Io_Not_Text, "" and, from then on, the end
// of the file. Either refusal is kept for Read_Refusal_Text and the
// process's list (Read_Refusals), which the stop path names on standard
// error (stop.h).
int Read_Record(int unit, std::string& record);
int Write_Record(int unit, std::string_view record);

// The longest record of a free-format text file: four times the longest line
// any format of this suite holds (the 256000 characters of a line of counts),
// so that no real file meets it while a file of one endless line is refused
// after a megabyte.
constexpr std::size_t Text_Line_Limit = 1048576;
// A text file has a line end within its first this many bytes.
constexpr std::size_t Text_Check_Bytes = 1048576;
// The longest record the unit's reads take (from 1; larger than
// Text_Line_Limit is taken as Text_Line_Limit): for a format that fixes the
// length of its lines. Io_Not_Connected when the unit is not.
int Set_Record_Limit(int unit, std::size_t limit);
// The refusal of the unit's last refused read, naming its file and line:
//   "<file>: line <n> is longer than <limit> characters"
//   "<file> is not a text file: line <n> holds a NUL byte"
//   "<file> is not a text file: no line end in its first 1048576 bytes"
// (standard input is named "(standard input)"); "" when none was refused.
std::string Read_Refusal_Text(int unit);
// Every read refused in this process, in that form, each once, in the
// order met (kept after the unit is closed).
std::vector<std::string> Read_Refusals();
void Clear_Read_Refusals();

// The same checks for bytes held whole (a mapped file): the refusal text of
// the first line of `bytes` longer than `limit` (up to Text_Line_Limit) or
// holding a NUL byte, or of a first Text_Check_Bytes without a line end,
// for the file `name`, as Read_Refusal_Text words it; "" when the bytes are
// text. Looks no further than the first refusal, and never past `bytes`.
// The refusal is added to Read_Refusals.
std::string Check_Text_Bytes(std::string_view name, std::string_view bytes, std::size_t limit = Text_Line_Limit);

// The same checks for the file at `path`, read through once in pieces (no
// more of it held than a piece): the refusal the units would give the
// first line of the file they refuse, as Read_Refusal_Text words it, added
// to Read_Refusals; "" for a text file, and for one that is not a regular
// file or cannot be opened (left to the reader to refuse). For a program
// to refuse its input before it opens any output.
std::string Check_Text_File(std::string_view path, std::size_t limit = Text_Line_Limit);

int Rewind_Unit(int unit);
// Backs up one record (formatted or unformatted sequential). After an end of
// file it first goes back before the end of the file, so that "read to the
// end, backspace, write" appends; at the start of the file it does nothing.
int Backspace_Unit(int unit);
int Flush_Unit(int unit);
void Flush_All_Units();
// Closes every unit connected to a file (each keeps every record written;
// scratch files go) and flushes the standard streams. Memory units stay, so
// that a test can still take their output. Used by the stop path, and run
// once more at the normal end of the program.
void Close_All_Units();

// Unformatted I/O. On a stream unit the bytes simply follow each other; on an
// unformatted sequential unit each call is one record, framed as gfortran
// frames it (a 4-byte little-endian length before and after; records of 2 GiB
// or more are refused). A read that finds fewer bytes than asked gives
// Io_End_Of_File and leaves `data` and the position as they were; a record
// read in part skips the rest of the record, a record shorter than asked gives
// Io_Short_Record and is skipped. Memory and standard units take bytes as
// they come. Formatted file units refuse both calls (Io_Wrong_Access).
int Write_Bytes(int unit, const void* data, std::size_t n);
int Read_Bytes(int unit, void* data, std::size_t n);

// Memory units, for tests and for programs that feed a reader from text:
// reads come from `input` (records split at line ends, as in a file), and
// everything written is kept and can be taken with Memory_Unit_Output (each
// record followed by "\n"; bytes as written). Rewind and backspace move in the
// input. Works for 0, 5 and 6 too; closing one of those puts the standard
// stream back. Memory_Unit_Output of any other unit is "".
int Connect_Unit_To_Memory(int unit, std::string_view input = {});
std::string Memory_Unit_Output(int unit);

// Puts units 0, 5 and 6 back on the standard streams and closes every other unit.
void Reset_All_Units();

// Little-endian packing for the binary file layouts (cells, groups, maps).
void Put_Int32_LE(std::string& buf, std::int32_t v);
void Put_Float32_LE(std::string& buf, float v);
void Put_Float64_LE(std::string& buf, double v);
std::int32_t Get_Int32_LE(const unsigned char* p);
float Get_Float32_LE(const unsigned char* p);
double Get_Float64_LE(const unsigned char* p);

}  // namespace runtime
