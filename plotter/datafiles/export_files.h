// The files written from the plotter's data: a profile as a free-format
// pattern file (".dat", read back by the pattern module as "FreeFormat")
// or as an XYDATA file (".xys", read back as "XYSIGMA"), and the background
// points of the plot (".bgr").
// Uses: the plotter's tables, the spline routines of library/math, the run
// time's edit formats, the GUI kit's choosers, boxes and dialog 183, the
// library's message boxes, the writer of this folder.
//
// The pattern writers export the first profile that is shown
// (Profile_Shown; "No profile is shown: nothing to export" when none is).
// Every file is written under a temporary name and replaces the chosen file
// only when complete; a failed write reports its message and leaves an
// earlier file as it was.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "plotter/plot_state/profile_list.h"

namespace qv::datafiles {

constexpr int Dialog_Export_XYS = 183;
constexpr int Field_Xmin = 1674, Field_Xmax = 1681, Field_A = 1685, Field_B = 1686;

// The lines of the free-format file of a profile: "(3(1x,f14.6),2x,a)"
// with start, step, end and title, then the intensities resampled on the
// constant step by the cubic spline whose end slopes are those of the first
// and last intervals, ten a line in F8.d: d is 4, 3, 2 or 1 as the largest
// value (to the nearest integer) has up to 2, 3, 4 or more digits (1 for a
// negative largest), 0 from 1000000 to 9999999. False with a message when
// the profile has fewer than 2 points or a value does not fit its field.
bool Free_Format_Lines(const plot_state::Diffraction_Pattern_Type& p, std::vector<std::string>& lines,
                       std::string& message);
// The lines of the XYDATA file: six header lines and x (F14.4), 2X,
// y - (a x + b) (F16.4), the square root of the variance (F16.4) of each
// point with xmin <= x <= xmax. A profile without variances takes |y|.
std::vector<std::string> XYS_Lines(const plot_state::Diffraction_Pattern_Type& p, std::string_view file_name,
                                   float xmin, float xmax, float a, float b);
// The first shown profile, 0 when none is shown.
int Exported_Profile();

void Write_DAT_File();
void Write_XYS_File();
// error is set on entry and cleared on success; message is the error text,
// "Cancelled", or the name of the file written.
void Write_Background_File(bool& error, std::string& message);

}  // namespace qv::datafiles
