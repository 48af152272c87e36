// The phase data of the run listing: the counts of atoms and constraints,
// the symmetry and space group of the phase, and the table of initial atom
// parameters (nuclear rows with their betas, form-factor rows and harmonic
// records, or magnetic rows), computing each atom's site multiplicity,
// normalised occupation and covalent radius; with Sym 1 the site symmetry of
// every atom on the symmetry file. (Set_Phase_Data of the stage entries.)
// Uses: the run tables, the symmetry library (multiplicities, orbits,
// stabilizers, operator texts and symbols, group listings), the element
// table, the stop box, the edit-format layer.
#pragma once

namespace qv::setup {

// The site block of atom k of phase p on the symmetry file: its position and
// multiplicity, the operators of its site point group with their symbols
// (and the codes of the automatic constraints with Aut 1), and its orbit with
// the operator that gives each point.
void Write_Site_Symmetry(int p, int k);

// Refuses, through the stop box, what the set-up of phase p cannot take: a
// group of more than 384 operators, more than 12 basis functions, a
// magnetic atom whose Vek names no propagation vector of the phase or whose Mag names no
// magnetic-matrix set (or representation set of the job), In or Fin
// outside the operators of the phase. Each message names the phase (and
// the atom).
void Check_Phase_Atoms(int p);

// The site multiplicity of atom k (the i-th of phase p) and its normalised
// occupation, stored for the later stages.
void Set_Atom_Site(int p, int k, int i);

// The harmonic block of atom k of species SASH on the output listing: its
// set and number of coefficients, the matrix to local axes, the indices.
void List_SASH_Block(int k);

}  // namespace qv::setup
