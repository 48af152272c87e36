/*
 * Sets the shared program records to their start-up values and supplies the text helpers that
 * build file paths. The palette is filled once, when the global Palette is initialised, and
 * Init_Program_State leaves it alone when Load_Map_Input calls it for a newly chosen file. The
 * path helpers trim their arguments first, so blank-padded fixed-length texts can be passed
 * directly.
 */
#include "fourier/program_state.h"

#include "fourier/map_window.h"
#include "platform/guikit/system.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"

namespace qv::fourier {

std::array<int, Palette_Size> Default_Palette() {
  std::array<int, Palette_Size> p{};
  p.fill(0);
  p[Palette_Background] = 0xFFFFFF;  // the kit's white page
  p[Palette_Foreground] = 0;         // and black pen
  // The marks of the atoms: on the section red, below it blue, above it green;
  // the vertical axis of the 3-D contour view yellow.
  p[16] = 255;
  p[128] = 255 * 256 * 0 + 128 * 256 + 255 * 65536;
  p[192] = 200 * 256;
  p[60] = 255 + 255 * 256;
  // The isosurface's depth ramp: 83 (nearest) bright to 95 (farthest) dim.
  for (int k = 0; k <= 12; ++k) {
    const int g = 255 - 12 * k;
    // Blue falls by 12 a step, with red at 3/5 and green at 4/5 of it: entry 83 is (153, 204,
    // 255), entry 95 is (66, 88, 111).
    p[static_cast<std::size_t>(83 + k)] = (g * 3 / 5) + 256 * (g * 4 / 5) + 65536 * g;
  }
  return p;
}

// Output_Window, Browser, Settings_File and Program_Dir keep their values, so opening another file
// does not lose them.
void Init_Program_State() {
  auto& m = Model;
  for (Name_Text* t : {&m.Work_Dir, &m.File_Code, &m.Input_File, &m.Atoms_File, &m.Reflections_File, &m.Binary_File,
                       &Ascii_File, &Output_File, &Metafile_Name, &PostScript_Name, &Suite_Dir_Text, &Work_Text})
    t->blank();
  OS_Tag = guikit::operating_system() == guikit::Operating_System::Windows ? "WIND" : "UNIX";
  Dir_Separator = guikit::directory_separator();
  Input_Error = Map_Shown = Settings_Modified = Edit_Cancelled = Input_Modified = Run_Succeeded = false;
  Display_Atoms_Built = false;
  Input_Kind = 0;
  m.Title = "****---- VLumeria Program ----****";
  m.Num_Peaks = 0;
  m.Grid_Dims = {0, 0, 0};
  m.F000 = 0.0f;
  m.F_Scale = 1.0f;
  Density.Map_Limits = {};
  Density.Grid_Step = {};
  m.List_Mode = 0;
  m.Column_Of = {};
  m.Dist_Min = m.Dist_Max = m.Angle_Dist_Max = 0.0f;
}

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

std::string in_directory(std::string_view dir, std::string_view name) {
  const std::string d = trim(dir), n = trim(name);
  if (d.empty()) return n;
  // A directory that already ends in the separator, such as the root, gets no second one.
  if (d.back() == Dir_Separator) return d + n;
  return d + Dir_Separator + n;
}

std::string with_extension(std::string_view name, std::string_view ext) {
  const std::string n = trim(name);
  const auto dot = os::extension_dot(n);
  if (dot == std::string::npos) return n + "." + std::string(ext);
  return n.substr(0, dot + 1) + std::string(ext);
}

}  // namespace qv::fourier
