// The blocks of the editor's control-file writer, in the order of the file;
// parts of Editor_Compose_Control_File, not for other stages.
// Uses: the editor's model, the writer's records.
#pragma once
#include <string>

#include "editor/editor_writer/writer_lines.h"

namespace qv::editor_writer::detail {

// The single-pattern layout of this save (NPATT 1 with the flag kept).
bool single_layout();
std::string tag2(int n);
std::string tag3(int n);
// The job was held in the single layout when this save began: its data file
// is named by the job's code (the model keeps no name of its own for it).
inline thread_local bool Read_In_Single_Layout = false;
// The data-file name of pattern n with its extension.
std::string data_file_name(int n);

// The head: job, file-name, output, instrument, cycle and range,
// background-point, excluded-region and scattering-factor lines.
void write_head(Editor_Lines& out);
// The refined-parameter count and the zero, microabsorption,
// background-profile and background-coefficient lines of every pattern.
void write_pattern_blocks(Editor_Lines& out);
// The header of phase i: R_Bragg comments, name, COMMANDS, the phase lines,
// bond-valence and space-group lines, the symmetry block.
void write_phase_header(Editor_Lines& out, int i);
// The atom lines of phase i in its format, with the symmetry-mode and
// transformation lines that close the block.
void write_atom_block(Editor_Lines& out, int i);
// The lines of phase i for every pattern it contributes to, then its
// propagation vectors and chiral fractions.
void write_phase_pattern_lines(Editor_Lines& out, int i);
// The distance, angle and moment restraints of phase i.
void write_soft_constraints(Editor_Lines& out, int i);
// The limits, the annealing, Monte Carlo and single-crystal controls, the
// linear restraints and the plot-range line.
void write_closing_blocks(Editor_Lines& out);
// The plot-range line (the last of the file).
void write_plot_line(Editor_Lines& out);
// The rigid-body atoms and the symmetry-mode lines of phase i.
void write_rigid_body_atoms(Editor_Lines& out, int i, int first);
void write_symmetry_modes(Editor_Lines& out, int i);
// The amplitudes of a symmetry-mode phase: the named entries of its table.
int mode_amplitude_count(int i);
// Of those, the magnetic amplitudes of a Jbt -6 phase (the last ones).
int magnetic_amplitude_count(int i);
// The SASH record of atom k (its Spc), two lines.
void write_sash_record(Editor_Lines& out, int k);
// The first atom of phase i, minus one.
int atom_offset(int i);
// "" when every count the blocks walk lies inside the model's tables, else
// the line naming the first item that does not.
std::string check_extents();

// Slot `s` of atom k (value or codeword), and `count` slots from `from` in
// the edit format Fw.d: shared by the atom blocks of every format.
float atom_value(int k, int s);
float atom_code(int k, int s);
std::string atom_run(Editor_Lines& out, int k, int from, int count, int w, int d, bool codes);

}  // namespace qv::editor_writer::detail
