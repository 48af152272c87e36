// The size and strain files of a phase (.siz, .str): the apparent size and
// the maximum strain of the phase's microstructure model along 91 x 361
// directions (polar angle outer, azimuth inner, one degree apart) with the
// sigmas propagated from those of the refined parameters; and the diagram of
// the normalised surface for the structure viewer (.bin, .vts, .ggrid).
// Uses: the run tables and arrays, the strain and size models and the TCH
// widths of the cycle stage, the cell, atom-list and space-group binary
// forms, the grid exports, the edit formats, the files of this folder.
#pragma once
#include <array>
#include <span>
#include <string>

namespace qv::pattern_files {

constexpr int N_Theta = 91, N_Phi = 361;
// S(theta, phi) at [theta + 91 phi], theta and phi in whole degrees.
using Direction_Surface = std::array<float, N_Theta * N_Phi>;

// The files of phase p in pattern n: "<code>_size_<p>.siz" with sizes
// clipped at max_size, "<code>_strain_<p>.str"; then their diagrams.
void Write_Size_File(int p, int n, float max_size);
void Write_Strain_File(int p, int n);

// The last surface each writer passed to the diagram (tests).
const Direction_Surface& Last_Direction_Surface();

// The 61 x 61 x 61 body over [-1, 1]^3 (20 inside the surface, 0 outside,
// mirrored below the xy plane) written as base_name + ".bin", ".vts" and
// ".ggrid"; kind "size" or "strain". The space group is that of phase p.
void Write_Size_Strain_Diagram(int p, const Direction_Surface& S, const std::string& base_name,
                               const std::string& kind);

// The body's value at grid point (i, j, k), 1-based.
float Diagram_Value(const Direction_Surface& S, int i, int j, int k);

}  // namespace qv::pattern_files
