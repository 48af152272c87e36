#include "plotter/scattering_variables/xspace.h"

#include "library/messages/message_windows.h"

namespace qv::scattering_variables {

namespace {
void refuse(std::string_view routine) { messages::Show_Not_Built(routine); }
[[maybe_unused]] void refuse(std::string_view routine, bool& error, std::string& message) {
  messages::Refuse_Not_Built(routine, error, message);
}
}  // namespace

void Check_New_Profile_XSpace(plot_state::Diffraction_Pattern_Type&, plot_state::Profile_Info_Type&, bool& error,
                              std::string& message) {
  refuse("Check_New_Profile_XSpace", error, message);
}
void Convert_XSpace(std::string_view, bool& error, std::string& message) {
  refuse("Convert_XSpace", error, message);
}
void Set_Axis_Titles() {}  // the titles stay as the plot engine set them
void Change_Wavelength(bool& error) {
  error = true;
  refuse("Change_Wavelength");
}
void Change_Dtt1_Dtt2(bool& error) {
  error = true;
  refuse("Change_Dtt1_Dtt2");
}

}  // namespace qv::scattering_variables
