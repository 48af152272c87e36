/*
 * Imports a structure file as the current job and turns it, or a fresh model, into a calculation
 * job of one pattern and one phase. The three choosers share one route: the chosen name gives the
 * last directory and the job path, then the matching import runs. The template dialog has its own
 * message loop over a main dialog and two pages. An import changes the model at once, while the
 * pattern's settings are written only at OK. Model, settings and shell state are shared globals,
 * so the order of the steps matters.
 */
#include "editor/editor_shell/imports_templates.h"

#include <algorithm>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/allocation.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_resolution/resolution_file.h"
#include "editor/editor_settings/help_pages.h"

#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/main_window.h"
#include "editor/editor_shell/resolution_template.h"
#include "editor/editor_shell/structure_imports.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_shell {

namespace em = editor_model;
namespace es = editor_settings;
namespace gk = guikit;

namespace {

constexpr std::string_view Chooser_Title = "Quorvane Editor Files";

constexpr int Template_Dialog = 213;
// The two pages are dialogs with their own numbers. The code selects a page before it uses the
// page's fields and then returns to Template_Dialog.
constexpr int Cell_Page = 252;
constexpr int Atoms_Page = 259;
constexpr int Template_Tab = 1388;
constexpr int Cell_Grid = 1372;
constexpr int Operator_Grid = 1376;
constexpr int Atom_Grid = 1374;
constexpr int Magnetic_Grid = 1395;
// Bounds the operator grid: a typed count of 250 gives 100 rows.
constexpr int Max_Template_Rows = 100;
constexpr int Yellow = 255 + 256 * 255;
// The profile slots of phase 1 that a resolution file gives anew.
constexpr int Cleared_Slots[][2] = {{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}};

// A fresh job of one pattern and one phase when no structure was imported.
bool new_template_model() {
  // The arrays are allocated once, after the dimension file has been read. A failure returns here,
  // before the reset and the assignments below touch the arrays.
  if (!em::Model_Arrays_Allocated) {
    em::Editor_Read_Dimension_File();
    if (!em::Editor_Allocate_Refinement_Arrays() || em::Editor_Error_State.Flag) {
      messages::Show_Error(em::Editor_Error_State.Message.trimmed());
      return false;
    }
  }
  // The job is no control file's now: Save asks before it replaces one.
  es::Editor_Shell_State.Own_File.clear();
  // The reset comes first because it would otherwise undo the one-pattern, one-phase settings that
  // follow.
  em::Editor_Reset_Whole_Job();
  em::Job_Controls.Nph = 1;
  em::Run_Dimensions.NPATT = 1;
  em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
  em::Job_Controls.Single_Pattern_Layout = true;
  Code_Numbering_Flag = true;
  em::Job_Controls.Pcr = 1;
  em::Pattern_Tables.Data_File_Code(1) = "";
  // An empty title gets the prefix that goes with the single-pattern layout; the General
  // Information dialog writes the same "COMM " when that layout is set.
  if (em::Job_Controls.Job_Title.trimmed().empty()) em::Job_Controls.Job_Title = "COMM ";
  return true;
}

enum class Structure_Kind { Text, Cif, Shelx };

std::string directory_prefix() {
  const auto& s = es::Editor_Settings;
  return s.Last_Directory.empty() ? std::string() : s.Last_Directory + s.Separator;
}

// The chooser of one kind, then its import; false when cancelled (nothing
// changes) or when the chosen name does not fit the job's path.
bool choose_and_import(Structure_Kind kind) {
  std::string initial = directory_prefix();
  std::string_view filter;
  switch (kind) {
    case Structure_Kind::Text:
      initial += "*.*";
      filter = "Ascii Input File|*.*|";
      break;
    case Structure_Kind::Cif:
      initial += "*.cif";
      filter = "Crystallographic Input File|*.cif|";
      break;
    // No pattern is added to the initial name here; the filter itself carries the two extensions.
    case Structure_Kind::Shelx: filter = "SHELX Input File|*.ins;*.res|"; break;
  }
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, Chooser_Title, initial, chosen)) return false;
  while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
  // A name of blanks only is treated like a cancelled chooser.
  if (chosen.empty()) return false;
  const std::string job = es::Without_Extension(chosen);
  // This test stands before every assignment, so a refused name leaves the last directory, the job
  // path and the model as they were.
  if (!Job_Name_Fits(job)) return false;
  // A directory longer than the settings' field would name another one: the
  // last directory is then kept.
  const std::string d = es::Directory_Part(chosen);
  if (d.size() <= es::Settings_Line_Length) es::Editor_Settings.Last_Directory = d;
  // Must be set before the imports: the CIF and SHELX ones are passed no name, and the status line
  // below shows this path.
  es::Editor_Shell_State.Job_Path = job;
  switch (kind) {
    case Structure_Kind::Text: Import_Text_Structure(chosen); break;
    case Structure_Kind::Cif: Import_Cif_Structure(); break;
    case Structure_Kind::Shelx: Import_Shelx_Structure(); break;
  }
  Show_Status_Line();
  return true;
}

}  // namespace

bool Choose_Text_Structure_File() { return choose_and_import(Structure_Kind::Text); }
bool Choose_Cif_Structure_File() { return choose_and_import(Structure_Kind::Cif); }
bool Choose_Shelx_Structure_File() { return choose_and_import(Structure_Kind::Shelx); }

// Template_Dialog and its pages must be loaded already. The function leaves Template_Dialog
// selected, whichever page it filled last.
void Fill_Template_Structure_Pages() {
  gk::dialog_select(Cell_Page);
  // The six cell values go into columns 1 to 6 of row 1, the first three with six decimals and the
  // other three with three.
  for (int k = 1; k <= 6; ++k)
    gk::grid_put_real(Cell_Grid, k, 1, em::Phase_Pattern_Tables.Cell_Params(1, k, 1), k <= 3 ? "(f11.6)" : "(f11.3)");
  gk::field_put_text(1373, em::Phase_Tables.Spg_Symbol(1).trimmed());
  // Each fill disables the operator count and both grids that depend on the magnetic check; the
  // template's loop enables them again on later field changes.
  gk::field_set_state(1390, gk::Field_State::Disabled);
  gk::field_set_state(Operator_Grid, gk::Field_State::Disabled);
  gk::dialog_select(Atoms_Page);
  // Keeps the loop inside the atom tables; a negative count gives an empty grid.
  const int nat = std::clamp(em::Phase_Tables.Nat(1), 0, em::Max_Atoms);
  gk::grid_set_rows(Atom_Grid, nat);
  const auto& at = em::Atom_Tables;
  for (int i = 1; i <= nat; ++i) {
    gk::grid_set_row_label(Atom_Grid, i, "Atom #" + std::to_string(i));
    gk::grid_put_text(Atom_Grid, 1, i, at.Atom_Label(i).trimmed());
    gk::grid_put_text(Atom_Grid, 2, i, at.Typ(i).trimmed());
    // Columns 1 and 2 hold label and type, so parameter k lands in column k + 2: the first in
    // column 3, the fifth in column 7.
    for (int k = 1; k <= 5; ++k) gk::grid_put_real(Atom_Grid, 2 + k, i, at.Atom_Param_Value(k, i), "(f10.5)");
  }
  gk::field_set_state(Magnetic_Grid, gk::Field_State::Disabled);
  gk::dialog_select(Template_Dialog);
}

// Runs the dialog until OK or Cancel. A non-empty kind means that the model already holds a
// structure, which is then shown at once and not reset at OK.
void Make_Calculation_Template(std::string_view kind) {
  bool imported = !kind.empty();
  bool magnetic = false;
  gk::dialog_load(Template_Dialog);
  gk::dialog_select(Cell_Page);
  gk::field_set_colours(1390, -1, Yellow);
  gk::field_set_state(1390, gk::Field_State::Disabled);
  gk::field_set_state(Operator_Grid, gk::Field_State::Disabled);
  gk::dialog_select(Template_Dialog);
  // The file name and its browse button stay disabled until position 2 of the radio group 1245 is
  // chosen.
  gk::field_set_state(1370, gk::Field_State::Disabled);
  gk::field_set_state(1105, gk::Field_State::Disabled);
  if (imported) Fill_Template_Structure_Pages();
  gk::dialog_select(Template_Dialog);
  gk::tab_select(Template_Tab, Cell_Page);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  // Both ways out go through here. Template_Dialog is selected first so that dialog_unload does
  // not act on a page.
  const auto close = [] {
    gk::enable_messages(gk::Message_Kind::Field_Changed, false);
    gk::dialog_select(Template_Dialog);
    gk::dialog_unload();
  };
  for (;;) {
    const gk::Message m = gk::next_message();
    es::Editor_Shell_State.Last_Message = m;
    // Messages from a page carry the page's number, not that of Template_Dialog, so all three are
    // accepted.
    if (m.window != Template_Dialog && m.window != Cell_Page && m.window != Atoms_Page) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      if (m.window == Template_Dialog) {
        int pos = 1;
        // Any change in the main dialog reads the group again, whichever field it came from; that
        // is harmless because the states depend on the position alone.
        gk::field_get_radio(1245, pos);
        const gk::Field_State st = pos == 2 ? gk::Field_State::Enabled : gk::Field_State::Disabled;
        gk::field_set_state(1370, st);
        gk::field_set_state(1105, st);
      } else if (m.window == Cell_Page) {
        gk::dialog_select(Cell_Page);
        gk::field_set_colours(1390, -1, Yellow);
        // Read before the branches, because ticking the magnetic check must also take account of a
        // count typed earlier.
        int n = 0;
        gk::field_get_int(1390, n);
        if (m.value1 == 1375) {
          bool on = false;
          gk::field_get_check(1375, on);
          magnetic = on;
          gk::field_set_state(1390, on ? gk::Field_State::Enabled : gk::Field_State::Disabled);
          if (!on) gk::field_set_state(Operator_Grid, gk::Field_State::Disabled);
        }
        // The grid opens in two cases: the check has just been ticked with a count already there,
        // or the count itself changed. A count of 3 gives 3 rows, a count of 0 disables the grid.
        // Clearing the check was dealt with just above and fails this test.
        if ((m.value1 == 1375 && magnetic && n > 0) || m.value1 == 1390) {
          gk::field_set_state(Operator_Grid, n >= 1 ? gk::Field_State::Enabled : gk::Field_State::Disabled);
          if (n >= 1) gk::grid_set_rows(Operator_Grid, std::min(n, Max_Template_Rows));
        }
      } else {
        gk::dialog_select(Atoms_Page);
        // The check sits on the other page, so its state reaches this grid through the local flag
        // when a field of the atoms page changes.
        gk::field_set_state(Magnetic_Grid, magnetic ? gk::Field_State::Enabled : gk::Field_State::Disabled);
      }
      gk::dialog_select(Template_Dialog);
      continue;
    }
    // Other kinds, a close request among them, are passed over: only the OK and Cancel buttons end
    // the loop.
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int b = m.value1;
    if (b == 1456 || b == 1452 || b == 1451) {
      if (b == 1456) Choose_Text_Structure_File();
      else if (b == 1452) Choose_Cif_Structure_File();
      else Choose_Shelx_Structure_File();
      Fill_Template_Structure_Pages();
      imported = true;
    } else if (b == 1105) {
      std::string name;
      gk::field_put_text(1370, "");
      if (gk::choose_file(gk::Chooser_Mode::Open, 0, "Name of Intrumental Resolution File|*.irf|", "IRF Files", "",
                          name)) {
        // The dot is looked for in the file part alone: "lab.v2/cu" becomes "lab.v2/cu.irf", while
        // "cu.dat" keeps its extension.
        if (es::File_Part(name).find('.') == std::string::npos) name += ".irf";
      } else {
        name.clear();
      }
      gk::dialog_select(Template_Dialog);
      gk::field_put_text(1370, name);
    } else if (b == 9) {
      editor_settings::Show_Help_Page("dialog_template.htm");
    } else if (b == gk::Button_Cancel) {
      close();
      return;
    } else if (b == gk::Button_Ok) {
      gk::dialog_select(Template_Dialog);
      // A fresh model is built before anything is written to the pattern tables. On failure the
      // error has been shown already and the dialog stays open.
      if (!imported && !new_template_model()) continue;
      auto& pt = em::Pattern_Tables;
      es::Editor_Shell_State.Is_New_Job = true;
      es::Editor_Shell_State.Job_Changed = true;
      pt.Ls2(1) = 4;
      // Position 1 gives Job 2, position 2 gives 3 and position 3 gives -3; only the last also
      // sets Uni.
      int radiation = 1;
      gk::field_get_radio(1377, radiation);
      if (radiation == 2) {
        pt.Job(1) = 3;
      } else if (radiation == 3) {
        pt.Job(1) = -3;
        pt.Uni(1) = 1;
      } else {
        pt.Job(1) = 2;
      }
      int source = 1;
      gk::field_get_radio(1245, source);
      if (source == 2) {
        std::string name;
        gk::field_get_text(1370, name);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        // Blanks at both ends are gone by now, so a name of blanks counts as missing and the user
        // returns to the dialog.
        if (name.empty()) {
          messages::Show_Error("Instrumental Resolution File is neccesary...");
          gk::dialog_select(Template_Dialog);
          continue;
        }
        pt.IRF_File_Name(1) = name;
        const int ireso = Get_IRF_Resolution_Type(name);
        pt.Res(1) = ireso;
        // Type 0, given when the first line has no "ireso", means that the file is not read and
        // the profile slots keep their values.
        if (ireso != 0) {
          // Clears any earlier error, so that the flag tested after the read speaks for this file
          // alone.
          em::Reset_Editor_Error();
          editor_resolution::Editor_Read_IRF_File(1);
          if (em::Editor_Error_State.Flag) messages::Show_Error(em::Editor_Error_State.Message.trimmed());
          auto& v = em::Phase_Pattern_Tables.Phase_Param_Value;
          // Both ends of each range are included, so {3, 5} clears slots 3, 4 and 5; the five
          // ranges make 22 slots.
          for (const auto& r : Cleared_Slots)
            for (int i = r[0]; i <= r[1]; ++i) v(1, i, 1) = 0.0f;
          // Only types 5 and 6 choose a profile number here; the others leave Npr as it is.
          if (ireso == 5) em::Phase_Pattern_Tables.Npr(1, 1) = 9;
          if (ireso == 6) em::Phase_Pattern_Tables.Npr(1, 1) = 10;
        }
      }
      pt.Prf(1) = 3;
      editor_code_cells::Note_Codewords_Changed();
      close();
      return;
    }
    // Choosers, page fills and help may leave something else selected, so each handled button that
    // keeps the dialog open ends with the main dialog current.
    gk::dialog_select(Template_Dialog);
  }
}

}  // namespace qv::editor_shell
