// Entry points of the CIF, control-file phase and SHELX structure readers,
// reached through Read_Structure_File by the modes "cif", "pcr" and "shx".
// The readers themselves are not part of the library yet: each entry point
// leaves its outputs alone and fails with "<name>: the <what> reader is not
// available in this build", so that no mode falls through to another reader.
// Uses: the cell, space-group and atom records, the text module's line
// arrays, this module's error state.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

// Data block `block` (1 when absent) of a CIF text.
void Read_CIF_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> block = std::nullopt);

// Phase `block` (1 when absent) of a refinement control file.
void Read_PCR_Phase(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                    atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                    std::optional<int> block = std::nullopt);

// A SHELX instruction or result file.
void Read_SHX_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame = std::nullopt);

}  // namespace qv::structure_files
