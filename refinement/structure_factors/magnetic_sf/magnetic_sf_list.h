// The list of squared magnetic structure factors of a phase in a pattern
// after the last cycle: observed against calculated, reflections of one
// position and equal value merged, RF2, the propagation vectors, on the
// phase's reflection-list file; with SAVE_MAG_STRF, for the first pattern,
// the .mstf file of every reflection's magnetic structure-factor vector and
// interaction vector.
// Uses: the run tables (phases, patterns, cells, the global parameters,
// the file code), the run arrays (IREFS, IHKL, MLT, FF, BSFA, REFS, Mhv),
// the observed data's per-pattern items, the run files and the stop box,
// the reflection codes, the free-unit search, the edit formats.
#pragma once

namespace qv::magnetic_sf {

// Pattern n, its nref reflections, phase p. d of every listed reflection is
// 1/|Q| from Q = hkl (+ k) and the phase's reciprocal metric. A reflection
// list file that cannot be opened, or an .mstf file that cannot, stops the
// run through the stop box with the message naming the file.
void Write_Magnetic_SF_List(int n, int nref, int p);

}  // namespace qv::magnetic_sf
