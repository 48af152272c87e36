// The nuclear atom format (phases with Jbt 0, 2, -2 and 6: isotropic or
// anisotropic displacements, form-factor parameters and SASH records) and
// the rigid-body format (Jbt 4 and -4: free atoms, and groups given by an
// orientation and internal coordinates), each with its writer.
#pragma once
#include <array>

#include "refinement/control_file/writer_lines.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

// The `nat` atoms of phase n, from global index first+1. Failures set the
// reader's error store and end the reading: FindFMT's code and lines; code
// 100 with " Error in the type of SASH! allowed types: ylmp or klj ! ", or
// a line naming the limit (more than 12 SASH entries, more than 25 SASH
// records in the job), or the atom of a group read before its head.
void Read_Nuclear_Atom_Lines(int n, int nat, int first);
void Read_Rigid_Body_Atom_Lines(int n, int nat, int first);

void Write_Nuclear_Atom_Lines(Control_File_Lines& out, int n, int first);
void Write_Rigid_Body_Atom_Lines(Control_File_Lines& out, int n, int first);
// The SASH record of atom `a` of phase n (its type line and entries); the
// record number goes to Spc. False when the error store is set.
bool Read_SASH_Block(tables::Atom_Entry& a, int n);
// The next SASH record by the writer's counter, its type line and entries.
void Write_SASH_Block(Control_File_Lines& out);
// The writer's SASH and local-frame record counters back to 0, before the
// first phase.
void Reset_Atom_Writer_Counters();

// Converts the internal coordinates s (slots 9-11) of a group whose KIND is
// one of -21, -20, -12, -10, -2, -1 (-(10 from + to), 0 spherical,
// 1 Cartesian, 2 cylindrical); angles in degrees when `degrees`. Other
// values of KIND leave s unchanged.
void Convert_Rigid_Body_Coordinates(int kind, bool degrees, std::array<float, 3>& s);

}  // namespace qv::control_file
