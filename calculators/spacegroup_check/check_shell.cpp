// The shell: start-up, the command line, dialog 102 and its loop (Browse,
// Run, Exit, Help and the change of data kind).
#include <cstring>
#include <filesystem>
#include <string>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/settings_table.h"
#include "library/text/text_basics.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/system.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

// Runs the interactive side of the space-group check: it sets the defaults, takes an optional file
// name from the command line, shows one form and serves its messages until the user leaves.
// Check_Settings is the shared state; Put_Check_Fields copies it to the form and Get_Check_Fields
// copies the form back just before a run. Space_Group_Check_Main fixes the order, since the
// command line needs the separator set at start-up and the form shows what both steps left. A
// stop_flag other than zero after reading the form keeps the run from starting.
const qv::guikit::Resource_Set& tarvo_lemis_resources();

namespace qv::spacegroup_check {

namespace {

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string left_adjusted(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Cuts what the user typed to the length given by the caller; longer input is shortened without a
// message.
std::string field_text(int field, std::size_t length) {
  std::string t;
  guikit::field_get_text(field, t);
  return cut(t, length);
}

// The position of a letter is its entry in the crystal system menu, counted from 1: 'M' is 1 and
// 'C' is 6. Put_Check_Fields and Get_Check_Fields both rely on it, so this order and the menu must
// change together.
constexpr char System_Letters[] = "MOTRHC";

}  // namespace

const guikit::Resource_Set& Check_Resources() { return ::tarvo_lemis_resources(); }

// The sigma limit belongs to single-crystal data, the angle and width factor to powder data, so
// one group is enabled exactly when the other is disabled.
void Set_Field_States(bool powder) {
  const auto st = [](bool on) { return on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled; };
  for (int f : {F_Nsigma_Label, F_Nsigma}) guikit::field_set_state(f, st(!powder));
  for (int f : {F_Angle_Label, F_Angle, F_Fwhm_Label, F_Fwhm}) guikit::field_set_state(f, st(powder));
}

// Has to run first: it opens the main window, and Read_Check_Command_Line splits paths at the
// separator stored here.
void Init_Check_Settings() {
  auto& s = Check_Settings;
  guikit::Main_Window_Options o;
  o.title = "Tarvo Lemis";
  o.width = 1;
  o.height = 1;
  guikit::open_main_window(o);
  s.system_tag = guikit::operating_system() == guikit::Operating_System::Windows ? "WIND" : "UNIX";
  s.separator = guikit::directory_separator();
  s.installation_dir = cut(os::environment_text("QUORVANE"), 150);
  s.working_directory = os::current_directory();
  // The folder is kept with a closing separator, so a file name can be appended directly.
  if (trimmed(s.working_directory).empty() || trimmed(s.working_directory).back() != s.separator)
    s.working_directory = trimmed(s.working_directory) + s.separator;
  s.reflection_file.clear();
  s.centred_letter = 'y';
  s.max_angle = 40.0f;
  s.fwhm_factor = 1.5f;
  s.threshold = 3.0f;
  s.crystal_system = 'M';
  s.powder = false;
  s.cif_file = false;
  s.format_code = 0;
  s.cell = {};
  sg_tables::Fill_Setting_Table();
}

// Splits the first argument into folder, keyword file and code. "/data/run1.cfl" gives "/data/",
// "run1.cfl" and "run1"; a plain "run1" gets the ending ".cfl" added. Without an argument the
// keyword file stays blank, and the dialog then skips reading it.
void Read_Check_Command_Line() {
  auto& s = Check_Settings;
  s.keyword_file.clear();
  s.code.clear();
  s.working_directory = os::current_directory();
  if (s.working_directory.empty() || s.working_directory.back() != s.separator) s.working_directory += s.separator;
  if (runtime::Command_Argument_Count() < 1) return;
  std::string name = runtime::Command_Argument(1);
  const auto sep = name.find_last_of(s.separator);
  if (sep != std::string::npos) {
    s.working_directory = name.substr(0, sep + 1);
    // The folder is cut from the name below, so the process has to move there for the bare name to
    // be found.
    os::change_directory(s.working_directory);
    name = name.substr(sep + 1);
  }
  // The first dot ends the code, so "a.b.cfl" gives the code "a" while the keyword file keeps its
  // full name.
  const auto dot = name.find('.');
  if (dot == std::string::npos) {
    s.code = name;
    name += ".cfl";
  } else {
    s.code = name.substr(0, dot);
  }
  s.keyword_file = cut(name, 256);
  s.code = cut(s.code, 40);
}

void Put_Check_Fields() {
  const auto& s = Check_Settings;
  guikit::dialog_select(Check_Dialog);
  guikit::field_put_text(F_Code, trimmed(s.code));
  guikit::field_put_text(F_Title, trimmed(s.title));
  // Three lengths of 0.1 or less mean that no cell is known yet, and the field is left empty
  // instead of showing zeros.
  if (s.cell[0] > 0.1f || s.cell[1] > 0.1f || s.cell[2] > 0.1f)
    guikit::field_put_text(F_Cell, runtime::Format_Text("(3f8.4,3f8.3)", {s.cell[0], s.cell[1], s.cell[2], s.cell[3],
                                                                           s.cell[4], s.cell[5]}));
  else
    guikit::field_put_text(F_Cell, "");
  if (s.wavelength > 0.05f) {
    guikit::field_set_format(F_Lambda, "(f12.4)");
    guikit::field_put_real(F_Lambda, s.wavelength);
  }
  // strchr also finds the terminating zero of the string, so a '\0' letter has to be excluded or
  // it would select an entry past the last.
  if (const char* p = std::strchr(System_Letters, s.crystal_system); p != nullptr && s.crystal_system != '\0')
    guikit::field_put_option(F_System, static_cast<int>(p - System_Letters) + 1);
  guikit::field_put_check(F_Centred, s.centred);
  guikit::field_put_text(F_File, trimmed(s.reflection_file));
  // s is a const view of the same object; this second reference is needed because powder may be
  // changed below.
  auto& m = Check_Settings;
  // A format code from 0 to 2 wins over the powder flag and clears it. Powder data therefore show
  // as such only with a code outside that range.
  if (m.format_code >= 0 && m.format_code <= 2) {
    guikit::field_put_option(F_Format, m.format_code + 1);
    m.powder = false;
    Set_Field_States(false);
    guikit::field_put_real(F_Nsigma, m.n_sigma);
  }
  if (m.powder) {
    guikit::field_put_option(F_Format, 4);
    Set_Field_States(true);
    guikit::field_put_real(F_Angle, m.max_angle);
    guikit::field_put_real(F_Fwhm, m.fwhm_factor);
  }
  guikit::field_put_real(F_Threshold, m.threshold);
}

// Fills Check_Settings from the form and reports through stop_flag, which stays 0 when all is
// usable. Fields are stored as they are read, so a failed call can leave some new values beside
// old ones.
void Get_Check_Fields() {
  auto& s = Check_Settings;
  s.stop_flag = 0;
  // Cleared first, so the error_set test at the end sees only errors from this reading.
  guikit::clear_error();
  guikit::dialog_select(Check_Dialog);
  s.code = trimmed(field_text(F_Code, 40));
  s.title = trimmed(field_text(F_Title, 80));
  // 90 characters: the six numbers of a CIF's pre-fill take 81.
  const std::string cell_text = field_text(F_Cell, 90);
  std::vector<float> v(7);
  std::vector<int> iv(7);
  int n = 0;
  text::GETNUM(cell_text, v, iv, n);
  // Exactly six numbers are required; a bad cell ends the reading here, before the remaining
  // fields are looked at.
  if (n != 6 || text::Text_Error_State.flag) {
    messages::Show_Error("Bad Cell Parameters!");
    s.stop_flag = 1;
    return;
  }
  for (int i = 0; i < 6; ++i) s.cell[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
  bool error = false;
  double x = 0;
  if (guikit::field_get_real(F_Lambda, x)) s.wavelength = static_cast<float>(x);
  else error = true;
  bool on = true;
  guikit::field_get_check(F_Centred, on);
  s.centred = on;
  s.centred_letter = on ? 'Y' : 'N';
  int entry = 0;
  guikit::field_get_option(F_System, entry);
  // Entry 2 gives 'O'. No selection gives a blank, for which System_Range returns an empty range
  // and no group is tested.
  s.crystal_system = entry >= 1 && entry <= 6 ? System_Letters[entry - 1] : ' ';
  s.reflection_file = trimmed(left_adjusted(field_text(F_File, 256)));
  // This has to be read again for each run, because Check_Space_Groups replaces the percentage in
  // s.threshold by an intensity.
  if (guikit::field_get_real(F_Threshold, x)) s.threshold = static_cast<float>(x);
  else error = true;
  int format = 0;
  guikit::field_get_option(F_Format, format);
  if (format >= 1 && format <= 3) {
    s.format_code = format - 1;
    s.powder = false;
    if (guikit::field_get_real(F_Nsigma, x)) s.n_sigma = static_cast<float>(x);
    else error = true;
  } else if (format == 4) {
    s.powder = true;
    if (guikit::field_get_real(F_Angle, x)) s.max_angle = static_cast<float>(x);
    else error = true;
    if (guikit::field_get_real(F_Fwhm, x)) s.fwhm_factor = static_cast<float>(x);
    else error = true;
  }
  if (error || guikit::error_set() || blank(s.reflection_file)) {
    messages::Show_Warning("Please, Check your Input Information. Try again!");
    s.stop_flag = 1;
  }
}

// Puts the chosen path into the form and derives folder, file name, kind and code from it.
// Cancelling or naming something that is not a regular file changes nothing.
void Browse_Reflection_File() {
  auto& s = Check_Settings;
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory,
                           "Reflections File|*.hkl;*.cif|", "Load Reflections File", "", path))
    return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;  // the chosen file must exist
  path = cut(path, 150);
  // Both separators end a folder name: a path typed on the other system
  // still gives its file name.
  const auto sep = path.find_last_of(std::string(1, s.separator) + (s.separator == '/' ? "\\" : "/"));
  if (sep != std::string::npos) s.working_directory = path.substr(0, sep + 1);
  guikit::dialog_select(Check_Dialog);
  guikit::field_put_text(F_File, trimmed(path));
  const std::string name = left_adjusted(sep == std::string::npos ? path : path.substr(sep + 1));
  s.reflection_file = trimmed(name);
  // Lowering the path first makes ".CIF" count as a CIF file too.
  const std::string lower = text::Lower_Case(trimmed(path));
  const auto dot = lower.rfind('.');
  s.cif_file = dot != std::string::npos && lower.substr(dot) == ".cif";
  s.code = trimmed(field_text(F_Code, 40));
  // A code the user has typed is kept. A blank one is taken from the file name up to its first
  // dot, in lower case: "Quartz.hkl" gives "quartz".
  if (blank(s.code)) {
    std::string low = text::Lower_Case(s.reflection_file);
    const auto d = low.find('.');
    s.code = cut(d == std::string::npos ? low : low.substr(0, d), 40);
    guikit::field_put_text(F_Code, s.code);
  }
  Prefill_Check_Fields();
}

// Keeps format, powder flag and enabled fields in step when the user picks another data kind.
// Choosing powder leaves format_code as it was.
void Check_Field_Changed() {
  auto& s = Check_Settings;
  guikit::dialog_select(Check_Dialog);
  int entry = 0;
  guikit::field_get_option(F_Format, entry);
  if (entry >= 1 && entry <= 3) {
    s.format_code = entry - 1;
    s.powder = false;
    Set_Field_States(false);
  } else if (entry == 4) {
    s.powder = true;
    Set_Field_States(true);
  }
}

// Without an installation folder there is no path to build, and the button does nothing.
void Show_Check_Help() {
  const auto& s = Check_Settings;
  const std::string dir = trimmed(s.installation_dir);
  if (dir.empty()) return;
  const std::string sep(1, s.separator);
  const std::string path = s.system_tag == "WIND" ? dir + sep + "Help" + sep + "tarvo_lemis.chm"
                                                  : dir + sep + "Html" + sep + "tarvo_lemis.html";
  guikit::show_help_file(path);
}

void Exit_Check_Dialog() {
  if (messages::Info_Window_Open) {
    messages::Add_Info_Window_Line("   ");
    messages::Add_Info_Window_Line(" Program finished OK!");
    messages::Add_Info_Window_Line("   ");
  }
  guikit::dialog_select(Check_Dialog);
  guikit::dialog_unload();
}

// The fields are filled after loading, since they exist only then. False means the form could not
// be loaded, and the caller leaves without entering its message loop.
bool Show_Check_Dialog() {
  if (!guikit::dialog_load(Check_Dialog)) return false;
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  Put_Check_Fields();
  return true;
}

// True keeps the message loop going and false ends it, which happens for Exit and for a close
// request that is not aimed at the open results window.
bool Handle_Check_Message(int kind, int value1, int value2, int window) {
  switch (static_cast<guikit::Message_Kind>(kind)) {
    case guikit::Message_Kind::Push_Button:
      switch (value1) {
        case F_Browse: Browse_Reflection_File(); break;
        case F_Run:
          Get_Check_Fields();
          if (Check_Settings.stop_flag == 0) Check_Space_Groups();
          break;
        case F_Exit: Exit_Check_Dialog(); return false;
        case F_Help: Show_Check_Help(); break;
        default: break;
      }
      return true;
    case guikit::Message_Kind::Field_Changed:
      if (value1 == F_Format && value2 == F_Format) Check_Field_Changed();
      return true;
    case guikit::Message_Kind::Close_Request:
      // The results window closes alone; the form stays, ready for the next
      // run, which opens the window again.
      if (messages::Info_Window_Open && window == messages::Info_Window_Handle) {
        messages::Close_Info_Window();
        return true;
      }
      return false;
    default: return true;
  }
}

void Space_Group_Check_Dialog() {
  auto& s = Check_Settings;
  s.stop_flag = 0;
  // A keyword file that cannot be used was named in its message: the form
  // opens with what it gave, ready for another file.
  if (!blank(s.keyword_file)) Read_Check_Keywords();
  if (!Show_Check_Dialog()) return;
  // Field messages are switched on after the form is filled and off again when the loop ends.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (!Handle_Check_Message(static_cast<int>(m.kind), m.value1, m.value2, m.window)) break;
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
}

int Space_Group_Check_Main() {
  Init_Check_Settings();
  Read_Check_Command_Line();
  Space_Group_Check_Dialog();
  // Runs read the settings table, so it is freed only after the dialog has returned.
  sg_tables::Free_Setting_Table();
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::spacegroup_check
