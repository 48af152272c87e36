/*
 * Runs two dialogs, each with its own message loop: one edits the suite settings, the other starts
 * a program or script behind the console prefix. The settings dialog is filled from
 * Launcher_Settings, and its fields are copied back on OK or Save, while a Browse choice goes into
 * the settings at once. Tables tie field numbers to settings, and filling, applying and browsing
 * walk the same rows. Applying also brings the user tools' menu items up to date.
 */
#include "launcher/launcher_shell/settings_dialog.h"

#include <string>

#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/os/command_text.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

namespace {

constexpr const char* Not_Defined = "---- Not Defined ----";
constexpr const char* Program_Filter = "Programs files|*.exe;*|";

// The text fields of the programs, with their Browse buttons and titles.
struct Program_Field {
  int field;
  int browse;
  const char* title;
  // Called at each use, so it gives access to the live setting, for reading and for assigning.
  runtime::Text_Ref (*setting)();
};

const Program_Field Program_Fields[] = {
    {1014, 1040, "Select editor program", [] { return Launcher_Settings.Editor.ref(); }},
    {1015, 1041, "Select browser program", [] { return Launcher_Settings.Browser.ref(); }},
    {1001, 1042, "Select PDF viewer program", [] { return Launcher_Settings.PDFViewer.ref(); }},
    {1003, 1043, "Select PostScript viewer program", [] { return Launcher_Settings.PSViewer.ref(); }},
    {1053, 1054, "Select VESTA program", [] { return Launcher_Settings.VESTA.ref(); }},
    {1037, 1038, "Select Dysnomia program", [] { return Launcher_Settings.Dysnomia.ref(); }},
};

// One index means one tool in all three arrays: index 1 is command field 1020, label field 1023
// and Browse button 1035.
constexpr int Tool_Command_Fields[3] = {1005, 1020, 1024};
constexpr int Tool_Label_Fields[3] = {1019, 1023, 1027};
constexpr int Tool_Browse[3] = {1034, 1035, 1036};
constexpr int Prefix_Field = 1045;
constexpr int On_Top_Box = 1032;
constexpr int Save_Button = 1033;

struct Flag_Box {
  int field;
  // A pointer to member lets one loop read or write whichever flag the row names, so filling and
  // applying need no code of their own for a flag.
  bool suite_settings::Launcher_Settings_Record::*flag;
};
const Flag_Box Flag_Boxes[] = {
    {1011, &suite_settings::Launcher_Settings_Record::r_fourier},
    {1012, &suite_settings::Launcher_Settings_Record::r_s2006},
    {1028, &suite_settings::Launcher_Settings_Record::r_srp},
    {1029, &suite_settings::Launcher_Settings_Record::r_kvs},
    {1031, &suite_settings::Launcher_Settings_Record::r_vesta},
    {1030, &suite_settings::Launcher_Settings_Record::r_zq2k},
};

bool windows() { return Launcher_Settings.OS_Tag.trimmed() == "WIND"; }

std::string field_text(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

void fill_dialog() {
  auto& s = Launcher_Settings;
  for (const auto& p : Program_Fields) {
    // Windows has no PDF viewer setting to edit: the field is greyed here, blanked in apply_dialog
    // and ignored in browse. The three places have to agree.
    if (p.field == 1001 && windows()) {
      guikit::field_set_state(1001, guikit::Field_State::Disabled);
      continue;
    }
    guikit::field_put_text(p.field, p.setting().trimmed());
  }
  for (int i = 0; i < 3; ++i) {
    // Slots from Tools_Count up are shown empty, whatever text the record still holds there.
    const bool defined = i < s.Tools_Count;
    const auto& t = s.User_Tools[static_cast<std::size_t>(i)];
    guikit::field_put_text(Tool_Command_Fields[i], defined ? t.Command.trimmed() : "");
    guikit::field_put_text(Tool_Label_Fields[i], defined ? t.Label.trimmed() : "");
  }
  // Any value other than "onTop" shows as unticked, and apply_dialog then stores it as "Expose".
  guikit::field_put_check(On_Top_Box, s.Behaviour.trimmed() == "onTop");
  for (const auto& f : Flag_Boxes) guikit::field_put_check(f.field, s.*(f.flag));
  guikit::field_put_text(Prefix_Field, s.Prefix.trimmed());
}

void apply_dialog() {
  auto& s = Launcher_Settings;
  for (const auto& p : Program_Fields) {
    if (p.field == 1001) {
      if (windows()) s.PDFViewer.blank();
      else s.PDFViewer = field_text(1001);
      continue;
    }
    p.setting().assign(field_text(p.field));
  }
  s.Tools_Count = 0;
  // The tools are rebuilt in a fresh array so that no old entry survives behind the new ones.
  // Commands "a", blank, "c" give a and c in slots 0 and 1 and a Tools_Count of 2. Each label is
  // read with its own command's index, so it moves up with it; a label without a command is
  // dropped.
  std::array<suite_settings::User_Tool, 3> tools{};
  for (int i = 0; i < 3; ++i) {
    const std::string command = field_text(Tool_Command_Fields[i]);
    if (runtime::Trimmed_Length(command) == 0) continue;
    auto& t = tools[static_cast<std::size_t>(s.Tools_Count++)];
    t.Command = command;
    t.Label = field_text(Tool_Label_Fields[i]);
  }
  s.User_Tools = tools;
  // Has to follow the new count and the new array, since it reads both from the settings.
  Show_User_Tools();
  s.Prefix = field_text(Prefix_Field);
  bool on = false;
  guikit::field_get_check(On_Top_Box, on);
  s.Behaviour = on ? "onTop" : "Expose";
  for (const auto& f : Flag_Boxes) {
    bool v = false;
    guikit::field_get_check(f.field, v);
    s.*(f.flag) = v;
  }
  // Must come after the loop that reads the boxes. The r_zq2k box alone decides the name,
  // replacing whatever was set, and Is_Windowed_Refinement later tells the two builds apart by the
  // leading w.
  s.Refinement_Program = s.r_zq2k ? "zq2k" : "wzq2k";
}

void browse(int button) {
  auto& s = Launcher_Settings;
  for (const auto& p : Program_Fields) {
    if (p.browse != button) continue;
    if (p.field == 1001 && windows()) return;
    std::string path;
    if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, Program_Filter, p.title, p.setting().trimmed(), path))
      return;
    // Setting and field are changed together, so a later OK or Save reads the same path back from
    // the field.
    p.setting().assign(path);
    guikit::field_put_text(p.field, path);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (Tool_Browse[i] != button) continue;
    auto& t = s.User_Tools[static_cast<std::size_t>(i)];
    std::string path;
    const std::string title = "Select external program #" + std::to_string(i + 1);
    if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, Program_Filter, title, t.Command.trimmed(), path)) return;
    // Tools_Count is left alone here: a path chosen for a tool not yet defined takes effect in the
    // menu only once apply_dialog counts it.
    t.Command = path;
    guikit::field_put_text(Tool_Command_Fields[i], path);
    return;
  }
}

}  // namespace

void Show_User_Tools() {
  const auto& s = Launcher_Settings;
  for (int i = 0; i < 3; ++i) {
    const bool defined = i < s.Tools_Count;
    // The order of Tool_Commands must match the run_tool calls in Run_Outside_Command: 40117 is
    // tool 0, 40112 is tool 1 and 40114 is tool 2, not in rising order.
    guikit::set_menu_enabled(Tool_Commands[i], defined);
    guikit::set_menu_caption(Tool_Commands[i],
                             defined ? std::string(s.User_Tools[static_cast<std::size_t>(i)].Label.trimmed())
                                     : std::string(Not_Defined));
  }
  guikit::set_menu_enabled(External_Programs_Popup, s.Tools_Count != 0);
}

void Edit_Launcher_Settings() {
  if (!guikit::dialog_load(Settings_Dialog)) return;
  fill_dialog();
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // Messages for other windows are taken and dropped, so although the dialog is shown modeless,
    // the launcher does not act on its menu from here until the dialog closes.
    if (m.window != Settings_Dialog) continue;
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == guikit::Button_Ok) {
      apply_dialog();
      break;
    }
    if (m.value1 == Save_Button) {
      // The fields are applied first, so that the file gets what the dialog shows.
      apply_dialog();
      suite_settings::Write_Suite_Settings("dialog_box");
      continue;
    }
    // Any other button number ends up here; browse does nothing for one that is in neither of its
    // tables.
    browse(m.value1);
  }
  // Each way out of the loop is a break, so the dialog is unloaded after OK, Cancel and a close
  // request alike.
  guikit::dialog_unload();
}

void Run_Script_Dialog() {
  if (!guikit::dialog_load(Script_Dialog)) return;
  guikit::field_put_text(1046, "");
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.window != Script_Dialog) continue;
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 == 1047) {
      std::string path;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Programs/Scripts files|*.exe;*;*.bat|",
                              "Select Script/Program", "", path))
        guikit::field_put_text(1046, path);
      continue;
    }
    // Without this test any other button would start the program.
    if (m.value1 != guikit::Button_Ok) continue;
    std::string name = field_text(1046);
    name.resize(static_cast<std::size_t>(runtime::Trimmed_Length(name)));
    // Trailing blanks are cut first and do not count towards the limit; a longer name keeps its
    // first 512 bytes.
    if (name.size() > 512) name.resize(512);
    std::vector<std::string> argv = os::split_command_text(Launcher_Settings.Prefix.trimmed());
    // The name is not split, so "/my scripts/run.sh" stays one argument, and options typed after a
    // name become part of it. A blank name starts the prefix alone, a blank prefix starts the name
    // directly, and with both blank nothing is started.
    if (!name.empty()) argv.push_back(name);
    if (!argv.empty()) {
      const os::Run_Result r = guikit::run_command(argv, 0);
      if (!r.started())
        messages::Show_Error("The program " + argv[0] + " could not be started: " +
                             (r.reason.empty() ? std::string("the system gave no reason") : r.reason));
    }
    // OK closes the dialog even when the start failed; the error box has been shown by then.
    break;
  }
  guikit::dialog_unload();
}

}  // namespace qv::launcher_shell
