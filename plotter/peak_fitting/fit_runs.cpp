/*
 * Answers a call of Fit_TOF_Peaks with status 1 and a not-built message, fitting nothing.
 */
#include "plotter/peak_fitting/fit_runs.h"

#include "library/messages/message_windows.h"

namespace qv::peak_fitting {

void Fit_TOF_Peaks(plot_state::Profile_Info_Type&, plot_state::Diffraction_Pattern_Type&, int& status) {
  status = 1;
  messages::Show_Not_Built("Fit_TOF_Peaks");
}

}  // namespace qv::peak_fitting
