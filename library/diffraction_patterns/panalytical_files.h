// PANalytical and Philips laboratory files: the CSV export, JCAMP-type JCP
// files, Philips UDF files and XRDML measurement files.
// Uses: this module's record, error state and reader support.
//
// CSV:    "K-Alpha1 wavelength,1.5406" ... "[Scan points]", a heading line,
//         then "10.0100,1234" a point.
// JCP:    "## FIRSTX=10.000" ... "## XYDATA= X++<Y..Y>", then
//         (F9.3,1X,5F11.3) lines of one abscissa and five intensities, "## END=".
// UDF:    "LabdaAlpha1,          1.54060,/" ... "RawScan", then
//         (7(F8.0,1X),F8.0) lines of eight intensities.
// XRDML:  an XML text, read by its tags on each line (no XML parsing):
//         <kAlpha1 unit="Angstrom">1.5406</kAlpha1> ... <startPosition>,
//         <endPosition>, <intensities unit="counts">12 15 ...</intensities>;
//         or, for a scan of no constant step, the 2theta of every count:
//         <listPositions>10.00 10.02 10.05 ...</listPositions>.
// Every reader sets t_sample, t_setting and monitor to 0 and sigma(i) =
// |y(i)|, and leaves the file open.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// Header keys, in exact case from column 1, with the value two columns
// after the key: "Title 1", "K-Alpha1 wavelength", "K-Alpha2 wavelength",
// "Ratio K-Alpha2/K-Alpha1", "Data angle range" (two angles), "Scan step
// size", "No. of points", then "[Scan points]". A value that cannot be read
// leaves its field unchanged. The data lines hold the angle and the
// intensity, with or without a comma; blank lines among them are passed
// over; the end of the file, or a line whose angle or intensity cannot be
// read, ends the points, and npts becomes the number read. constant_step is
// false. Failures, with " (line N)":
//   " Error reading a profile CSV-DATA file: end of file"  (before "[Scan points]"
//        or in place of the heading line)
//   " Error in (Csv)Intensity file, Number of points negative or zero!"  (no
//        "No. of points", a count below 1 or more than the file can hold)
//   " Error reading a profile CSV-DATA file: no point read"  (the line that
//        ended the points, npts 0)
void Read_Pattern_Panalytical_CSV(int unit, Diffraction_Pattern_Type& pattern);

// Labels, in exact case from column 1, with their value columns: "## END="
// ends the file; "##$WAVELENGTH ALPHA1=", "##$WAVELENGTH ALPHA2=",
// "##$INTENSITY RATIO ALPHA2/ALPHA1=", "## FIRSTX=", "## LASTX= " (with its
// blank: the value from column 11), "## DELTAX=", "## NPOINTS=", "## XYDATA=
// X++<Y..Y>". The data lines give x(i) and y(i..i+4), x(i+k) = x(i) + k step;
// a last line never stores past npts, and npts stays the announced count,
// every point of which has been read. constant_step is false. Every failure
// (the end of the file before "## END=", an unreadable or infinite label
// value or data line, a count below 1 or more than the file can hold) is
//   " Error reading a profile JCP-DATA file: end of file"  (with " (line N)")
void Read_Pattern_Panalytical_JCP(int unit, Diffraction_Pattern_Type& pattern);

// Keys, in exact case from column 1, the value running from its column to
// two columns before the line's last non-blank character: "LabdaAlpha1,"
// and "LabdaAlpha2," (column 23), "RatioAlpha21," (14), "DataAngleRange,"
// (16: first and last angle, separated by a comma), "ScanStepSize," (14:
// then npts = INT((xmax - xmin)/step + 1.2) from the limits known then),
// "RawScan" (the intensities follow). A value that cannot be read leaves
// its field unchanged. constant_step is true. When the last line holds
// fewer values than npts gives ("     108/"), its empty fields are no
// points: npts and xmax follow the values read. Every failure (the end of
// the file before "RawScan"; a step of 0 or a count below 1 or more than the
// file can hold; a missing, unreadable or infinite intensity; a data line
// without a value, or one before the last with fewer than eight) is
//   " Error reading a profile UDF-DATA file: end of file"  (with " (line N)")
void Read_Pattern_Panalytical_UDF(int unit, Diffraction_Pattern_Type& pattern);

// Lines of any length. The four wavelength lines kAlpha1, kAlpha2, kBeta and
// ratioKAlpha2KAlpha1 must follow one another (wave 1, 2, 4, 3); then the
// 2theta positions line, startPosition (xmin) and endPosition (xmax), and
// the s scans counted before "</xrdMeasurement>", summed point by point.
// npts is the number of counts of the first scan, step = (xmax - xmin)/(npts
// - 1), and 0 for a scan of one count (one point). A value between tags is
// read on the line of its opening tag; one that cannot be read, or has no
// closing tag on that line, fails with the message of its step. The title
// and constant_step are not changed. Failures, with " (line N)":
//   " Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength"
//   " Error reading a profile XRDML-DATA file: end of file while trying to read positions axis="2Theta" "
//   " Error reading a profile XRDML-DATA file: end of file while trying to read 2Theta_min"
//   " Error reading a profile XRDML-DATA file: end of file while trying to read <endPosition>"
//   " Error reading a profile XRDML-DATA file: end of file while trying to read <intensities unit="counts">"
//   " Error reading a profile XRDML-DATA file: end of file while trying to read "counts""
//        (a scan with fewer counts than the first, or a count that is not an integer)
// A 2theta axis given as a list of positions gives the points at those
// positions: constant_step false, xmin and xmax the first and last, step
// their mean spacing. Every scan must hold one count per position, and a
// later scan that gives its own 2theta axis must give the first one's list.
// Failures, with " (line N)":
//   " Error reading a profile XRDML-DATA file: listPositions field 3 '10.x' is not a number"
//   " Error reading a profile XRDML-DATA file: listPositions field 3 '10.05' does not increase"
//   " Error reading a profile XRDML-DATA file: listPositions without </listPositions> on its line"
//   " Error reading a profile XRDML-DATA file: listPositions holds no position"
//   " Error reading a profile XRDML-DATA file: 5 2Theta positions for 6 counts"
//   " Error reading a profile XRDML-DATA file: scan 2: its 2Theta positions are not the first scan's"
void Read_Pattern_Panalytical_XRDML(int unit, Diffraction_Pattern_Type& pattern);

// The XRDML tags of the 2theta axis and of its list of positions (a scan
// of no constant step), which both pattern readers look for.
inline constexpr std::string_view Xrdml_Two_Theta_Tag = "<positions axis=\"2Theta\" unit=\"deg\">";
inline constexpr std::string_view Xrdml_List_Tag = "<listPositions>";
inline constexpr std::string_view Xrdml_List_End = "</listPositions>";

// The 2theta positions of an XRDML list: the blank-separated words of
// `text`, each a finite number above the one before. On failure gives false
// with the fault's field (from 1), its text (at most 40 characters) and
// whether it is not a number ('n') or does not increase ('i').
struct Position_List_Fault {
  int field = 0;
  std::string text;
  char kind = 'n';
};
bool Read_Position_List(std::string_view text, std::vector<float>& positions, Position_List_Fault& fault);

}  // namespace qv::diffraction_patterns
