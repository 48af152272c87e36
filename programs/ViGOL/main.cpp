// ViGOL: the control-file editor. On screen through the Qt backend when a
// display is there, headless otherwise (GUIKIT_BACKEND decides when set);
// `ViGOL [control file]`.
#include "editor/editor_atom_dialogs/resources.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"
#include "editor/editor_names/param_names.h"
#include "editor/editor_pattern_phase_dialogs/resources.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_refinement_dialogs/refinement_hub.h"
#include "editor/editor_refinement_dialogs/resources.h"
#include "editor/editor_shell/editor_main.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"

const qv::guikit::Resource_Set& vigol_resources();

namespace {

// The program's own resources followed by those of the dialog folders.
const qv::guikit::Resource_Set& all_resources() {
  static const qv::guikit::Resource_Set set = [] {
    qv::guikit::Resource_Set s = qv::editor_constraint_dialogs::With_Constraint_Dialogs(
        qv::editor_profile_dialogs::With_Profile_Dialogs(
            qv::editor_pattern_phase_dialogs::With_Pattern_Phase_Dialogs(vigol_resources())));
    const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    for (const qv::guikit::Resource_Set* own : {&atom_dialogs_resources(), &refinement_dialogs_resources()}) {
      append(s.dialogs, own->dialogs);
      append(s.menus, own->menus);
      append(s.toolbars, own->toolbars);
      append(s.bitmaps, own->bitmaps);
      append(s.strings, own->strings);
      s.source_text += "\n" + own->source_text;
    }
    return s;
  }();
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt takes its own options off the command line first. Without a display
  // and without a script the editor has nothing to do and says so.
  const int status = qv::guikit_qt::initialise(all_resources(), argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  // The phase pages of the Refinement Information dialog open the profile
  // side's dialogs.
  qv::editor_refinement_dialogs::Install_Profile_Dialogs(
      {qv::editor_profile_dialogs::Edit_Profile_Params, qv::editor_profile_dialogs::Edit_Integrated_Intensities,
       qv::editor_profile_dialogs::Edit_Size_Strain, qv::editor_profile_dialogs::Edit_Hkl_Shifts});
  // The lists of refined parameters name them as the control-file writer does.
  {
    namespace en = qv::editor_names;
    using Name = qv::runtime::Fixed_Text<20>;
    qv::editor_code_cells::Install_Param_Name_Routines(
        {[](int i, int p) { Name n; en::Editor_Global_Param_Name(i, p, n.ref()); return std::string(n.trimmed()); },
         [](int a, int i, int k) { Name n; en::Editor_Atom_Param_Name(a, i, k, n.ref()); return std::string(n.trimmed()); },
         [](int k, int i, int p) { Name n; en::Editor_Profile_Param_Name(k, i, p, n.ref()); return std::string(n.trimmed()); },
         [](int k, int v, int j) { Name n; en::Editor_Pvk_Param_Name(k, v, j, n.ref()); return std::string(n.trimmed()); }});
  }
  const int result = qv::editor_shell::Control_File_Editor_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
