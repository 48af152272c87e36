#include "library/instruments/add_numors.h"

#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

void fail(const std::string& message) { lib::Set_Error(Numor_Error_State, message); }

}  // namespace

void Add_Numors_To_Pattern(lib::Vector_View<const Numor_Powder_Type> numors, int n, lib::Vector_View<const bool> active,
                           diffraction_patterns::Diffraction_Pattern_Type& pattern, std::optional<float> norm,
                           std::optional<int> /*detector*/, const Detector_Calibration_Type* /*calibration*/,
                           std::optional<bool> /*angles*/, std::optional<bool> /*permute*/) {
  pattern = diffraction_patterns::Diffraction_Pattern_Type{};
  Reset_Numor_Error();
  if (n < 1) {
    fail(" Number of Numors in the List was zero!");
    return;
  }
  const int count = std::min({n, numors.size(), active.size()});
  int first = 0, last = 0;
  for (int i = 1; i <= count; ++i)
    if (active(i)) {
      if (first == 0) first = i;
      last = i;
    }
  if (first == 0) {
    fail(" Number of active Numors in the List was zero!");
    return;
  }
  const Numor_Powder_Type& lead = numors(first);
  if (lead.instrument.is_blank()) {
    fail(" The Instrument name for the first active numor was empty!");
    return;
  }
  pattern.title = std::string(lead.title.trimmed()) + " Numors added from " +
                  runtime::Format_Text("(i7,a,i7)", {lead.numor, " to ", numors(last).numor});
  const std::string code = text::Upper_Case(runtime::Trim_Right(runtime::Adjust_Left(lead.instrument.view())));

  if (code == "Y5R" || code == "Y83") {
    for (int i = first; i <= last; ++i) {
      if (!active(i)) continue;
      const Numor_Powder_Type& r = numors(i);
      if (std::fabs(r.wave - lead.wave) > Same_Wavelength_Tolerance) {
        fail("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
        return;
      }
      const bool has_angle = r.n_frames >= 1 && r.n_values >= 4 && r.frames.size() >= 4;
      const bool lead_angle = lead.n_frames >= 1 && lead.n_values >= 4 && lead.frames.size() >= 4;
      if (!has_angle || !lead_angle) {
        fail("Add_Numors_To_Pattern: numor " + std::to_string(has_angle ? lead.numor : r.numor) +
             " has no frame, so no initial angle");
        return;
      }
      if (std::fabs(r.frame_value(4, 1) - lead.frame_value(4, 1)) > Same_Angle_Tolerance) {
        fail("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
        return;
      }
    }
  }
  if (code != "Y5R" && code != "Y83" && code != "Y5K" && code != "Y1K") return;
  if (norm && *norm != 0) {
    for (int i = first; i <= last; ++i) {
      if (!active(i)) continue;
      const Numor_Powder_Type& r = numors(i);
      if (*norm > 0 && !(r.monitor > 0)) {
        fail("Add_Numors_To_Pattern: numor " + std::to_string(r.numor) + " has no monitor to normalise to");
        return;
      }
      if (*norm < 0 && !(r.time > 0)) {
        fail("Add_Numors_To_Pattern: numor " + std::to_string(r.numor) + " has no counting time to normalise to");
        return;
      }
    }
  }
  fail("Add_Numors_To_Pattern: adding the counts of " + code + " numors onto a pattern is not available");
}

}  // namespace qv::instruments
