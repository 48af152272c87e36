#include "plotter/peak_fitting/fit_runs.h"

#include <string>

#include "library/messages/message_windows.h"

namespace qv::peak_fitting {

namespace {
void refuse(std::string_view routine) { messages::Show_Not_Built(routine); }
[[maybe_unused]] void refuse(std::string_view routine, bool& error, std::string& message) {
  messages::Refuse_Not_Built(routine, error, message);
}
}  // namespace

void Read_PIK_File(std::string_view, bool& error) {
  error = true;
  refuse("Read_PIK_File");
}
void Set_CW_Fit_Parameters(bool& error) {
  error = true;
  refuse("Set_CW_Fit_Parameters");
}
void Set_TOF_Fit_Parameters(bool& error) {
  error = true;
  refuse("Set_TOF_Fit_Parameters");
}
void Fit_CW_Peaks(plot_state::Profile_Info_Type&, plot_state::Diffraction_Pattern_Type&, int& status) {
  status = 1;
  refuse("Fit_CW_Peaks");
}
void Fit_TOF_Peaks(plot_state::Profile_Info_Type&, plot_state::Diffraction_Pattern_Type&, int& status) {
  status = 1;
  refuse("Fit_TOF_Peaks");
}

}  // namespace qv::peak_fitting
