// What both peak fitters say of a fit, before and after it: whether a job
// can be fitted as it starts, the values that no sound fit gives, the
// stretches of the window where the residual runs to one side, and the
// result box that tells a sound fit (Information) from an unsound one
// (Warning, naming each fault, in the listing and on the standard output
// too). Each fitter hands in its peaks as these records, the FWHM its own
// shape gives them; the observations are those of Fit_Points.
// Uses: the fit state, the detection's median, the value-and-deviation
// texts, the edit formats, the library's message boxes.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv::peak_fitting {

// A value and its standard deviation as one text without trailing blanks
// (at most 18 characters), and a text right-adjusted in 18 columns (longer
// ones unchanged): the fields of the fitters' final reports.
std::string Value_Sigma(float value, float sigma);
std::string Right_Adjusted_18(const std::string& text);
// An abscissa as the messages give it, in (f10.4), with one blank before it
// where that field is full (a time of flight from 10000 us on).
std::string Position_Text(float x);

// A peak's position past the first or the last of the window's points
// (`first`, `last`): the point it is held at, and the line of the listing
// and the result box that says so for the peak of the given rank.
struct Window_End_Hold {
  float at = 0;
  std::string line;
};
Window_End_Hold Hold_At_Window_End(int rank, float position, float first, float last);

// The positions of the active peaks of the job that a click of the
// profile-fitting tool put in; and, for those of them a fit started from
// (`at_start`) that its job no longer holds (the automatic path took them
// out, as the data do not show them), the line of the listing and the
// result box for each: " The peak clicked in at    37.1200 is not in the
// fit: the data do not show it". A clicked peak the fit moved is matched
// to the nearest one left.
std::vector<float> Clicked_Peaks();
std::vector<std::string> Clicked_Peaks_Taken_Out(const std::vector<float>& at_start);

// An active peak as it starts: position, area and whole FWHM.
struct Start_Peak {
  float position = 0, area = 0, fwhm = 0;
};
// Why a job cannot be fitted as it starts, or "" when it can: no active
// peak or no observation, a peak outside the window's points, a peak whose
// start has no positive FWHM (`width_hint` names what gives it one, as
// "Shift FWHM, or U, V, W, Z"), every area 0, or starts whose peaks give
// nothing at any observation (`peaks_at(i)`: the peaks' sum without
// background at observation i, 1-based, called for i = 1 .. m in order).
// Left to the minimiser, each of these ends at once with nothing fitted and
// would be reported as a fit.
std::string Refuse_Start(const std::vector<Start_Peak>& peaks, const std::function<float(int)>& peaks_at,
                         const std::string& width_hint);

// A fitted active peak: position, area and their deviations, its whole
// FWHM, and the shape entries refined with it, each with the bound its
// deviation may not pass (a width shift the FWHM, a mixing shift 1).
struct Fitted_Peak {
  float position = 0, position_sigma = 0, area = 0, area_sigma = 0, fwhm = 0;
  struct Shape {
    std::string what;  // "width shift", "mixing shift"
    float value = 0, sigma = 0, bound = 0;
    std::string bound_text;  // "the FWHM", "1"
  };
  std::vector<Shape> shapes;
};
struct Fitted_Background {
  float x = 0, height = 0, sigma = 0;
};

// One line per fault that no sound fit gives; none when the fit is sound:
// a negative background height, where the observations are not about 0
// (Values_About_Zero: a background taken off); a negative area, or an area whose
// deviation exceeds it; a position whose deviation exceeds the FWHM; a FWHM
// that is not positive; a shape entry whose deviation passes its bound
// (looked at only while the bound is positive).
std::vector<std::string> Unsound_Values(const std::vector<Fitted_Background>& background,
                                        const std::vector<Fitted_Peak>& peaks);

// Where the residual of Fit_Points runs to one side over a wide range: the
// background or the profile misses the data there, whatever the peaks'
// values say. The residuals are taken in deviations of the noise: the
// fit's sigmas scaled by the scatter of the residuals' second differences
// (which no smooth misfit moves), so that sigmas in other units than the
// counts' neither hide nor make a run. Their means over windows of ten
// FWHM of the peaks (the median of `fwhms`, the positive finite ones; 20
// points at least): a stretch of windows whose every mean lies more than
// one deviation above zero, or below, is reported with its range and its
// largest mean. One line per stretch, at most five and how many more; none
// with fewer than 40 observations or no width.
std::vector<std::string> Residual_Runs(const std::vector<float>& fwhms);

// The result box of a fit: with no fault, "Information Message" with
// `result` (the minimiser's message as the fitter shows it), `notes` and
// the chi-square line; otherwise "Warning Message" with "The fit ended,
// but its result is not sound:", one line per fault, the minimiser's
// message in brackets, `notes` and the chi-square line, and the faults
// appended to the listing and written on the standard output. `eol` ends
// the lines of the box; `notes` brings its own.
void Show_Fit_Result(const std::string& result, const std::vector<std::string>& faults, const std::string& notes,
                     const std::string& chi_line, const std::string& eol, std::vector<std::string>& listing);

}  // namespace qv::peak_fitting
