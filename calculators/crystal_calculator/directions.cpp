/*
 * Computes angles between crystal directions and unit vectors along them, for the cell in
 * Geometry_Cell. The public options pass their titles, prompts and flags to angle_option, which
 * takes two directions, or to unit_option, which takes one. Both loops read components, expand
 * them with Direction_Views_Of into direct, reciprocal and Cartesian form, refuse a direction of
 * nearly zero length, and write the result to the log and the screen. A blank answer or a cell
 * that is not given ends the loop.
 */
#include "calculators/crystal_calculator/directions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/geometry_answers.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

using geometry_answers::Line;
using V3 = std::array<float, 3>;

// Directions with a shorter Cartesian length count as [0 0 0]. The test protects the later
// divisions by the length.
constexpr float Zero_Length = 1.0e-5f;

// Matrix times column vector; the matrix counts from 1 and the array from 0, hence the i - 1.
V3 times(const cell::Matrix3& m, const V3& v) {
  V3 r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

float length(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Rounding can push the cosine of parallel directions slightly above 1, where the arccosine is not
// a number. The clamp brings it back to 1 and the angle to 0.
float angle_of(double c) { return static_cast<float>(math::Acos_Degrees(std::max(-1.0, std::min(1.0, c)))); }

void banner(std::string_view title, int underline) {
  Clear_Screen();
  geometry_answers::Write_Lines({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title,
                                 " " + std::string(static_cast<std::size_t>(underline), '='), " ", " "});
}

std::string view_text(const V3& v, const char* fmt) { return runtime::Format_Text(fmt, {v[0], v[1], v[2]}); }

// The texts and switches that tell one angle option from another. The two reciprocal flags say in
// which space the first and second answers are given, and must agree with the prompts; `underline`
// is the number of "=" signs under the title.
struct Angle_Member {
  std::string_view title;
  int underline;
  std::string_view prompt_1, prompt_2;
  std::string_view label_1, label_2, degrees;
  bool first_reciprocal, second_reciprocal;
  bool direct_header;  // option [3]
};

// Options [3], [4] and [5].
void angle_option(const Angle_Member& m) {
  for (;;) {
    banner(m.title, m.underline);
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    V3 v1{}, v2{};
    Line a = geometry_answers::Ask_Reals(m.prompt_1, v1);
    if (a == Line::Blank) return;
    // The second question is asked only after a readable first answer. A bad line in either one
    // reaches the single refusal below, which starts the round again from the first direction.
    if (a == Line::Read) {
      a = geometry_answers::Ask_Reals(m.prompt_2, v2);
      if (a == Line::Blank) return;
    }
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    const Direction_Views d1 = Direction_Views_Of(v1, m.first_reciprocal, Geometry_Cell);
    const Direction_Views d2 = Direction_Views_Of(v2, m.second_reciprocal, Geometry_Cell);
    if (d1.length < Zero_Length || d2.length < Zero_Length) {
      geometry_answers::Refuse(" -> One of the directions is [0 0 0] ... retry!");
      continue;
    }
    // The cosine uses the double-precision components; the single-precision ones serve for the
    // zero test and the printed table.
    const auto& x1 = d1.cartesian_double;
    const auto& x2 = d2.cartesian_double;
    // Dot product over both lengths. In a cubic cell, [1 0 0] and [1 1 0] give 1/sqrt(2) = 0.7071,
    // so the output shows 45 degrees and, as 180-Angle, 135.
    const double c = (x1[0] * x2[0] + x1[1] * x2[1] + x1[2] * x2[2]) /
                     std::sqrt(x1[0] * x1[0] + x1[1] * x1[1] + x1[2] * x1[2]) /
                     std::sqrt(x2[0] * x2[0] + x2[1] * x2[1] + x2[2] * x2[2]);
    const float angle = angle_of(c);
    std::vector<std::string> lines;
    // The header and the column order go together: direct components come first here, reciprocal
    // ones in the other branch, which also serves the mixed option.
    if (m.direct_header) {
      lines.push_back("               Direct space[A]         Cartesian components[e]    Reciprocal Components[A*]");
      for (const auto& [label, d] : {std::pair{m.label_1, d1}, std::pair{m.label_2, d2}})
        lines.push_back(runtime::Format_Text("(a,3f8.4,2x,3f8.4,2x,3f9.3)",
                                             {label, d.direct[0], d.direct[1], d.direct[2], d.cartesian[0],
                                              d.cartesian[1], d.cartesian[2], d.reciprocal[0], d.reciprocal[1],
                                              d.reciprocal[2]}));
    } else {
      lines.push_back("             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]");
      for (const auto& [label, d] : {std::pair{m.label_1, d1}, std::pair{m.label_2, d2}})
        lines.push_back(runtime::Format_Text("(a,3f8.4,2x,3f8.4,2x,3f8.4,2x)",
                                             {label, d.reciprocal[0], d.reciprocal[1], d.reciprocal[2], d.cartesian[0],
                                              d.cartesian[1], d.cartesian[2], d.direct[0], d.direct[1], d.direct[2]}));
    }
    lines.push_back(runtime::Format_Text("(a,f10.5,a,f10.5)", {"     Angle:", angle, m.degrees, 180.0f - angle}));
    // The title goes to the log only, since banner has already put it on the screen.
    for (const std::string& l : {std::string(" "), std::string(m.title), " " + std::string(static_cast<std::size_t>(m.underline), '='),
                                 std::string(" ")})
      Write_Log_Line(l);
    for (const std::string& l : lines) Write_Log_Line(l);
    for (const std::string& l : lines) Write_Line(l);
    Write_Line("");
    Pause();
  }
}

// The texts of a unit-vector option. `text_1` to `text_3` open the three result lines, and
// `closing` ends the last one with the bracket that fits the other space.
struct Unit_Member {
  std::string_view title;
  std::string_view prompt;
  std::string_view text_1, text_2, text_3, closing;
  bool reciprocal;  // the direction given is [hkl]*
};

// Options [6] and [7].
void unit_option(const Unit_Member& m) {
  for (;;) {
    banner(m.title, 75);
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    V3 v{};
    const Line a = geometry_answers::Ask_Reals(m.prompt, v);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the indices ... retry!");
      continue;
    }
    const Direction_Views d = Direction_Views_Of(v, m.reciprocal, Geometry_Cell);
    // This has to come before the scaling below, which divides by the length.
    if (d.length < Zero_Length) {
      geometry_answers::Refuse(" -> The directions is [0 0 0] ... retry!");
      continue;
    }
    const float l = d.length;
    // w: the other space's components; their Cartesian length L2.
    const V3 w = m.reciprocal ? d.direct : d.reciprocal;
    // The flag is inverted because w holds components in the space opposite to the one typed. It
    // needs its own length, as its components refer to other axes.
    const Direction_Views dw = Direction_Views_Of(w, !m.reciprocal, Geometry_Cell);
    const float l2 = dw.length;
    // Dividing components by the Cartesian length gives a vector of length 1 in the same axes: in
    // a cubic cell with a = 4, [1 0 0] has length 4 and becomes [0.25 0 0].
    auto scaled = [](const V3& x, float s) { return V3{x[0] / s, x[1] / s, x[2] / s}; };
    std::vector<std::string> lines = {
        std::string(m.text_1) + view_text(v, "(3f9.4)") + "]  -> Unit vector: [" + view_text(scaled(v, l), "(3f9.4)") + "]",
        std::string(m.text_2) + view_text(scaled(d.cartesian, l), "(3f9.4)") + "]",
        std::string(m.text_3) + view_text(scaled(w, l2), "(3f9.4)") + std::string(m.closing)};
    for (const std::string& s : {std::string(" "), std::string(m.title), " " + std::string(75, '='), std::string(" ")})
      Write_Log_Line(s);
    for (const std::string& s : lines) Write_Log_Line(s);
    for (const std::string& s : lines) Write_Line(s);
    Write_Line("");
    Pause();
  }
}

}  // namespace

// Expands one direction into its forms. The components in the given space are copied unchanged,
// and those in the other space come from a product with GR or GD. The Cartesian form is computed
// twice, in single precision by Make_Cartesian_Vector and in double precision from Cr_Orth_cel.
Direction_Views Direction_Views_Of(const std::array<float, 3>& v, bool reciprocal, const cell::Cell_Type& cell) {
  Direction_Views d;
  const cell::Vector3 in{v[0], v[1], v[2]};
  const cell::Vector3 c = cell::Make_Cartesian_Vector(reciprocal ? "R" : "D", in, cell);
  d.cartesian = V3{c[0], c[1], c[2]};
  if (reciprocal) {
    d.reciprocal = v;
    d.direct = times(cell.GR, v);
  } else {
    d.direct = v;
    d.reciprocal = times(cell.GD, v);
  }
  d.length = length(d.cartesian);
  // The matrix is widened to double before the inversion, so that the inverse and the sums below
  // are not rounded to single precision.
  math3d::Matrix3<double> a;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = cell.Cr_Orth_cel(i, j);
  const math3d::Matrix3<double> ai = math3d::Inverse_3x3_Or_Zero(a);
  for (int i = 1; i <= 3; ++i) {
    double x = 0.0;
    // Direct components use the matrix itself, reciprocal ones its inverse with the indices
    // swapped, that is, the transposed inverse. With this pairing the dot product of [hkl]* and
    // [uvw] reduces to hu + kv + lw in any cell.
    for (int j = 1; j <= 3; ++j) x += (reciprocal ? ai(j, i) : a(i, j)) * double(v[static_cast<std::size_t>(j - 1)]);
    d.cartesian_double[static_cast<std::size_t>(i - 1)] = x;
  }
  return d;
}

// Both flags are false, so the two answers are read as direct components, and the last flag puts
// the direct columns first.
void Calc_Angle_Direct_Directions() {
  angle_option({"     Angle between two directions in direct space", 52,
                " => Enter the [uvw] indices of the  first direction (<cr> for exit): ",
                " => Enter the [uvw] indices of the second direction (<cr> for exit): ", "     First:", "    Second:",
                " degrees  or  180-Angle:", false, false, true});
}

void Calc_Angle_Reciprocal_Directions() {
  angle_option({"     Angle between two directions in reciprocal space", 55,
                " => Enter the [hkl]* indices of the  first direction (<cr> for exit): ",
                " => Enter the [hkl]* indices of the second direction (<cr> for exit): ", "     First:", "    Second:",
                " degrees  or  180-Angle: ", true, true, false});
}

// The flags follow the order of the prompts, reciprocal first and direct second. For [1 1 0]* and
// [1 -1 0] the dot product is 1 - 1 = 0, so the angle is 90 degrees whatever the cell.
void Calc_Angle_Reciprocal_Direct() {
  angle_option({"     Angle between two directions one in reciprocal space and the other in direct space", 91,
                " => Enter the [hkl]* indices of the reciprocal direction (<cr> for exit): ",
                " => Enter the [uvw]  indices of the   direct   direction (<cr> for exit): ", "  h- First:",
                "  u-Second:", " degrees  or 180-Angle:", true, false, false});
}

void Get_Reciprocal_Unit_Direction() {
  unit_option({"     Direction in direct space => unitary direction in reciprocal space",
               " => Enter the [uvw] indices of direction (<cr> for exit): ", "                        [uvw] : [",
               "   Cartesian Unit vector[uvw]c: [", "  Reciprocal Unit vector[hkl]*: [", "]*", false});
}

// The flag marks the answer as reciprocal, so the last result line holds direct components and
// closes with a plain "]".
void Get_Direct_Unit_Direction() {
  unit_option({"     Direction in reciprocal space => unitary direction in direct space",
               " => Enter the [hkl]* indices of direction (<cr> for exit): ", "                        [hkl]*: [",
               "   Cartesian Unit vector[hkl]c: [", "      Direct Unit vector[uvw] : [", "]", true});
}

}  // namespace qv::crystal_calculator
