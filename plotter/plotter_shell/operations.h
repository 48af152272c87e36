// The operations of the plotter's neighbouring parts that the shell's
// commands reach through one table: the program installs the real ones
// (Install_Plotter_Operations), a test installs recorders in their place.
// The other parts' routines that the shell's tests drive for real (the file
// writers, the x-space conversions, most dialogs of the pattern operations,
// the windows' handlers) are called directly.
// Uses: the plotter's profile records.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/plot_state/profile_list.h"

namespace qv::plotter_shell {

using Plain_Operation = std::function<void()>;
// Sets the error flag (false on success) and the message ("Cancelled" when
// the user left the dialog).
using Reported_Operation = std::function<void(bool& error, std::string& message)>;
using Flag_Operation = std::function<void(bool& error)>;
using Selection_Operation =
    std::function<void(bool& selection, std::vector<int>& selected, bool& error, std::string& message)>;
using Fit_Operation =
    std::function<void(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status)>;

struct Plotter_Operations {
  // Files.
  std::function<void(std::string_view kind, bool& error, std::string& message, std::string& file_written)>
      Write_Peak_File;
  // Windows with their own loops, dialogs of other parts.
  Plain_Operation Detector2D_Main, Model3D_Main;
  std::function<void(std::optional<std::string_view> sequential)> Generic_Graphics_Main;
  // Scattering variables.
  std::function<void(plot_state::Diffraction_Pattern_Type& pattern, plot_state::Profile_Info_Type& info, bool& error,
                     std::string& message)>
      Check_New_Profile_XSpace;
  // Pattern operations.
  Plain_Operation Prepare_Fit_Peaks;
  Reported_Operation Shift_Profiles, Multiply_Shift_Normalize;
  std::function<void(int mode, bool& error, std::string& message)> Sum_Average_Profiles;
  Selection_Operation Offset_Align_Profiles, Scale_X_Profiles, Scale_Y_Profiles;
  std::function<void(float a, float b, bool& error, std::string& message)> Add_Excluded_Region;
  std::function<void(std::string& arguments, bool& error, std::string& message, std::vector<std::string>& items)>
      Make_Sequential_Batch;
  Flag_Operation Run_Refinement_Program;
  std::function<void(std::string_view cfl_file, bool& error)> Run_PDF_Program;
  // Fitting.
  std::function<void(std::string_view file, bool& error)> Read_PIK_File;
  Flag_Operation Set_CW_Fit_Parameters, Set_TOF_Fit_Parameters;
  Fit_Operation Fit_CW_Peaks, Fit_TOF_Peaks;
};

// The table the shell calls; empty until installed.
inline Plotter_Operations Operations;
inline bool Operations_Installed = false;

// The real operations of the neighbouring parts.
Plotter_Operations Real_Operations();
// Installs a table (the real one by default).
void Install_Plotter_Operations(const Plotter_Operations& table = Real_Operations());

}  // namespace qv::plotter_shell
