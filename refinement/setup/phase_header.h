// The head of each phase in the run listing: the phase header with its
// output-file lines, the lines that say how the phase is treated in each
// pattern it contributes to (its job, data kind and kind of model, the
// magnetic comments, the domains and their contribution file, profile
// matching and the profile function), with the checks that tie Jbt to Irf.
// Uses: the run tables, the run messages and stop box, the peak-shape
// quadrature, the edit-format layer.
#pragma once

namespace qv::setup {

// The header on the output listing and, for More not 0, the output-file line
// of the phase on both listings.
void List_Phase_Header(int p);

// The lines of phase p in pattern n. Sets Str := 0 for |Irf| 4 and clears
// the job's shift-convergence switch for |Jbt| 2. A phase with |Jbt| 3 and
// Irf other than 2 stops the run ("  Illegal JBT and IRF for phase:").
void List_Phase_Pattern_Lines(int p, int n);

// The domains of phase p on the output listing (the first line on both).
void List_Magnetic_Domains(int p);

// The head of the file code + "_mdom.hkl" for a phase with domains, on its
// own unit, left open for the first cycle's lines. The file is replaced at
// its first opening in a run and holds one head per phase: further patterns
// of the phase add nothing, a further phase adds its own head.
// Start_Domain_Contribution_File (at the start of every set-up) closes it
// and forgets the heads written.
constexpr int Domain_File_Unit = 33;  // no run-file kind holds it
void Write_Domain_Contribution_Head(int p);
void Start_Domain_Contribution_File();

// The fixed comments of a conical magnetic model (|Jbt| 5) on the output
// listing.
void Write_Conical_Magnetic_Comments(int p);

// The banner of the rigid-body section of phase p on the output listing.
void Write_Rigid_Body_Banner(int p);

}  // namespace qv::setup
