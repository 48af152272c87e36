// The restraints file: every interatomic distance up to a limit around each
// atom, recorded in the coordination tables with its standard deviation, the
// bond angles at each atom between its near neighbours, and up to three
// outputs: a listing, the restraints file (candidate DFIX and AFIX lines for
// a control file) and the geometry items of an open CIF file.
// Uses: atom lists, the cell record and its derivatives, the space-group
// record (operators, rotation table, site-symmetry codes), distances with
// deviations, the coordination tables, the value and fraction texts, the run
// time's units and edit formats.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::geometry {

constexpr std::string_view Default_Restraints_File = "Tlvx_Restraints.tpcr";

// Dmax: largest distance searched; Dangl: largest distance of a neighbour
// that enters an angle (no angles when 0.001 or less). Lun: listing unit
// (written when given and 1 or more). Lun_Rest: the unit the restraints file
// File_Rest (trimmed; default Default_Restraints_File) is opened on, replaced,
// written and closed. Lun_Cif: an open CIF unit that gets the symmetry and
// geometry items and stays open. Dmax_Rest (default Dmax): largest distance
// offered as a restraint; Ang_Min (default 45): smallest angle offered.
//
// Clears Geometry_Error_State and replaces Coordination_Tables, which are
// left filled (with the deviations) for the caller; with no unit at all the
// call only fills them. Failures set Geometry_Error_State:
//   " => Too many distances around atom: <short name>": the search stops, the
//     restraints file is closed as it stands, the CIF gets no loops;
//   " => Cannot open the restraints file <name> (I/O status <n>)": no
//     restraints file is written and the rest of the work goes on.
void Write_Restraints_File(float Dmax, float Dangl, const cell::Cell_Type& Cell, const symmetry::SpaceGroup_Type& SpG,
                           const atoms::Atom_Site_List_Type& Atoms, std::optional<int> Lun = std::nullopt,
                           std::optional<int> Lun_Rest = std::nullopt, std::optional<int> Lun_Cif = std::nullopt,
                           std::optional<std::string_view> File_Rest = std::nullopt,
                           std::optional<float> Dmax_Rest = std::nullopt, std::optional<float> Ang_Min = std::nullopt);

}  // namespace qv::geometry
