/*
 * Answers a SHELX request with an error alone: the arguments are unnamed and unused, so the
 * caller's cell, group and atoms stay exactly as they were passed in.
 */
#include "library/structure_files/pending_readers.h"

#include <string>

#include "library/structure_files/structure_files_error.h"

namespace qv::structure_files {

namespace {

void not_available(std::string_view name, std::string_view what) {
  lib::Set_Error(Structure_Files_Error_State,
                 std::string(name) + ": the " + std::string(what) + " reader is not available in this build");
}

}  // namespace

void Read_SHX_Structure(text::Line_Array, int, cell::Cell_Type&, symmetry::SpaceGroup_Type&,
                        atoms::Atom_Site_List_Type&, std::optional<std::string_view>) {
  not_available("Read_SHX_Structure", "SHELX");
}

}  // namespace qv::structure_files
