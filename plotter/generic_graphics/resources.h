// The generic-graphics window's resources (menu 30004, toolbar 30108 with
// its tooltips, dialog 175), compiled from resources/generic_graphics.kitrc,
// and the numbers its code uses.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& generic_graphics_resources();

namespace qv::generic_graphics {

constexpr int Menu_Generic = 30004;
constexpr int Toolbar_Generic = 30108;

// Commands of the menu and the toolbar.
constexpr int Command_Export_PS = 40195;
constexpr int Command_Export_EMF = 40196;
constexpr int Command_Reload = 40198;
constexpr int Command_Open = 40200;
constexpr int Command_Print = 40201;
constexpr int Command_Close = 40203;
constexpr int Command_Exit = 40205;
constexpr int Command_Preferences = 40206;

// Dialog 175 "Generic Graphics Plots".
constexpr int Dialog_Selection = 175;
constexpr int Radio_Polyline = 1638;
constexpr int Radio_Histogram = 1639;
constexpr int Radio_Polar = 1640;
constexpr int Field_Title = 1635;
constexpr int Field_Legend_X = 1636;
constexpr int Field_Legend_Y = 1637;
constexpr int Grid_X = 1633;
constexpr int Grid_Y = 1634;

}  // namespace qv::generic_graphics
