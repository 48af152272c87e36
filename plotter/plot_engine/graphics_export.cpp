/*
 * Redraws the current plot into a graphics file or onto a printer and stamps the program's
 * signature on it. Save_Plot_File and Print_Plot settle the device and the name through dialogs,
 * then both go through hard_copy, which hands Hard_Copy_File a drawing callback. Hard_Copy_File
 * does the file handling: it makes a temporary file, draws into it, and puts it in place of the
 * target only after the hard copy has ended well.
 */
#include "plotter/plot_engine/graphics_export.h"

#include <cctype>
#include <string_view>

#include "library/messages/message_windows.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"

namespace qv::plot_engine {

namespace ps = plot_state;

namespace {

// Indexed by the radio choice less one, so the order must match Radio_Export: choice 2 is Svg,
// choice 6 is Metafile.
constexpr guikit::Hardcopy_Device export_devices[6] = {
    guikit::Hardcopy_Device::PostScript, guikit::Hardcopy_Device::Svg, guikit::Hardcopy_Device::Bitmap,
    guikit::Hardcopy_Device::Dxf,        guikit::Hardcopy_Device::Cgm, guikit::Hardcopy_Device::Metafile};

std::string signature() {
  const auto& c = ps::Plotter_Configuration;
  return std::string(c.Program_Name.trimmed()) + " " + std::string(c.Version_Text.trimmed());
}

// The position is in window units, so whole_window_units must have been called before this.
void signature_text() {
  guikit::set_colour(ps::Rgb(0, 0, 255));
  guikit::set_text_justify(guikit::Justify::Right);
  guikit::set_text_angle(0);
  guikit::set_text_font(101, 0, 0.006, 0.015);
  guikit::draw_text(1200.0 - 1200.0 * 0.01, 0.0 + 800.0 * 0.02, signature());
  guikit::set_text_justify(guikit::Justify::Left);
}

bool ends_with_bmp(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold in a non-ASCII name.
  for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tail == ".bmp";
}

// A new temporary file beside `path`, under a name of its own with the
// extension the device reads its kind from ("" with the reason in `why`
// when none can be made).
std::string temporary_name(guikit::Hardcopy_Device device, const std::string& path, std::string& why) {
  std::string suffix = ".part";
  // The temporary name has to carry the final kind, since the later rename does not convert the
  // contents: "plot.BMP" gets ".part.bmp", and "plot" or "plot.png" gets ".part.png".
  if (device == guikit::Hardcopy_Device::Bitmap) suffix += ends_with_bmp(path) ? ".bmp" : ".png";
  return os::make_file_beside(path, suffix, &why);
}

// The picture (Plot_Redraw) and the signature into a hard copy of `path`.
void hard_copy(guikit::Hardcopy_Device device, const std::string& path) {
  Hard_Copy_File(device, path, guikit::Main_Window, [] {
    Plot_Redraw();
    // The redraw sets areas and units of its own, so the window units are set again before the
    // signature, which is drawn last and lies on top.
    whole_window_units();
    signature_text();
  });
}

}  // namespace

void Draw_Corner_Title() {
  whole_window_units();
  signature_text();
}

void Hard_Copy_File(guikit::Hardcopy_Device device, const std::string& path, int window,
                    const std::function<void()>& draw) {
  std::string why;
  const std::string temp = temporary_name(device, path, why);
  if (temp.empty()) {
    messages::Show_Error("Cannot write the graphics file " + path + ": " + why);
    return;
  }
  if (guikit::window_exists(window)) guikit::select_window(window);
  if (!guikit::hardcopy_begin(device, temp)) {
    // The temporary file already exists at this point, so it is removed before the failure is
    // shown.
    os::delete_file(temp);
    messages::Show_Error("Cannot write the graphics file " + path + ": " + guikit::error_message());
    guikit::clear_error();
    return;
  }
  draw();
  const bool written = guikit::hardcopy_end();
  if (!written) os::delete_file(temp);
  // The replacement is tried only when the hard copy ended well. The message tells the cases
  // apart: the kit's own error for a failed write, a fixed text for a failed replacement.
  if (!written || !os::replace_file_with(path, temp)) {
    messages::Show_Error("Cannot write the graphics file " + path + ": " +
                         (written ? std::string("the name cannot be given to it") : guikit::error_message()));
    guikit::clear_error();
  }
}

void Save_Plot_File() {
  const auto& cfg = ps::Plotter_Configuration;
  if (!guikit::dialog_load(Dialog_Export)) return;
  if (!runtime::Text_Equal(cfg.OS_Code.view(), "WIND")) guikit::field_set_state(Radio_Export[5], guikit::Field_State::Disabled);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  int choice = 0;
  // choice stays 0 unless the dialog was left with OK, so the range test below also ends a
  // cancelled export. The radio is read before the dialog is unloaded.
  if (guikit::dialog_exit_button() == guikit::Button_Ok) guikit::field_get_radio(Radio_Export[0], choice);
  guikit::dialog_unload();
  if (choice < 1 || choice > 6) return;
  const guikit::Hardcopy_Device device = export_devices[choice - 1];
  Export_File_Name = "filename";
  std::string name;
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, "Saving Graphics|*.*|", "Exporting Graphics",
                           Export_File_Name.trimmed(), name))
    return;
  Export_File_Name = name;
  std::string chosen(Export_File_Name.trimmed());
  guikit::hardcopy_options_dialog(device, chosen);
  Export_File_Name = chosen;
  // The blank test comes after the options dialog because that dialog may change the name.
  if (Export_File_Name.is_blank()) {
    messages::Show_Error("Incorrect Filename ");
    return;
  }
  hard_copy(device, std::string(Export_File_Name.trimmed()));
}

void Print_Plot() {
  const auto os = ps::Plotter_Configuration.OS_Code.trimmed();
  Print_File_Name = "filename.ps";
  if (os == "LINU" || os == "MACO") {
    std::string name(Print_File_Name.trimmed());
    guikit::hardcopy_options_dialog(guikit::Hardcopy_Device::PostScript, name);
    Print_File_Name = name;
    if (Print_File_Name.is_blank()) {
      messages::Show_Error("Incorrect Filename");
      return;
    }
    hard_copy(guikit::Hardcopy_Device::PostScript, std::string(Print_File_Name.trimmed()));
  } else if (os == "WIND") {
    std::string name;
    // The dialog supplies the printer's name, so nothing is proposed; a refusal or an empty name
    // ends the print without an error box.
    if (!guikit::hardcopy_options_dialog(guikit::Hardcopy_Device::Printer, name) || name.empty()) return;
    hard_copy(guikit::Hardcopy_Device::Printer, name);
  } else {
    messages::Show_Error("Error detecting the Operating System");
  }
}

}  // namespace qv::plot_engine
