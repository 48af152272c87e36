// Atoms and peaks on the map: the atoms of the cell (and, when asked, the
// density peaks, labels beginning "PK") that lie on or next to the section
// shown, drawn as discs coloured by their side of the section, and the
// command that switches them on and off.
// Uses: the map window's state, the transforms; the library's atoms of a
// cell; the kit's drawing and question box.
#pragma once
#include <array>
#include <vector>

#include "fourier/map_window.h"
#include "library/atoms/atom_records.h"

namespace qv::fourier {

constexpr int Colour_Atom_On = 16;
constexpr int Colour_Atom_Below = 128;
constexpr int Colour_Atom_Above = 192;
constexpr int Atom_Radius_Pixels = 15;

inline atoms::Atom_Site_List_Type Display_Atoms;

// One mark of Draw_Map_Atoms: the plot position (plot units), the colour
// number and the label drawn.
struct Atom_Mark {
  float u = 0, v = 0;
  int colour = 0;
  std::string label;
};
// The marks of the section shown, in drawing order (builds Display_Atoms).
std::vector<Atom_Mark> Map_Atom_Marks();
void Draw_Map_Atoms();
void Toggle_Map_Atoms();
// A peak: a label whose first two characters are "PK" in any case.
bool Is_Peak_Label(std::string_view label);

}  // namespace qv::fourier
