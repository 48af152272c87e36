// XYDATA pattern files: columns of abscissa, intensity and standard
// deviation under the XYDATA header or a free header, and the
// pair-distribution variant with G(r) columns; their reader and writer.
// Uses: the free-format line reader (FindFMT), natural cubic splines, the run
// time's units and edit formats, this module's record and error state.
//
// The XYDATA layout, as the writer makes it:
//   XYDATA
//   TITLE Rutile, 2 K                                  <- five header lines;
//   COND: neutrons_cw-2theta-D2B                          lines with '#' in
//   FILE: rutile.xy   Wavelengths:  1.59400  0.00000  0.00000   column 1 are
//   TEMP     2.000     2.000                              extra ones
//   INTER   1.0000  1.0000  2 0.05000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn
//   ! MONITOR & N POINTS    100000.00    2801
//   ...comment lines...
//       10.00000     212.00000      14.56000            <- x, y, sigma (, y_calc)
// A file whose first line does not begin with "XYDATA" has a free header:
// line 1 is the title; TITLE, "Scattering variable:", Legend_X and Legend_Y
// lines, comments and free text may follow until the first line that starts
// with two numbers. A first line that starts with two numbers is the first
// point of a file without a header (a plain "x y" export), and the title is
// blank.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"

namespace qv::diffraction_patterns {

// Reads the file open on `unit` (positioned at its start) into `pattern`;
// the file stays open. Clears Pattern_Error_State on entry.
//
// Each data line gives x, y, the standard deviation of y and a calculated
// intensity (numbers missing at the end of a line read as 0); sigma
// receives the variance (sd * Y multiplier)^2, 1.0 below 1e-6, or |y| for
// every point when all variances are below 1e-6. From the eleventh point on,
// a line with |x|, y and sd all below 1e-6 ends the data. The INTER line of
// the XYDATA header gives the multipliers of x and of y and sd, and
// Interpol: 0 keeps the points (constant_step false), 2 keeps them
// (constant_step true), any other value resamples them onto the constant
// step StepIn by natural cubic splines through y and sigma, when the new
// count int((xmax - xmin)/StepIn + 1.05) fits in the lines of the file.
// Points whose abscissae fall from each line to the next, throughout (a
// scan written from high angle to low), are kept in increasing order.
//
// With `pair_distribution`, the header runs to the last line that contains
// "#L r(A)", begins with "#L " or holds "#### start data" (PDFgetX3's
// settings and column labels; a "title=" line in it gives the title), the
// columns are r, G(r),
// the deviation of r (not kept) and that of G(r), and the texts are
// "Distance", "Distance R(Angstroms)" and "G(R)x1000".
//
// `header`, when given, receives the header lines, each without its
// trailing blanks and followed by a NUL character, as far as it has room.
//
// Failures (the record keeps what it had received), each message followed
// by " (line N)" when a line is to blame:
//   " Error in Intensity/Profile file, Number of points negative or zero!"  (no line)
//   " Error reading a profile DATA file of XYSigma format"   (end of file in a header)
//   " Error reading"                 (the INTER line; also a StepIn of 0 or less
//                                     when the points are to be resampled)
//   " Error reading X,Y, Sigma Ycalc in profile DATA file"  (a data line that is not numbers)
//   " Error in Intensity file, check your instr parameter!" (the numbers cannot be read,
//                                     or are infinite or NaN; points to resample whose
//                                     abscissae do not increase)
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern_Type& pattern, bool pair_distribution = false,
                          std::optional<runtime::Text_Ref> header = std::nullopt);

// A data line of numbers parted by commas, as spreadsheets and mineral
// databases write them ("5.0000, 15.37", "10.00,394"): its commas become
// blanks. Only when the line is numbers alone, one of them with a decimal
// point or an exponent, each parted from the next by one comma. A line of
// numbers parted by blanks or tabs whose decimal mark is the comma
// ("30,0000<tab>57", "10,05 123,4": each field digits with at most one
// comma between digits, and an exponent, one with a comma, no point in
// the line) has its commas made points. A line with both marks ("10.1
// 2,5") is left as it is: which is the decimal one, no reading of it can
// tell. A line of numbers parted by semicolons, as spreadsheets write them
// where the comma is the decimal mark ("10,0000;1234"), has its semicolons
// made blanks and its decimal commas points: each field a number, with a
// comma or a point for its decimal mark, not both; one empty field may end
// the line. A line that begins with a semicolon (a comment) is left as it is.
void Separators_As_Blanks(std::string& line);

// Writes `pattern` as an XYDATA file (the layout above), replacing an old
// `file_name` only once the new file is complete. The points are those of
// the range chosen by xmin and xmax (Select_Point_Range) without the points
// the mask flags; the standard deviation written is sqrt(sigma) when
// sigma_is_variance, sigma itself otherwise. The comment line "! MONITOR & N
// POINTS" gives the number of point lines written and, with a mask, the
// line "! Excluded points (absent in the file):" lists the excluded points of
// the range, six characters each, within 256 characters. Clears
// Pattern_Error_State on entry; failures as Check_Pattern_To_Write and
// Pattern_File_Writer give them. Nothing in the record changes.
void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern_Type& pattern,
                           std::optional<lib::Vector_View<const bool>> mask = std::nullopt,
                           std::optional<float> xmin = std::nullopt, std::optional<float> xmax = std::nullopt);

}  // namespace qv::diffraction_patterns
