/*
 * Keeps the current cell that the geometry options share and offers these options as a table of
 * keys, texts and functions. Geometry_Menu first takes over the cell of a loaded structure if none
 * is given, then hands the table to Run_Menu. Unit_Cell_Menu runs its own loop, in which
 * enter_cell builds a trial cell and replaces Geometry_Cell only when no error is flagged.
 * Geometry_Cell and Geometry_Cell_Given are set together, so the flag can be tested before the
 * cell is used.
 */
#include "calculators/crystal_calculator/geometry_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/basis_frames.h"
#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/directions.h"
#include "calculators/crystal_calculator/geometry_answers.h"
#include "calculators/crystal_calculator/trapezoids.h"
#include "calculators/crystal_calculator/zone_planes.h"

namespace qv::crystal_calculator {

namespace {

// The cell's metrics on the console, then in the log.
void show_cell() {
  cell::Print_Cell_Metrics(Geometry_Cell, 6);
  // The log copy is tried only while the log is open, and a status other than 0 from the listing
  // is reported as a failed log write.
  if (Calculator.log_open && cell::Print_Cell_Metrics(Geometry_Cell, Log_Unit) != 0) Log_Write_Failed();
}

// Answer "1" of the cell menu; false when the cell line was blank (back to
// the geometry menu).
bool enter_cell() {
  const std::string frame = Ask_Text(" => Cartesian System choice (A-> x//a, C-> z//c), enter A or C: ", 1);
  const char f = frame[0];
  // The letter is kept in the case it was typed, and any other character, a blank included,
  // becomes 'C'. It is stored before the cell line is read, so it stays changed even when that
  // line is blank or the cell is rejected.
  Cartesian_Frame_Choice = (f == 'A' || f == 'a' || f == 'C' || f == 'c') ? f : 'C';
  std::array<float, 6> p{};
  const auto line = geometry_answers::Ask_Reals(" => Enter a,b,c,alpha,beta,gamma: ", p.data(), 6);
  // Only the blank line returns false and closes the cell menu; a bad line or a rejected cell
  // returns true, so the menu comes back for another try.
  if (line == geometry_answers::Line::Blank) return false;
  if (line == geometry_answers::Line::Bad) {
    Write_Line(" -> Error in the unit cell parameters ... retry!");
    Pause();
    return true;
  }
  // Only a cell that Set_Cell_Params accepts becomes current; a rejected
  // one leaves the earlier cell and its flag as they were.
  cell::Cell_Type trial;
  cell::Set_Cell_Params(cell::Vector3{p[0], p[1], p[2]}, cell::Vector3{p[3], p[4], p[5]}, trial,
                        std::string_view(&Cartesian_Frame_Choice, 1));
  if (cell::Cell_Error_State.flag) {
    Write_Line(cell::Cell_Error_State.message.trimmed());
    Write_Line(Geometry_Cell_Given ? " -> The current cell is kept" : " -> No cell is given");
    // The message has been shown, so the shared error flag is cleared here and does not stand for
    // later code that reads it.
    cell::Reset_Cell_Error();
  } else {
    Geometry_Cell = trial;
    Geometry_Cell_Given = true;
    show_cell();
  }
  Write_Line(" ");
  Pause();
  return true;
}

constexpr std::string_view Head[] = {" ",
                                     "     GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                                     " ",
                                     "       Geometrical Calculations Menu ",
                                     "   ======================================",
                                     " ",
                                     " ",
                                     "  [0] Back...",
                                     "  "};

// Gives the table a function without arguments or result, like its other entries.
void zone_axis() { Zone_Axis_Of_Two_Planes(); }

// The keys are texts, not numbers, and the longest have two characters: the answer buffer of
// Geometry_Menu must hold two for "10", "11" and "12" to be told from "1".
constexpr Menu_Entry Entries[] = {
    {"1", "  [1] Enter unit cell parameters (or show current cell)", Unit_Cell_Menu},
    {"2", "  [2] Zone axis common to two planes", zone_axis},
    {"3", "  [3] Angle between two directions in direct space", Calc_Angle_Direct_Directions},
    {"4", "  [4] Angle between two directions in reciprocal space", Calc_Angle_Reciprocal_Directions},
    {"5", "  [5] Angle between two directions one reciprocal space and the other in direct space",
     Calc_Angle_Reciprocal_Direct},
    {"6", "  [6] Direction in direct space => unitary direction in reciprocal space", Get_Reciprocal_Unit_Direction},
    {"7", "  [7] Direction in reciprocal space => unitary direction in direct space", Get_Direct_Unit_Direction},
    {"8", "  [8] Basis change matrix => get new unit cell parameters", Basis_Change_New_Cell},
    {"9", "  [9] Zone axis: list of zone planes and angles,... special angles", List_Zone_Plane_Angles},
    {"10", " [10] Indexing edges of a trapezoidal plane", Index_Trapezoid_Edges},
    {"11", " [11] List of planes intersecting a given one at a particular Zone Axis", List_Planes_At_Zone_Angle},
    {"12", " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta", Euler_Frame_Angles},
};

}  // namespace

void Reset_Geometry_State() {
  Geometry_Cell = cell::Cell_Type{};
  Geometry_Cell_Given = false;
  Cartesian_Frame_Choice = 'C';
}

void Unit_Cell_Menu() {
  for (;;) {
    // Each pass clears the screen, which is why the branches below pause before they come back
    // here.
    Clear_Screen();
    for (const std::string_view l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", " [0] Back...", " ",
                                     " [1] Enter unit cell parameters ", " [2] Show current Cell type", " "})
      Write_Line(l);
    const std::string answer = Ask_Text(" OPTION: ", 1);
    if (answer[0] == ' ' || answer[0] == '0') return;
    if (answer[0] == '1') {
      if (!enter_cell()) return;
      // enter_cell has already paused, so the pause at the end of the loop is skipped.
      continue;
    }
    if (answer[0] == '2') {
      if (Geometry_Cell_Given)
        show_cell();
      else
        Write_Line(" -> You have to provide first the cell parameters!");
    }
    Write_Line(" ");
    Pause();
  }
}

void Geometry_Menu() {
  // A cell that is already current wins over the loaded structure: after a cell was typed, loading
  // a structure and coming back here leaves the typed one in place until Reset_Geometry_State
  // clears the flag.
  if (Crystal.Structure_Loaded && !Geometry_Cell_Given) {
    Geometry_Cell = Crystal.Structure_Cell;
    Geometry_Cell_Given = true;
  }
  runtime::Fixed_Text<2> answer;
  Run_Menu(Head, Entries, answer);
}

}  // namespace qv::crystal_calculator
