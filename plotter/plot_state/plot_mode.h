// The state of the main window's plot: the plot mode, the active
// calculation tool and the pending mouse-move action. They are switched only
// by the mode routines of the plot engine.
// Uses: the run time's fixed-length texts.
#pragma once
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

// "none", "single", "multi", "multi_log", "calculation", "graph2dcontour",
// "graph2dcontour_log", "graph3d" or "graph3dsurf", blank-padded.
inline runtime::Fixed_Text<20> Plot_Mode{"none"};
// The calculation tool while Plot_Mode is "calculation": 0 none, 1 profile
// fitting, 2 peak detection, 3 background points, 4 reflection-generator
// marks.
inline int Mouse_Action_Mode = 0;
// The pending mouse-move action of the root window: 0 plain read-out; 1 to
// 5 the drags of the root window. Every mode switch sets it to 0.
inline int MoveMode = 0;

// Plot_Mode compared over its 20 characters.
inline bool Mode_Is(std::string_view mode) { return runtime::Text_Equal(Plot_Mode.view(), mode); }
// The first five characters are "multi" ("multi" and "multi_log").
inline bool Mode_Is_Multi() { return Plot_Mode.view().substr(0, 5) == "multi"; }

}  // namespace qv::plot_state
