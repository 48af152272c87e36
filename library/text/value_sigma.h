// Values with standard uncertainties in the v(s) notation of crystallographic
// files: 1.2345(12) is 1.2345 with uncertainty 0.0012, 123(4) is 123 with 4,
// 1.2E+03(4) is 1200 with 400.
// Uses: the text basics (words, GETNUM, the text error state), the real
// field of the fraction texts and the edit-format layer.
#pragma once
#include <string_view>

#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::text {

// Reads every blank-separated number of the line into values(1..count) and
// its uncertainty into sigmas(1..count) (0 for a number without
// parentheses). The uncertainty digits count in units of the last written
// place of the value; with an exponent, of that place times the power:
// su = digits x 10^(exponent - decimals). What follows '!' (or, without one,
// '#') is a comment. Both arrays are zeroed first; the capacity is the smaller
// of the two. Clears Text_Error_State on entry; a fault stops the reading with
// the numbers read so far kept (a value whose uncertainty fails is counted):
//   "Blank line"                          the whole line blank
//   "Wrong format using Standard values"  ')' before '(', or one without the other
//   "Bad format"                          a value or uncertainty that is not one number,
//                                         or an uncertainty beyond the float range
//   "Too many values in Parse_Values_Sigmas: the arrays hold <n>"
void Parse_Values_Sigmas(std::string_view text, lib::Vector_View<float> values, lib::Vector_View<float> sigmas,
                         int& count);

// The value in v(s) notation, with one significant digit of uncertainty (two
// when the first is 1): 1.2345 with 0.0012 gives ' 1.2345(12)', 1234.6 with
// 25.3 ' 1235(25)', -0.51234 with 0.0005 '-0.5123(5)'. With no uncertainty
// (|sigma| < 1e-7, or sigma NaN or infinite) the value alone in an 8-wide
// field (' 5.00000', ' 0.12E+08'; ' NaN', ' INF'). A negative sigma counts by
// its size. Non-negative results get a blank in front, while the text has
// room for it; a text too short for the digits loses the last character of
// the value and keeps the leading digits that fit: ' 1.234(1)'. Leaves
// Text_Error_State alone.
void Value_Sigma_Text(float value, float sigma, runtime::Text_Ref text);

}  // namespace text
