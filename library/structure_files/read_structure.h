// Reading one crystal structure from a file, by mode: the front door of the
// structure-file readers.
// Uses: the file-lines record and the readers of this module, the text
// module's case conversion, the molecule records.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/molecules/molecule_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/cfl_job.h"
#include "library/structure_files/file_lines.h"

namespace qv::structure_files {

// The readers see each line cut to this many characters.
constexpr int Working_Line_Length = 132;

// Reads the cell, group and atoms (and, for a keyword file, the job) of
// block or phase `block` (1 when absent) of the file. The mode's first
// three characters, in any case, choose the reader: "cif" Read_CIF_Structure,
// "pcr" Read_PCR_Phase, "shx" Read_SHX_Structure, anything else (a shorter
// or absent mode too) Read_CFL_Structure; `frame` is the Cartesian-frame
// code handed to Set_Cell_Params.
// Clears Structure_Files_Error_State; resets the group, the atoms and the
// job, never the cell, which keeps its value when no reader sets it.
// The lines come from `file_lines` when it holds any (the file is then not
// opened); otherwise from the file, and `file_lines`, when given, receives
// them (each cut to 132 characters), so that later calls reuse them. A CIF
// read from its file is read with its lines whole (a long loop row is not
// cut), and `file_lines` then receives them cut to 256.
// Failures: "The file <name> contains nothing" (missing or empty file;
// `file_lines` emptied), the text module's message for a file that cannot
// be read, or the reader's message.
void Read_Structure_File(std::string_view file, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                         atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt,
                         std::optional<int> block = std::nullopt, Job_Description_Type* job = nullptr,
                         File_Lines_Type* file_lines = nullptr, std::optional<std::string_view> frame = std::nullopt);

// The same files read into a molecular crystal: the crystal is reset, the
// reader of the mode fills its cell and group, and for keyword files
// Read_CFL_Molecules reads the molecules of the same phase whatever the
// first reader gave (its failure stands even when the molecules read). When
// nothing failed the atoms read become the free atoms, and every molecule is
// placed in the crystal when a, b and c are all above 0. After a failure the
// crystal keeps the cell, group and molecules read and has no free atoms.
void Read_Molecular_Crystal_File(std::string_view file, molecules::Molecular_Crystal_Record_Type& crystal,
                                 std::optional<std::string_view> mode = std::nullopt,
                                 std::optional<int> block = std::nullopt, Job_Description_Type* job = nullptr,
                                 File_Lines_Type* file_lines = nullptr,
                                 std::optional<std::string_view> frame = std::nullopt);

}  // namespace qv::structure_files
