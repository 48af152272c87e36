// One field of an edit format: the text of a value under one descriptor, and
// the value of one input field. Private to the edit-format layer.
// Uses: format_program.h (descriptor codes), format_decimal.h.
//
// Output fields are appended to `out`; each takes exactly w characters, or
// the shortest text when w is 0 (I0, F0.d). A value that does not fit fills
// its field with asterisks. `plus` is the SP mode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/format_program.h"

namespace qv::runtime {

// How a real's decimal digits are found. Fast: a scaled 128-bit integer
// wherever the rounded digits can be proven to equal those of the exact
// expansion (F, E, D, ES, EN and G fields of moderate magnitude and
// precision), the exact expansion elsewhere. Exact: always the expansion;
// kept so that the two can be compared value for value.
enum class Decimal_Path : std::uint8_t { Fast, Exact };

void Put_Stars(std::string& out, int w);
// Iw, Iw.m (m < 0: not given). Iw.0 of 0 is all blanks.
void Put_Integer(std::string& out, std::int64_t v, int w, int m, bool plus);
// Fw.d under the scale factor kP (the value times 10^k).
void Put_Fixed(std::string& out, double v, int w, int d, int scale, bool plus,
               Decimal_Path path = Decimal_Path::Fast);
// Ew.dEe, Dw.d, ESw.dEe, ENw.dEe (e < 0: not given). Returns false, writing
// nothing, when the scale factor does not suit Ew.d (k <= -d or k >= d + 2).
bool Put_Exponent(std::string& out, Format_Op op, double v, int w, int d, int e, int scale,
                  bool plus, Decimal_Path path = Decimal_Path::Fast);
// Gw.dEe for a real: F form when the value rounded to d digits lies in
// [0.1, 10^d), E form otherwise, with the bounds of the ranges rounded to the
// value's precision (`single`: a float). Returns false for d == 0 or a bad
// scale.
bool Put_General(std::string& out, double v, int w, int d, int e, int scale, bool plus,
                 bool single, Decimal_Path path = Decimal_Path::Fast);
void Put_Logical(std::string& out, bool v, int w);
// Aw (w < 0: A, the text as it is).
void Put_Text(std::string& out, std::string_view s, int w);
// The list-directed field of a real, without the separating blank: 16
// characters for a single real (9 digits), 25 for a double real (17).
void Put_List_Real(std::string& out, double v, bool single, Decimal_Path path = Decimal_Path::Fast);

// Input fields. `field` holds the characters taken from the record (record
// padding is not included, so it never counts as zeros under BZ).
// Returns Io_Ok or Io_Bad_Integer; blank reads 0; outside 32 bits is an error.
// A sign alone is an error, except in a field of a file's record (`external`)
// where a blank follows it: 0, as gfortran reads "-  " or " + " from a file.
int Get_Integer(std::string_view field, bool bz, std::int32_t& v, bool external = false);
// Returns Io_Ok or Io_Bad_Real. `d` is the implied decimals when the field has
// no point; `scale` divides by 10^k when it has no exponent. `single`: the
// value is rounded once, straight to float. `list`: a list-directed item, in
// which a lone sign or point is an error rather than 0.
int Get_Real(std::string_view field, bool bz, int d, int scale, bool single, bool list,
             double& v);
// Returns Io_Ok or Io_Bad_Logical: blanks, an optional '.', then T or F.
int Get_Logical(std::string_view field, bool& v);

}  // namespace runtime
