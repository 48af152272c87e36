// Reading numors: the ASCII numor layout of the facility's powder (Y5K, Y5R,
// Y8R, Y1K, Y83) and single-crystal (Y3K, Y47, Y28, Y74) instruments.
// Uses: the numor records and error state of this module, the run time's
// units and edit formats, the text basics (upper case, free unit).
//
// The layout, as this reader takes it. No instrument file was at hand when it
// was written: the tests read files made in this layout by
// tests/data/gen_numors.py.
//
// Every line holds at most 80 characters (a carriage return before the line
// end is dropped) and no control byte. A block starts with a marker line of
// 80 copies of its letter, followed by its count line (integers in free
// format):
//
//   R  run block   count line: the numor, n; then n lines of text (not used)
//   A  text        count line: n_chars, n_lines, with n_lines = ceil(n_chars / 80);
//                  then n_lines lines; the text is the lines, each padded with
//                  blanks to 80 columns, joined and cut to n_chars
//   I  integers    count line: n_values, n_labels; then n_labels lines of labels
//                  (not used); then the values in (10I8): ten a line, the last
//                  line the rest, the columns after the last value blank
//   F  reals       the same, with the values in (5E16.8): five a line
//   S  data set    count line: k, the number of sets that follow it (n_frames - k);
//                  then an F block, the row of frame k in the per-frame table,
//                  and an I block, the counts of frame k
//
// A numor file holds, in this order (only blank lines may follow):
//   R          the numor number
//   A          the run header; columns 1-12 the instrument name
//   A          columns 1-72 the title, columns 73-80 the scan type
//   I          1 n_frames, 2 n_counts (per frame), 3 n_values (per frame row)
//   F          the header reals, below
//   S ... S    frames 1 to n_frames
//
// Header reals of a powder numor (10 or more): 1 wavelength, 2 monitor,
// 3 counting time, 4-6 temperatures (set point, regulation, sample),
// 7 magnetic field, 8-10 scan start, step and width.
// Header reals of a single-crystal numor (30 or more): 1 wavelength,
// 2 monitor, 3 counting time, 4-6 temperatures, 7 magnetic field,
// 8 voltmeter, 9-11 scan start, step and width, 12-14 HKL(Min.),
// 15-17 HKL(Max.), 18-21 gamma, omega, chi, phi, 22-30 UB row by row.
// Frame rows hold at least 4 values for a powder numor and 5 for a
// single-crystal one (8 for a "q-scan"). The nine instruments share the
// layout; their numors differ in sizes and values only.
//
// A file that departs from the layout is refused: Numor_Error_State names
// the file, the line and what was expected there, for instance
//   "001234: line 1: expected the R block (a line of 80 R)"
//   "001234: line 4: the A block of the run header of 80 characters needs 1 line, not 2"
//   "001234: line 7: 81 characters; numor lines hold at most 80"
//   "001234: line 23: I block value 3 (columns 17-24) does not read as an integer: '12a'"
//   "001234: line 11: I block value 4 (columns 25-32) is blank: the line holds fewer values than the block's count"
//   "001234: line 22: the I block of frame 1 holds 22 values; 12 expected"
//   "001234: line 31: the file ends inside the I block of frame 2 (its 12 values need at least 84 more bytes; 81 are left)"
//   "001234: line 15: the file ends before the 1000000 frames of 12 counts that the header announces (914 bytes are left)"
//   "001234: line 26: data set 2 is numbered 1"
//   "001234: line 35: unexpected text after the last data set"
//   "001234: line 2: not a text line (byte 0x00 at column 1)"
// Counts stated in a block are checked against the lines present before
// anything is allocated. A refused file leaves the header fields already
// read in the record (the numor number, header and title among them), but
// no frames and no counts.
#pragma once
#include <optional>
#include <string_view>

#include "library/instruments/numor_records.h"

namespace qv::instruments {

// Clears Numor_Error_State, reinitialises the record and reads the numor.
// A blank file or instrument returns at once with no error. A name ending in
// ".Z" gives " Numor file is compressed. Please uncompress the numor before
// to use this routine". The reader is chosen by the upper-cased, trimmed
// instrument code; any other code gives " Not Implemented for the Powder
// Instrument name: " + the code. With header_only true only the blocks up to
// the header reals are read: n_frames, n_values and n_counts are set, the
// per-frame table and the counts stay empty.
void Read_Powder_Numor(std::string_view file, std::string_view instrument, Numor_Powder_Type& numor,
                       std::optional<bool> header_only = std::nullopt);

// The same for the single-crystal instruments, with " Not Implemented for
// the SXTAL Instrument name: " + the code for any other.
void Read_SXTAL_Numor(std::string_view file, std::string_view instrument, Numor_SXTAL_Type& numor,
                      std::optional<bool> header_only = std::nullopt);

}  // namespace qv::instruments
