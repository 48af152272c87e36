// What the annealing search shows of the structure it works on: the scene
// file of a phase described by symmetry modes ("simann.kvs", rewritten at
// every frame) and the frames of the job's frame file (.snl), one per Monte
// Carlo cycle, of the crystal or the magnetic structure.
// Uses: the run tables (phases, symmetry, atoms, symmetry modes), the
// orbits and rotation table of the symmetry module, the value-with-
// uncertainty text, the structure writers' vector operations, the run
// time's units and edit formats.
#pragma once

namespace qv::searches {

// The scene of phase iph (its atom offset computed here) on unit 30, which
// the caller has opened: title, space group, cell, box, an atom line per
// atom at its mode-shifted position with the comment of its control-file
// line (cut before BOND, CONN or POLY; a colour name after COLOR turned
// into its red, green, blue and alpha), then the BOND, CONN and POLY lines
// of the comments. Nothing for a phase without atoms.
void Write_Anneal_Scene(int iph);

// One crystal frame of phase iph (atoms natoff+1 ..) on `unit`: a line of
// three blanks, then every position of every atom's orbit in the cell
// (3f14.8,10x,a), labelled in the first frame after Reset_Frame_File only.
void Write_Snl_Frame(int iph, int natoff, int unit);

// One magnetic frame of phase iph on `unit`; the first one of the phase
// after Reset_Frame_File also writes the phase's symmetry header (MULT and
// SYMM lines). At most 192 operators are applied: the centric doubling of a
// group of more than 96 operators repeats positions of its first half.
void Write_Snl_Magnetic_Frame(int iph, int natoff, int unit);

// A new frame file: the next crystal frame is labelled and every phase
// writes its magnetic header again.
void Reset_Frame_File();

}  // namespace qv::searches
