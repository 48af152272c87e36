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
  t.Write_Peak_File = df::Write_Peak_File;
  t.Detector2D_Main = detector_images::Detector2D_Main;
  t.Model3D_Main = [] {
    model3d::Model3D_State.Program_Web_Address = Home_Page_Address.view();
    model3d::Model3D_Main();
  };
  // The toolbar's sequential view opens the file chooser at once.
  t.Generic_Graphics_Main = [](std::optional<std::string_view> sequential) {
    generic_graphics::Generic_Graphics_Main(sequential ? std::optional<bool>(true) : std::nullopt);
  };
  t.Check_New_Profile_XSpace = scattering_variables::Check_New_Profile_XSpace;
  t.Prepare_Fit_Peaks = po::Prepare_Fit_Peaks;
  t.Shift_Profiles = po::Shift_Profiles;
  t.Multiply_Shift_Normalize = po::Multiply_Shift_Normalize;
  t.Sum_Average_Profiles = po::Sum_Average_Profiles;
  t.Offset_Align_Profiles = po::Offset_Align_Profiles;
  t.Scale_X_Profiles = po::Scale_X_Profiles;
  t.Scale_Y_Profiles = po::Scale_Y_Profiles;
  t.Add_Excluded_Region = po::Add_Excluded_Region;
  t.Make_Sequential_Batch = po::Make_Sequential_Batch;
  t.Run_Refinement_Program = po::Run_Refinement_Program;
  t.Run_PDF_Program = po::Run_PDF_Program;
  t.Read_PIK_File = peak_fitting::Read_PIK_File;
  t.Set_CW_Fit_Parameters = peak_fitting::Set_CW_Fit_Parameters;
  t.Set_TOF_Fit_Parameters = peak_fitting::Set_TOF_Fit_Parameters;
  t.Fit_CW_Peaks = peak_fitting::Fit_CW_Peaks;
  t.Fit_TOF_Peaks = peak_fitting::Fit_TOF_Peaks;
  return t;
}

void Install_Plotter_Operations(const Plotter_Operations& table) {
  Operations = table;
  Operations_Installed = true;
}

}  // namespace qv::plotter_shell
