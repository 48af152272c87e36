// Reading a molecule from its instruction block, from an open text file or
// from lines held in memory:
//   MOLEX  3  "Water mol"  Cartesian          (MOLE for an unplaced molecule)
//   0.25 0.25 0.0   10 20 30   Polar  TLS     (MOLEX: centre, angles, kinds)
//   1 1 1 0 0 0                               (codes of centre and angles)
//   T11 T22 T33 T12 T13 T23   and its codes   (as the tensor word asks: T,
//   L11 ... L23               and its codes    L and S, the S line nine
//   S11 S12 ... S33           and its codes    numbers row by row)
//   O1  O   0.0 0.0 0.0   0 0 0   1.2 1.0 VARY
//   1 1 1                                      (codes after a VARY atom)
//   H1  H   0.96 0.0 0.0  1 0 0
//   H2  H  -0.24 0.93 0.0 1 2 0
// Uses: the text module's words and numbers, the molecule records, the
// orientation matrix, the run time's units.
//
// Both readers clear Molecules_Error_State on entry and report a failure by
// setting it and returning at once; the molecule keeps what was stored
// before the failing line. The messages, by failure (the lines reader's
// texts where they differ in brackets):
//   no MOLE line: "Molecule not found in file! " ["Not found Molecule"];
//   the instruction line not of four words: "Instruction: MOLE[X] N_Atoms
//     Molecule_Name Coordinates_Type, not found in file! " [..., not found! ];
//   a count that is no integer, below 1, above Max_Molecule_Atoms [or above
//     the lines left in the range]: "Error reading the number of atoms in a
//     molecule: " and the instruction line; nothing is allocated then;
//   a kind word not beginning with C, F, S or Z in either case:
//     "Coordinates Type for Molecule Unknown! ";
//   a missing line of a MOLEX block or an atom line: "Error reading Molecule
//     information! ";
//   the centre line not of eight words, centre or angles not three numbers,
//     the code line not six: "Error reading the position and angles of the
//     molecule: " and the name;
//   tensor lines not six (T, L) or nine (S) numbers, and their code lines:
//     "Error reading the tensor T of the molecule: ", "Error reading the
//     codes of tensor T of the molecule: ", "Error reading the tensor L of
//     the molecule: ", "Error reading the codes of the tensor L of the
//     molecule: ", "Error reading the tensor S of the molecule: ", "Error
//     reading the code of tensor S of the molecule: ", each with the name;
//   an atom line whose rest is a VARY word alone: "Error reading Molecule
//     information (II)! ";
//   more than eight numbers on an atom line: "Error reading the atoms in the
//     molecule: " and the name;
//   a Z-matrix atom whose N1, N2, N3 are not earlier atoms (atom 3 needs N1
//     and N2, later atoms all three; a negative number never counts): "The
//     Z-matrix connectivity is wrong: " and the numbers of its line;
//   an atom's code line missing or not of three or five numbers: "Error
//     reading the refinement codes of atoms in the molecule: " and the name.
// In other kinds an incomplete connectivity only clears Has_Connectivity.
// Atom lines take 0 to 8 numbers (c1 c2 c3 N1 N2 N3 Biso Occ; missing ones
// 0, Biso 0.5, Occ 1.0); the last word of an atom line counts as the VARY
// marker when its first four characters are VARY in any case. Lines whose
// first character is "!" are skipped after the instruction line, and "!"
// starts a comment. A line is seen up to its 150th character.
#pragma once
#include "library/molecules/molecule_records.h"
#include "library/text/key_search.h"

namespace qv::molecules {

// Reads the next block from the unit's position (the unit is neither opened
// nor moved back) and leaves the unit after the last line it read. The
// torsion of a Z-matrix atom is brought into range by one step each way
// (above 180 less 360, then below -180 plus 360). Each record is cut at
// 150 characters and then left-adjusted.
void read_molecule(int unit, Molecule_Record_Type& molecule);

// Reads one block from lines first_line..last_line (1-based) of `lines`.
// On return first_line is the last line the block used on success, the
// line that failed, or the line after the last one looked at when the
// lines ran out (its entry value when that was already beyond last_line).
// Lines outside the array count as missing. Each line is left-adjusted and
// then cut at 150 characters; torsions are kept as read.
void Load_Molecule_From_Lines(text::Line_Array lines, int& first_line, int last_line,
                              Molecule_Record_Type& molecule);

}  // namespace qv::molecules
