/*
 * Runs the program from start-up to exit. The start-up resets the shared state, then either loads
 * the file named on the command line or shows the title screen; the loop after it takes one
 * message at a time until Exit_Sequence sets Program_Ending. Menu choices pass through
 * Run_Main_Command to the dialogs, the Fourier run and the map drawing. Those steps report through
 * shared flags (Input_Error, Edit_Cancelled, Run_Succeeded, Input_Modified), so a flag has to be
 * tested right after the step that sets it and before the next step starts.
 */
#include "fourier/main_program.h"

#include "fourier/density_file.h"
#include "fourier/input_dialog.h"
#include "fourier/input_file.h"
#include "fourier/map_window.h"
#include "fourier/menu_states.h"
#include "fourier/program_state.h"
#include "fourier/resources.h"
#include "fourier/run_files.h"
#include "fourier/settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"

namespace qv::fourier {

namespace {

// Colours are packed with red in the low byte, green in the second and blue in the third, so this
// is full blue with no red or green.
constexpr int Blue = 255 * 65536;

// With checked_dir set, a blank Program_Dir ends the call before a path is built from it. The
// "WIND" system tag selects the .chm file, other tags the .html page.
void help_file(bool checked_dir) {
  const std::string dir = trim(Program_Dir.view());
  if (checked_dir && dir.empty()) return;
  const std::string sep(1, Dir_Separator);
  const std::string path = OS_Tag == "WIND" ? dir + sep + "Help" + sep + "fourier.chm"
                                            : dir + sep + "Html" + sep + "fourier.html";
  guikit::show_help_file(path);
}

void show_map_then_title() {
  Show_Density_Map();
  if (OS_Tag == "UNIX") Draw_Title_Screen();
}

}  // namespace

const guikit::Resource_Set& Fourier_Resources() { return ::fourier_resources(); }

int Title_Colour(int background) {
  // The weighted sum is the perceived brightness, from 0 to 255. White gives 255 and keeps Blue; a
  // grey of 100 in each part gives 100, which is under 110, and gets the light blue (130, 190,
  // 255).
  const int r = background & 255, g = (background >> 8) & 255, b = (background >> 16) & 255;
  // Blue on a light page; a light blue on a dark one (a map's black).
  return 0.299 * r + 0.587 * g + 0.114 * b < 110 ? 130 + 190 * 256 + 255 * 65536 : Blue;
}

void Draw_Title_Screen() {
  if (!guikit::window_exists(guikit::Main_Window)) return;
  guikit::select_window(guikit::Main_Window);
  // Area and units both run from 0 to 1, so the text positions and sizes below are fractions of
  // the window and follow its size.
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::set_background_colour(Palette[Palette_Background]);
  guikit::clear_target();
  guikit::set_text_justify(guikit::Justify::Centre);
  guikit::set_colour(Title_Colour(Palette[Palette_Background]));
  guikit::set_font(103);
  guikit::set_text_style(3);
  guikit::set_char_size(0.04, 0.1);
  guikit::draw_text(0.5, 0.6, "VLumeria Program " + std::string(Program_Version));
  guikit::set_text_style(2);
  guikit::set_char_size(0.018, 0.05);
  guikit::draw_text(0.5, 0.5, "A graphical tool for Fourier Maps");
  guikit::draw_text(0.5, 0.45, "(X-ray & Neutron Data)");
  // Font, style, size, colour and justification are put back here, so that later drawing does not
  // inherit the title's settings.
  guikit::set_font(101);
  guikit::set_text_style(0);
  guikit::set_char_size(0.013333, 0.04);
  guikit::set_colour(0);
  guikit::set_text_justify(guikit::Justify::Left);
}

void Show_About_Box() {
  if (!guikit::dialog_load(Dialog_About)) return;
  guikit::field_put_text(1058, Release_Date);
  guikit::field_put_text(1033, Program_Version);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_unload();
}

void Show_Help() { help_file(true); }

void Edit_Input_Page(int page) {
  Edit_Cancelled = false;
  Edit_Fourier_Input(page);
  // A cancelled dialog leaves the menu as it was. After a change, Menu_Plot is disabled too,
  // except for page -1 (the title), which does not touch the data behind the map.
  if (!Edit_Cancelled && Input_Modified) {
    for (int c : {Menu_Fourier_Program, Menu_Save, Menu_Print_File}) Set_Menu_Enabled(c, true);
    if (page != -1) Set_Menu_Enabled(Menu_Plot, false);
  }
}

void New_Fourier_Input() {
  auto& m = Model;
  Edit_Cancelled = false;
  Edit_Fourier_Input(std::nullopt);
  Draw_Title_Screen();
  if (Edit_Cancelled) return;
  // The directory is changed before the write, because the input file name built below carries no
  // work directory of its own.
  if (!m.Work_Dir.is_blank()) os::change_directory(trim(m.Work_Dir.view()));
  const std::string code = trim(m.File_Code.view());
  // What follows the last dot is replaced by "inp": "quartz.cfl" and "quartz" both give
  // "quartz.inp", and "run.2.cfl" gives "run.2.inp".
  const auto dot = code.rfind('.');
  std::string input = code;
  if (dot != std::string::npos) input.resize(dot + 1);
  else input += '.';
  input += "inp";
  m.Input_File = input;
  Input_Kind = 0;
  Write_Fourier_Input();
  if (Input_Error || Edit_Cancelled) return;
  guikit::status_bar_put_text(2, "File: " + trim(m.Input_File.view()));
  for (int c : {Menu_Edit, Menu_Calculations, Menu_Fourier_Program}) Set_Menu_Enabled(c, true);
}

// Both questions come before the main window is closed. Answering no skips that write and the exit
// goes on; Program_Ending, set last, ends the message loop at its next test.
void Exit_Sequence() {
  if (Input_Modified) {
    messages::Ask_Yes_No("Do you want to save the last modifications?");
    if (guikit::message_box_answer() == guikit::Answer_Yes) Write_Fourier_Input();
  }
  if (Settings_Modified) {
    messages::Ask_Yes_No("Do you want to save the present settings?");
    if (guikit::message_box_answer() == guikit::Answer_Yes) Write_Map_Settings("VLUMERIA");
  }
  Read_Last_Directory("write");
  guikit::close_main_window();
  Program_Ending = true;
}

bool Run_Main_Command(int command) {
  switch (command) {
    case Menu_New: New_Fourier_Input(); return true;
    case Menu_Open:
      Load_Map_Input();
      if (!Input_Error && !Edit_Cancelled && Input_Kind > 0) show_map_then_title();
      return true;
    case Menu_Save: Write_Fourier_Input(); return true;
    case Menu_Print_File: Print_Fourier_File(); return true;
    case Menu_Exit:
    case Menu_Quit: Exit_Sequence(); return true;
    case Menu_Title: Edit_Input_Page(-1); return true;
    case Menu_Data_Files: Edit_Input_Page(102); return true;
    case Menu_Cell: Edit_Input_Page(103); return true;
    case Menu_Space_Group: Edit_Input_Page(104); return true;
    case Menu_Atoms: Edit_Input_Page(118); return true;
    case Menu_List: Edit_Input_Page(105); return true;
    case Menu_Fourier_Procedure: Edit_Input_Page(106); return true;
    case Menu_Reflections: Edit_Input_Page(115); return true;
    case Menu_Peaks: Edit_Input_Page(109); return true;
    case Menu_Fourier_Program:
      // Kind 0 reads the density file without a run. Other kinds run the program first, and its
      // density file is read only when the run succeeded.
      if (Input_Kind == 0) {
        if (!Edit_Cancelled && !Input_Error) Read_Density_Binary();
      } else {
        Run_Fourier_Program();
        if (Run_Succeeded) Read_Density_Binary();
      }
      if (Run_Succeeded && !Input_Error) show_map_then_title();
      return true;
    case Menu_Output_Fourier: View_Fourier_Output(); return true;
    case Menu_Plot: show_map_then_title(); return true;
    case Menu_Help_File: Show_Help(); return true;
    case Menu_About: Show_About_Box(); return true;
    default: return false;
  }
}

void Fourier_Map_Start_Up() {
  Program_Ending = false;
  Output_Window = -1;
  // The state is initialised before the argument is looked at, so the name stored in
  // Model.File_Code is not wiped again.
  Init_Program_State();
  Init_Map_Window();
  if (runtime::Command_Argument_Count() >= 1) {
    const std::string a = runtime::Command_Argument(1);
    // The trimmed length is what counts, so padding blanks do not cause a refusal. A name that is
    // too long is not stored, rather than being cut to a different name.
    if (static_cast<int>(trim(a).size()) > Name_Length)
      messages::Show_Error("The file named on the command line is longer than 150 characters: nothing is loaded\n" + a);
    else
      Model.File_Code = a;
  }
  if (!Model.File_Code.is_blank()) {
    Open_Command_Line_File();
    if (!Input_Error) {
      Read_Density_Binary();
      if (!Input_Error) Show_Density_Map();
    }
    if (OS_Tag == "UNIX") Draw_Title_Screen();
  } else {
    Read_Last_Directory();
    Draw_Title_Screen();
  }
}

void Fourier_Map_Message_Loop() {
  while (!Program_Ending) {
    const guikit::Message msg = guikit::next_message();
    switch (msg.kind) {
      case guikit::Message_Kind::Menu_Select: Run_Main_Command(msg.value1); break;
      case guikit::Message_Kind::Push_Button:
        if (msg.value1 == 9) help_file(false);
        break;
      case guikit::Message_Kind::Expose:
      case guikit::Message_Kind::Resize:
        guikit::select_window(guikit::Main_Window);
        // A resize restores the graphics area before the redraw; an expose needs the redraw alone.
        if (msg.kind == guikit::Message_Kind::Resize) Restore_Graphics_Area();
        if (Map_Shown) Show_Density_Map();
        else Draw_Title_Screen();
        break;
      case guikit::Message_Kind::Close_Request:
        if (msg.window == guikit::Main_Window) {
          Exit_Sequence();
        } else {
          // -1 stands for no output window, as set at start-up, and the existence test keeps a
          // window that has already gone from being closed twice.
          if (Output_Window > 0 && guikit::window_exists(Output_Window)) guikit::close_child_window(Output_Window);
          Output_Window = -1;
        }
        break;
      default: break;
    }
  }
}

int Fourier_Map_Main() {
  Fourier_Map_Start_Up();
  Fourier_Map_Message_Loop();
  return 0;
}

}  // namespace qv::fourier
