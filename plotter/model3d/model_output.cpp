/*
 * Sends the model out of its window: to a printer or PostScript file, to a .w3d file, and the user
 * to the program's web page. Printing repeats the window's own rendering between the begin and the
 * end of a hard copy, while saving has the kit write the model it holds. The file names used are
 * kept in Model3D_State, and failures are reported in message boxes.
 */
#include "plotter/model3d/model_output.h"

#include <string>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/w3d_file.h"
#include "platform/os/command_text.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/model3d/model_state.h"
#include "plotter/model3d/model_window.h"
#include "plotter/plot_engine/graphics_export.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::model3d {

namespace ps = plot_state;

namespace {

void information(std::string_view text) {
  guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Information, 1, text, "Information");
}

}  // namespace

void Show_Save_As_Notice() { information("This option is not working presently, please use the W3D option. "); }

void Print_Model3D() {
  auto& s = Model3D_State;
  // Set anew for each print, so a name chosen earlier is not proposed again.
  s.Print_File_Name = "filename.ps";
  const std::string_view os = ps::Plotter_Configuration.OS_Code.trimmed();
  guikit::Hardcopy_Device device = guikit::Hardcopy_Device::PostScript;
  std::string path(s.Print_File_Name.trimmed());
  if (os == "LINU" || os == "MACO") {
    guikit::hardcopy_options_dialog(device, path);
    // The dialog's own result is not looked at; a blank path is what ends the print here.
    if (runtime::Trimmed_Length(path) == 0) {
      messages::Show_Error("Incorrect Filename ");
      return;
    }
  } else if (os == "WIND") {
    device = guikit::Hardcopy_Device::Printer;
    path.clear();  // the printer asks for its own file
  } else {
    messages::Show_Error("Error detecting the Operating System");
    return;
  }
  s.Print_File_Name = path;
  // The page takes the model window's size.
  guikit::select_window(s.Win_Model3D);
  // A refusal with error code 0 ends the print without a message.
  if (!guikit::hardcopy_begin(device, path)) {
    if (guikit::error_code() != 0) messages::Show_Error("The print could not start: " + guikit::error_message());
    return;
  }
  // Both drawings must fall between hardcopy_begin and hardcopy_end to reach the page, and the
  // title comes second so that it lies over the model.
  Render_Model3D();
  plot_engine::Draw_Corner_Title();
  if (!guikit::hardcopy_end()) messages::Show_Error("The print was not written: " + guikit::error_message());
  guikit::select_window(s.Win_Model3D);
}

// "run.2.dat" gives "run.2.w3d" and "model" gives "model.w3d"; a name already ending in ".w3d"
// comes back unchanged. A blank name would give just ".w3d", so the caller tests for that first.
std::string W3D_File_Name(std::string_view chosen) {
  std::string name(runtime::Trim_Right(chosen));
  const std::size_t dot = os::extension_dot(name);
  if (dot == std::string::npos) return name + ".w3d";
  return name.substr(0, dot + 1) + "w3d";
}

void Save_Model3D_W3D() {
  auto& s = Model3D_State;
  information(
      "This option saves the image to the disk as a file with extension .w3d. The file can be visualized with the "
      "utility: 3DView. From 3Dview you can change the orientation and save the image in various formats");
  // The file written is the chosen name's .w3d: another name than the
  // chooser saw is asked about before it is replaced.
  std::string path, file;
  // Handed to the chooser so that it can work out the name that will really be written; a blank
  // choice stays empty instead of becoming ".w3d".
  const auto w3d = [](const std::string& chosen) {
    return runtime::Trimmed_Length(chosen) == 0 ? std::string() : W3D_File_Name(chosen);
  };
  if (!guikit::choose_save_file(0, "Winteracter 3D model files|*.w3d|", "Save 3D model file",
                                s.Model_File_Name.trimmed(), w3d, path, file))
    return;
  // Reached only after a confirmed choice. The name is kept before the write, so the next save
  // proposes it even if this one fails.
  s.Model_File_Name = file;
  if (!guikit_gl::save_model_file(file))
    messages::Show_Error("The 3-D model file " + file + " was not written: " + guikit::error_message());
}

void Open_Web_Site() {
  const auto& browser = ps::Plot_Preferences.environment.browser_program;
  std::vector<std::string> argv = os::split_command_text(browser.trimmed());
  if (argv.empty() || argv[0].empty()) {
    messages::Show_Error("No web browser is set in the preferences: the web site cannot be shown");
    return;
  }
  // The address is added after the splitting, so it stays one argument whatever it contains: a
  // setting of "browser -w" gives three arguments.
  argv.push_back(std::string(Model3D_State.Program_Web_Address.trimmed()));
  const os::Run_Result r = guikit::run_command(argv, 0);
  // Only the start is checked; how the browser ends is not reported.
  if (!r.started())
    messages::Show_Error("The web browser '" + argv[0] + "' could not be started" +
                         (r.reason.empty() ? std::string() : ": " + r.reason));
}

}  // namespace qv::model3d
