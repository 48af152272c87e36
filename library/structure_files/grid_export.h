// Export of grids and structures for outside viewers: VTK XML structured
// grids (.vts, raw appended data), binary grid files (.pgrid / .ggrid) and
// Protein Data Bank files (.pdb).
// Uses: the cell record, the space-group record and its operators, atom
// lists, lattice reduction, the run time's units and edit formats.
//
// Grids are stored first index fastest: value (i, j, k) at
// i + nx (j + ny k), 0-based. Binary output is little-endian with no record
// markers. A file that cannot be opened sets Export_Error_State (code -1 and
// "Error opening the file: " + name) and nothing is written; a successful
// call leaves the state as it was.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files {

struct Export_Error_Type {
  int code = 0;                        // -1 after a failed open
  runtime::Fixed_Text<132> message;
};
inline thread_local Export_Error_Type Export_Error_State;

struct Grid_Extents {
  int nx = 0, ny = 0, nz = 0;
};

// name + ".vts": Cartesian points of the box [xmin, xmax) x ... with nx, ny,
// nz steps and the grid values as the scalar "density".
void Write_VTS_Grid(std::span<const float> grid, Grid_Extents n, const cell::Cell_Type& cell, float xmin,
                    float xmax, float ymin, float ymax, float zmin, float zmax, std::string_view file_name);

// name + ".pgrid" for kind "P"/"p" (flag 1), otherwise name + ".ggrid"
// (flag 0): a 152-byte header (title cut to 79 characters) and the values.
void Write_Binary_Grid(std::span<const float> grid, Grid_Extents n, const cell::Cell_Type& cell,
                       std::string_view title, std::string_view file_name, std::string_view kind);
// The same file from a grid of doubles: the values are narrowed to 4 bytes,
// since the header cannot tell a reader their width.
void Write_Binary_Grid_Dp(std::span<const double> grid, Grid_Extents n, const cell::Cell_Type& cell,
                          std::string_view title, std::string_view file_name, std::string_view kind);

// name + ".pdb": title, CRYST1, ORIGX, SCALE and one ATOM record per distinct
// position of every atom in the cell.
void Write_PDB_File(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                    const atoms::Atom_Site_List_Type& atoms, std::string_view file_name);

}  // namespace qv::structure_files
