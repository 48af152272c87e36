/*
 * Moves the one bond-valence job between memory and the controls of its dialog, and runs the
 * choosers and the operator list around it. Putting writes job fields to controls, taking reads
 * them back and checks them, and the three count-and-grid pairs go through shared templates driven
 * by a rule for each pair. Field calls act on the selected dialog, so the main dialog is selected
 * again after the operator dialog has been used. A pending kit error makes the text reads fail,
 * hence the clearing between steps. The cell text as last shown is remembered from a put to the
 * next take.
 */
#include "calculators/bond_valence_job/bond_valence_dialog.h"

#include <algorithm>

#include "calculators/bond_valence_job/bond_valence_job.h"
#include "calculators/bond_valence_job/bond_valence_shell.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/os/files.h"

namespace qv::bond_valence_job {

namespace {

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Ties a count field to its one-column grid. Rows are numbered from 1, so the third atom row is
// labelled "Atom #3". rows_when_empty is used when the user types a zero count, not when a job is
// put.
struct Grid_Rule {
  int count_field;
  int grid;
  const char* label;
  int rows_when_empty;
  int max_rows;  // a count above it leaves rows that the next Take reports
};
constexpr Grid_Rule Atom_Rule{F_Atom_Count, F_Atoms, "Atom #", 3, 10000};
constexpr Grid_Rule Param_Rule{F_Param_Count, F_Params, "BVSpar #", 2, 15};
constexpr Grid_Rule Command_Rule{F_Command_Count, F_Commands, "Kvs #", 2, 15};

std::string row_label(const char* label, int i) { return std::string(label) + std::to_string(i); }

// The cell's six numbers one blank apart, as its field shows them: a CELL
// line written by the library in columns 16 wide ("4.59400         4.59400
// ...") would run past the field's width and hide the last values.
std::string cell_shown(std::string_view text) {
  std::string out;
  for (char c : runtime::Trim_Right(text)) {
    // A blank is dropped at the start and after another blank, so each run folds to one; trailing
    // blanks are already gone. "4.59   4.59" becomes "4.59 4.59".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return out;
}

// The cell text the last Put showed, and the job's text it showed it for:
// an unedited field gives that text back, its spacing and all.
std::string cell_put_shown, cell_put_text;

// Changes a grid only when it is disabled; other states stay as they are. Because s starts as
// Enabled, a state query that fills nothing in leaves the grid alone.
void enable_grid(int grid) {
  guikit::Field_State s = guikit::Field_State::Enabled;
  guikit::field_get_state(grid, s);
  if (s == guikit::Field_State::Disabled) guikit::field_set_state(grid, guikit::Field_State::Enabled);
}

// Shows a table with its count. The count field gets the full count while the grid stops at
// max_rows: 20 parameters show 20 in the field and 15 rows. A zero count disables the grid without
// changing its rows.
template <int N>
void put_grid(const Grid_Rule& rule, int count, const std::vector<runtime::Fixed_Text<N>>& texts) {
  guikit::field_put_int(rule.count_field, count);
  if (count != 0) {
    enable_grid(rule.grid);
    const int rows = std::min(count, rule.max_rows);
    guikit::grid_set_rows(rule.grid, rows);
    for (int i = 1; i <= rows; ++i) {
      guikit::grid_set_row_label(rule.grid, i, row_label(rule.label, i));
      const std::size_t k = static_cast<std::size_t>(i - 1);
      // A table shorter than its count gives blank cells for the rest instead of reading past its
      // end.
      guikit::grid_put_text(rule.grid, 1, i, k < texts.size() ? texts[k].trimmed() : std::string_view());
    }
  } else {
    guikit::field_set_state(rule.grid, guikit::Field_State::Disabled);
  }
}

// Reads the count and the cells 1..count; false when a row lies beyond the grid.
template <int N>
bool take_grid(const Grid_Rule& rule, int& count, std::vector<runtime::Fixed_Text<N>>& texts) {
  // Starting from the present count keeps it when the field cannot be read; a negative number
  // becomes 0.
  int n = count;
  if (guikit::field_get_int(rule.count_field, n)) count = std::max(n, 0);
  guikit::clear_error();
  // With no rows the table is left as it is; the zero count is what tells users of the job to
  // ignore it.
  if (count <= 0) return true;
  // The table is blanked only when its size differs from the count. With an equal size, a cell
  // that cannot be read keeps its earlier text.
  if (static_cast<int>(texts.size()) != count) texts.assign(static_cast<std::size_t>(count), runtime::Fixed_Text<N>());
  bool ok = true;
  std::string t;
  for (int i = 1; i <= count; ++i) {
    t.clear();
    // Grid rows count from 1 and table entries from 0. With 20 parameters typed over 15 rows, rows
    // 16 to 20 fail; the loop still goes on, so the readable cells are taken.
    if (guikit::grid_get_text(rule.grid, 1, i, t)) texts[static_cast<std::size_t>(i - 1)] = t;
    else ok = false;
  }
  guikit::clear_error();
  return ok;
}

// Follows a count the user has just typed. Unlike take_grid it starts from 0, so an unreadable
// count empties the grid. The job's table is blanked at the new size, but no cell is written here:
// the next take fills the table from the grid.
template <int N>
void resize(const Grid_Rule& rule, int& count, std::vector<runtime::Fixed_Text<N>>& texts) {
  int n = 0;
  guikit::field_get_int(rule.count_field, n);
  guikit::clear_error();
  count = std::max(n, 0);
  if (count != 0) {
    // The count stays as typed: one above the grid's rows is reported at
    // the next Take.
    texts.assign(static_cast<std::size_t>(count), runtime::Fixed_Text<N>());
    enable_grid(rule.grid);
    const int rows = std::min(count, rule.max_rows);
    guikit::grid_set_rows(rule.grid, rows);
    for (int i = 1; i <= rows; ++i) guikit::grid_set_row_label(rule.grid, i, row_label(rule.label, i));
  } else {
    // A zero count still leaves a few disabled rows in view, 3 for atoms and 2 for the other
    // grids.
    guikit::grid_set_rows(rule.grid, rule.rows_when_empty);
    guikit::field_set_state(rule.grid, guikit::Field_State::Disabled);
  }
}

// Clearing first keeps the previous field's text from being taken for this one. An error still
// pending from an earlier call also gives false, so the caller clears it before a read whose
// failure counts as a failed check.
bool read_text(int field, std::string& out) {
  out.clear();
  return guikit::field_get_text(field, out) && !guikit::error_set();
}

}  // namespace

std::string Operator_Line_Break() {
  return Bond_Valence_Environment.Line_Break;
}

void Put_Bond_Valence_Dialog() {
  auto& j = Bond_Valence_Job;
  std::string list;
  const std::string br = Operator_Line_Break();
  // The multiplicity may exceed the operator texts held, so the smaller number bounds the loop.
  const int m = std::min(j.Group.Multiplicity, static_cast<int>(j.Group.Op_Texts.size()));
  for (int k = 0; k < m; ++k) {
    std::string line = "Symm  " + trim(j.Group.Op_Texts[static_cast<std::size_t>(k)].view());
    line.resize(std::min<std::size_t>(line.size(), 132));
    // The list ends at a whole operator once the next line and its break would take it past 65500
    // characters.
    if (list.size() + line.size() + br.size() > 65500) break;
    list += trim(line) + br;
  }
  // A select that fails is answered by loading the dialog, with the error cleared first so that it
  // does not reach the later field calls.
  if (!guikit::dialog_select(Operators_Dialog)) {
    guikit::clear_error();
    guikit::dialog_load(Operators_Dialog);
  }
  guikit::field_put_text(F_Operator_Text, list);
  guikit::dialog_select(Main_Dialog);

  guikit::field_put_text(F_Code, j.Job_Code.trimmed());
  guikit::field_put_text(F_Restraints_File, j.Restraints_File.trimmed());
  guikit::field_put_check(F_Operator_Switch, j.Operator_List);
  // The job's directory is overwritten by the current one, so an earlier value in Working_Dir does
  // not survive a put.
  j.Working_Dir = os::current_directory();
  guikit::field_put_text(F_Work_Dir, j.Working_Dir.trimmed());
  guikit::field_put_text(F_Title, j.Title.trimmed());
  guikit::field_put_text(F_Symbol, j.Space_Group_Symbol.trimmed());
  // Both forms are kept: the take compares the field with the shown one and, if they are equal,
  // restores the original.
  cell_put_text = j.Cell_Text.trimmed();
  cell_put_shown = cell_shown(cell_put_text);
  guikit::field_put_text(F_Cell, cell_put_shown);
  guikit::field_put_text(F_Tolerance, j.Tolerance_Text.trimmed());
  guikit::field_put_text(F_Dmax, j.Dmax_Text.trimmed());
  guikit::field_put_text(F_Restraint_Limits, j.Restraint_Limits.trimmed());
  guikit::field_put_check(F_Distances, j.Distances == 1);
  guikit::field_put_check(F_Restraints, j.Restraints == 1);
  guikit::field_put_check(F_Soft, j.Soft == 1);
  guikit::field_put_check(F_Percolation, j.Percolation == 1);
  guikit::field_put_text(F_Percolation_Energy, j.Percolation_Energy.trimmed());
  // The map buttons are not numbered in the order of the kinds, so a table is needed: kind 2, the
  // energy landscape, is button 1028. The ASCII choices are consecutive, and kind 3 is simply 1037
  // + 2.
  constexpr int map_buttons[] = {1031, 1028, 1032};
  if (j.Map_Kind >= 1 && j.Map_Kind <= 3) guikit::field_put_radio(map_buttons[j.Map_Kind - 1]);
  if (j.Ascii_Map >= 1 && j.Ascii_Map <= 3) guikit::field_put_radio(F_Ascii_First + j.Ascii_Map - 1);
  put_grid(Atom_Rule, j.N_Atoms, j.Atom_Texts);
  guikit::field_put_text(F_Map_Parameters, j.Map_Parameters.trimmed());
  put_grid(Param_Rule, j.N_Params, j.Param_Texts);
  put_grid(Command_Rule, j.N_Commands, j.Command_Texts);
  guikit::clear_error();
  Mark_Form_Saved();
}

// A failed check does not stop the take. The remaining fields are still read, so one pass can show
// several messages, and the caller learns the result from Check_Failed.
void Take_Bond_Valence_Dialog() {
  auto& j = Bond_Valence_Job;
  j.Check_Failed = false;
  guikit::dialog_select(Main_Dialog);
  guikit::clear_error();
  std::string t;
  // 150 is the capacity of Job_Code; a longer code is refused and the job keeps its former one.
  if (read_text(F_Code, t) && t.size() <= 150) {
    j.Job_Code = t;
  } else {
    messages::Show_Error("Codefil is not defined");
    j.Check_Failed = true;
  }
  guikit::clear_error();
  if (read_text(F_Restraints_File, t)) j.Restraints_File = t;
  if (read_text(F_Work_Dir, t)) j.Working_Dir = t;
  guikit::clear_error();
  if (!j.Working_Dir.is_blank()) {
    std::string why;
    // A directory that cannot be entered is reported but does not set Check_Failed: the job may go
    // on in the current directory, which the message names.
    if (!os::change_directory(j.Working_Dir.trimmed(), &why))
      messages::Show_Error("The working directory " + trim(j.Working_Dir.view()) + " cannot be entered: " + why +
                           "; the job files are written in " + os::current_directory());
  }
  if (read_text(F_Title, t)) j.Title = t;
  guikit::clear_error();
  // The symbol is required only when the group is not given by its operators.
  if (!j.Operator_List) {
    if (read_text(F_Symbol, t)) {
      j.Space_Group_Symbol = t;
    } else {
      messages::Show_Error("Space Group is not defined");
      j.Check_Failed = true;
    }
  }
  guikit::clear_error();
  // The file's own spacing is kept while the field is as it was put.
  if (read_text(F_Cell, t)) j.Cell_Text = t == cell_put_shown ? cell_put_text : t;
  if (read_text(F_Tolerance, t)) j.Tolerance_Text = t;
  if (read_text(F_Dmax, t)) j.Dmax_Text = t;
  if (read_text(F_Restraint_Limits, t)) j.Restraint_Limits = t;
  guikit::clear_error();
  bool on = false;
  if (guikit::field_get_check(F_Distances, on)) j.Distances = on ? 1 : 0;
  if (guikit::field_get_check(F_Restraints, on)) j.Restraints = on ? 1 : 0;
  if (guikit::field_get_check(F_Soft, on)) j.Soft = on ? 1 : 0;
  if (guikit::field_get_check(F_Percolation, on)) j.Percolation = on ? 1 : 0;
  if (read_text(F_Percolation_Energy, t)) j.Percolation_Energy = t;
  int choice = 0;
  // The radio choice is a position in the group, counted from 1 like the map kinds. A value
  // outside 1 to 3 leaves the job's choice unchanged.
  if (guikit::field_get_radio(F_Map_First, choice) && choice >= 1 && choice <= 3) j.Map_Kind = choice;
  if (guikit::field_get_radio(F_Ascii_First, choice) && choice >= 1 && choice <= 3) j.Ascii_Map = choice;
  guikit::clear_error();
  if (!take_grid(Atom_Rule, j.N_Atoms, j.Atom_Texts)) {
    messages::Show_Error("Maybe some cells of the Atom information lines are not defined");
    j.Check_Failed = true;
  }
  if (read_text(F_Map_Parameters, t)) j.Map_Parameters = t;
  guikit::clear_error();
  if (!take_grid(Param_Rule, j.N_Params, j.Param_Texts)) {
    messages::Show_Error("Maybe some cells of the BVS parameters grids are not defined");
    j.Check_Failed = true;
  }
  guikit::clear_error();
  if (!take_grid(Command_Rule, j.N_Commands, j.Command_Texts)) {
    messages::Show_Error("Maybe some cells of the KVS commands grids are not defined");
    j.Check_Failed = true;
  }
  guikit::clear_error();
}

void Resize_Bond_Valence_Grids(int field) {
  auto& j = Bond_Valence_Job;
  guikit::dialog_select(Main_Dialog);
  if (field == F_Atom_Count) resize(Atom_Rule, j.N_Atoms, j.Atom_Texts);
  else if (field == F_Param_Count) resize(Param_Rule, j.N_Params, j.Param_Texts);
  else if (field == F_Command_Count) resize(Command_Rule, j.N_Commands, j.Command_Texts);
}

void Browse_Working_Directory() {
  auto& j = Bond_Valence_Job;
  // Taken before the chooser opens, because the chooser itself changes the current directory and a
  // refused name must lead back here.
  const std::string folder = os::current_directory();
  std::string dir;
  const bool chosen = guikit::choose_directory(guikit::Chooser_Change_Directory, "Select Working Directory", folder, dir);
  guikit::clear_error();
  if (!chosen) return;  // a cancel changes nothing
  // 256 is the capacity of Working_Dir. The old directory is entered again before the message, so
  // that job, field and process still agree.
  if (dir.size() > 256) {
    if (!folder.empty()) os::change_directory(folder);
    messages::Show_Error("The working directory is not changed: its name is longer than 256 characters: " +
                         dir.substr(0, 80) + "...");
    return;
  }
  j.Working_Dir = dir;
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_text(F_Work_Dir, dir);
}

// Only names the job; its contents stay as they were until Load_Bond_Valence_File reads the file.
bool Select_Bond_Valence_File() {
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory, "Vark_Nel Input File|*.cfl|",
                           "Vark_Nel GUI-Interface", "", chosen))
    return false;
  if (trim(chosen).size() > 250) {
    messages::Show_Error("The job file name must hold at most 250 characters: " + trim(chosen));
    return false;
  }
  Set_Job_Name(chosen);
  return true;
}

void Show_Operator_List() {
  if (!guikit::dialog_select(Operators_Dialog)) {
    guikit::clear_error();
    guikit::dialog_load(Operators_Dialog);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  // Later field calls are meant for the main dialog, so it is selected again once the modal list
  // has closed.
  guikit::dialog_select(Main_Dialog);
}

}  // namespace qv::bond_valence_job
