// Planes, map limits and layers: the view axis, the layer steps and their
// animation, the sum of a range of layers (dialog 108), the limits of the
// displayed box (dialog 110), the plane through three points (dialog 101)
// and the status text that names the section shown.
// Uses: the map window's state, the samplers, the contour drawing; the
// kit's dialogs and status bar; the library's number reader and messages.
#pragma once
#include <optional>
#include <string>

#include "fourier/map_window.h"

namespace qv::fourier {

constexpr int Dialog_Plane = 101;
constexpr int Dialog_Layer_Sum = 108;
constexpr int Dialog_Limits = 110;

void Cycle_View_Axis();
void Next_Layer();
void Previous_Layer();
void Animate_Layers();
void Edit_Layer_Sum();
void Edit_Map_Limits();
void Define_Plane();
void Show_Section_Status();
// The status text of the section shown (what Show_Section_Status writes).
std::string Section_Status_Text();

// The ranges of a layer sum from its From and To: Sum_From, Sum_To,
// Range_Count, Range_From and Range_To set as the layer-sum dialog sets
// them; the message of a refused pair (ranges then [0, 0]).
std::optional<std::string> Set_Layer_Ranges(float from, float to);
// A plane through three points (cell fractions) with a window of radius r
// (angstrom): the message of a refused set, else the plane accepted.
std::optional<std::string> Accept_Plane(const std::array<std::array<float, 3>, 3>& points, float radius);

}  // namespace qv::fourier
