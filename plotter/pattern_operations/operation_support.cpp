/*
 * Small services for the commands that work on the profile list: type tests, appending a copy,
 * recomputing ranges, writing lines to a file and polling for a dialog. The two range functions
 * differ in reach: Set_Y_Range takes every element of y, Set_Ranges_From_Points only the points
 * counted by Point_Count. List_Has_Room has to be asked before Append_Copy_Of, which raises the
 * count without a test of its own.
 */
#include "plotter/pattern_operations/operation_support.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/diffraction_patterns/pattern_record.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/datafiles/file_writing.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

bool Type_Is(int k, std::string_view type) {
  return runtime::Trim_Right(ps::Profile_Info(k).origin.view()) == type;
}

bool Is_Calculated(int k) { return Type_Is(k, "PRF") || Type_Is(k, "MONO"); }

std::string Profile_Name(int k) { return std::string(ps::Profile_Info(k).profile_file.trimmed()); }

bool List_Has_Room(std::string& message) {
  if (ps::nperfiles < ps::Max_Profiles) return true;
  message = List_Full_Message;
  return false;
}

// With four profiles in the list, a copy of profile 2 goes to slot 5 and 5 is returned.
int Append_Copy_Of(int k) {
  const int n = ++ps::nperfiles;
  ps::Copy_Profile_Pattern(ps::Profile_Pattern.read(k), ps::Profile_Pattern(n));
  ps::Profile_Pattern.copy_grid_stamp(k, n);
  ps::Copy_Profile_Info(ps::Profile_Info(k), ps::Profile_Info(n));
  return n;
}

void Set_Y_Range(ps::Diffraction_Pattern_Type& p) {
  // Eight running extremes side by side (each a < b ? a : b, which the
  // vector units do in one step), then the smaller of them. Only a zero can
  // come out with another bit pattern than one running extreme would give
  // (-0 and 0 compare equal, and the first of them met is kept): that case
  // takes the first zero of y.
  constexpr int Lanes = 8;
  const float* y = p.y.data();
  const std::size_t n = p.y.size();
  float lo[Lanes], hi[Lanes];
  for (int l = 0; l < Lanes; ++l) {
    lo[l] = diffraction_patterns::Largest_Real;
    hi[l] = -diffraction_patterns::Largest_Real;
  }
  std::size_t i = 0;
  for (; i + Lanes <= n; i += Lanes)
    for (int l = 0; l < Lanes; ++l) {
      const float v = y[i + static_cast<std::size_t>(l)];
      lo[l] = v < lo[l] ? v : lo[l];
      hi[l] = v > hi[l] ? v : hi[l];
    }
  float a = diffraction_patterns::Largest_Real, b = -diffraction_patterns::Largest_Real;
  for (int l = 0; l < Lanes; ++l) {
    if (lo[l] < a) a = lo[l];
    if (hi[l] > b) b = hi[l];
  }
  // Takes the elements left after the last full block: with 19 values the blocks cover 0 to 15 and
  // this loop 16 to 18. A comparison with NaN is false, so NaN never replaces an extreme.
  for (; i < n; ++i) {
    if (y[i] < a) a = y[i];
    if (y[i] > b) b = y[i];
  }
  // An extreme equal to zero can only have come from y, so the search finds an element and the
  // pointer may be read.
  if (a == 0.0f || b == 0.0f) {
    const float* zero = std::find(y, y + n, 0.0f);
    if (a == 0.0f) a = *zero;
    if (b == 0.0f) b = *zero;
  }
  p.ymin = a;
  p.ymax = b;
}

int Point_Count(const ps::Diffraction_Pattern_Type& p) {
  // With npts 100, 100 x values and 90 y values the result is 90; a negative npts counts as 0.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(p.npts, 0)), p.x.size(), p.y.size()});
  return static_cast<int>(n);
}

void Set_Ranges_From_Points(ps::Diffraction_Pattern_Type& p) {
  const int n = Point_Count(p);
  const auto range = [n](const std::vector<float>& v, float& lo, float& hi) {
    // The flag lets the first finite value set both ends, without start values that could pass for
    // data. x and y are scanned separately, so a point with a NaN y still counts for the x range.
    bool any = false;
    float a = 0, b = 0;
    for (int i = 0; i < n; ++i) {
      const float t = v[static_cast<std::size_t>(i)];
      if (!std::isfinite(t)) continue;
      if (!any || t < a) a = t;
      if (!any || t > b) b = t;
      any = true;
    }
    if (any) {
      lo = a;
      hi = b;
    }
  };
  range(p.x, p.xmin, p.xmax);
  range(p.y, p.ymin, p.ymax);
}

bool Write_Lines_Atomically(std::string_view path, const std::vector<std::string>& lines) {
  datafiles::Text_File_Writer w;
  if (!w.open(path)) return false;
  for (const std::string& l : lines) w.line(l);
  return w.commit();
}

guikit::Message Next_Dialog_Message(void (*expose)()) {
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
      // The expose is consumed even when no callback is given. Other messages go back whatever
      // their window, so the caller has to test it.
      if (expose != nullptr) expose();
      continue;
    }
    return m;
  }
}

}  // namespace qv::pattern_operations
