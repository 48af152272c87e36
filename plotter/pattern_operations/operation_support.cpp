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

int Append_Copy_Of(int k) {
  const int n = ++ps::nperfiles;
  ps::Copy_Profile_Pattern(ps::Profile_Pattern(k), ps::Profile_Pattern(n));
  ps::Copy_Profile_Info(ps::Profile_Info(k), ps::Profile_Info(n));
  return n;
}

void Set_Y_Range(ps::Diffraction_Pattern_Type& p) {
  float lo = diffraction_patterns::Largest_Real, hi = -diffraction_patterns::Largest_Real;
  for (const float v : p.y) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  p.ymin = lo;
  p.ymax = hi;
}

int Point_Count(const ps::Diffraction_Pattern_Type& p) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(p.npts, 0)), p.x.size(), p.y.size()});
  return static_cast<int>(n);
}

void Set_Ranges_From_Points(ps::Diffraction_Pattern_Type& p) {
  const int n = Point_Count(p);
  const auto range = [n](const std::vector<float>& v, float& lo, float& hi) {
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
      if (expose != nullptr) expose();
      continue;
    }
    return m;
  }
}

}  // namespace qv::pattern_operations
