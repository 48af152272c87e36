// The operations on the loaded profiles that the main window's commands
// call: dialogs of the profile list, arithmetic and smoothing, excluded
// regions, the selections of the offset and scaling drags, the spectral
// wavelengths, the detection dialogs, and the refinement and PDF runs.
// Uses: the plotter's tables, the library's message boxes.
//
// An entry with an error flag and a message sets the flag false on success;
// "Cancelled" in the message means the user left its dialog.
// The smoothing, summation, average, difference, efficiency and
// multiply-shift commands are built (smoothing.cpp, profile_arithmetic.cpp,
// efficiency_correction.cpp), and so are the excluded regions
// (excluded_regions.cpp), the dialogs of the profile list
// (profile_list_dialogs.cpp), the offsets, scalings, shift and
// normalisation (offset_scale.cpp), the spectral-line wavelengths
// (spectral_lines.cpp), the profile player (profile_player.cpp), the
// refinement run (refinement_run.h), the sequential batch
// (sequential_batch.h), the run of the PDF program (pdf_run.h) and its
// input file with dialog 184 (pdf_input.h). The arithmetic, smoothing and efficiency
// commands, the deletion and the player return at once, without a dialog,
// when the list is empty.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "plotter/pattern_operations/pdf_input.h"

namespace qv::pattern_operations {

void ShowProfile_Config();
void Play_Profiles();
void Delete_Profiles();
void Sort_Profiles();
void Shift_Profiles(bool& error, std::string& message);
void Normalize_Profiles_Monitor(bool& error, std::string& message);
void Focus_Profile(bool& error, std::string& message);
void Apply_Efficiency_Correction(bool& error, std::string& message);
void Multiply_Shift_Normalize(bool& error, std::string& message);
void Difference_Profiles(bool& error, std::string& message);
// mode 0 summation, 1 average.
void Sum_Average_Profiles(int mode, bool& error, std::string& message);
void Smooth_Polynomial();
void Smooth_Fourier();
// selected: one entry per loaded profile, 1 = chosen; selection true when
// the mouse step is to follow.
void Offset_Align_Profiles(bool& selection, std::vector<int>& selected, bool& error, std::string& message);
void Scale_X_Profiles(bool& selection, std::vector<int>& selected, bool& error, std::string& message);
void Scale_Y_Profiles(bool& selection, std::vector<int>& selected, bool& error, std::string& message);
void Admin_Excluded_Regions();
void Add_Excluded_Region(float a, float b, bool& error, std::string& message);
void Set_Spectral_Wavelengths();
void Detect_Peaks_Dialog(bool& error, std::string& message);
void Detect_Satellites_Dialog(bool& error, std::string& message);
void Detect_Background_Dialog(bool& error, std::string& message);
void Prepare_Fit_Peaks();

}  // namespace qv::pattern_operations
