// What the two peak fitters keep for the program's run beside the fitting
// job of the plot state: the fit vector and the fit conditions that the
// peak file and the dialogs fill, the observations of the current window,
// the reduced chi-square of the last fit, the best chi-square seen by a
// model and the path that writes a text file whole.
// Uses: the least-squares records.
//
// The improvement counter of both fitters is Fit_Conditions.model_calls and
// their Jacobian counter Fit_Conditions.jacobian_calls; neither counter nor
// Best_Chi2 is reset between runs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/least_squares/lsq_types.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::peak_fitting {

// Constant wavelength: 1 ratio, 2-3 S_L and D_L, 4-9 U V W Z Eta0 X, then
// the background heights, then position, intensity, width shift and eta
// shift of each active peak. Time of flight: 1-6 the globals, then the
// background heights, then six values per active peak.
inline least_squares::LSQ_Parameters_Type Fit_Vector;
// From the peak file's switch line: cycles (Ncyc), weighting, corr_threshold
// (Corr), constrained (Constr) and percent.
inline least_squares::LSQ_Control_Type Fit_Conditions;

constexpr int CW_Globals = 9;
constexpr int TOF_Globals = 6;
constexpr int Max_File_Background = 120;

struct Fit_Points_Type {
  int m = 0;
  std::vector<float> Fit_X, Fit_Y, Fit_Sigma, Fit_Ycalc;
  std::vector<float> Fit_Background;  // the background under each observation
  std::vector<float> w;               // 1 / variance
  int n_zero_variance = 0;            // points of the window left out: variance <= 0 or not finite
  int n_dropouts = 0;                 // points of the window left out: no count gives them (Dropout_Points)
  // The noise taken for a pattern without sigmas whose scatter says its
  // points are not counts (in other units, a background taken off,
  // smoothed or interpolated: Select_Fit_Points); of gain and offset 0
  // when the variances are the pattern's own or its counts.
  peak_detection::Noise_Model noise;
  bool noise_from_residuals = false;  // told again by a fit's residuals (Refine_Fit_Gain)
};
inline Fit_Points_Type Fit_Points;
inline float Fit_Chi2 = 0.0f;
// Set by either dialog on OK when it started peaks from the marks'
// estimates (the automatic detection or the mouse): the constant-wavelength
// fit of such a job may hold the widths and mixings that the data do not
// fix, the time-of-flight fit leaves out the peaks the data do not show (a
// user's own job, from a peak file or a fit, keeps its flags and peaks).
// Cleared by the fit.
inline bool Shapes_From_Estimates = false;
inline float Best_Chi2 = 1e30f;

// The number of peaks of the job with Active > 0.
int Active_Peak_Count();

// The job's peak records in order of position (a stable sort: peaks of one
// position keep their order).
void Sort_Records_By_Position();

// The peak marks made to follow the job once a fit has added peaks to it
// or taken peaks out (the automatic path grows and prunes its job): one
// mark for each record, at its position, as high as the fitted curve at
// the window point nearest to it, the background line under it. The start
// dialogs take the job's number of peaks from the marks, so that a fit
// started again goes on from the whole job.
void Marks_Follow_Job();

// The folder of the pattern file (blank: the working directory) and the
// file name that profile 1's record holds, as one path: what the fits name
// their files after.
std::string Fit_Output_Code(const plot_state::Profile_Info_Type& info);
// `name` in the folder of the pattern file, beside it; `name` alone when
// the record has no folder (the working directory).
std::string Fit_Output_Path(const plot_state::Profile_Info_Type& info, std::string_view name);

// The code without its extension: up to the character before the last "."
// of its last path component, or the whole name without trailing blanks
// when that component has no "." or only a leading one.
std::string Code_Stem(std::string_view code);

// The job as it stood before a fit: its tables, background points, vector
// and peak marks, which restore() gives back when the fit fails.
struct Saved_Fit_Job {
  plot_state::Peak_Mark_Table_Type table = plot_state::Peak_Mark_Table;
  plot_state::Background_Point_List_Type points = plot_state::Background_Point_List;
  least_squares::LSQ_Parameters_Type vector = Fit_Vector;
  plot_state::Selected_Peak_List_Type marks = plot_state::Selected_Peak_List;
  void restore() const;
};
// A fit that ended on a chi-square or values that are not finite: the job
// given back as `saved` holds it, the error box that says so, status 1.
void Give_Up_Fit(const Saved_Fit_Job& saved, int& status);

// The plot layout after a fit over observed and calculated values between
// lo and hi (r = hi - lo): the calculation view of profile 1 with its
// calculated curve, difference curve (offset lo - 0.14 r) and one row of
// ticks (from g - 10 g / 28 down to g - 17 g / 28 above the offset, g =
// 0.14 r); the window's y range lo - 0.3 r .. hi + 0.05 r into y_min, y_max.
void Set_Fit_Plot_Layout(float lo, float hi, float& y_min, float& y_max);

// Writes the lines (each followed by "\n") to a temporary file beside
// `path` and renames it over `path`. On failure nothing is replaced, the
// temporary file is removed and the error box names the file; returns false.
bool Write_Text_File(const std::string& path, const std::vector<std::string>& lines);

// The question before a fit replaces a file at `path` that it did not
// write: "PATH already exists. Do you want to replace it?" (Yes, No, No the
// default) in a box "Profile Fitting". True on Yes.
bool Replace_Foreign_Fit_File(const std::string& path);

}  // namespace qv::peak_fitting
