// The editor's control-file writer: the model (Editor_Model_Tables) written
// as a control file that the editor's reader and the refinement program's
// reader both read back to the same values. The records are composed in
// memory (Editor_Compose_Control_File) and only then written, under a
// temporary name beside the target, every write and the close checked, and
// put in the target's place synced to disk with its mode (runtime's
// Open_Replacing_Unit): a failed save leaves the old file as it was.
// Uses: the editor's model, the shared control-file rules, the reader's
// integer formats, the run time's units and edit formats.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_writer/writer_lines.h"

namespace qv::editor_writer {

// What the writer needs that the model does not hold: the global Chi2 of the
// last refinement (no comment line when neither it nor the Chi2 that the
// file noted is above 0), and the numbered data files of a sequential job
// (the names advance by one on every save).
struct Writer_Options {
  float Global_Chi2 = 0.0f;
  int Sequential_Mode = 0;
  bool Advance_File_Number = false;
};
inline Writer_Options Editor_Writer_Options;

// The codeword rebuild, called when the model's codeword cells hold
// multipliers (the code stage's split state,
// editor_codes::Editor_Code_State.Codes_Split). The default is the code
// stage's Make_Codewords_Stage; tests install their own. Gives false with
// the reason, and nothing is then written.
using Make_Atom_Codewords_Fn = bool (*)(std::string& why);
void Install_Make_Atom_Codewords(Make_Atom_Codewords_Fn fn);  // nullptr: the code stage's
Make_Atom_Codewords_Fn Installed_Make_Atom_Codewords();

// Writes the head of the file and the pattern block only, as the reader
// reads it with Read_Head_Only. For the tests.
inline thread_local bool Write_Head_Only = false;

// Writes the model. Pcr 1: `target` (the caller's file, such as code.pcr or
// Unsaved.pcr; code.pcr when empty); any other Pcr: the file code + ".new" (an open failure then
// stores "Error opening file: " + code + ".new"). True on success; otherwise
// FindFMT_Error_Code 100 with one line in FindFMT_Message_Lines naming the
// file and the step that failed (or the item refused), the same line in
// `why`, and the old file untouched. Changes the model as a save does: the
// layout flag, Nba with its sign, Aut's count, the numbered names, the bank
// angle, the cell limits, Irf of |Jbt| 2 phases, the last domain's codeword.
bool Editor_Write_Control_File(std::string_view target, std::string& why);

// The records of the whole file with the model's preparation (as above);
// `out.refusal` set when an item cannot be written. Counts beyond the
// model's extents are refused before the first record.
void Editor_Compose_Control_File(Editor_Lines& out);

// The selection part of the A_MODES line for the flags of the amplitudes
// (1 refined, 0 fixed, -1 and 2 the reader's other values), in the form
// that reads back to the same flags: NA for all 1, -NA for all 0 (beyond two
// amplitudes), -3 for none of 0 or 1, else the flags one by one or the list
// of the amplitudes given; a warning in `out` when only the value-by-value
// form holds them.
std::string Editor_Mode_Selection_Text(Editor_Lines& out, const std::vector<int>& flags);

// Before a save's numbering: every codeword of the model that the file
// would not carry (a value on a line that the job's switches leave out, such
// as the profile of a phase that turned to integrated intensities) set to 0,
// so that no parameter is numbered that the file does not hold. Each
// candidate is found by composing the file without it; the model is
// otherwise left as it was (the composing's own changes apart, which every
// save makes). Gives the number of codewords cleared.
int Editor_Clear_Unwritten_Codewords();

// Writes the records to `target`, which they replace only when complete (a
// read-only target is kept); "" on success, else the line naming the file
// and the failed step.
std::string Editor_Write_Lines(const Editor_Lines& out, std::string_view target, std::string_view open_failure);

// The next name of a numbered series: the integer after the last "_" plus
// one, in at least as many digits (name_007 -> name_008, name_099 ->
// name_100, name_9 -> name_10). A name without "_" and an integer after it
// is given back unchanged, `warning` then set.
std::string Editor_Advance_Data_Name(std::string_view name, std::string& warning);

}  // namespace qv::editor_writer
