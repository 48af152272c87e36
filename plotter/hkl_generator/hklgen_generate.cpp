/*
 * Turns a space group, a cell and the x range of the plot into a list of reflections with label,
 * position and height. HKLGen_Change runs the settings dialog and stores the wavelength or TOF
 * constants in pattern 1 and the accepted group in HKLGen_State. HKLGen_Generate reads that shared
 * state back, so the symbol must be stored before it runs, and replaces HKLGen_Reflection_List.
 * Both set error on entry and clear it only at their end, so an early return is a failure with its
 * reason in message.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/hkl_generator/hklgen_window.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::hkl_generator {

namespace ps = plot_state;

namespace {

constexpr double pi = 3.14159265358979323846;

// The order is shared: the index of a name selects the row of free_rows and the case in
// Apply_System_Rule, so the three must change together.
constexpr const char* systems[7] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                    "Trigonal",  "Hexagonal",  "Cubic"};

int system_index(std::string_view s) {
  for (int i = 0; i < 7; ++i)
    if (runtime::Text_Equal(s, systems[i])) return i;
  return -1;
}

// Free rows a, b, c, alpha, beta, gamma of each system.
constexpr bool free_rows[7][6] = {{true, true, true, true, true, true},   {true, true, true, false, true, false},
                                  {true, true, true, false, false, false}, {true, false, true, false, false, false},
                                  {true, false, true, false, false, false}, {true, false, true, false, false, false},
                                  {true, false, false, false, false, false}};

bool xspace_is(std::string_view x) { return runtime::Text_Equal(ps::Present_XSpace.view(), x); }

// I12 pads to twelve places, so -1 comes with ten blanks before it; they are cut to leave the bare
// number for a label.
std::string index_text(int v) {
  const std::string s = runtime::Format_Text("(I12)", {v});
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

}  // namespace

// k runs from 0 to 5 and is not checked. With an unknown system every row is free, and the test on
// s comes first so that -1 is never used as an index.
bool Row_Is_Free(std::string_view system, int k) {
  const int s = system_index(system);
  return s < 0 || free_rows[s][k];
}

// Overwrites the dependent cell values from the free ones: tetragonal 5, 6, 7, 80, 90, 100 becomes
// 5, 5, 7, 90, 90, 90. An unknown system returns false and leaves c as it was.
bool Apply_System_Rule(std::string_view system, float c[6]) {
  const int s = system_index(system);
  if (s < 0) return false;
  switch (s) {
    case 0: break;
    case 1: c[3] = c[5] = 90.0f; break;
    case 2: c[3] = c[4] = c[5] = 90.0f; break;
    case 3: c[1] = c[0]; c[3] = c[4] = c[5] = 90.0f; break;
    case 4:
    // Trigonal cells are held on hexagonal axes, hence gamma 120 and a free c.
    case 5: c[1] = c[0]; c[3] = c[4] = 90.0f; c[5] = 120.0f; break;
    default: c[1] = c[2] = c[0]; c[3] = c[4] = c[5] = 90.0f; break;
  }
  return true;
}

// A refusal leaves hm_symbol untouched. The system is written before it is tested, so after an
// unknown one the caller still gets the text the group carried.
bool HKLGen_Accept_Group(std::string_view symbol, std::string& system, std::string& hm_symbol, std::string& message) {
  if (runtime::Trim_Right(symbol).empty() || symbol.find_first_not_of(' ') == std::string_view::npos) {
    message = "Empty SPGR field";
    return false;
  }
  symmetry::SpaceGroup_Type group;
  symmetry::Set_SpaceGroup(symbol, group);
  system = std::string(group.Crystal_System.view());
  if (system_index(system) < 0) {
    message = "Bad SPGR, unknow CrystalSys";
    return false;
  }
  // A group built from a Hall symbol with a change of basis has no
  // Hermann-Mauguin symbol: the text typed stands for it.
  hm_symbol = std::string(runtime::Trim_Right(group.HM_Symbol.view()));
  if (hm_symbol.empty()) hm_symbol = std::string(runtime::Trim_Right(symbol.substr(0, 30)));
  return true;
}

void HKLGen_Change(bool& error, std::string& message) {
  error = true;
  auto& st = ps::HKLGen_State;
  auto& p1 = ps::Profile_Pattern(1);
  // The settings dialog, with the space group last accepted.
  if (!guikit::dialog_load(Dialog_HKLGen_Settings)) {
    message = "The dialog of the reflection generator cannot be loaded";
    return;
  }
  guikit::field_put_text(1424, st.hklgen_spg.trimmed());
  // The wavelength or the TOF constants, as the x-space of the plot allows.
  using guikit::Field_State;
  // The x-space decides which constants can be edited; the same two flags decide after the dialog
  // which fields are read back.
  const bool tth = xspace_is("2theta"), tof = xspace_is("TOF");
  if (tth) {
    guikit::field_set_state(1020, Field_State::Enabled);
    guikit::field_put_check(1020, true);
    guikit::field_set_state(1421, Field_State::Enabled);
    guikit::field_put_real(1421, p1.wave[0]);
    for (int f : {1021, 1422, 1435}) guikit::field_set_state(f, Field_State::Disabled);
  } else if (tof) {
    guikit::field_set_state(1020, Field_State::Disabled);
    guikit::field_set_state(1421, Field_State::Disabled);
    guikit::field_set_state(1021, Field_State::Enabled);
    guikit::field_put_check(1021, true);
    for (int f : {1422, 1435}) guikit::field_set_state(f, Field_State::Enabled);
    guikit::field_put_real(1422, p1.wave[0]);
    guikit::field_put_real(1435, p1.wave[1]);
  } else if (xspace_is("d-space") || xspace_is("q-space") || xspace_is("s-space")) {
    // In these spaces the constants are shown for information only: the fields stay disabled and
    // pattern 1 is not changed after OK.
    for (int f : {1020, 1021, 1421, 1422, 1435}) guikit::field_set_state(f, Field_State::Disabled);
    const std::string_view var = p1.scat_var.view();
    if (runtime::Text_Equal(var, "2theta")) guikit::field_put_real(1421, p1.wave[0]);
    if (runtime::Text_Equal(var, "TOF")) {
      guikit::field_put_real(1422, p1.wave[0]);
      guikit::field_put_real(1435, p1.wave[1]);
    }
  } else {
    message = "xspace not permitted for this operation";
    guikit::dialog_unload();
    return;
  }
  // The dialog, modal; anything but OK cancels.
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  if (guikit::dialog_exit_button() != guikit::Button_Ok) {
    message = "Cancelled";
    guikit::dialog_unload();
    return;
  }
  // The group typed and the wavelength or TOF constants, checked.
  std::string text;
  guikit::field_get_text(1424, text);
  if (text.size() > 30) text.resize(30);
  if (tth) {
    double w = 0;
    if (!guikit::field_get_real(1421, w) || !(w > 0) || !std::isfinite(w)) {
      message = "Bad wavelength";
      guikit::dialog_unload();
      return;
    }
    // Stored before the group is examined, so the new wavelength stays even when the group is then
    // refused.
    p1.wave[0] = static_cast<float>(w);
  } else if (tof) {
    double d1 = 0, d2 = 0;
    const bool read = guikit::field_get_real(1422, d1) && guikit::field_get_real(1435, d2);
    // With dtt2 zero the TOF is dtt1 * d, which needs a positive dtt1; with any other dtt2 the
    // sign of dtt1 is left free.
    if (!read || !std::isfinite(d1) || !std::isfinite(d2) || (std::abs(d2) <= 1e-20 && d1 <= 0)) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      guikit::dialog_unload();
      return;
    }
    p1.wave[0] = static_cast<float>(d1);
    p1.wave[1] = static_cast<float>(d2);
  }
  // The group accepted, with its crystal system.
  guikit::dialog_unload();
  std::string system, hm;
  if (!HKLGen_Accept_Group(text, system, hm, message)) {
    // An unknown system is recorded while hklgen_spg keeps the last accepted symbol; an empty
    // field changes neither.
    if (message != "Empty SPGR field") st.hklgen_system = system;
    return;
  }
  st.hklgen_system = system;
  st.hklgen_spg = hm;
  error = false;
}

void HKLGen_Generate(bool& error, std::string& message) {
  error = true;
  message.clear();
  auto& st = ps::HKLGen_State;
  const auto& p1 = ps::Profile_Pattern(1);
  const double x1 = ps::Plot_Limits.x_min, x2 = ps::Plot_Limits.x_max;
  // wave[0] is the wavelength or dtt1 according to the x-space, so only one of the two names is
  // meaningful in a call.
  const double lambda = p1.wave[0], dtt1 = p1.wave[0], dtt2 = p1.wave[1];
  // The window in sin(theta)/lambda.
  double smin = 0, smax = 0;
  const bool tof_linear = std::abs(dtt2) <= 1e-20;
  // Solves t = dtt1 * d + dtt2 * d * d for d, taking the other root when the first is not
  // positive, and returns 1 / (2d). With dtt1 = 1000, dtt2 = 10 and t = 2040, r is 1040, d is 2
  // and the result 0.25. A negative radicand gives NaN, which the finite test below refuses.
  auto s_tof = [&](double t) {
    const double r = std::sqrt(dtt1 * dtt1 + 4.0 * dtt2 * t);
    double d = (r - dtt1) / (2.0 * dtt2);
    if (!(d > 0)) d = -(r + dtt1) / (2.0 * dtt2);
    return 1.0 / (2.0 * d);
  };
  if (xspace_is("2theta")) {
    if (!(lambda > 0)) {
      message = "Bad wavelength";
      return;
    }
    // Theta is half the plotted angle: 10..120 degrees at 1.5406 gives about 0.0566..0.5621.
    smin = std::sin(x1 / 2 * pi / 180) / lambda;
    smax = std::sin(x2 / 2 * pi / 180) / lambda;
  } else if (xspace_is("TOF")) {
    if (tof_linear && !(dtt1 > 0)) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      return;
    }
    if (tof_linear) {
      // Large TOF means large d and so small s: the upper plot limit gives the lower bound, as in
      // d-space.
      smin = dtt1 / (2 * x2);
      smax = dtt1 / (2 * x1);
    } else {
      smin = s_tof(x2);
      smax = s_tof(x1);
    }
  } else if (xspace_is("d-space")) {
    smin = 1 / (2 * x2);
    smax = 1 / (2 * x1);
  } else if (xspace_is("q-space")) {
    smin = x1 / (4 * pi);
    smax = x2 / (4 * pi);
  } else if (xspace_is("s-space")) {
    smin = x1 / 2;
    smax = x2 / 2;
  } else {
    message = "xspace not permited";
    return;
  }
  // Limits that are not finite (a window at 0 in d or TOF) are
  // refused as bad limits.
  if ((smin <= 0 && smax <= 0) || !std::isfinite(smin) || !std::isfinite(smax)) {
    message = "Bad window limits";
    return;
  }
  // A window from zero or below starts at 2e-4 instead, which then needs smax of at least 0.5 to
  // pass the product test: 0..120 degrees at 1.5406 passes with 0.000112, 0..90 fails with
  // 0.000092.
  if (smin <= 1e-4) smin = 2e-4;
  if (smax * smin < 1e-4) {
    message = "Error liminf*limsup < 0.0001";
    return;
  }
  // The cell from window 156 when it is loaded.
  float cell[6];
  std::copy(st.hklgen_cell.begin(), st.hklgen_cell.end(), cell);
  const int sys = [&] {
    for (int i = 0; i < 7; ++i)
      if (runtime::Text_Equal(st.hklgen_system.view(), systems[i])) return i;
    return -1;
  }();
  if (sys >= 0 && guikit::dialog_select(Dialog_HKLGen_Window)) {
    for (int k = 0; k < 6; ++k) {
      // Dependent rows are not read; Apply_System_Rule fills them from the free ones afterwards.
      if (!free_rows[sys][k]) continue;
      double v = 0;
      if (!guikit::field_get_real(HKLGen_Rows[k].edit, v) || !std::isfinite(v)) {
        message = "Wrong cell parameters";
        return;
      }
      cell[k] = static_cast<float>(v);
    }
  }
  // Applied with or without the window, so a stored cell is also brought into line with its
  // system.
  if (sys >= 0) Apply_System_Rule(st.hklgen_system.view(), cell);
  // Written as a negation so that NaN is refused along with zero and negative values.
  for (const float v : cell)
    if (!(v > 0) || !std::isfinite(v)) {
      message = "Wrong cell parameters";
      return;
    }
  // The cell is kept from here on, even if a later check refuses the run.
  std::copy(cell, cell + 6, st.hklgen_cell.begin());
  // The space group and the cell.
  symmetry::SpaceGroup_Type group;
  symmetry::Set_SpaceGroup(st.hklgen_spg.view(), group);
  st.hklgen_system = group.Crystal_System.view();
  cell::Cell_Type c;
  cell::Set_Cell_Params({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, c);
  // Positive values can still form no cell: angles 30, 30 and 90 cannot close around a volume.
  if (!(c.Volume > 0) || system_index(group.Crystal_System.view()) < 0) {
    message = "Wrong cell parameters";
    return;
  }
  // The capacity, bounded before anything is allocated.
  const int m = reflections::Estimate_Max_Reflections(static_cast<float>(smax + 0.2), c.Volume, std::nullopt,
                                                      group.Multiplicity);
  if (m > Max_HKLGen_Reflections) {
    message = "Too many reflections in the window: narrow the window";
    return;
  }
  // At least one element, so the work array is not empty when the estimate is zero.
  std::vector<reflections::Hkl_Entry_Type> work(static_cast<std::size_t>(std::max(m, 1)));
  // The reflections of the window in sin(theta)/lambda.
  int n = 0;
  reflections::Gen_Reflection_List(c, group, true, static_cast<float>(smin), static_cast<float>(smax), "s", n, work);
  // The count is held to the array's size because the loop below indexes work by it.
  n = std::clamp(n, 0, static_cast<int>(work.size()));
  // Each reflection's label, its position in the plot's x-space and the height of the first profile there.
  auto& list = ps::HKLGen_Reflection_List;
  // Refusals return before this point and leave the former list standing; here old entries are
  // replaced and the count agrees with the vector.
  list.hklgen_refl.assign(static_cast<std::size_t>(n), ps::HKLGen_Reflection{});
  list.hklgen_count = n;
  // The shortest of the three lengths keeps the height lookup inside both x and y.
  const int np = std::max(0, std::min({p1.npts, static_cast<int>(p1.x.size()), static_cast<int>(p1.y.size())}));
  for (int i = 0; i < n; ++i) {
    const auto& w = work[static_cast<std::size_t>(i)];
    auto& r = list.hklgen_refl[static_cast<std::size_t>(i)];
    r.hkl_label = " " + index_text(w.H[0]) + " " + index_text(w.H[1]) + " " + index_text(w.H[2]);
    const double s = w.S;
    double pos = s;
    // The inverse of the window conversion: s = 0.5621 at 1.5406 returns to about 120 degrees. The
    // sine is capped at 1 because rounding near 180 degrees could push it out of asin's domain.
    // The last branch can only be s-space, as other names were refused above.
    if (xspace_is("2theta"))
      pos = 2.0 * std::asin(std::min(1.0, lambda * s)) * 180.0 / pi;
    else if (xspace_is("TOF"))
      pos = dtt1 / (2 * s) + dtt2 / (4 * s * s);
    else if (xspace_is("d-space"))
      pos = 1 / (2 * s);
    else if (xspace_is("q-space"))
      pos = 4 * pi * s;
    else
      pos = 2 * s;
    r.position = static_cast<float>(pos);
    if (np >= 1) {
      // The located index counts from 1; the clamp gives positions outside the profile the height
      // of its first or last point. Without points the height keeps its initial value.
      const int j = math::Bisect_Locate(lib::Vector_View<const float>(p1.x), np, r.position);
      r.height = p1.y[static_cast<std::size_t>(std::clamp(j, 1, np) - 1)];
    }
  }
  error = false;
}

}  // namespace qv::hkl_generator
