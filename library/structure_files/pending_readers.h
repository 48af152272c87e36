// Entry point of the SHELX structure reader, reached through
// Read_Structure_File by the mode "shx". The reader itself is not part of
// the library yet: the entry point leaves its outputs alone and fails with
// "<name>: the <what> reader is not available in this build", so that the
// mode does not fall through to another reader.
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

// A SHELX instruction or result file.
void Read_SHX_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame = std::nullopt);

}  // namespace qv::structure_files
