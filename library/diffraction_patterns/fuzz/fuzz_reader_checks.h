// What the fuzz targets of the pattern readers check of every read: a
// failure leaves a message that begins with one of the reader's own (any
// message, when none is listed); a
// success leaves a record whose points lie in its arrays, are finite, and
// whose variances are not negative, with ymin and ymax over them.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/diffraction_patterns/pattern_record.h"

namespace qv::diffraction_patterns {

inline void check_read(const Diffraction_Pattern_Type& p, std::initializer_list<std::string_view> messages) {
  if (Pattern_Error_State.flag) {
    const std::string_view m = Pattern_Error_State.message.view();
    bool known = messages.size() == 0 && !Pattern_Error_State.message.is_blank();
    for (std::string_view k : messages) known = known || m.substr(0, k.size()) == k;
    fuzz::require(known, "a failure gives one of the reader's messages");
    return;
  }
  fuzz::require(Pattern_Error_State.message.is_blank(), "success leaves no message");
  fuzz::require(p.npts >= 0, "the point count is not negative");
  if (p.npts == 0) return;
  const auto n = static_cast<std::size_t>(p.npts);
  fuzz::require(p.x.size() >= n && p.y.size() >= n && p.sigma.size() >= n, "the points lie in the arrays");
  fuzz::require(p.has_x && p.has_y && p.has_sigma, "the arrays read are flagged");
  float lo = p.y[0], hi = p.y[0];
  for (std::size_t i = 0; i < n; ++i) {
    fuzz::require(std::isfinite(p.x[i]) && std::isfinite(p.y[i]) && std::isfinite(p.sigma[i]), "points are finite");
    fuzz::require(p.sigma[i] >= 0.0f, "variances are not negative");
    lo = std::min(lo, p.y[i]);
    hi = std::max(hi, p.y[i]);
  }
  fuzz::require(p.ymin == lo && p.ymax == hi, "ymin and ymax are those of the points");
}

}  // namespace qv::diffraction_patterns
