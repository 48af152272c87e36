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
  return t;
}

void Install_Plotter_Operations(const Plotter_Operations& table) {
  Operations = table;
  Operations_Installed = true;
}

}  // namespace qv::plotter_shell
