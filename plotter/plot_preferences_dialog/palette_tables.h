// The "Palette A" tables of the 2-D contour's custom palette, one row per
// granularity 4, 8, 12, 16 and 20 (packed r + 256 g + 65536 b).
// Uses: the preferences' colour packing.
#pragma once
#include <array>

#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_preferences_dialog {

namespace palette {
using plot_state::Rgb;
constexpr std::array<int, 4> g4 = {Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 0, 0)};
constexpr std::array<int, 8> g8 = {Rgb(255, 255, 192), Rgb(255, 255, 0), Rgb(192, 255, 0), Rgb(0, 255, 0),
                                   Rgb(0, 128, 128),   Rgb(0, 0, 255),   Rgb(128, 0, 128), Rgb(255, 0, 0)};
constexpr std::array<int, 12> g12 = {Rgb(255, 255, 255), Rgb(255, 255, 162), Rgb(255, 255, 0), Rgb(212, 255, 0),
                                     Rgb(150, 255, 0),   Rgb(0, 255, 0),     Rgb(0, 192, 64),  Rgb(0, 128, 128),
                                     Rgb(0, 0, 255),     Rgb(64, 0, 192),    Rgb(128, 0, 128), Rgb(255, 0, 0)};
// The first eight of row 12, then eight of its own.
constexpr std::array<int, 16> g16 = {g12[0],           g12[1],           g12[2],          g12[3],
                                     g12[4],           g12[5],           g12[6],          g12[7],
                                     Rgb(200, 193, 255), Rgb(0, 169, 255), Rgb(0, 0, 255),  Rgb(100, 0, 115),
                                     Rgb(170, 0, 153), Rgb(255, 0, 137), Rgb(100, 0, 115), Rgb(255, 0, 0)};
// Row 16, then four more.
constexpr std::array<int, 20> g20 = {g16[0],  g16[1],  g16[2],  g16[3],  g16[4],  g16[5],  g16[6],
                                     g16[7],  g16[8],  g16[9],  g16[10], g16[11], g16[12], g16[13],
                                     g16[14], g16[15], Rgb(170, 0, 153), Rgb(255, 0, 137), Rgb(100, 0, 115),
                                     Rgb(255, 0, 0)};
}  // namespace palette

}  // namespace qv::plot_preferences_dialog
