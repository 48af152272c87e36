#include "plotter/plotter_shell/operations.h"

#include "plotter/datafiles/plotter_files.h"
#include "plotter/detector_images/detector_mode.h"
#include "plotter/generic_graphics/generic_window.h"
#include "plotter/model3d/model_state.h"
#include "plotter/model3d/model_window.h"
#include "plotter/pattern_operations/pdf_run.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/pattern_operations/sequential_batch.h"
#include "plotter/peak_fitting/fit_runs.h"
#include "plotter/plotter_shell/shell_state.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::plotter_shell {

Plotter_Operations Real_Operations() {
  namespace df = datafiles;
  namespace po = pattern_operations;
  Plotter_Operations t;
  t.Read_Preferences_File = df::Read_Preferences_File;
  t.Load_Recent_Files = df::Load_Recent_Files;
  t.Save_Recent_Files = df::Save_Recent_Files;
  t.Open_Pattern_Files = df::Open_Pattern_Files;
  t.Read_Buffer_File = df::Read_Buffer_File;
  t.Open_Raw_Data_File = df::Open_Raw_Data_File;
  t.Open_Prf_File = df::Open_Prf_File;
  t.Open_Recent_File = df::Open_Recent_File;
  t.Open_Numor_Files = df::Open_Numor_Files;
  t.Open_Instrument_Numors = df::Open_Instrument_Numors;
  t.View_Numor_Header = df::View_Numor_Header;
  t.Detector2D_Main = detector_images::Detector2D_Main;
  t.Model3D_Main = [] {
    model3d::Model3D_State.Program_Web_Address = Home_Page_Address.view();
    model3d::Model3D_Main();
  };
  // The toolbar's sequential view opens the file chooser at once.
  t.Generic_Graphics_Main = [](std::optional<std::string_view> sequential) {
    generic_graphics::Generic_Graphics_Main(sequential ? std::optional<bool>(true) : std::nullopt);
  };
  t.Shift_Profiles = po::Shift_Profiles;
  t.Multiply_Shift_Normalize = po::Multiply_Shift_Normalize;
  t.Sum_Average_Profiles = po::Sum_Average_Profiles;
  t.Offset_Align_Profiles = po::Offset_Align_Profiles;
  t.Scale_X_Profiles = po::Scale_X_Profiles;
  t.Scale_Y_Profiles = po::Scale_Y_Profiles;
  t.Add_Excluded_Region = po::Add_Excluded_Region;
  return t;
}

void Install_Plotter_Operations(const Plotter_Operations& table) {
  Operations = table;
  Operations_Installed = true;
}

}  // namespace qv::plotter_shell
