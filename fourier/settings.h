// The start-up of the main window, the display settings file vlumeria.set
// and the memory of the last working directory.
// Uses: the program and map-view state, the text module's number reader,
// the kit's main window, menus and status bar, the environment.
//
// On this platform the settings file is HOME/.zqs/vlumeria.set, the memory
// file HOME/.vlumeria_dir and the suite settings file HOME/.zqs/ziv.set.
// Both files are written through a temporary file that replaces the old
// one only once it is complete. A settings line with fewer numbers than its
// fields feed leaves the missing fields as they were.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fourier/program_state.h"

namespace qv::fourier {

struct Rgb {
  int r, g, b;
};
// The two built-in sets of contour-level colours, level 1 first.
extern const std::array<Rgb, 20> Level_Colour_Set_1;
extern const std::array<Rgb, 20> Level_Colour_Set_2;
inline int packed(const Rgb& c) { return c.r + 256 * c.g + 65536 * c.b; }

void Init_Map_Window();
void Read_Map_Settings(std::string_view variable);
void Write_Map_Settings(std::string_view variable);
void Read_Last_Directory(std::optional<std::string_view> mode = std::nullopt);

// Where the settings file of `variable` lives.
std::string Settings_Path(std::string_view variable);
// The date as the status bar shows it: "Date: 17-12-2026".
std::string Date_Text(int day, int month, int year);

}  // namespace qv::fourier
