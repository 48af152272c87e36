/*
 * Sends the current chart to a file, either through the print dialog or as a graphics export. Both
 * ways settle the final path first, ask before replacing a file, and then have the plot engine run
 * the same Draw_Generic_Graph that chooses the chart by its type.
 */
#include "plotter/generic_graphics/generic_print.h"

#include <filesystem>
#include <system_error>

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/windows.h"
#include "plotter/generic_graphics/generic_drawing.h"
#include "plotter/generic_graphics/generic_window.h"
#include "plotter/plot_engine/graphics_export.h"

namespace qv::generic_graphics {

namespace {

namespace gk = guikit;

// Strips blanks only, not tabs; an all-blank name becomes empty, which both callers treat as no
// choice.
std::string trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// A file that exists is replaced only when the user says yes.
bool may_write(const std::string& path) {
  // With an error code exists does not throw; a failed query returns false.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  gk::message_box(gk::Box_Buttons::Yes_No, gk::Box_Icon::Question, 2,
                  "The file " + path + " exists already. Replace it?", "Question");
  return gk::message_box_answer() == gk::Answer_Yes;
}

// The chart into a hard copy of `path`.
void hard_copy(gk::Hardcopy_Device device, const std::string& path) {
  plot_engine::Hard_Copy_File(device, path, Generic_Window, [] { Draw_Generic_Graph(); });
}

}  // namespace

std::string Export_Name(std::string_view chosen, std::string_view format) {
  const std::string name = trim_right(chosen);
  const std::string ext = format == "emf" ? "svg" : std::string(format);
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // Only a dot inside the last path part, and not its first character, starts an extension. With
  // "ps", "/run.1/plot" becomes "/run.1/plot.ps", ".plot" becomes ".plot.ps" and "plot.old"
  // becomes "plot.ps"; "plot.emf" with "emf" becomes "plot.svg".
  if (dot != std::string::npos && dot >= start && dot > start) return name.substr(0, dot + 1) + ext;
  return name + "." + ext;
}

void Print_Generic_Graphics() {
  std::string path = "generic.pdf";
  if (!gk::hardcopy_options_dialog(gk::Hardcopy_Device::Printer, path) || trim_right(path).empty()) return;
  path = trim_right(path);
  if (!may_write(path)) return;
  hard_copy(gk::Hardcopy_Device::Printer, path);
}

void Export_Generic_Graphics(std::string_view format) {
  std::string chosen;
  if (!gk::choose_file(gk::Chooser_Mode::Save, 0, "Graphic Plot File|*.ps; *.emf|", "Export Graphics Files", "",
                       chosen))
    return;
  if (trim_right(chosen).empty()) return;
  const std::string path = Export_Name(chosen, format);
  // Asked about the finished name, since Export_Name may have turned the chosen file into another
  // one.
  if (!may_write(path)) return;
  // Any format other than "emf" is written as PostScript, while its text still becomes the
  // extension.
  hard_copy(format == "emf" ? gk::Hardcopy_Device::Metafile : gk::Hardcopy_Device::PostScript, path);
}

}  // namespace qv::generic_graphics
