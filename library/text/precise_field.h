// A real written into a fixed field of a control or keyword file so that it
// reads back with its significant figures: the field's own Fw.d when that
// keeps them, else as many decimals as the width holds, else the exponent
// form. A beta of 1.5234e-4 in a field of 10 is " 1.5234E-4", not
// "   0.00015"; 0.25 stays "   0.25000".
// Uses: the run time's edit formats.
//
// Some readers of these files split a line at blanks only, so every text
// begins with a blank.
#pragma once
#include <string>

namespace qv::text {

// Significant figures every displacement parameter, coordinate,
// occupancy and cell parameter keeps when its field can hold them.
constexpr int Kept_Figures = 5;

// Every figure of the value: the text reads back to the very same float.
constexpr int All_Figures = 0;

// The text of `value` in `w` columns. Of the texts that fill exactly w
// columns and begin with a blank (Fw.d itself, Fw.e for the
// other decimals e, ESw.mE1 and ESw.mE2), the first that keeps `figures`
// significant figures (All_Figures: the float itself), in the order Fw.d,
// Fw.e for e above d (ascending), Fw.e for e below d (descending), the
// exponent forms; when none does, the nearest to the value. Empty when no
// text fits w (the caller widens the field), and for NaN and infinities.
// A value read from a file with at most d decimals keeps its Fw.d text
// under both rules.
std::string Precise_Field(float value, int w, int d, int figures = Kept_Figures);

// The same, with one or two columns more when the text of w columns does
// not keep Kept_Figures: for the fields of a displacement parameter, where
// a beta below 0.01 cannot hold five figures and a blank ahead of it in 9
// columns (" 1.5234E-4" takes 10, " -1.5234E-4" 11).
std::string Precise_Field_Widened(float value, int w, int d, int figures = Kept_Figures);

// The text of a value without a deviation in a keyword file, where
// values stand apart by blanks: `plain` (the writer's own text, such as
// Value_Sigma_Text's) when it reads back to the very same float, else the
// value with every figure `width` columns hold (Precise_Field, All_Figures),
// left-adjusted with a blank before a value that is not negative.
std::string Plain_Value_Text(const std::string& plain, float value, int width = 14);

// A value of a file of columns written in Fw.d (a pattern's points, a
// fit's points, the peaks and background points found on a pattern): the
// text of Precise_Field that keeps four significant figures, which is
// Fw.d itself for a value of counts, so that a pattern in small units
// (counts per monitor count, deviations of 1e-5) is not written as zeros;
// Fw.d's own text for NaN and for what no text of w columns holds.
std::string Data_Field(float value, int w, int d);

// Whether `text` reads back to `value` within half a unit of its
// `figures`-th significant figure (All_Figures: to the same float).
bool Keeps_Figures(const std::string& text, float value, int figures = Kept_Figures);

}  // namespace qv::text
