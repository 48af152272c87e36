#include "editor/editor_shell/imports_templates.h"

#include <string>

#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/main_window.h"
#include "editor/editor_shell/structure_imports.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"

namespace qv::editor_shell {

namespace es = editor_settings;

namespace {

constexpr std::string_view Chooser_Title = "Quorvane Editor Files";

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
    case Structure_Kind::Shelx: filter = "SHELX Input File|*.ins;*.res|"; break;
  }
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, Chooser_Title, initial, chosen)) return false;
  while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
  if (chosen.empty()) return false;
  const std::string job = es::Without_Extension(chosen);
  if (!Job_Name_Fits(job)) return false;
  // A directory longer than the settings' field would name another one: the
  // last directory is then kept.
  const std::string d = es::Directory_Part(chosen);
  if (d.size() <= es::Settings_Line_Length) es::Editor_Settings.Last_Directory = d;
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

void Make_Calculation_Template(std::string_view) { messages::Show_Not_Built("Make_Calculation_Template"); }

void Edit_Resolution_File() { messages::Show_Not_Built("Edit_Resolution_File"); }

}  // namespace qv::editor_shell
