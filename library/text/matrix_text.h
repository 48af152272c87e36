// Matrices and setting changes as text: linear expressions in three symbols
// ('-x+y', '2a/3-b/3') read into rows of coefficients, three of them into a
// 3x3 matrix, a setting change 'a-b,a+b,c;0,0,1/2' into a matrix and an
// origin; and the reverse, a matrix written as such expressions. Also the
// positions of a separator or of a short text in a line.
// Uses: the text module's error state, list-directed reading, the fraction
// texts, and the 3x3 matrix type of the 3-D vector module.
//
// Symbols are the first three characters of `symbols` ("abc", "xyz"), taken
// with their case. Failures set Text_Error_State; Get_Matrix_From_Text and
// Get_Transformation_From_Text clear it on entry, the others only add to it.
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"
#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::text {

using Row3 = std::array<float, 3>;

// One coefficient: '' and '+' give 1, '-' gives -1, '2/3' the quotient,
// anything else its number read in list-directed form. An unreadable part, a
// zero denominator or a value that is not finite gives 0 and
// " The provided symbol is illegal: " followed by the part at fault (the
// numerator, the denominator, or the whole term).
void Get_Term_Coefficient(std::string_view term, float& coefficient);

// One expression: 'x' gives 1, '-x' -1, '2x' 2, 'x/2' and '1/2x' 0.5, '-x/2'
// -0.5, '2x/3' 0.6667; terms without a symbol ('1/2' in 'x+1/2') are
// ignored; any number of terms is read. A symbol in two terms stops the
// reading, keeping the coefficients read so far, with
// " The provided symbol is illegal: " followed by the expression.
void Get_Row_From_Text(std::string_view text, Row3& row, std::string_view symbols);

// Three expressions separated by commas into rows 1 to 3: the text before
// the first comma, between the first and the last, and after the last (no
// comma: only the third row is read; an empty expression gives a zero row).
void Get_Matrix_From_Text(std::string_view text, math3d::Matrix3<float>& matrix, std::string_view symbols);

// A setting change: matrix and origin parts joined by the separator, either
// part first (the part before the separator is the matrix when it holds the
// first symbol), in any case and at most one pair of parentheses around it.
// `symbols_and_separator`: three symbols then the separator. Failures:
//   " No appropriate separator (;) is present in the input string:<text>"
//       (matrix and origin untouched)
//   " Bad matrix setting...: <message>"
//   " Bad origin setting...: <origin part>"   (blank, or not three pieces;
//       the origin untouched)
//   " Bad origing setting...: <message> :: <origin part>"
void Get_Transformation_From_Text(std::string_view text, math3d::Matrix3<float>& matrix, Row3& origin,
                                  std::string_view symbols_and_separator = "abc;");

// The matrix as three expressions in the symbols, joined by commas: the
// identity gives 'a,b,c', rows (1,-1,0), (1,1,0), (0,0,1) give 'a-b,a+b,c',
// (0.5,0,0), (0,1,0), (0,0,2) give 'a/2,b,2c', (1,0,-1) gives 'a-c', a zero
// row an empty expression ('a,,c'). Integers and fractions p/q (p, q up to
// 24, within Math_Tolerance) are written exactly, other numbers with four
// decimals ('0.1234a'). The text is cut to the length of `text`.
void Get_Text_From_Matrix(const math3d::Matrix3<float>& matrix, runtime::Text_Ref text, std::string_view symbols);

// The 1-based positions of `separator` in the text up to its last non-blank
// character, outside double quotes (a quote without its closing one quotes
// the rest of the line). Positions past the capacity of `positions` are not
// stored: count stops at it and Text_Error_State is set to
// "Find_Separator_Positions: more separators than the <n> positions the array holds".
void Find_Separator_Positions(std::string_view text, char separator, lib::Vector_View<int> positions, int& count);

// The 1-based start positions, up to the last non-blank character, of the
// trimmed pattern (occurrences may overlap; a blank pattern matches at every
// position). The same capacity rule, with
// "Find_Substring_Positions: more occurrences than the <n> positions the array holds".
void Find_Substring_Positions(std::string_view text, std::string_view pattern, lib::Vector_View<int> positions,
                              int& count);

}  // namespace text
