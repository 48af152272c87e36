// The magnetic control-file template: one constant-wavelength neutron
// pattern and one magnetic phase, described by its magnetic space group
// (the reduced operator set with time reversal, its centring and
// anti-centring translations) and its atoms with their moments.
// Uses: the instrument file of this folder, the magnetic group record and
// its form-factor codes, the magnetic atom list, the cell, the text
// module's Remove_Blanks and the run time's edit formats and units.
#pragma once
#include <string>
#include <string_view>

#include "converters/magnetic_template/instrument_file.h"
#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"
#include "library/structure/cell.h"

namespace qv::magnetic_template {

// Writes the template's records on `unit` (open, formatted; not closed).
// `name` names the structure in the title lines (the input's stem without
// its directory). The instrument values come from `instrument_file`, read
// afresh on each call (defaults when it does not exist).
//
// The operator block lists the group's reduced set (Reduced_Count
// operators, identity first, as the magnetic CIF reader leaves it) with
// Cen 2 for an inversion at the origin and the centring and anti-centring
// blocks: the control-file readers rebuild the whole group from exactly
// these. Returns the status of the first write that failed, or Io_Ok.
int Write_Magnetic_Template(std::string_view name, int unit, const cell::Cell_Type& cell,
                            const magnetic::Magnetic_Space_Group_Type& group,
                            const atoms::Magnetic_Atom_List_Type& atoms,
                            const std::string& instrument_file = Instrument_File_Name);

}  // namespace qv::magnetic_template
