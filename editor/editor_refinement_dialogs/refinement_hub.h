// The Refinement Information dialog (dialog 104): the job's refinement
// controls (cycles, convergence, relaxation factors, the convergence option
// Dum, reflection ordering Ias), and one page per pattern (weighting, data
// reduction) and per phase (1 to 8) whose buttons open the dialogs of that
// pattern or phase. Opened from the main window.
// Uses: the dialogs of this folder, the atoms dialogs, the profile dialogs
// through the table the program installs, the editor's model, the kit, the
// message windows, the help pages.
#pragma once
#include <functional>

namespace qv::editor_refinement_dialogs {

void Edit_Refinement();
// Fill the page of pattern p (1 to 7) or phase n (1 to 8) of the loaded
// dialog 104 from the model and show it.
void Put_Refinement_Pattern_Page(int p);
void Put_Refinement_Phase_Page(int n);

// The dialogs of a phase for one pattern that the phase pages open: the
// profile parameters, the integrated intensities (|Irf| 4), the size and
// strain, the hkl shifts: the program installs them (ViGOL those of
// editor/editor_profile_dialogs). A button whose routine is not installed
// says that it is not built.
struct Profile_Dialogs {
  std::function<void(int phase, int pattern)> Edit_Profile_Params;
  std::function<void(int phase, int pattern)> Edit_Integrated_Intensities;
  std::function<void(int phase, int pattern)> Edit_Size_Strain;
  std::function<void(int phase, int pattern)> Edit_Hkl_Shifts;
};
void Install_Profile_Dialogs(Profile_Dialogs dialogs);

}  // namespace qv::editor_refinement_dialogs
