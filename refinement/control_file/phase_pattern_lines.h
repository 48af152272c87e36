// The lines a phase has for each pattern it contributes to (scale and
// profile, or scale factors, domains and extinction; cell, orientation,
// asymmetry, shifts, size, strain, TLS and special reflections), closed by
// the cell constraints, and then the phase's propagation vectors and chiral
// fractions. Read_Phase_Pattern_Lines and Write_Phase_Pattern_Lines
// (phase_blocks.h) are the entries.
// Uses: the cell constraints, the line rules, the run tables.
#pragma once

namespace qv::control_file {

// The special-reflection lines of (phase, pattern): Nsp_Ref lines of h, k,
// l, nvk and five value/codeword pairs. False with code 100 and a line
// naming the phase and pattern when the slots would pass the last one.
bool Read_Special_Reflections(int phase, int pattern);

}  // namespace qv::control_file
