// The binary form of an atom list, read and written on units the caller
// opens for unformatted access.
// Uses: atom records, the run time's units and little-endian packing.
//
// Little-endian: N_Atoms (int32), then, when it is above 0, one block of
// Atom_Binary_Size bytes per atom, each a separate write (one record on a
// sequential unit, bare bytes on a stream unit): Label (20), Chem_Symbol (2),
// Species (4), Active, Z, Mult, X, X_Sigma, X_Mult, X_Code, Occ, Occ_Sigma,
// Occ_Mult, Occ_Code, Biso, Biso_Sigma, Biso_Mult, Biso_Code, U_Type (4),
// Thermal_Type (5), U, U_Sigma, U_Equiv, U_Mult, U_Code, Charge, Moment,
// Index, N_Free, Free_Var, Free_Mult, Free_Code, Info (40). Wyckoff is not
// stored. A logical is written with all bits set for true, zero for false;
// the reader takes the lowest bit (gfortran writes true as 1).
#pragma once
#include "library/atoms/atom_records.h"

namespace qv::atoms {

constexpr int Atom_Binary_Size = 599;

// Returns the I/O status of the first write that failed (nothing more is
// written then), or runtime::Io_Ok. A negative N_Atoms writes the count only;
// atoms the array does not hold are written as default records.
int Write_Atom_List_Binary(const Atom_Site_List_Type& list, int unit);

// ok false on a failed read of the count or of an atom block, and for a
// negative count (the list is then left as it was). A count of 0 gives
// N_Atoms 0 and leaves the array as it was. Otherwise N_Atoms is the count read and the array grows
// with the atoms as they are read (default records in the last block
// allocated), so a count larger than the stream holds costs no huge
// allocation: the read of the missing atom fails and ok is false.
// Wyckoff reads back as ".".
void Read_Atom_List_Binary(Atom_Site_List_Type& list, int unit, bool& ok);

}  // namespace qv::atoms
