// The start-parameter dialogs of the constant-wavelength fitter (dialog
// 170) and of the time-of-flight fitter (178), and the fit vector the first
// builds from the fitting job.
// Uses: the plot state's tables, the fit state, the peak shapes'
// quadrature, the resolution-file reader, the kit's dialogs and grids,
// the library's message boxes.
#pragma once

namespace qv::peak_fitting {

// Shows the job in dialog 170 and, on "OK/Start Refinement", writes the
// edited values back into the tables and builds Fit_Vector. `failed` is
// false when the fit may start; true after Cancel, a failed precondition
// (no background point, two points or fewer and no fitting window to
// rebuild the list from, no peak, or fewer than two background points once
// the list is built) or an unreadable wavelength, profile or asymmetry
// field. With two background points or fewer the list is rebuilt: the
// window's corners and, for each two marks, a point in profile 1's valley
// between them, at its level there. Cancel (or closing the dialog) leaves
// the job and the background points as they were before the call. The
// background points are sorted by abscissa, flags and heights moved along,
// before the vector is built.
void Set_CW_Fit_Parameters(bool& failed);

// Fit_Vector from the tables: 9 globals, the N_Background heights, and four
// values per active peak, with their codes; np set; names as
// Set_CW_Parameter_Names gives them.
void Fill_CW_Fit_Vector();

// Names of the constant-wavelength vector: the switch that makes codes
// free-parameter numbers off, every name blanked, then "Ka2/Ka1-ratio" ...
// "X-PV", "background_<i>" and per active peak k "Bragg_Pos_<k>",
// "Intensity_<k>", "Shf_Gamma_<k>", "Shf_EtaPV_<k>".
void Set_CW_Parameter_Names(int n_background, int n_active);

// Dialog 178, the same design for time of flight. At opening: after an
// automatic detection D2tof becomes 5000 and Sig-1 an estimate from the
// marks' widths (their shifts then cleared); every background flag becomes
// 1; Alpha and Beta below 1e-4 become 0.7 and 0.3. On OK a D2tof below 10
// becomes 6000; an unreadable global value (or D2tof) keeps the dialog open
// with "Profiles values were undefined! Please check it!". Preconditions
// and Cancel as dialog 170: Cancel also undoes the changes made at opening.
void Set_TOF_Fit_Parameters(bool& failed);

// Dialog 170 and its fields.
constexpr int Dialog_CW = 170;
constexpr int Field_Cycles = 1612;
constexpr int Radio_None = 1621, Radio_IRF = 1622, Radio_IPC = 1623;
constexpr int Grid_Background = 1624, Grid_Wave = 1614, Grid_Profile = 1615, Grid_Asym = 1619, Grid_Peaks = 1625;
constexpr int Field_IRF_File = 1632, Button_Load_IRF = 1050;
constexpr int Box_Plot_Peaks = 1738, Box_Save_Pattern = 1737;

// Dialog 178 and its fields.
constexpr int Dialog_TOF = 178;
constexpr int Field_TOF_Cycles = 1051, Field_D2tof = 1631, Field_TOF_IRF_File = 1035;
constexpr int Grid_TOF_Background = 1052, Grid_TOF_Globals = 1053, Grid_TOF_Peaks = 1630;

}  // namespace qv::peak_fitting
