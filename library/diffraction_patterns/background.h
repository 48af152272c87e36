// The background y_back of a pattern: estimated from the intensities in a
// range by clipping and neighbour means, interpolated between given points,
// a polynomial, or read from a background-points file.
// Uses: the bisection search of the array utilities, the text basics (free
// units, upper case), the run time's units and list-directed reads, this
// module's record and error state.
//
// Each routine clears Pattern_Error_State on entry and reports its failures
// through it. A pattern without y_back receives one of npts zeros first.
#pragma once
#include <optional>
#include <string_view>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

// y_back over the points i1..i2 from x_low (default xmin) to x_high (default
// xmax), 0 elsewhere; i1 is the first point at or above the lower limit and
// i2 the last at or below the upper one. The intensities of the range,
// padded with half_width copies of the end values, are clipped at
// m + 2 (m - v) (m their mean, v their minimum); each iteration replaces
// every inner value by the mean of its 2 half_width neighbours, never above
// the observed intensity. With iterations <= 0, y_back is the clipped
// intensity. Failures:
//   "No Pattern points are defined"
//   "The half-width of the background window must be from 1 to the number of points"
//   "No background points was determined into the range"
//   "Lower and Upper index for Xmin and Xmax are the same"
//   "Error in total numbers of points into the defined range"   (x not ascending)
void Calc_Background_In_Range(Diffraction_Pattern_Type& pattern, int iterations, int half_width,
                              std::optional<float> x_low = std::nullopt, std::optional<float> x_high = std::nullopt);

// y_back by linear interpolation through the n points (positions(i),
// values(i)), positions ascending. Points up to the first position take
// the first value; when the last position lies at or before xmax, the point
// (xmax, last value) is added (in a copy: the caller's arrays are only
// read). A pattern point with no position beyond it keeps its y_back; two
// positions closer than 1e-4 give a flat segment. Failures:
//   "No background points to interpolate"                       (n < 1)
//   "The background points number more than their arrays hold"
void Set_Background_From_Points(Diffraction_Pattern_Type& pattern, lib::Vector_View<const float> values,
                                lib::Vector_View<const float> positions, int n);

// y_back(i) = sum_{j=0}^{n-1} c(j+1) t^j with t = x(i)/origin - 1 (freshly
// allocated; every value 0 when n <= 0). Failures:
//   "The origin of the background polynomial is zero"
//   "The background coefficients number more than their array holds"
void Set_Background_Polynomial(Diffraction_Pattern_Type& pattern, float origin,
                               lib::Vector_View<const float> coefficients, int n);

// Reads the points of a background file (lines of position and value in free
// format; lines holding '!' or '#', and blank lines, are skipped) and
// applies them by `mode`, of which the first three letters count, in any
// case: "POL" takes the positions as the coefficients of a polynomial with
// origin 50, "INT" interpolates through the points. Failures:
//   " The file <name> doesn't exist"
//   " Error opening the file: <name>"
//   " Allocation error reading background points"
//   " Error reading background file! (line N)"
//   " Not a valid mode"
//   " No background points in the file: <name>"    ("INT" without data lines)
//   " Problems closing data file"
// and those of the two routines above.
void Read_Background_File(std::string_view file_name, std::string_view mode, Diffraction_Pattern_Type& pattern);

}  // namespace qv::diffraction_patterns
