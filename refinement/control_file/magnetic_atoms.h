// The two atom formats of magnetic phases, each with its writer: the generic
// magnetic format (four lines per atom; the moment as Cartesian components,
// basis-function coefficients, spherical components, modulus and angles of
// a helix, or a cone, by Jbt, Isy and Hel) and the moment format of the
// phases that scatter nuclear and magnetic together (Jbt 10, -10 and -6: a
// line sequence chosen by N_t, with moments, betas, form-factor blocks by
// species, the local frames of multipole and orbital species and the SASH
// record).
// Uses: the reader's line access, the run tables.
#pragma once
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// The `nat` atoms of phase n from global index first+1. Failures set the
// reader's error store and end the reading: FindFMT's code and lines (a
// local-frame line is tried a second time as reference atoms before it
// fails), the SASH errors of the nuclear format.
void Read_Generic_Magnetic_Atom_Lines(int n, int nat, int first);
void Read_Magnetic_Atom_Lines(int n, int nat, int first);

void Write_Generic_Magnetic_Atom_Lines(Control_File_Lines& out, int n, int first);
// Writes exactly the lines the reader reads for every N_t, negative ones
// included (form-factor blocks for N_t 4, 5 and -5).
void Write_Magnetic_Atom_Lines(Control_File_Lines& out, int n, int first);

// N_t of the moment format carries form-factor blocks: 4, 5 or -5.
bool Moment_Format_Form_Factors(int n_t);
// The writer's local-frame record counter back to 0.
void Reset_Local_Frame_Writer_Counter();

}  // namespace qv::control_file
