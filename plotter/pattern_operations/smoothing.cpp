/*
 * Smooths profile intensities in place, by a five-point filter or by a window in frequency space,
 * and finds peaks from the derivative of smoothed data. Both menu commands share dialog 140
 * through smoothing_command, which on OK calls polynomial_work or fourier_work. These choose
 * between profile 1, a new copy of it and the whole list, refuse unsuitable profile types and pass
 * a view of the intensities to the filter. The peak detector smooths a private copy and appends to
 * the shared Selected_Peak_List.
 */
#include "plotter/pattern_operations/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/fft/real_fft.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

// The five-point filter over storage of stride s, without a second copy of
// the data: the values that one block of outputs needs are kept in a small
// buffer before the block is overwritten, and the last four of them carry
// over to the next block.
template <bool Unit>
void sg5(float* p, int n, std::ptrdiff_t s) {
  // The caller must pass n of at least 5: the first four values are read before any check of the
  // length.
  constexpr int Block = 2048;
  float buf[Block + 4];
  // The index is widened before it is multiplied by the stride, so the product is not formed in
  // int.
  const auto at = [p, s](int i) -> float& { return Unit ? p[i] : p[static_cast<std::ptrdiff_t>(i) * s]; };
  // buf[0..3] hold the original values of i-2 .. i+1 of the first output i.
  for (int k = 0; k < 4; ++k) buf[k] = at(k);
  for (int i = 2; i < n - 2;) {
    // The last two points get no output. With n = 5 the first block has i = 2 and e = 3, so len is
    // 1 and the single output at index 2 uses buf[0..4], the originals 0 to 4.
    const int e = std::min(i + Block, n - 2);  // outputs i .. e-1
    const int len = e - i;
    // Originals i+2 .. e+1 behind the four carried ones.
    for (int k = 0; k < len; ++k) buf[4 + k] = at(i + 2 + k);
    if constexpr (Unit) {
      float* out = p + i;
      for (int k = 0; k < len; ++k)
        out[k] = (-3.0f * buf[k] + 12.0f * buf[k + 1] + 17.0f * buf[k + 2] + 12.0f * buf[k + 3] - 3.0f * buf[k + 4]) /
                 35.0f;
    } else {
      for (int k = 0; k < len; ++k)
        at(i + k) = (-3.0f * buf[k] + 12.0f * buf[k + 1] + 17.0f * buf[k + 2] + 12.0f * buf[k + 3] -
                     3.0f * buf[k + 4]) /
                    35.0f;
    }
    // The next block starts at e and needs the originals e-2 to e+1, which lie at buf[len] to
    // buf[len+3]. They cannot be read from the array again, since e-2 and e-1 may already hold
    // smoothed values.
    for (int k = 0; k < 4; ++k) buf[k] = buf[len + k];
    i = e;
  }
}

lib::Vector_View<float> intensities(ps::Diffraction_Pattern_Type& p) {
  // The count is held between 0 and the size of y, so a wrong npts cannot make a filter run past
  // the storage.
  const int n = std::min(std::max(p.npts, 0), static_cast<int>(p.y.size()));
  return lib::Vector_View<float>(p.y.data(), n);
}

// The fields of a profile that a smoothing command made.
void mark_smoothed(int k) {
  auto& info = ps::Profile_Info(k);
  // The title must be built before profile_file is overwritten below, as it quotes the source's
  // name. The origin "SMOO" lets fourier_work accept the profile again later.
  ps::Profile_Pattern(k).title = "Smoothing Fourier of " + info.profile_file.str();
  info.origin = "SMOO";
  info.profile_file = "<smoothing>";
}

// The ratio of the raw intensities of profile 1 to the smoothed ones of
// slot k, one line a point.
void write_efficiency_file(int k) {
  // Profile 1 must still hold its unsmoothed values here, which is why the file is written only
  // when the filter worked on a new copy.
  const auto& raw = ps::Profile_Pattern.read(1);
  const auto& smooth = ps::Profile_Pattern.read(k);
  const int n = std::min({std::max(raw.npts, 0), static_cast<int>(raw.y.size()), static_cast<int>(smooth.y.size())});
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const float r = raw.y[static_cast<std::size_t>(i - 1)], t = smooth.y[static_cast<std::size_t>(i - 1)];
    // A smoothed value of zero or below gives the neutral ratio 1 instead of a division; otherwise
    // raw 110 over smoothed 100 gives 1.1.
    const float ratio = t > 0.0f ? r / t : 1.0f;
    lines.push_back(runtime::Format_Text("(i5,2f14.5)", {i, 0.0f, ratio}));
  }
  if (!Write_Lines_Atomically(Efficiency_File_Name, lines))
    messages::Show_Error("Unable to write the file " + std::string(Efficiency_File_Name));
}

constexpr int Dialog_Smoothing = 140;
constexpr int Field_Prompt = 1329;
constexpr int Field_Window = 1282;
constexpr int Radio_First = 1020;
constexpr int Radio_All = 1021;
constexpr int Check_New_Profile = 1330;
constexpr int Check_Efficiency = 1647;

// A copy of profile 1 appended to the list; 0, with the message shown,
// when the list is full.
int append_copy_of_first() {
  std::string message;
  if (!List_Has_Room(message)) {
    messages::Show_Error(message);
    return 0;
  }
  return Append_Copy_Of(1);
}

void polynomial_work() {
  int choice = 1;
  bool new_profile = false;
  guikit::dialog_select(Dialog_Smoothing);
  guikit::field_get_radio(Radio_First, choice);
  guikit::field_get_check(Check_New_Profile, new_profile);
  // Choice 2 is the whole list; any other value means profile 1. The new-profile box counts only
  // for profile 1, so the loop over the list below always works in place.
  if (choice != 2) {
    if (Is_Calculated(1)) {
      messages::Show_Error("Operation not permitted over this profile type");
      return;
    }
    if (new_profile) {
      const int k = append_copy_of_first();
      if (k == 0) return;
      Smooth_SG5(intensities(ps::Profile_Pattern(k)));
      mark_smoothed(k);
    } else {
      Smooth_SG5(intensities(ps::Profile_Pattern(1)));
    }
    return;
  }
  const int n = ps::Loaded_Profiles();
  for (int k = 1; k <= n; ++k) {
    if (!Is_Calculated(k)) Smooth_SG5(intensities(ps::Profile_Pattern(k)));
    else messages::Show_Error("Profile " + Profile_Name(k) + CR + "is of PRF type. It will be ignored");
  }
}

void fourier_work() {
  guikit::dialog_select(Dialog_Smoothing);
  int c = 0;
  // The window is checked before any profile is copied or changed, so a refused value leaves the
  // list as it was.
  if (!guikit::field_get_int(Field_Window, c) || c < 1 || c > 250) {
    messages::Show_Error("Incorrect value of parameter ");
    return;
  }
  const float pts = static_cast<float>(c);
  int choice = 1;
  bool new_profile = false, efficiency = false;
  guikit::field_get_radio(Radio_First, choice);
  guikit::field_get_check(Check_New_Profile, new_profile);
  guikit::field_get_check(Check_Efficiency, efficiency);
  const auto filter = [pts](int k) {
    auto& p = ps::Profile_Pattern(k);
    const lib::Vector_View<float> y = intensities(p);
    Fourier_Smoothing_Filter(y, y.size(), pts);
  };
  // Stricter than the polynomial command, which refuses only calculated profiles: here the type
  // must be "DATA" or "SMOO".
  const auto accepted = [](int k) { return Type_Is(k, "DATA") || Type_Is(k, "SMOO"); };
  if (choice != 2) {
    if (!accepted(1)) {
      messages::Show_Error("Operation not permitted over this profile type");
      return;
    }
    if (new_profile) {
      const int k = append_copy_of_first();
      if (k == 0) return;
      filter(k);
      mark_smoothed(k);
      if (efficiency) write_efficiency_file(k);
    } else {
      filter(1);
    }
    return;
  }
  const int n = ps::Loaded_Profiles();
  for (int k = 1; k <= n; ++k) {
    if (accepted(k)) filter(k);
    else messages::Show_Error("Profile " + Profile_Name(k) + CR + "is not of DATA type. It will be ignored");
  }
}

// Dialog 140 for both commands; the work runs once on OK.
void smoothing_command(bool fourier) {
  if (ps::Loaded_Profiles() == 0) return;
  if (!guikit::dialog_load(Dialog_Smoothing)) return;
  guikit::field_put_text(Field_Prompt, fourier ? "No. points for Fourier window" : "Select order polynomial");
  const guikit::Field_State radios = ps::Mode_Is("single") ? guikit::Field_State::Disabled : guikit::Field_State::Enabled;
  guikit::field_set_state(Radio_First, radios);
  guikit::field_set_state(Radio_All, radios);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  // The polynomial order is fixed by the five-point formula, so the number field is disabled for
  // that command.
  if (!fourier) guikit::field_set_state(Field_Window, guikit::Field_State::Disabled);
  for (;;) {
    const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog_Smoothing) continue;
    if (m.kind == guikit::Message_Kind::Push_Button) {
      if (m.value1 == guikit::Button_Cancel) break;
      if (m.value1 == guikit::Button_Ok) {
        if (fourier) fourier_work();
        else polynomial_work();
        break;
      }
    } else if (m.kind == guikit::Message_Kind::Field_Changed && m.value1 == m.value2) {
      guikit::dialog_select(Dialog_Smoothing);
      // A new profile can be made only from profile 1, so its box follows the radio choice.
      if (m.value1 == Radio_First) guikit::field_set_state(Check_New_Profile, guikit::Field_State::Enabled);
      if (m.value1 == Radio_All) guikit::field_set_state(Check_New_Profile, guikit::Field_State::Disabled);
    }
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::dialog_select(Dialog_Smoothing);
  guikit::dialog_unload();
}

}  // namespace

void Smooth_SG5(lib::Vector_View<float> y) {
  const int n = y.size();
  // This guard also protects sg5, which reads four values unconditionally.
  if (n < 5) return;
  if (y.stride() == 1) sg5<true>(y.data(), n, 1);
  else sg5<false>(y.data(), n, y.stride());
}

void Fourier_Smoothing_Filter(lib::Vector_View<float> y, int n, float pts) {
  n = std::min(n, y.size());
  if (n < 2) return;
  const float t = 2.0f * static_cast<float>(n) + 2.0f * pts;
  // The bound is tested in floating point because converting a value too large for int is
  // undefined, and it also keeps the doubling of m below within int.
  if (!std::isfinite(t) || t > 1073741824.0f) return;
  const int target = static_cast<int>(t);
  int m = 2;
  while (m < target) m *= 2;
  // L is at least n + pts for a whole-number window, so at least pts zeros separate the last point
  // from the first, which are neighbours in the periodic transform. With n = 1000 and pts = 20,
  // target is 2040, m is 2048 and L is 1024, leaving 24 zeros.
  const int L = m / 2;
  std::vector<float> w(static_cast<std::size_t>(m), 0.0f);
  for (int i = 1; i <= n; ++i) w[static_cast<std::size_t>(i - 1)] = y(i);
  const float q = pts / static_cast<float>(m);
  const float c = q * q;
  fft::Real_FFT(w, L, 1);
  const float fl = static_cast<float>(L);
  w[0] = w[0] / fl;
  float f = 1.0f;
  for (int j = 1; j <= L - 1; ++j) {
    const std::size_t k = 2 * static_cast<std::size_t>(j);
    // The factor falls as j grows, so once it is negligible the remaining terms are cleared
    // without computing it. With pts = 20 and m = 2048 it reaches 0 at j = 103, just beyond m/pts
    // = 102.4.
    if (std::fabs(f) <= 1.0e-8f) {
      w[k] = 0.0f;
      w[k + 1] = 0.0f;
    } else {
      const float jf = static_cast<float>(j);
      f = std::max(0.0f, (1.0f - jf * jf * c) / fl);
      w[k] *= f;
      w[k + 1] *= f;
    }
  }
  // The highest frequency is packed in w[1], beside the zero-frequency term, so the loop does not
  // treat it. Its factor is 0.75/L for pts = 1 and 0 from pts = 2 on.
  w[1] = w[1] * std::max(0.0f, (1.0f - 0.25f * pts * pts) / fl);
  fft::Real_FFT(w, L, -1);
  // The 2 completes the 1/L in the factors, so slow variations keep their height. The end points
  // copy their inner neighbours instead of taking the transform's values, which the adjoining
  // zeros would pull down most.
  for (int i = 2; i <= n - 1; ++i) y(i) = 2.0f * w[static_cast<std::size_t>(i - 1)];
  y(1) = y(2);
  y(n) = y(n - 1);
}

void Detect_Peaks_Derivative(const ps::Diffraction_Pattern_Type& pattern, float xmin, float xmax, int& status,
                             std::string& message) {
  status = -1;
  const int n = Point_Count(pattern);
  const auto x = [&pattern](int i) { return pattern.x[static_cast<std::size_t>(i - 1)]; };
  const auto y = [&pattern](int i) { return pattern.y[static_cast<std::size_t>(i - 1)]; };
  if (n < 1) {
    message = "Number of points < 10";
    return;
  }
  if (xmin > x(n) || xmax < x(1)) {
    message = "Zone of peak detection out of range";
    return;
  }
  // The range test above ensures that both searches find a point, given ascending x. A window
  // lying between two points gives c below b and is refused by the next test.
  int b = 0, c = 0;
  for (int i = 1; i <= n && b == 0; ++i)
    if (x(i) >= xmin) b = i;
  for (int i = n; i >= 1 && c == 0; --i)
    if (x(i) <= xmax) c = i;
  if (c - b < 9) {
    message = "Number of points < 10";
    return;
  }
  // The whole pattern is smoothed, not just the window, so points near b and c use their real
  // neighbours; the pattern itself stays unchanged.
  std::vector<float> s(pattern.y.begin(), pattern.y.begin() + n);
  Smooth_SG5(s);
  Smooth_SG5(s);
  const auto S = [&s](int i) { return s[static_cast<std::size_t>(i - 1)]; };
  std::vector<float> d = s;
  for (int i = b + 3; i <= c - 2; ++i)
    d[static_cast<std::size_t>(i - 1)] = (8.0f * (S(i + 1) - S(i - 1)) + S(i - 2) - S(i + 2)) / 12.0f;
  auto& list = ps::Selected_Peak_List;
  for (int h = b + 3; h <= c - 3; ++h) {
    if (!(d[static_cast<std::size_t>(h - 1)] > 0.0f && d[static_cast<std::size_t>(h)] <= 0.0f)) continue;
    const float sum = S(h - 2) + S(h - 1) + S(h) + S(h + 1) + S(h + 2);
    // The subtracted term is a straight background through the outer two points, summed over five.
    // Smoothed values 10, 20, 30, 20, 10 give 90 - 50 = 40, above sqrt(90) = 9.5, so the peak
    // counts; a flat run gives 0 and fails. A negative sum makes the root NaN and fails too.
    if (!(sum - 2.5f * (S(h - 2) + S(h + 2)) > std::sqrt(sum))) continue;
    if (list.count >= ps::Max_Table_Points) {
      message = "Max num. peaks";
      return;
    }
    auto& e = list.peak[static_cast<std::size_t>(list.count)];
    // Smoothing can shift the maximum by a point, so the raw values decide: 50, 60, 55 from h on
    // selects h+1.
    const int at = (y(h) < y(h + 1) && y(h + 1) > y(h + 2)) ? h + 1 : h;
    e.position = x(at);
    e.intensity = y(at);
    ++list.count;
  }
  status = 0;
}

void Smooth_Polynomial() { smoothing_command(false); }
void Smooth_Fourier() { smoothing_command(true); }

}  // namespace qv::pattern_operations
