// The scene file of a phase for the 3-D viewer (.kvs): the frame (title,
// space group or its generators or Shubnikov operators, cell, box, view and
// background), the atoms with their display texts, bond, connectivity and
// polyhedron lines, and the magnetic block of a magnetic phase (lattice,
// propagation vectors, magnetic operators, one MATOM line per site and the
// Fourier components of its moment). The display options come from the free
// texts the user wrote in the phase name line, the cell remark and the atom
// remarks. Also the callers' side: the file names, units and modes of the
// final output and of the cycle driver.
// Uses: the phase, atom, symmetry, mode, moment and magnetic-group tables;
// the operator texts of the symmetry library; the vector operations of this
// folder; the edit-format layer and its units; the run's messages.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_exports {

struct Scene_Colour {
  std::string_view name;  // upper case, at most nine characters
  float r, g, b;
};
// The 19 named colours of the scene files; entry i is colour i + 1.
extern const std::array<Scene_Colour, 19> Scene_Colour_Table;

// Writes phase n (its atoms follow the atom_offset atoms of the phases before
// it) into the file already open on `unit`: mode 0 a nuclear scene, -1 a
// magnetic phase in a file of its own, -10 the nuclear and magnetic content
// of one phase (types 10, -10 and -6), k >= 1 only the magnetic block of
// phase n, appended to the open file of the earlier phase k. The file is
// neither opened nor closed here. A failed write ends the writing of this
// call with the message " => The scene file <name> could not be written".
void Write_Phase_Scene_File(int n, int atom_offset, int unit, int mode);

// The display text of an atom from its remark (the part after "#" and
// before BOND, CONN or POLY, a COLOR name turned into its quadruple),
// trailing blanks removed; the BOND, CONN and POLY lines of the remark, each
// from its keyword to column 80.
std::string Scene_Display_Text(std::string_view comment);
std::vector<std::string> Scene_Bond_Lines(std::string_view comment);
// The element of a magnetic atom from its form-factor name: characters 2
// and 3, the second dropped when a digit, cased "Fe".
std::string Scene_Magnetic_Species(std::string_view typ);

// A phase whose moments come from more basis functions than its atoms hold
// coefficients for (nine) gets no scene, domain or P1 file: the message that
// says so, or "" for a phase that can be written.
std::string Scene_File_Refusal(int n);
// The refusal on the main listing (when open) and in the message window.
void Report_Scene_File_Refusal(const std::string& why);

// The moment part of a magnetic operator as a u,v,w text (20 characters):
// Get_Moment_Op_Text (moment_op_text.h) unless a test installs a double.
using Moment_Op_Text_Routine = void (*)(const symmetry::Symmetry_Operator_Type& op, int time_reversal,
                                        runtime::Text_Ref text);
void Moment_Op_Text_Of_Operator(const symmetry::Symmetry_Operator_Type& op, int time_reversal,
                                runtime::Text_Ref text);
inline Moment_Op_Text_Routine Get_Moment_Op_Text_Entry = Moment_Op_Text_Of_Operator;

// One scene file per magnetic domain of phase p (none for a twin set):
// "<code>_ph<p>_dom<d>.kvs", the phase's magnetic structure with every moment
// turned by the domain's matrix (and every position too, with its
// translation, for a set given with translations). A file that cannot be
// opened is skipped with a message naming it.
void Write_Domain_Scene_Files(int p);
std::string Domain_Scene_File_Name(int p, int d);

// The name of the scene file of phase n: the job's file code and n ("xyz2",
// "xyz12"), then ".kvs".
std::string Phase_Scene_File_Name(int n);

// The mode of phase n and the earlier phase whose file receives its
// magnetic block (0: a file of its own). `final_output` adds Jbt -6 to the
// combined phases, which the cycle driver leaves nuclear.
struct Scene_Target {
  int mode = 0;
  int host = 0;
};
Scene_Target Phase_Scene_Target(int n, bool final_output);

// Opens unit 130 + n on the phase's scene file (replacing it). False, with
// the message " => The scene file <name> could not be opened: it is
// skipped" unless `quiet`, when the file cannot be opened.
bool Open_Phase_Scene_File(int n, bool quiet = false);

// The scene files of every phase after a least-squares cycle (Ls2 5 of the
// first pattern): opened, written and closed in one pass. A file that
// cannot be opened is skipped; the listing says so once per run (cycle 1
// starts a run).
void Write_Cycle_Scene_Files(int cycle);

}  // namespace qv::structure_exports
