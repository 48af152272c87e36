// The plot of one reciprocal-lattice plane: the grid, the reflections the
// group allows, the observed intensities by class, the absences, the
// resolution circles, the axes legend and the title; the read-out of the
// reflection under the pointer.
// Uses: the view state, the module data of the input half (Node_List,
// Node_Coordinates, Reflection_List, the cell and group), the absence test
// of the reflections module, the kit's drawing.
#pragma once
#include <array>
#include <string>

namespace qv::reciprocal_shell {

void Draw_Plane_View();
void Draw_Reciprocal_Grid(const std::array<float, 3>& u1, const std::array<float, 3>& u2, float d_min);
void Draw_Allowed_Reflections();
void Draw_Observed_Intensities(int mode);
void Draw_Absent_Reflections();
void Draw_Resolution_Circles();
void Draw_Plane_Axes_Legend();
// Status-bar part 6: "h  k  l".
void Show_Hkl_Status(const std::array<int, 3>& hkl);
std::string Hkl_Status_Text(const std::array<int, 3>& hkl);
// The handler of every mouse-move message.
void Track_Mouse_Move();

// The indices of plane reflection j (0-based) with the layer of View_Axis
// put in place of its index along that axis.
std::array<int, 3> Layer_Indices(int j);
// The first plane reflection (0-based) within 5 units of (gx, gy) in both
// directions, -1 none.
int Find_Plane_Reflection(double gx, double gy);
// The class 1..18 of a value in [v_min, v_min + 18 step].
int Intensity_Class(float v, float v_min, float step);
// The title of the plane view, "" for no direction.
std::string Plane_Title();

}  // namespace qv::reciprocal_shell
