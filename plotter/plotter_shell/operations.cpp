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
  t.Write_Peak_File = df::Write_Peak_File;
  t.Check_New_Profile_XSpace = scattering_variables::Check_New_Profile_XSpace;
  t.Prepare_Fit_Peaks = po::Prepare_Fit_Peaks;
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
