// The keyword input (CFL file) of the pair-distribution-function program
// Kelmora: dialog 184 with its four structure imports, the cell, space-group
// and atoms panels, the calculation settings, and the file written from
// them.
// Uses: the structure-file readers and the CFL writer, the cell, space-group
// and atom records, the kit's dialogs and choosers, the atomic writer of the
// plotter's files, the run time's edit formats.
//
// The CFL file, line by line (numbers F9.4):
//   PATTERN_1   1.00
//   Title   CFL-file imported from file:<file>   (or "... created by Serapont-2006:")
//   !           Rmin    Rstep     Rmax
//   PDF_RANGE    0.5000   0.0100  20.0000
//   QMAX    30.0000     DAMP     0.0120     BROAD    0.0200   (one line each)
//   JOBTYPE Neutrons                               (or X-rays)
//   PHASE_01   1.00
//   <Write_CFL's block, without a title>
//   DELTAS   0.1000   0.2000
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::pattern_operations {

// What dialog 184 keeps from one opening to the next while the plotter runs.
struct PDF_Input_State {
  std::string cell_text, spg_text, atoms_text;  // the three panels; atoms lines end in CR LF
  float r_min = 0, r_max = 0, r_step = 0;       // angstrom
  float q_max = 0, q_damp = 0, q_broad = 0;
  float delta_lin = 0, delta_quad = 0;
  std::string cfl_name;     // of the last Save or Run
  std::string import_file;  // of the last structure-file selection
  int radiation = 0;        // 1 neutrons, 2 X-rays, 0 before the first Save or Run
  std::string jobtype;      // "Neutrons" or "X-rays"
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type spg;
  atoms::Atom_Site_List_Type atoms;
};
inline PDF_Input_State PDF_Input;

// The panels from PDF_Input's cell, group and atoms: the cell (3F12.5,
// 3F10.4); the Hermann-Mauguin symbol; per atom "Atom " + label + "  " +
// symbol (2 characters) + "  " + x, y, z, Biso, occupancy (5F9.5) + CR LF,
// and for an anisotropic atom its U type (4 characters), four blanks and
// the six coefficients (6F12.6) + CR LF. Each trimmed; put into fields 1709,
// 1373 and 1687 when dialog 184 is the current dialog.
void Load_PDF_Panels(std::string& cell_text, std::string& spg_text, std::string& atoms_text);

// The non-blank lines of a panel text, split at its line feeds (a carriage
// return before a line feed is dropped; the text after the last line feed
// is a line too). `count` is lines.size().
void Split_Text_Lines(std::string_view text, std::vector<std::string>& lines, int& count);

// PDF_Input's cell, group and atoms from the panel texts. ok false, with
// `why` naming the panel, and PDF_Input left as it was, when:
//   "Cell parameters: six numbers are needed, not <n>" (or the cell's own message)
//   "Space Group: <the space-group module's message>" (a blank panel too)
//   "Error reading the atoms panel!" CR <the reader's message> (a line over
//   132 characters, more than 400 lines, a line that does not read)
// The lines are atoms when their first four characters, after leading
// blanks, are "ATOM" in any case.
void Panels_To_Structure(std::string_view cell_text, std::string_view spg_text, std::string_view atoms_text,
                         bool& ok, std::string* why = nullptr);

// The lines of the CFL file from PDF_Input (title from `imported`, blank
// when nothing was imported in this opening). False, with `why`, when the
// structure writer fails.
bool PDF_CFL_Lines(std::string_view imported, std::vector<std::string>& lines, std::string& why);

// Dialog 184. On return `cfl_name` is the file written (blank after Cancel)
// and `run_requested` true only when "Run Serlona" wrote it. Panels that do
// not read and a file that cannot be written are reported in the error box
// and the dialog stays open; nothing is written then.
void Write_PDF_CFL_File(std::string& cfl_name, bool& run_requested);

}  // namespace qv::pattern_operations
