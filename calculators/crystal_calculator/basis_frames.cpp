/*
 * Runs two console options that start from the shared cell Geometry_Cell. Basis_Change_New_Cell
 * reads a transformation, checks it and shows the metrics of the resulting cell without storing it
 * in Geometry_Cell. Euler_Frame_Angles builds a rotated frame with Euler_Frame, has ask_direction
 * turn typed components into a unit vector, and lists the angles between the two through
 * angle_lines. Frame and direction must be given in the same Cartesian system for those angles to
 * mean anything. Results go to the console and the log, and a blank answer ends either option.
 */
#include "calculators/crystal_calculator/basis_frames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/geometry_answers.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "library/math/math_core.h"
#include "library/structure/cell_conversions.h"
#include "library/structure/cell_settings.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

using geometry_answers::Line;
using V3 = math3d::Vector3<float>;

void show_metrics(const cell::Cell_Type& c) {
  cell::Print_Cell_Metrics(c, 6);
  if (Calculator.log_open && cell::Print_Cell_Metrics(c, Log_Unit) != 0) Log_Write_Failed();
}

// A direction question of option [12]: false when the answer is blank (the
// option ends); otherwise the direction, asked again until it reads and is
// not null.
bool ask_direction(std::string_view prompt, const char* mode, std::array<float, 3>& t, V3& n) {
  for (;;) {
    const Line a = geometry_answers::Ask_Reals(prompt, t);
    if (a == Line::Blank) return false;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the components ... retry!");
      continue;
    }
    // The components count along the cell axes, direct or reciprocal by mode, so the cell is
    // needed to get a Cartesian vector: in a cubic cell of edge 5, direct [1 0 0] has length 5.
    const cell::Vector3 x = cell::Make_Cartesian_Vector(mode, cell::Vector3{t[0], t[1], t[2]}, Geometry_Cell);
    const float l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    // Written as a negated comparison so that a length that is not a number is refused along with
    // one near zero; either would spoil the division below.
    if (!(l >= 1.0e-5f)) {
      geometry_answers::Refuse(" -> The directions is [0 0 0] ... retry!");
      continue;
    }
    // At unit length the scalar products with the frame axes are cosines. t keeps the components
    // as typed, for the heading of the angle list.
    n = V3{x[0] / l, x[1] / l, x[2] / l};
    return true;
  }
}

// Gives a heading with the typed components and one line for each axis. n and the frame vectors
// must have unit length, since nothing is divided by a length here.
std::vector<std::string> angle_lines(const std::array<float, 3>& t, std::string_view closing, const V3& n,
                                     const std::array<V3, 3>& frame) {
  std::vector<std::string> lines = {runtime::Format_Text("(a,3f10.5,a)", {" => The angles of the direction [", t[0], t[1],
                                                                           t[2], closing})};
  const char* labels[3] = {"    Angle(u,h) =", "    Angle(v,h) =", "    Angle(w,h) ="};
  for (int e = 0; e < 3; ++e) {
    const V3& f = frame[static_cast<std::size_t>(e)];
    // Rounding can bring the product of two parallel unit vectors to slightly more than 1, where
    // the arc cosine has no value; the limits keep it in range.
    const float c = std::max(-1.0f, std::min(1.0f, n[0] * f[0] + n[1] * f[1] + n[2] * f[2]));
    const float angle = math::Acos_Degrees(c);
    // The second number is the angle to the opposite direction: 30 is listed with 150.
    lines.push_back(runtime::Format_Text("(a,f10.5,a,f10.5)", {labels[e], angle, " Complementary:", 180.0f - angle}));
  }
  return lines;
}

}  // namespace

// The third vector depends on phi and theta alone; chi turns the other two about it. For chi = phi
// = 0 and theta = 90 the result is u = (0, 0, -1), v = (0, 1, 0), w = (1, 0, 0). With theta = 0
// only the sum chi + phi matters. The vectors are of unit length and perpendicular for any angles,
// up to rounding.
std::array<V3, 3> Euler_Frame(float chi, float phi, float theta) {
  const float cx = math::Cos_Degrees(chi), sx = math::Sin_Degrees(chi);
  const float cp = math::Cos_Degrees(phi), sp = math::Sin_Degrees(phi);
  const float ct = math::Cos_Degrees(theta), st = math::Sin_Degrees(theta);
  return {V3{cp * ct * cx - sp * sx, sp * ct * cx + cp * sx, -st * cx},
          V3{-cp * ct * sx - sp * cx, cp * cx - sp * ct * sx, st * sx}, V3{cp * st, sp * st, ct}};
}

void Basis_Change_New_Cell() {
  const std::string title = "     Basis change matrix => get new unit cell parameters";
  const std::string rule = " " + std::string(58, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "        GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", title, rule, " ", " "});
    if (!geometry_answers::Cell_Given_Or_Refuse()) return;
    std::string text = Ask_Text(" => Enter the transformation (<cr> for exit), e.g. 2a+b,c,-b: ", 80);
    if (runtime::Trimmed_Length(text) == 0) return;
    // The matrix text is read with the symbols "abc", so capitals are lowered first and 2A+B means
    // the same as 2a+b.
    text = text::Lower_Case(text);
    math3d::Matrix3<float> m;
    text::Get_Matrix_From_Text(text, m, "abc");
    if (text::Text_Error_State.flag) {
      Write_Line(" => " + std::string(text::Text_Error_State.message.trimmed()));
      Pause();
      continue;
    }
    // The determinant is the ratio of the new volume to the old, up to sign: 2a+b,c,-b gives 2,
    // while a+b,a+b,c gives 0 and spans no cell. The negated test also refuses a determinant that
    // is not a number.
    if (!(std::fabs(math3d::Determinant_3x3_Real(m)) >= 1.0e-5f)) {
      geometry_answers::Refuse(" => The transformation matrix is singular! ... retry!");
      continue;
    }
    std::vector<std::string> lines = {" => Matrix corresponding to trasformation: " + std::string(runtime::Trim_Right(text))};
    for (int i = 1; i <= 3; ++i) lines.push_back(runtime::Format_Text("(9x,3f9.5)", {m(i, 1), m(i, 2), m(i, 3)}));
    // The log gets its heading only after the matrix has passed both checks, so refused answers
    // leave no heading there.
    for (const std::string& l : {std::string(" "), title, rule, std::string(" ")}) Write_Log_Line(l);
    for (const std::string& l : lines) Write_Log_Line(l);
    for (const std::string& l : lines) Write_Line(l);
    cell::Cell_Type new_cell;
    // The error state is shared; a flag left by an earlier call would be taken for a failure of
    // this change.
    cell::Reset_Cell_Error();
    cell::Change_Cell_Setting(Geometry_Cell, m, new_cell);
    if (cell::Cell_Error_State.flag) {
      // The message is written out before the state is reset, and the reset keeps the flag from
      // reaching later users of the cell module.
      Write_Line(cell::Cell_Error_State.message.trimmed());
      cell::Reset_Cell_Error();
      Write_Line("");
      Pause();
      continue;
    }
    const std::string bar = " " + std::string(28, '=');
    for (const std::string& l : {std::string(""), bar, std::string(" => New metric information <="), bar}) Write_Line(l);
    for (const std::string& l : {std::string(""), bar, std::string(" => New metric information <="), bar}) Write_Log_Line(l);
    show_metrics(new_cell);
    Write_Line("");
    Pause();
  }
}

// One round asks for the angles, then a direct and then a reciprocal direction. A blank answer to
// any of the three ends the option rather than going back one question.
void Euler_Frame_Angles() {
  const std::string t1 = "           Enter Euler angles to get new Cartesian system u,v,w";
  const std::string t2 = "    Calculate the angles of u,v,w with a direct and a reciprocal directions";
  const std::string rule = "    " + std::string(71, '=');
  for (;;) {
    Clear_Screen();
    geometry_answers::Write_Lines({" ", "                  GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", t1, t2, rule, " ", " "});
    std::array<float, 3> angles{};
    const Line a = geometry_answers::Ask_Reals(" => Enter the Angles Chi, Phi, Theta (<cr> for exit): ", angles);
    if (a == Line::Blank) return;
    if (a == Line::Bad) {
      geometry_answers::Refuse(" -> Error in the angles ... retry!");
      continue;
    }
    for (const std::string& l : {std::string(" "), t1, t2, rule, std::string(" ")}) Write_Log_Line(l);
    // The order chi, phi, theta is the same in the prompt, the array and the parameters; swapping
    // two would still give a valid frame, but a different one.
    const auto frame = Euler_Frame(angles[0], angles[1], angles[2]);
    std::vector<std::string> lines = {" => The unit vectors of the reference system <u,v,w>,",
                                      "    given in the Standard Cartesian system, are:"};
    const char* names[3] = {" => u =(", " => v =(", " => w =("};
    for (int e = 0; e < 3; ++e) {
      const V3& f = frame[static_cast<std::size_t>(e)];
      lines.push_back(runtime::Format_Text("(a,3f10.5,a)", {names[e], f[0], f[1], f[2], ")"}));
    }
    for (const std::string& l : lines) Write_Line(l);
    for (const std::string& l : lines) Write_Log_Line(l);
    // Without a cell every direction has no length: the frame is all there
    // is to show.
    if (!Geometry_Cell_Given) {
      geometry_answers::Refuse(" -> The unit cell must be given first !");
      continue;
    }
    std::array<float, 3> t{};
    V3 n{};
    if (!ask_direction(" => Enter the components of a direct space vector (<cr> for exit): ", "D", t, n)) return;
    for (const std::string& l : angle_lines(t, "] with vectors u,v & w are:", n, frame)) {
      Write_Line(l);
      Write_Log_Line(l);
    }
    // t and n are reused, so the lines for the direct direction must be written before this
    // question. The frame stays the same for both directions.
    if (!ask_direction(" => Enter the components of a reciprocal space vector (<cr> for exit): ", "R", t, n)) return;
    // The star after the bracket marks the components as reciprocal ones in the listing.
    for (const std::string& l : angle_lines(t, "]* with vectors u,v & w are:", n, frame)) {
      Write_Line(l);
      Write_Log_Line(l);
    }
    Write_Log_Line("");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
