// The reflections of a phase in a powder pattern generated from its group:
// the library's asymmetric unit between the pattern's limits, expanded into
// fundamental reflections and satellites of the propagation vectors, each
// placed on the pattern's scale for each wavelength with its widths,
// intensity factor and codes, then sorted by position.
// Uses: the run tables and arrays, the library's groups, cells and
// reflection generators, the strain, size and shift models and the peak
// widths of the cycle, the intensity corrections and the sort of the
// reflection lists, the resolution-model terms, the nuclear structure factor,
// the run's messages and stop box, the edit formats.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "library/magnetic/magnetic.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/run_files_table.h"

namespace qv::reflection_lists {

// The Shubnikov group of each phase given by one: the run tables' own.
inline auto& Phase_Magnetic_Group = tables::Phase_Magnetic_Groups;

// Pattern n, phase c (its Irf for the pattern 0 or -1), capacity MaxREFLX.
// The reflections follow those of phases 1..c-1 of the pattern; Nref of
// (c, n) is set. Stops the program (stop box) on: more reflections than the
// capacity or a full library list (" Too many reflections "), a group the
// library refuses (its message and the phase), a resolution table whose
// abscissae do not ascend, a starting intensity of a constant-scale phase
// that would divide by zero (phase, pattern and hkl named).
void Generate_Reflections(int n, int capacity, int c);

// The group of the lattice conditions alone of a magnetic phase: the
// lattice letter followed by the text of its Laue class (" -1" ... " m -3 m",
// the trigonal classes with mirrors as " -3 m 1", " -3 1 m" or, for R,
// " -3 m"; any class not in the list gives " -1").
std::string Lattice_Laue_Symbol(char lattice, std::string_view laue_class);

}  // namespace qv::reflection_lists
