// The bond analysis of a phase: its keyword structure file (.cfl) with the
// instructions of the bond-valence program at its end, read back through
// the structure reader, and the distance, angle, restraint and bond-valence
// reports of the library written into the distance file (.dis), with the
// geometry CIF (_dis.cif), the restraints file (.tpcr) and the bond-valence
// summary (_sum.bvs).
// Uses: the phase, atom and refined-parameter tables, the structure reader,
// the cell, group and atom listings, the geometry and bond-valence routines
// of the library, the edit-format layer and its units, the run's messages.
#pragma once
#include <string>

namespace qv::structure_exports {

// Phase p (Jdi 3 or 4; 4 without the distance listing). The shared real
// tolerance is 0.001 during the call and at its default afterwards, on
// every way out.
void Write_Phase_Bond_Analysis(int p);

// The atom line of the .cfl file: "Atom ", label, species, then x, y, z,
// Biso and Occ from columns 17, 31, 45, 59 and 73. A label of five or six
// characters is followed by one blank and the species, and each later field
// starts at its column or one blank after the field before it.
std::string Cfl_Atom_Line(std::string_view label, std::string_view species, const std::string (&values)[5]);

}  // namespace qv::structure_exports
