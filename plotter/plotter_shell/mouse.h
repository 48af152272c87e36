// The mouse handlers of the main plot in the profile modes: the read-out
// with zoom, spectral lines and the reflection read-out (MoveMode 0 and
// "calculation"), the pan (1), the excluded-region band (2), offset/align
// (3) and the two scalings (4 Y, 5 X). Each reads Current_Message itself.
// Uses: the plotter's tables, the plot engine's drawing and read-out marks,
// the pattern operations, the kit's drawing, boxes and message switches.
//
// Positions arrive in the main window's graphics units (0..1200 across,
// 0..800 up; the loop sets those units before each wait); the plot frame
// spans 180..1020 by 120..680 and carries the limits of the graph last
// drawn.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace qv::plotter_shell {

void MouseMovement_Readout();
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign(const std::vector<int>& chosen);
void MouseMovement_ScalingY(const std::vector<int>& chosen);
void MouseMovement_ScalingX(const std::vector<int>& chosen);

// 2 asin((lambda2 / lambda1) sin(twotheta / 2)), degrees: where the same
// lattice spacing diffracts at lambda2.
float TwoTheta_At_Wavelength(float twotheta, float lambda1, float lambda2);
// The profile whose intensity at x is nearest y among those covering x;
// the first of equally near ones; 0 when none covers x.
int Search_Pointed_Profile(float x, float y);

// The reflection read-out.
constexpr int Max_Readout = 28;
struct Readout_List {
  int count = 0;
  std::array<int, Max_Readout> list{};  // indices from 1, in the order found
};
struct Readout_State_Type {
  // The PRF reflections and the generator's entries picked by the last
  // searches, kept apart: a click copies the PRF list only.
  Readout_List current_prf, current_hkl;
  std::array<std::string, Max_Readout> texts;
  std::array<int, Max_Readout> last_prf{}, last_hkl{};
  bool prf_shown = false, hkl_shown = false;
};
inline Readout_State_Type Readout_State;

// The PRF reflections of the active profile within 2 % of the window's
// width of x while y lies in the tick band (at most 28, stored order), and
// the comparison with the list on screen: show when it differs, refresh
// when it emptied a list on screen. The list on screen becomes the new one.
void Search_PRF_Refl(float x, float y, Readout_List& found, bool& show, bool& refresh);
// The generator's entries within 1 % of x whose stick reaches above y.
void Search_HKLGen_Refl(float x, float y, Readout_List& found, bool& show, bool& refresh);
// The n listed PRF reflections appended to the clipboard dialog 128 (loaded
// and shown first when needed), newest block first.
void Append_Reflection_Lines(int n, const std::array<int, Max_Readout>& list);

// The mouse handlers' drag state put back as at start.
void Reset_Mouse_State();

}  // namespace qv::plotter_shell
