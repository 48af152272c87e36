// Empty bodies of the stages their own folders fill; each reports itself to
// the stage trace.
#include "refinement/setup/stage_entries.h"

#include <string>

#include "refinement/control_file/refinement_codes.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/reflections.h"
#include "refinement/setup/setup_run.h"

namespace qv::setup {

namespace {
void mark(const char* name) { detail::Trace(name); }
void mark(const char* name, int a) { detail::Trace(std::string(name) + "(" + std::to_string(a) + ")"); }
void mark(const char* name, int a, int b) {
  detail::Trace(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}
}  // namespace

void Assign_Refinement_Codes() {
  mark("Assign_Refinement_Codes");
  control_file::Assign_Refinement_Codes();
}
void Flag_Fixed_Structures() {
  mark("Flag_Fixed_Structures");
  control_file::Flag_Fixed_Structures();
}
void Prepare_Laue_Reflections() { mark("Prepare_Laue_Reflections"); }
void Correct_Variances_From_File(int n, int) {
  mark("Correct_Variances_From_File", n);
  run_services::Write_Message(" => WARNING: the file corr_var.wgt is not read: variances left unchanged");
}
void List_Data_File_Line(int n) { mark("List_Data_File_Line", n); }
void Write_Summary_Title() { mark("Write_Summary_Title"); }
void List_Pattern_Conditions(int n) { mark("List_Pattern_Conditions", n); }
void List_Job_Options() { mark("List_Job_Options"); }
void List_Pattern_Banner(int n) { mark("List_Pattern_Banner", n); }
void List_Laue_Pattern(int n) { mark("List_Laue_Pattern", n); }
void Check_Point_Limit(int n) { mark("Check_Point_Limit", n); }
void Read_Background_Profiles(int n) { mark("Read_Background_Profiles", n); }
void Set_Starting_Background(int n) { mark("Set_Starting_Background", n); }
void Set_Anomalous_Class(int n) { mark("Set_Anomalous_Class", n); }
void List_Phase_Header(int p) { mark("List_Phase_Header", p); }
void List_Phase_Pattern_Lines(int p, int n) { mark("List_Phase_Pattern_Lines", p, n); }
void Set_Phase_Data(int p) { mark("Set_Phase_Data", p); }
void List_Site_Occupancy(int p) { mark("List_Site_Occupancy", p); }
void List_Phase_Profile(int p, int n) { mark("List_Phase_Profile", p, n); }
void List_Propagation_Vectors(int p) { mark("List_Propagation_Vectors", p); }
void List_Phase_Constraints(int p) { mark("List_Phase_Constraints", p); }
void Set_Phase_Scattering(int p, int n) { mark("Set_Phase_Scattering", p, n); }
void Set_Parameter_Limits() { mark("Set_Parameter_Limits"); }
void Name_Refined_Parameters() { mark("Name_Refined_Parameters"); }
void List_Varied_Parameters() { mark("List_Varied_Parameters"); }
void Apply_Profile_Matching_Irf(int n) { mark("Apply_Profile_Matching_Irf", n); }
void Rescale_Flipping_Ratios(int n) { mark("Rescale_Flipping_Ratios", n); }

}  // namespace qv::setup

namespace qv::setup {
void Generate_Reflections(int n, int, int p) { mark("Generate_Reflections", n, p); }
void Read_Reflections(int n, int, int p) { mark("Read_Reflections", n, p); }
void Generate_Reflections_Dmin(int, int p, std::optional<std::array<std::array<float, 3>, 3>> m) {
  mark(m ? "Generate_Reflections_Dmin+matrix" : "Generate_Reflections_Dmin", p);
}
void Read_Laue_Intensities(int n, int p) { mark("Read_Laue_Intensities", n, p); }
void Read_Int_Data(int n, int p) { mark("Read_Int_Data", n, p); }
}  // namespace qv::setup
