/*
 * Starts the editor, then waits for window messages and turns menu commands and main-panel buttons
 * into calls on the control-file, dialog and program functions. Start-up has to come first,
 * because the loop works on the window, settings and job it leaves behind. The parts share the
 * editor's shell state: button handlers mark the job as changed there, and the exit path asks
 * about unsaved changes before the window closes. A true result from the command handler means the
 * editor has exited, and this ends the loop.
 */
#include "editor/editor_shell/editor_main.h"

#include "editor/editor_constraint_dialogs/editor_constraint_dialogs.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_pattern_phase_dialogs/editor_pattern_phase_dialogs.h"
#include "editor/editor_refinement_dialogs/editor_refinement_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/general_dialogs.h"
#include "editor/editor_shell/imports_templates.h"
#include "editor/editor_shell/main_window.h"
#include "editor/editor_shell/outside_programs.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"

namespace qv::editor_shell {

namespace es = editor_settings;
namespace em = editor_model;

namespace {

// Ties a menu command number to the extension handed to View_Job_File, so 40029 shows the job's
// "dat" file.
struct Side_View {
  int command;
  const char* ext;
};
// Searched only from the default branch of Run_Command, so a number that has its own case there
// would never reach this table.
constexpr Side_View Side_Views[] = {{40023, "pcr"}, {40029, "dat"}, {40010, "irf"}, {40011, "shp"}, {40019, "cor"},
                                    {40030, "mic"}, {40025, "out"}, {40024, "sum"}, {40026, "bac"}, {40027, "sub"},
                                    {40028, "hkl"}, {40031, "int"}, {40032, "sym"}, {40033, "atm"}, {40034, "dis"},
                                    {40035, "inp"}};

// After an import or a template: menus and buttons only for a job with a
// pattern and a phase.
void after_template() {
  guikit::dialog_select(Main_Panel);
  // With either count at zero the menus and buttons keep the state they had.
  if (em::Run_Dimensions.NPATT > 0 && em::Job_Controls.Nph > 0) {
    Set_File_Menu_State(true);
    Set_Main_Buttons_State(true);
    Show_Status_Line();
  }
}

}  // namespace

void Editor_Start_Up() {
  Read_Command_Line_File();
  // Notes from reading the settings are kept until the main window is open, and only then shown.
  std::vector<std::string> notes;
  es::Read_Editor_Settings(notes);
  Open_Main_Window();
  for (const std::string& n : notes) messages::Show_Error(n);
  Build_User_Tools_Menu();
  // Both start out disabled because Load_Control_File enables them only after a successful
  // reading; with no job path it returns without touching them.
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  // The browser that shows the help is chosen by Show_Help_Page.
  Load_Control_File();
  guikit::dialog_select(Main_Panel);
}

// False means the user cancelled or a wanted save did not happen, and the editor stays open.
// Settings that cannot be written are reported but do not hold up the exit.
bool Exit_Editor() {
  if (!Confirm_Discard_Job()) return false;
  std::string why;
  if (!es::Write_Editor_Settings(why)) messages::Show_Error(why);
  guikit::close_main_window();
  return true;
}

bool Run_Command(int command) {
  switch (command) {
    case 40005:
    case 40012:
      if (Exit_Editor()) return true;
      break;
    case 40006: New_Control_File(); break;
    case 40007: Open_Control_File(); break;
    case 40041: Close_Control_File(); break;
    case 40008: Save_Control_File(); break;
    case 40009: Save_Control_File_As(); break;
    case 40036: Reload_Control_File(); break;
    case 40022: Print_Text_File(); break;
    case 40037: View_Unsaved_Control_File(); break;
    case 40013:
      Run_Refinement_On_Job();
      Update_Side_File_Menu();
      break;
    case 40015:
      Choose_Cif_Structure_File();
      Make_Calculation_Template("cif");
      after_template();
      break;
    case 40017:
      Choose_Shelx_Structure_File();
      Make_Calculation_Template("shelx");
      after_template();
      break;
    case 40018:
      Make_Calculation_Template("");
      after_template();
      break;
    case 40020: es::Show_Help_Page("index.htm"); break;
    case 40021:
      Show_About();
      guikit::dialog_select(Main_Panel);
      break;
    case 40038:
    case 40040: messages::Show_Information("Sorry! This option is under construction!"); break;
    case 40039: Start_Suite_Program("gtoluvern"); break;
    case 40102: Start_Suite_Program("VLumeria"); break;
    case 40045:
      Edit_Resolution_File();
      guikit::dialog_select(Main_Panel);
      break;
    default:
      for (const Side_View& v : Side_Views)
        if (v.command == command) View_Job_File(v.ext);
      break;
  }
  const auto& s = es::Editor_Settings;
  // Reached after built-in commands too, so a tool that shares a number with one would start as
  // well. The second bound stops the walk at Max_User_Tools even if Tool_Count is larger.
  for (int i = 0; i < s.Tool_Count && i < es::Max_User_Tools; ++i) {
    const es::User_Tool& t = s.Tools[static_cast<std::size_t>(i)];
    if (t.Command == command) Start_Program(Command_Words(t.Command_Line));
  }
  return false;
}

// Most dialogs set Job_Changed however they were left. That is only a hint: Confirm_Discard_Job
// also compares the model's fingerprint with the saved one, so a dialog closed without edits
// raises no question.
void Run_Main_Button(int button) {
  auto& st = es::Editor_Shell_State;
  switch (button) {
    case 1002:
      // This dialog reports its own outcome, so the mark is set only when it returns true.
      if (Edit_General_Info()) st.Job_Changed = true;
      break;
    case 1004:
      editor_pattern_phase_dialogs::Edit_Patterns();
      st.Job_Changed = true;
      Show_Status_Line();
      break;
    case 1005:
      editor_pattern_phase_dialogs::Edit_Phases();
      st.Job_Changed = true;
      Show_Status_Line();
      break;
    case 1030:
      editor_refinement_dialogs::Edit_Refinement();
      st.Job_Changed = true;
      break;
    case 1457:
      editor_constraint_dialogs::Edit_Constraints();
      st.Job_Changed = true;
      break;
    case 1006:
      editor_constraint_dialogs::Edit_Restraints();
      st.Job_Changed = true;
      break;
    case 1008:
      editor_constraint_dialogs::Edit_Output_Options();
      st.Job_Changed = true;
      break;
    case 9: es::Show_Help_Page("dialog_main.htm"); return;
    default: return;
  }
  guikit::dialog_select(Main_Panel);
}

int Editor_Message_Loop() {
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // Stored before dispatch, so that code called from the handlers finds the current message in
    // the shell state.
    es::Editor_Shell_State.Last_Message = m;
    switch (m.kind) {
      case guikit::Message_Kind::Menu_Select:
        if (Run_Command(m.value1)) return 0;
        break;
      case guikit::Message_Kind::Push_Button:
        if (m.window == Main_Panel) Run_Main_Button(m.value1);
        break;
      case guikit::Message_Kind::Expose:
      case guikit::Message_Kind::Resize:
        Show_Status_Line();
        Show_Job_Picture();
        guikit::dialog_select(Main_Panel);
        break;
      case guikit::Message_Kind::Close_Request:
        // A refused exit falls through and the loop carries on; close requests for other windows
        // are ignored here.
        if (m.window == guikit::Main_Window && Exit_Editor()) return 0;
        break;
      default: break;
    }
    // Runs after every message that does not end the loop. Whatever the answer, the stamp just
    // seen is kept, so one outside change is asked about once.
    Check_Control_File_Changed();
  }
}

int Control_File_Editor_Main() {
  Editor_Start_Up();
  return Editor_Message_Loop();
}

}  // namespace qv::editor_shell
