// Fractions and numbers as text: a real, or a 3-vector of reals, written as
// the short text a crystallographer expects for translations and positions
// ('+1/2', '(1/2,-1/3,0)'), and a real written into a field of given width.
// Uses: the tolerance tests of the mathematics core (Math_Tolerance) and the
// edit-format layer.
//
// A value within Math_Tolerance of an integer is written as that integer
// (halves rounded away from zero); one within it of a fraction p/q is written
// p/q, numerators tried first, so the fraction comes out in lowest terms;
// anything else in a decimal form:
//
//   routine                       p, q     integer form        decimal form
//   Simple_Fraction_Text          1..9     '+' I2, else I3     '+' F7.3, else F8.4
//   Fraction_Vector_Text          1..9     as above            as above
//   Fraction_Text                 1..24    '+' I3, else I4     '+' F9.4, else F10.4
//   Compact_Fraction_Vector_Text  1..24    as above            as above
//
// ('+' for positive values.) Blanks are removed; the vector forms drop the
// plus signs. Digits that do not fit their field come out as asterisks, as in
// any edit format. A result longer than the caller's text is not cut: the
// text is filled with asterisks instead.
#pragma once
#include <array>
#include <string>

#include "platform/runtime/fixed_text.h"

namespace qv::text {

// 0.5 gives '+1/2', 1.5 '+3/2', 1/12 '+0.083', 5.5 '+5.500', -3 '-3', 0 '0'.
void Simple_Fraction_Text(float value, runtime::Text_Ref text);
// 1/12 gives '+1/12', 7/24 '+7/24', 0.1234 '+0.1234', -0.75 '-3/4', 2 '+2'.
void Fraction_Text(float value, runtime::Text_Ref text);
// Fraction_Text's text without its padding, for texts built up piece by piece.
std::string fraction_string(float value);
// (0.5, -1/3, 0) gives '(1/2,-1/3,0)'; (0.1234, 0, 0) gives '(0.123,0,0)'.
void Fraction_Vector_Text(const std::array<float, 3>& v, runtime::Text_Ref text);
// (1/12, 0.5, 0) gives '(1/12,1/2,0)'; (0.2, 0.4, 0.6) gives '(1/5,2/5,3/5)'.
void Compact_Fraction_Vector_Text(const std::array<float, 3>& v, runtime::Text_Ref text);

// The value right-aligned in the first w characters of a 40-character text:
// fixed form with as many decimals as fit (3.14159 in width 10 is
// ' 3.1415901', -2.5 in width 8 ' -2.5000'), exponent form when the integer
// part does not fit (2.0E10 in width 10, as E10.4). NaN and infinities give
// "NaN" and "INF" in the last three places. A width outside 3..40 gives
// min(w, 40) asterisks (all blank for w <= 0).
runtime::Fixed_Text<40> Real_Field_Text(float value, int w);

}  // namespace text
