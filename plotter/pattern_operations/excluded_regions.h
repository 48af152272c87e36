// The excluded regions of the loaded profiles: the administration dialog
// (110) with its tree of regions, and the dialog that adds one range to
// chosen profiles (121). Admin_Excluded_Regions and Add_Excluded_Region are
// declared with the other commands in profile_operations.h.
// Uses: the plotter's profile list, the plot engine's redraw, the kit's
// trees, grids and message boxes.
#pragma once
#include <string>

namespace qv::pattern_operations {

// Tree node identifiers: profile p is p * Node_Scale, its region j is
// p * Node_Scale + j, and its "No excluded regions" node p * Node_Scale +
// No_Region_Node.
inline constexpr int Node_Scale = 1000;
inline constexpr int No_Region_Node = 999;

// "(" j ")" low " /" high: j in two characters, the limits as F12.4.
std::string Excluded_Region_Label(int j, float low, float high);

// Empties tree 1319 of dialog 110 and fills it from the profile list.
void Build_Excluded_Region_Tree();

}  // namespace qv::pattern_operations
