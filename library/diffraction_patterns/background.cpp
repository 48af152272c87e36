/*
 * Fills y_back, the background curve of a diffraction pattern, in one of three ways: repeated
 * smoothing of the observed intensities, straight lines between given points, or a polynomial in
 * x. The file reader only collects two columns of numbers and hands one or both to the polynomial
 * or point routine, so their checks and messages apply to file input too. Failures travel through
 * the shared Pattern_Error_State, which the public routines clear on entry, so a caller must look
 * at it before starting the next one. Views are indexed from 1 and vectors from 0, hence the many
 * i - 1 subscripts.
 */
#include "library/diffraction_patterns/background.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "library/math/array_utilities.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

// The points that have x, y and (after this) y_back.
int usable_points(Diffraction_Pattern_Type& p) {
  const int n = std::max(0, std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())}));
  // Growing keeps the values already in y_back and gives zeros only to the new tail.
  if (p.y_back.size() < static_cast<std::size_t>(n)) {
    p.y_back.resize(static_cast<std::size_t>(n), 0.0f);
    p.has_y_back = true;
  }
  return n;
}

// The interpolation of Set_Background_From_Points on its own copy of the points.
void interpolate(Diffraction_Pattern_Type& p, std::vector<float> pos, std::vector<float> val) {
  const int np = usable_points(p);
  lib::Vector_View<const float> x(p.x.data(), np);
  lib::Vector_View<float> back(p.y_back.data(), np);
  int n = static_cast<int>(pos.size());
  if (np < 1) return;
  int s0 = 1;
  // pos[0] and pos[n - 1] need at least one point, which the n < 1 check in
  // Set_Background_From_Points guarantees.
  if (pos[0] >= p.xmin) {
    if (p.constant_step) {
      // int((p(1) - xmin)/step + 1.5), kept within the pattern.
      const float s = (pos[0] - p.xmin) / p.step + 1.5f;
      // This is the pattern point nearest pos[0]: with xmin 10, step 0.5 and pos[0] 12.2, s is 5.9
      // and s0 is 5, where x is 12.0. A zero step makes s infinite or NaN, and casting that to int
      // is undefined, so s0 falls back to 1.
      s0 = std::isfinite(s) ? static_cast<int>(std::clamp(s, 1.0f, static_cast<float>(np))) : 1;
    } else {
      s0 = std::max(1, math::Bisect_Locate(x, np, pos[0]));
    }
    for (int i = 1; i <= s0; ++i) back(i) = val[0];
  }
  // Even a single point yields a segment this way: (30, 120) with xmax 90 becomes the pair (30,
  // 120), (90, 120).
  if (pos[static_cast<std::size_t>(n - 1)] <= p.xmax) {
    pos.push_back(p.xmax);
    val.push_back(val[static_cast<std::size_t>(n - 1)]);
    ++n;
  }
  // start carries over between pattern points: with x and the positions both ascending, the
  // segment for x(i + 1) cannot lie before the one found for x(i).
  int start = 2;
  for (int i = s0; i <= np; ++i) {
    // From the second position on: a segment needs the point before it.
    for (int k = std::max(start, 2); k <= n; ++k) {
      const float pk = pos[static_cast<std::size_t>(k - 1)];
      if (pk > x(i)) {
        const float pk1 = pos[static_cast<std::size_t>(k - 2)];
        const float vk = val[static_cast<std::size_t>(k - 1)], vk1 = val[static_cast<std::size_t>(k - 2)];
        // Between (10, 100) and (20, 200) g is 10, so x = 15 gets 100 + 5 * 10 = 150. The point at
        // s0 may lie just below pos[0]; the first segment is then extended backwards to it.
        const float g = std::fabs(pk - pk1) > 1.0e-4f ? (vk - vk1) / (pk - pk1) : 0.0f;
        back(i) = vk1 + (x(i) - pk1) * g;
        start = k - 1;
        break;
      }
    }
  }
}

}  // namespace

void Calc_Background_In_Range(Diffraction_Pattern_Type& p, int iterations, int half_width,
                              std::optional<float> x_low, std::optional<float> x_high) {
  Reset_Pattern_Error();
  const int np = std::max(0, std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())}));
  if (np < 1) {
    Set_Pattern_Error("No Pattern points are defined");
    return;
  }
  // The mean of the neighbours divides by 2w.
  if (half_width < 1 || half_width > np) {
    Set_Pattern_Error("The half-width of the background window must be from 1 to the number of points");
    return;
  }
  const float a = x_low.value_or(p.xmin), b = x_high.value_or(p.xmax);
  lib::Vector_View<const float> x(p.x.data(), np), y(p.y.data(), np);
  int k = 0, i1 = 0, i2 = 0;
  for (int i = 1; i <= np; ++i) {
    if (x(i) >= a && x(i) <= b) ++k;
    if (i1 == 0 && x(i) >= a) i1 = i;
    if (x(i) <= b) i2 = i;
  }
  if (k < 1) {
    Set_Pattern_Error("No background points was determined into the range");
    return;
  }
  if (i1 == i2) {
    Set_Pattern_Error("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  if (i1 > i2) std::swap(i1, i2);
  // Holds only when the range is one unbroken run of points, which the size of work and the copy
  // into it rely on.
  if (i2 - i1 + 1 != k) {
    Set_Pattern_Error("Error in total numbers of points into the defined range");
    return;
  }
  const int w = half_width;
  // Layout: w copies of y(i1), the k intensities at w..w + k - 1, then w copies of y(i2). The
  // padding keeps the window q - w..q + w inside the vector for every inner q.
  std::vector<float> work(static_cast<std::size_t>(k + 2 * w));
  for (int q = 0; q < w; ++q) {
    work[static_cast<std::size_t>(q)] = y(i1);
    work[static_cast<std::size_t>(w + k + q)] = y(i2);
  }
  double sum = 0.0;
  float v = y(i1);
  for (int i = i1; i <= i2; ++i) {
    work[static_cast<std::size_t>(w + i - i1)] = y(i);
    sum += y(i);
    v = std::min(v, y(i));
  }
  const float m = static_cast<float>(sum / k);
  // Cuts strong peaks down before smoothing: a mean of 100 and a minimum of 80 give a limit of
  // 140.
  const float clip = m + 2.0f * (m - v);
  for (float& e : work) e = std::min(e, clip);

  std::vector<float> s(work.size());
  // One pass with w = 1 on 10, 50, 12: the clip is 24 + 2 * 14 = 52, so nothing is cut; the middle
  // becomes (10 + 12) / 2 = 11, and the ends stay 10 and 12 because their neighbour means, 30 and
  // 31, exceed the observed values. Results go to s, so each mean uses only values of the previous
  // pass.
  for (int it = 0; it < iterations; ++it) {
    for (int q = w; q < w + k; ++q) {
      double t = 0.0;
      for (int r = q - w; r <= q + w; ++r)
        if (r != q) t += work[static_cast<std::size_t>(r)];
      const float mean = static_cast<float>(t / (2 * w));
      // Never above the observed intensity, not its clipped value.
      s[static_cast<std::size_t>(q)] = std::min(mean, y(i1 + q - w));
    }
    // The padding must follow the new end values, because s becomes the input of the next pass
    // after the swap.
    for (int q = 0; q < w; ++q) {
      s[static_cast<std::size_t>(q)] = s[static_cast<std::size_t>(w)];
      s[static_cast<std::size_t>(w + k + q)] = s[static_cast<std::size_t>(w + k - 1)];
    }
    work.swap(s);
  }
  // The pattern is modified only from here on, so a failed check above leaves the old background
  // in place.
  usable_points(p);
  std::fill(p.y_back.begin(), p.y_back.begin() + np, 0.0f);
  for (int i = i1; i <= i2; ++i) p.y_back[static_cast<std::size_t>(i - 1)] = work[static_cast<std::size_t>(w + i - i1)];
}

void Set_Background_From_Points(Diffraction_Pattern_Type& p, lib::Vector_View<const float> values,
                                lib::Vector_View<const float> positions, int n) {
  Reset_Pattern_Error();
  if (n < 1) {
    Set_Pattern_Error("No background points to interpolate");
    return;
  }
  if (n > values.size() || n > positions.size()) {
    Set_Pattern_Error("The background points number more than their arrays hold");
    return;
  }
  std::vector<float> pos(static_cast<std::size_t>(n)), val(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    pos[static_cast<std::size_t>(i - 1)] = positions(i);
    val[static_cast<std::size_t>(i - 1)] = values(i);
  }
  // The public signature has the values first, whereas interpolate takes the positions first.
  interpolate(p, std::move(pos), std::move(val));
}

void Set_Background_Polynomial(Diffraction_Pattern_Type& p, float origin, lib::Vector_View<const float> c, int n) {
  Reset_Pattern_Error();
  if (origin == 0.0f) {
    Set_Pattern_Error("The origin of the background polynomial is zero");
    return;
  }
  if (n > c.size()) {
    Set_Pattern_Error("The background coefficients number more than their array holds");
    return;
  }
  const int np = std::max(0, std::min(p.npts, static_cast<int>(p.x.size())));
  std::vector<float>(static_cast<std::size_t>(np), 0.0f).swap(p.y_back);
  p.has_y_back = true;
  for (int i = 0; i < np; ++i) {
    // With origin 50, x = 75 gives t = 0.5, so coefficients 10 and 4 yield 10 + 4 * 0.5 = 12; at x
    // = 50 only c(1) counts.
    const float t = p.x[static_cast<std::size_t>(i)] / origin - 1.0f;
    float sum = 0.0f, power = 1.0f;
    for (int j = 1; j <= n; ++j) {
      sum += c(j) * power;
      power *= t;
    }
    p.y_back[static_cast<std::size_t>(i)] = sum;
  }
}

void Read_Background_File(std::string_view file_name, std::string_view mode, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  std::string name;
  const int unit = Open_Pattern_Input(file_name, " Error opening the file: ", name);
  if (unit < 0) return;
  // Both passes over the file must use this same test, or nd would not match the number of pairs
  // stored.
  auto is_data = [](std::string_view l) {
    return !runtime::Trim_Right(l).empty() && l.find_first_of("!#") == std::string_view::npos;
  };
  Unit_Lines lines{unit, 132};
  std::string line;
  int nd = 0;
  while (lines.next(line) == runtime::Io_Ok)
    if (is_data(line)) ++nd;

  // From here on errors set failed instead of returning, so that the unit is still closed at the
  // end.
  bool failed = false;
  std::vector<float> pos, val;
  try {
    pos.resize(static_cast<std::size_t>(nd) + 1);
    val.resize(static_cast<std::size_t>(nd) + 1);
  } catch (const std::bad_alloc&) {
    Set_Pattern_Error(" Allocation error reading background points");
    failed = true;
  }
  if (!failed && runtime::Rewind_Unit(unit) != runtime::Io_Ok) {
    Set_Pattern_Error(" Error reading background file!");
    failed = true;
  }
  lines.line = 0;
  // i advances only when a pair is stored, so skipped lines use up no slot.
  for (int i = 0; i < nd && !failed;) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(" Error reading background file!", lines.line + 1);
      failed = true;
      break;
    }
    if (!is_data(line)) continue;
    float a = 0, v = 0;
    if (runtime::List_Read_Text(line, {a, v}) != runtime::Io_Ok || !std::isfinite(a) || !std::isfinite(v)) {
      Set_Pattern_Error(" Error reading background file!", lines.line);
      failed = true;
      break;
    }
    pos[static_cast<std::size_t>(i)] = a;
    val[static_cast<std::size_t>(i)] = v;
    ++i;
  }
  if (!failed) {
    const std::string word = text::Upper_Case(mode.substr(0, std::min<std::size_t>(3, mode.size())));
    // The second column is read and checked but not used here. A file without data lines gives a
    // background of zeros, not an error.
    if (word == "POL") {
      Set_Background_Polynomial(p, 50.0f, lib::Vector_View<const float>(pos.data(), nd), nd);
    } else if (word == "INT") {
      if (nd < 1)
        Set_Pattern_Error(" No background points in the file: " + name);
      else
        Set_Background_From_Points(p, lib::Vector_View<const float>(val.data(), nd),
                                   lib::Vector_View<const float>(pos.data(), nd), nd);
    } else {
      Set_Pattern_Error(" Not a valid mode");
    }
    failed = Pattern_Error_State.flag;
  }
  // A close failure is reported only when it would not replace an earlier message.
  if (runtime::Close_Unit(unit) != runtime::Io_Ok && !failed) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace qv::diffraction_patterns
