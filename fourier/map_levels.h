// Level, colour and line-style settings of the map window: the level
// dialog (114) with its colour-set (112) and line-style (117) dialogs, and
// the choosers of the background and foreground colours.
// Uses: the map window's state; the kit's dialogs, messages and colour chooser.
#pragma once

#include "fourier/map_window.h"

namespace qv::fourier {

constexpr int Dialog_Level_Colours = 112;
constexpr int Dialog_Levels = 114;
constexpr int Dialog_Level_Styles = 117;

// The level dialog (the isosurface level in Draw_Mode 4); redraws.
void Edit_Map_Levels();
void Select_Level_Colours();
void Select_Level_Styles();
void Select_Background_Colour();
void Select_Foreground_Colour();
// Palette entries 197..216 from the colour mode (set 1, set 2, user colours).
void Load_Level_Colours(int mode, const std::array<int, Max_Levels>& red, const std::array<int, Max_Levels>& green,
                        const std::array<int, Max_Levels>& blue);

}  // namespace qv::fourier
