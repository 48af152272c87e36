// Files of the optimiser for outside viewing: the scene file of the 3-D
// viewer (.kvs), the calculated profile (.prf) of the profile terms and the
// VESTA file of the final structure.
// Uses: the run data and observations, the refinable vector and its
// transfer into the atoms, the cost set-up (wavelength), the run time's
// units and edit formats.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::structure_optimiser {

// The commands of a scene text, split at every ";" (what follows the last
// ";" is the last command; a text without ";" is one command), each cut to
// 30 characters. Every command is kept, however many there are.
std::vector<std::string> split_scene_commands(std::string_view commands);

// `text` is a file name containing ".kvs", then the commands. The atoms of
// the run receive the refinable vector's values; the file (replaced) gets
// the title, SPACEG, CELL and BOX lines, one Atom line per atom, each command
// trimmed on its own line and "!". `values` and `cost` are not used: the
// positions come from the vector, loaded by the cost routine's last call. A
// file that cannot be created is skipped without a word.
void Write_KVS(std::string_view text, std::span<const float> values, float cost);

// <code>.prf from the profile points and the reflection list: the three
// header lines, the column header, a row per point and a row per reflection.
// The 2theta of a reflection is the one its intensity file gave; when that
// file gave none it is 2 asin(lambda s) with the wavelength of the cost
// commands, 0 when that is not known (or lambda s exceeds 1).
// Returns false when the file cannot be created.
bool Write_Profile_Prf(std::string_view code);

// <code>.vesta from the run's file code, CIF title and scene commands (BOX,
// CONN and POLY commands, in any case). False when the file cannot be created.
bool Write_Optimised_Vesta();

}  // namespace qv::structure_optimiser
