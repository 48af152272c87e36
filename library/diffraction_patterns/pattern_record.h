// The diffraction-pattern record: one observed or calculated powder pattern,
// the allocation of its point arrays, the array modes that free the optional
// ones, and the module's error state.
// Uses: the shared error state, the run time's fixed-length text, the text
// basics (upper case).
//
// Every reader, writer and point utility of the module fills or reads this
// record. The point arrays are std::vector, element i of the pattern at
// index i - 1; a lib::Vector_View made from a field (lib::Vector_View<float>
// x = pattern.x) gives the one-based access the algorithms are written in.
// The meaningful points are 1..npts; an array may be longer than npts (a
// reader allocates for the lines it counted and may keep fewer points).
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "library/core/module_error_state.h"
#include "platform/runtime/fixed_text.h"

namespace qv::diffraction_patterns {

// The largest single-precision real: ymin and ymax of a pattern without points.
constexpr float Largest_Real = 3.4028235e38f;

// The fields in their declared order, with their defaults.
struct Diffraction_Pattern_Type {
  runtime::Fixed_Text<180> title;
  // "neutrons_cw", "xrays_cw", "constant_wavelength", "neutrons_tof", "unknown"
  runtime::Fixed_Text<20> kind;
  // "2theta", "TOF", "Distance" or the text of an XYDATA header; users look
  // for "TOF" or "THET" in its upper-cased text.
  runtime::Fixed_Text<20> scat_var;
  runtime::Fixed_Text<40> x_legend;    // "2theta(degrees)", "TOF(micro-seconds)"
  runtime::Fixed_Text<40> y_legend;    // "Intensity (arb. units)"
  runtime::Fixed_Text<20> instrument;  // format code and mode word, or the instrument name
  runtime::Fixed_Text<512> file_name;  // without its directory
  runtime::Fixed_Text<512> file_path;  // the directory, with its trailing separator
  float xmin = 0;
  float xmax = 0;
  float ymin = 0;
  float ymax = 0;
  float monitor = 0;
  float norm_monitor = 0;  // the monitor the intensities were normalised to
  float count_time = 0;
  float step = 0;
  float t_sample = 0;
  float t_setting = 0;
  int npts = 0;
  bool constant_step = false;     // x(i) = xmin + (i - 1) * step
  bool sigma_is_variance = true;  // sigma holds variances; writers take square roots
  // Each flag is true exactly while its array is allocated; n_contrib has none.
  bool has_x = false;
  bool has_y = false;
  bool has_y_calc = false;
  bool has_y_back = false;
  bool has_sigma = false;
  bool has_status = false;
  // The sigmas are the file's own, from a column of it, not the counts that
  // a reader gives a file without one (the plotter then tells the noise
  // from the points' scatter). Cleared by Allocate_Pattern_Arrays.
  bool sigma_given = false;
  // lambda1 (or Dtt1 for time of flight), lambda2 (or Dtt2), the ratio
  // lambda2/lambda1, K-beta; element 5 unused by the module.
  std::array<float, 5> wave{};
  std::vector<float> x;          // abscissae
  std::vector<float> y;          // observed intensities
  std::vector<float> sigma;      // variances or standard deviations of y, per sigma_is_variance
  std::vector<int> status;       // 1 for every point at allocation
  std::vector<float> y_calc;     // calculated profile
  std::vector<float> y_back;     // background
  std::vector<int> n_contrib;    // contributions summed into each point; 0 for none
};

// The module's error state: a flag and a 150-character message.
//
// Messages begin with the text the format defines (" Error reading X,Y,
// Sigma Ycalc in profile DATA file"). A reader that knows the line where it
// failed (its own count of the lines taken, or FindFMT_Line_Number) appends
// " (line N)" to that text, within the 150 characters:
//   " Error in Intensity file, check your instr parameter! (line 12)".
// The caller names the file beside the message.
inline thread_local lib::Module_Error_State Pattern_Error_State;

// Flag false, message blank.
void Reset_Pattern_Error();

// Sets the error state to `message`, followed by " (line N)" when `line` is
// positive. The line number is kept even when the message is long: the
// message is cut first so that the whole suffix fits in the 150 characters.
void Set_Pattern_Error(std::string_view message, int line = 0);

// Sizes every point array for the pattern's points and fills it: y, y_calc,
// y_back, x and sigma with 0.0, status with 1, n_contrib with 0, in that
// order; the six presence flags become true. A given `npts` is stored in the
// record first; without it the stored npts is used. No other field changes
// and the error state is not cleared on success.
// On failure (a count below 1) sets Pattern_Error_State to
// " Attempt to allocate Diffraction_Pattern with 0-dimension " and changes
// no array (npts keeps a count that was passed). When memory runs out the
// record is left with every array freed and its flag false, and the message
// is " Not enough memory to allocate Diffraction_Pattern arrays".
void Allocate_Pattern_Arrays(Diffraction_Pattern_Type& pattern, std::optional<int> npts = std::nullopt);

// Frees the optional arrays that a mode does not need; the mode word is
// upper-cased and its trailing blanks ignored:
//   "DATA"   frees y_calc, y_back, sigma, status
//   "DATAS"  frees y_calc, y_back, status
//   "RIETV"  frees status
//   "GRAPH"  frees y_calc, y_back
// Any other word ("PRF", "DAT") changes nothing and is no error. Never
// allocates; a freed array's flag becomes false.
void Set_Pattern_Arrays_Mode(Diffraction_Pattern_Type& pattern, std::string_view mode);

}  // namespace qv::diffraction_patterns
