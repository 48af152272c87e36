/*
 * Moves the environment preferences between the shared plot state and their tab page, and handles
 * the tab's choosers and its save and load buttons. Texts typed by hand reach the state when the
 * page is read as a whole, while check boxes and chosen paths are stored at once. Code that
 * touches the page's fields as a group selects the page first and the main dialog again at the
 * end. Loading local preferences replaces the shared state, then refills the dialog and redraws
 * the plot.
 */
#include "plotter/plot_preferences_dialog/environment_tab.h"

#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_preferences_dialog/dialog_support.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_preferences_dialog {

namespace ps = plot_state;

namespace {

constexpr int Edit_Install = 1232, Edit_Refinement = 1563, Edit_Editor = 1233, Edit_Browser = 1234,
              Edit_Pdf = 1387, Edit_Cif = 1389, Edit_Ps = 1391, Edit_Compression = 1645, Edit_Prefix = 1576;
constexpr int Check_Context = 1235, Check_Internal_Editor = 1236;
constexpr int Button_Install = 1237, Button_Refinement = 1564, Button_Editor = 1238;
constexpr int Button_Save_Global = 1076, Button_Save_Local = 1321, Button_Load_Local = 1393;
constexpr const char* Program_Filter = "Programs files|*.exe;*|";

// The starting name of a chooser: the field's value without trailing
// blanks, at most 180 characters.
std::string initial(std::string_view v) {
  // Blanks go first, so the cut at 180 counts real characters and not padding.
  std::string s(v);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.size() > 180) s.resize(180);
  return s;
}

// A chosen name into a field of `capacity` characters: a name that does
// not fit is refused, since a cut name names another file.
template <class Text>
bool store(Text& field, int edit, const std::string& chosen) {
  // The length is checked before anything is written, so after a refusal both the preference and
  // the edit field keep their old value.
  if (chosen.size() > static_cast<std::size_t>(Text::capacity())) {
    messages::Show_Error("The name chosen is longer than the " + std::to_string(Text::capacity()) +
                         " characters that the preferences keep: " + chosen);
    return false;
  }
  field = chosen;
  select_page(Tab_Environment);
  // Shows the value as read back from the preference, so the edit field and the state agree.
  put_text(edit, field.trimmed());
  select_main();
  return true;
}

// A chooser that returns false leaves the preference alone. The result of store() is not needed,
// because it has already shown its own error for a name that is too long.
template <class Text>
void choose_program(Text& field, int edit, const char* title, const char* filter = Program_Filter) {
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, title, initial(field.view()), path)) return;
  store(field, edit, path);
}

void save(const char* scope) {
  // Starts as true, so a writer that returned without setting the flag would be reported as a
  // failure.
  bool failed = true;
  std::string message;
  datafiles::Write_Preferences_File(failed, message, scope);
  if (failed) messages::Show_Error("Trouble saving preferences! Check file!");
}

// Looks for the configured preferences file name in the current directory, not in the directory of
// the program or of the data.
void load_local() {
  const auto& cfg = ps::Plotter_Configuration;
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  const std::string path =
      trim(os::current_directory()) + std::string(1, cfg.Dir_Sep) + trim(std::string(cfg.Prefs_File_Name.view()));
  // A missing file ends here with its own message and leaves the present preferences in force.
  // Past this point, a failed read puts the defaults in their place.
  if (!os::file_info(path).exists) {
    guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Stop, 1, "ERROR: Local preferences file not found",
                        "Loading preferences file");
    return;
  }
  bool failed = true;
  std::string message;
  datafiles::Read_Preferences_File(path, failed, message);
  if (failed) {
    guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Stop, 1,
                        "ERROR: Reading local preferences file.\r" + trim(message) +
                            "The preferences default will be restore",
                        "Loading preferences file");
    // A failed read may have changed some of the preferences already, so the whole set goes back
    // to the defaults rather than staying mixed.
    ps::Set_Default_Graph_Prefs();
  }
  // Reached after a good read and after the fall back to defaults alike: in both cases the
  // preferences have changed, so the dialog and the plot must follow.
  PutFieldSubD_Pref();
  plot_engine::Plot_Redraw();
}

}  // namespace

void PutFieldSubD_Pref_Env() {
  const auto& e = ps::Plot_Preferences.environment;
  select_page(Tab_Environment);
  put_text(Edit_Install, e.Install_Dir.trimmed());
  put_text(Edit_Refinement, e.refinement_program.trimmed());
  put_text(Edit_Editor, e.editor_program.trimmed());
  put_text(Edit_Browser, e.browser_program.trimmed());
  put_text(Edit_Pdf, e.pdf_reader.trimmed());
  put_text(Edit_Cif, e.cif_viewer.trimmed());
  put_text(Edit_Ps, e.ps_viewer.trimmed());
  put_text(Edit_Compression, e.compression_program.trimmed());
  put_text(Edit_Prefix, e.console_prefix.trimmed());
  put_check(Check_Context, e.always_save_context);
  put_check(Check_Internal_Editor, e.use_internal_editor);
  // The external editor's name and its button are usable only while the internal editor is off.
  // Env_Field_Changed applies the same rule when the box is clicked, so the two places must stay
  // in step.
  enable(Edit_Editor, !e.use_internal_editor);
  enable(Button_Editor, !e.use_internal_editor);
  select_main();
}

// Reads the text fields only. The two check boxes are left out because Env_Field_Changed stores
// them at the moment they change.
void GetFieldSubD_Pref_Env() {
  auto& e = ps::Plot_Preferences.environment;
  select_page(Tab_Environment);
  e.Install_Dir = get_text(Edit_Install);
  e.refinement_program = get_text(Edit_Refinement);
  e.editor_program = get_text(Edit_Editor);
  e.browser_program = get_text(Edit_Browser);
  e.pdf_reader = get_text(Edit_Pdf);
  e.cif_viewer = get_text(Edit_Cif);
  e.ps_viewer = get_text(Edit_Ps);
  e.compression_program = get_text(Edit_Compression);
  e.console_prefix = get_text(Edit_Prefix);
  select_main();
}

// Returns true when the field is one of this tab's check boxes and has been dealt with, false for
// other fields, the text fields among them.
bool Env_Field_Changed(int field) {
  auto& e = ps::Plot_Preferences.environment;
  if (field == Check_Context) {
    e.always_save_context = get_check(Check_Context, e.always_save_context);
    return true;
  }
  if (field == Check_Internal_Editor) {
    e.use_internal_editor = get_check(Check_Internal_Editor, e.use_internal_editor);
    enable(Edit_Editor, !e.use_internal_editor);
    enable(Button_Editor, !e.use_internal_editor);
    return true;
  }
  return false;
}

// The result says whether the button belongs to this tab, not whether something changed: a chooser
// closed without a choice or a failed save still gives true.
bool Env_Button_Pressed(int button) {
  auto& e = ps::Plot_Preferences.environment;
  switch (button) {
    case Button_Install: {
      std::string dir;
      if (guikit::choose_directory(0, "Select Quorvane Directory", initial(e.Install_Dir.view()), dir))
        store(e.Install_Dir, Edit_Install, dir);
      return true;
    }
    case Button_Refinement:
      choose_program(e.refinement_program, Edit_Refinement, "Select Quorvane Executable file",
                     "Input executable Quorvane File |*.exe|");
      return true;
    case Button_Editor: choose_program(e.editor_program, Edit_Editor, "Select text editor program"); return true;
    case 1239: choose_program(e.browser_program, Edit_Browser, "Select web navigator program"); return true;
    case 1388: choose_program(e.pdf_reader, Edit_Pdf, "Select web navigator program"); return true;
    case 1390: choose_program(e.cif_viewer, Edit_Cif, "Select web navigator program"); return true;
    case 1392: choose_program(e.ps_viewer, Edit_Ps, "Select web navigator program"); return true;
    case 1646: choose_program(e.compression_program, Edit_Compression, "Select Compression program"); return true;
    case Button_Save_Global: save("global"); return true;
    case Button_Save_Local: save("local"); return true;
    case Button_Load_Local: load_local(); return true;
    default: return false;
  }
}

}  // namespace qv::plot_preferences_dialog
