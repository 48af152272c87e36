// The point tables that the user builds with the mouse on the main plot
// and that the automatic detection, the peak files and the built-in
// profile fitting fill and read: the background points, the selected peaks
// and the fitting job (its peak table, its window and its parameters), with
// the operations that insert, delete and clear entries.
// Uses: the profile list (profile 1 for the width of a fitting peak), the
// plot limits (the deletion tolerances), the pattern module's peak width,
// the bisection search, the library's message boxes, the kit's status bar.
//
// Reals are single precision in the plot's user units. The counts say how
// many leading entries are in use; entries beyond them keep what they last
// held. The fitting programs know these tables by other names: their peak
// marks (Peak_Marks) are Selected_Peak_List, their background points
// (Background_Points) Background_Point_List, their job (Peak_Fit_Tables)
// Peak_Mark_Table with Peak_Table its records, Fit_Window its
// Fitting_Range, N_Peaks its count, Fit_Cycles fit_cycles and Fit_Done
// fit_result_available.
#pragma once
#include <array>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

constexpr int Max_Table_Points = 300;

struct Background_Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Ascending in x after every insertion by the mouse.
struct Background_Point_List_Type {
  int count = 0;
  std::array<Background_Point, Max_Table_Points> point{};  // point i at [i - 1]
  bool insert = false;  // "Insert point"
  bool remove = false;  // "Delete point"
};
inline Background_Point_List_Type Background_Point_List;

struct Selected_Peak {
  float position = 0.0f;
  float intensity = 0.0f;
  float background = 0.0f;  // under the peak
};

// Ascending in position after every insertion by the mouse; written to the
// peak files for the indexing programs.
struct Selected_Peak_List_Type {
  int count = 0;
  std::array<Selected_Peak, Max_Table_Points> peak{};
  bool insert = false;  // "Insert peak"
  bool remove = false;  // "Delete peak"
};
inline Selected_Peak_List_Type Selected_Peak_List;

// One peak of the fitting job. The mouse side (position flag, half-maximum
// point, width, width flag) and the fitting side share the record. Code 1
// of the mouse routines is Active and codes 2 to 7 are Flags 1 to 6; the
// mouse's "fourth value" is Spare_1.
struct Fit_Peak_Record {
  runtime::Fixed_Text<10> Label;
  float Position = 0.0f;
  float Intensity = 0.0f;  // as clicked: the top of the peak, background included; after a fit the integrated intensity
  float Spare_1 = 0.0f;    // not used by the fitters
  float Shift_Alpha = 0.0f;
  float Shift_Beta = 0.0f;
  float Shift_Width = 0.0f;  // constant wavelength: of the FWHM; time of flight: of sigma
  float Shift_Eta = 0.0f;
  float Spare_2 = 0.0f;
  int Active = 1;                         // 1 takes part in the fit, 0 skipped
  std::array<int, 6> Flags{1, 1, 1, 0, 0, 0};  // refinement flags, in the file's column order
  bool position_flag = false;  // entered with the mouse
  float hm_x = 0.0f;           // left half-maximum abscissa: position - width / 2
  float hm_y = 0.0f;           // half-maximum level: halfway between background and top
  float width = 0.0f;          // full width at half maximum
  bool width_flag = false;     // the width fields hold an estimate from the mouse
  // Intensity holds an area (read from a peak file, refined, or made from
  // the mark's top and width by the fitting dialog), not a clicked top.
  bool start_is_area = false;
  // Put in by a click of the profile-fitting tool (a peak the user asked
  // for, not one the detection or a fit found).
  bool clicked = false;
};

// The two background points that bound the fitting window; the background
// under it is the straight line between them.
struct Fitting_Range_Type {
  float x_lo = 0.0f, y_lo = 0.0f;
  bool lo_chosen = false;
  float x_hi = 0.0f, y_hi = 0.0f;
  bool hi_chosen = false;
};

// The fitting job, one instance for the program's run.
struct Peak_Mark_Table_Type {
  int count = 0;  // peaks in use, in the order they were added
  std::array<Fit_Peak_Record, Max_Table_Points> record{};
  Fitting_Range_Type Fitting_Range;
  int fit_cycles = 30;
  bool fit_result_available = false;  // a fit has produced its calculated pattern
  bool Fit_Tables_Ready = false;      // the table holds a fitting job (the commands' Fit_Peaks_Prepared)
  runtime::Fixed_Text<150> Pik_Title;
  int N_Background = 0;  // background points used by the fit
  std::array<int, Max_Table_Points> Background_Flags{};
  float Ka2_Ratio = 0.0f;
  int Ka2_Ratio_Flag = 0;
  float Asym_SL = 0.0f, Asym_DL = 0.0f;
  int Asym_SL_Flag = 0, Asym_DL_Flag = 0;
  // Constant wavelength U, V, W, Z, Eta0, X; time of flight Alpha, Beta,
  // Sig-2, Sig-1, Sig-0, Eta.
  std::array<float, 6> Profile_Globals{};
  std::array<int, 6> Profile_Global_Flags{};
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  float Lambda_Ratio = 1.0f;
  float D2tof = 0.0f;
  int Pik_Inte = 0, Pik_Inst = 0, Pik_Jobt = 0;
  bool Pik_Loaded = false;
  bool Write_IRF = false;
  bool Show_Peak_Profiles = false;
  bool Report_Done = false;
  bool Asym_On = false;
  bool No_DL = false;
  // Set by the dialogs; no fitting run acts on them yet.
  bool Write_IPC = false;
  bool Save_Calculated_Pattern = false;
  // Set by the commands after an automatic detection or the fitting
  // preparation, cleared with the peak marks; the time-of-flight dialog
  // reads and clears it, and the constant-wavelength fit (which grows the
  // model of such a job from its residuals).
  bool Peaks_Just_Detected = false;
};
inline Peak_Mark_Table_Type Peak_Mark_Table;

// One point of Background_Point_List. Insert alone: appends (x, y) and sorts
// the points by x; at 300 points the error box "The limit number of
// background points has been attained!" and no change. Delete alone:
// removes the first point (in list order) within 1 % of the plot window's
// width in x and 1 % of its height in y (strict), else the error box "No
// background point found in this position for removing". Both or neither:
// nothing.
void Insert_Delete_Background_Point(float x, float y, bool insert, bool remove);

// One peak of Selected_Peak_List. Insert alone: appends (x, y, b) and sorts
// by position; b is the mean background of the neighbours the bisection
// finds (left of every peak the first two, beyond the last the last one);
// in an empty list, the straight-line value of the background points at x
// when there are two or more of them, else 0. At 300 peaks the error box
// "The limit number of peaks has been attained!". Delete alone: removes the
// first peak within 1 % of the plot window's width in x, else "No peaks
// found in this position for removing".
void Insert_Delete_Peak(float x, float y, bool insert, bool remove);

// One click of the profile-fitting tool: the lower limit of Fitting_Range,
// then the upper one (refused, with its two-line error box, when it is not
// right of the lower one), then peaks added or removed inside the window.
// A click within 0.001 of the window's width of a peak takes it out; else
// a peak is added. With no_width false its width is estimated on profile 1
// above the background under the click (the line of the background points
// when there are more than two, else that of the window's corners; a
// failed estimate changes nothing, silently); with it true (time of
// flight) only the position, the intensity and the position flag are set.
// A job made from the peak marks (the marks not empty) has its marks
// follow: a peak added gets a mark, a peak removed takes the mark nearest
// it. The status texts go to part 1 of the main window's status bar.
void Select_Fit_Peak(float x, float y, bool no_width);

// Empties Peak_Mark_Table: every record blank (Active 1, Flags 1, 1, 1, 0,
// 0, 0), the count 0, fit_cycles 30, Fitting_Range cleared, and the job's
// parameters, flags and state zero or false. The two point lists stay.
void Clear_Peak_List();

// The straight-line value of the background points at x (the segment of
// the neighbouring points, the end segments continued beyond the ends); 0
// with fewer than two points.
float Background_Line_At(float x);

}  // namespace qv::plot_state
