/*
 * Sizes the index ranges of the point generators and refuses a request before anything is
 * allocated or converted to int.
 */
#include "visualiser/reciprocal_geometry/node_limits.h"

#include <cmath>
#include <limits>

#include "library/messages/message_windows.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {

double Node_Range(double s_max, double length) {
  // Written as a negation so that a NaN length also gives infinity, which Accept_Estimate then
  // refuses.
  if (!(length > 0)) return std::numeric_limits<double>::infinity();
  // For s_max = 0.909 and a length of 0.2 the quotient 4.55 rounds to 5 and N is 6.
  return std::round(s_max / length) + 1.0;
}

bool Accept_Estimate(float d_min, double estimate) {
  using reciprocal_input::Input_Status;
  // Tested first because a zero d_min also makes the estimate infinite, and the message would then
  // blame the size.
  if (!(d_min > 0) || !std::isfinite(d_min)) {
    messages::Show_Error(" => d_min must be above zero");
    Input_Status = -1;
    return false;
  }
  if (!(estimate <= static_cast<double>(reciprocal_input::Max_Generated_Points))) {
    const std::string n = std::isfinite(estimate) ? std::to_string(static_cast<long long>(estimate)) : "infinite";
    messages::Show_Error(" => Number of estimated reflections too large (" + n + "): increase d_min");
    Input_Status = -1;
    return false;
  }
  if (!(estimate > 0)) {
    messages::Show_Error("Number of estimated reflections was zero!");
    Input_Status = -1;
    return false;
  }
  return true;
}

}  // namespace qv::reciprocal_geometry
