/*
 * Fills Reflection_List from a file of measured reflections or by generation, adds calculated
 * structure factors and finds the index ranges. Read_Reflection_File builds the list with a
 * parallel vector of entry kinds; Calc_Reflection_Intensities then sets the radiation code and
 * either completes the five-number entries or generates a list; Set_Index_Ranges scans the result.
 * Data passes through shared globals, so Cells[0] must be set before a file is read, and atoms,
 * space group, Wavelength and D_Min before the calculation. New lists are built locally and moved
 * in at the end, so a failure leaves the held list untouched.
 */
#include "visualiser/reciprocal_input/reflection_file.h"

#include <algorithm>
#include <complex>
#include <string>

#include "library/optimisation_sf/alloc_tables.h"
#include "library/math/math_core.h"
#include "library/optimisation_sf/species_tables.h"
#include "library/optimisation_sf/strf_direct.h"
#include "library/optimisation_sf/strf_list.h"
#include "library/structure/reflections.h"
#include "platform/runtime/fixed_text.h"
#include "visualiser/reciprocal_input/reader_support.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_input {
namespace {

using reflections::Hkl_Reflection_List_Type;

// The fragments are lower case, so the text must be too: "neutrons" gives NUC, "electrons" gives
// ELE, and blank or unknown text falls back to XRA.
void set_radiation_code() {
  const std::string_view r = Radiation_Text.view();
  if (r.find("neu") != std::string_view::npos)
    Radiation_Code = "NUC";
  else if (r.find("elec") != std::string_view::npos)
    Radiation_Code = "ELE";
  else
    Radiation_Code = "XRA";
}

// Depends on Radiation_Code, so set_radiation_code has to run first.
std::optional<float> anomalous_wavelength() {
  if (Radiation_Code.view() == "XRA") return Wavelength;
  return std::nullopt;
}

// |F|^2 = A^2 + B^2 of the five-number entries: the single-crystal value of
// the direct structure factor, one call per entry, after the species
// scattering data of the atoms were set up for the radiation.
void squared_moduli(const std::vector<int>& kinds) {
  const std::string_view code = Radiation_Code.view();
  optimisation_sf::Set_Scattering_Tables(Viewer_Atoms, code, anomalous_wavelength());
  const std::string_view letter = code.substr(0, 1);  // "X", "E" or "N"
  const int held = Held_Reflections();
  // kinds matches Ref index by index; the second bound stops the loop when the vector is shorter
  // than the list.
  for (int i = 0; i < held && i < static_cast<int>(kinds.size()); ++i) {
    if (kinds[static_cast<std::size_t>(i)] != Entry_Fo_Sigma) continue;
    auto& e = Reflection_List.Ref[static_cast<std::size_t>(i)];
    float sf2 = 0.0f;
    std::complex<float> fc;
    optimisation_sf::Calc_Strf_Hkl("S", letter, e.H, e.S * e.S, Viewer_Atoms, Viewer_Space_Group, sf2, std::nullopt,
                                   &fc);
    float phase = math::Atan2_Degrees(fc.imag(), fc.real());
    // The arctangent is negative for the lower half plane; adding a turn brings the phase into 0
    // to below 360, so -90 becomes 270.
    if (phase < 0.0f) phase += 360.0f;
    if (phase >= 360.0f) phase -= 360.0f;  // -1e-6 + 360 rounds to 360
    e.F_Real = fc.real();
    e.F_Imag = fc.imag();
    e.Phase = phase + 0.0f;  // no -0
    e.Fc = sf2;
  }
}

bool generate_list() {
  const cell::Cell_Type& c = Cells[0];
  const symmetry::SpaceGroup_Type& g = Viewer_Space_Group;
  const float s_max = 1.0f / D_Min;
  long long limit = reflections::Estimate_Max_Reflections(s_max, c.Volume, std::nullopt, g.Multiplicity);
  // A factor of 0 would wipe out the estimate, so both multipliers count as at least 1.
  limit *= std::max(g.Centrosymmetry, 1);
  limit *= std::max(g.Num_Reduced_Ops, 1);
  if (limit > Max_Generated_Points) {
    Report_Failure(" => Number of estimated reflections too large (" + std::to_string(limit) + "): increase d_min");
    return false;
  }
  // The product was checked as long long before this narrowing, so an oversized estimate is
  // refused instead of wrapping to a small or negative int.
  int n = static_cast<int>(limit);
  Hkl_Reflection_List_Type list;
  reflections::Gen_Reflections_In_Range(c, g, 0.0001f, s_max, n, list);
  const std::string_view code = Radiation_Code.view();
  // The tables are sized for this list, so they must be set up after generation and before the
  // calculation.
  optimisation_sf::Alloc_Strf_Tables(list, Viewer_Atoms, g, code, anomalous_wavelength());
  optimisation_sf::Calc_Strf_List(Viewer_Atoms, g, list, code, anomalous_wavelength());
  Reflection_List = std::move(list);
  return true;
}

}  // namespace

bool Read_Reflection_File(const std::string& path, std::vector<int>& kinds) {
  std::vector<std::string> lines;
  if (!Read_Named_File(path, "Reflection file not found. Please check it!", lines)) return false;
  const int n = static_cast<int>(lines.size());
  Hkl_Reflection_List_Type list;
  reflections::Init_Reflection_List(list, n);
  kinds.assign(static_cast<std::size_t>(n), Entry_Without_Values);
  for (int i = 0; i < n; ++i) {
    const Line_Numbers v = Split_Numbers(lines[static_cast<std::size_t>(i)]);
    auto& e = list.Ref[static_cast<std::size_t>(i)];
    if (v.ok && (v.count == 5 || v.count == 6)) {
      e.H = {v.ints[0], v.ints[1], v.ints[2]};
      e.Fobs = v.values[3];
      if (v.count == 5) {
        e.SFobs = v.values[4];
      } else {
        e.Fc = v.values[4];
        e.SFobs = v.values[5];
      }
      e.S = reflections::Calc_SinTh_Lda(e.H, Cells[0]);
      // The count doubles as the kind, because the constants for the two layouts are 5 and 6.
      kinds[static_cast<std::size_t>(i)] = v.count;
    } else if (!runtime::Trim_Right(lines[static_cast<std::size_t>(i)]).empty()) {
      Write_Output_Line(" => No reflection read (h k l Fo sigma or h k l Fo Fc sigma expected)" +
                        Place_Text(path, i + 1));
    }
  }
  Reflection_List = std::move(list);
  return true;
}

bool Calc_Reflection_Intensities(bool file_read, const std::vector<int>& kinds) {
  // Returning before set_radiation_code leaves Radiation_Code as it was when there are no atoms.
  if (Viewer_Atoms.N_Atoms <= 0) return true;
  set_radiation_code();
  if (file_read) {
    squared_moduli(kinds);
    return true;
  }
  return generate_list();
}

void Set_Index_Ranges() {
  const int held = Held_Reflections();
  Hkl_Ranges = {};
  Start_Indices = {};
  View_Indices = {};
  if (held <= 0) return;
  const auto& first = Reflection_List.Ref[0].H;
  // Seeding from the first entry rather than from 0 keeps 0 out of a range that does not reach it:
  // l values 2, 6, 3 give 2 to 6.
  Hkl_Ranges = {first[0], first[0], first[1], first[1], first[2], first[2]};
  for (int i = 1; i < held; ++i) {
    const auto& h = Reflection_List.Ref[static_cast<std::size_t>(i)].H;
    for (int k = 0; k < 3; ++k) {
      auto& lo = Hkl_Ranges[static_cast<std::size_t>(2 * k)];
      auto& hi = Hkl_Ranges[static_cast<std::size_t>(2 * k + 1)];
      lo = std::min(lo, h[static_cast<std::size_t>(k)]);
      hi = std::max(hi, h[static_cast<std::size_t>(k)]);
    }
  }
  // A negative lower end starts at 0: lower ends -3, 0, 2 give starts 0, 0, 2.
  for (int k = 0; k < 3; ++k)
    Start_Indices[static_cast<std::size_t>(k)] = std::max(Hkl_Ranges[static_cast<std::size_t>(2 * k)], 0);
}

}  // namespace qv::reciprocal_input
