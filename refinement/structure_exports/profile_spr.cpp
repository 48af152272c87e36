/*
 * Writes a text file for one pattern that lists, at the points nearest the peaks, what the single
 * reflections contribute to the profile. A first pass over the phases with Jbt 2 numbers the
 * reflections of the first wavelength and collects the points; a second pass asks for the
 * reflections reaching each point and evaluates them by the constant-wavelength or the
 * time-of-flight route. Both routes read the run arrays, which must be filled beforehand, and set
 * shared peak-shape state on the way. Two further calls give the same contribution for a single
 * point and reflection.
 */
#include "refinement/structure_exports/profile_spr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/peaks/peak_shapes_state.h"
#include "library/peaks/tof_peak_shapes.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"

namespace qv::structure_exports {
namespace {

constexpr float Deg = 57.29578f;
// Global slots of a pattern.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3, Two_Sin_Theta_Slot = 9;
// Phase slots: the scale, the four asymmetry parameters (the fourth is κ's
// refined part in time of flight), the additions to S_L and D_L, the phase's
// own position terms.
constexpr int Scale_Slot = 1, Asym1_Slot = 14, Asym2_Slot = 35, Asym3_Slot = 36, Asym4_Slot = 37, SL_Slot = 41,
              DL_Slot = 42, Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

// The reflections 1..n held by the pattern's arrays (the sum of the phases'
// counts, never past the arrays).
int reflection_count(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  if (!R.REFS.allocated() || !R.IREFS.allocated()) return 0;
  // Summed in 64 bits, so that the total cannot overflow before it is cut to the array extents.
  long long sum = 0;
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  for (int p = 1; p <= nph; ++p) sum += std::max(tables::Phase_Pattern_Tables(p, n).Nref, 0);
  return static_cast<int>(std::min<long long>({sum, R.IREFS.extent(1), R.REFS.extent(1)}));
}

float gv(int slot, int n) { return tables::Global_Parameters.Value(slot, n); }
float pv(int p, int slot, int n) { return tables::Phase_Parameters.Value(p, slot, n); }

// The peak position of reflection j (phase p) with the pattern's and the
// phase's shifts, in the pattern's unit.
float corrected_position(int j, int p, int n) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const float pos = R.REFS(j, 2, n);
  switch (P.Uni) {
    case 0: {
      // The cosine term takes the full position when Job_Ilo_Switch is set and half of it
      // otherwise, while the sine term takes the full position in both cases: at 60 degrees
      // without the switch the factors are cos 30 and sin 60.
      const float a = P.Job_Ilo_Switch ? pos : 0.5f * pos;
      return pos + gv(Zero_Slot, n) + pv(p, Zero_ph_Slot, n) +
             (gv(SyCos_Slot, n) + pv(p, SyCos_ph_Slot, n)) * std::cos(a / Deg) +
             (gv(SySin_Slot, n) + pv(p, SySin_ph_Slot, n)) * std::sin(pos / Deg);
    }
    case 1: {
      // Shape 10 gets no shift here, in step with tof_contribution, which measures its distance
      // from the bare position as well.
      if (tables::Phase_Pattern_Tables(p, n).Npr == 10) return pos;
      const float d = R.REFS(j, 4, n);
      return pos + gv(Zero_Slot, n) + P.Total_Dtt2 * d * d;
    }
    default:
      return pos + gv(Zero_Slot, n);
  }
}

// The point nearest below p' (0 when it lies outside the pattern's points).
int point_of(float x, int n, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  if (!std::isfinite(x) || npts < 1) return 0;
  if (P.Step_Const) {
    if (P.Step == 0.0f) return 0;
    // Adding 1.5 rounds to the nearest point and makes the index start at 1: with Thmin 10 and
    // Step 0.02, x = 10.044 gives 2.2 + 1.5 = 3.7 and so point 3, at 10.04. The range is tested
    // before the conversion, because converting a value too large for an int is undefined.
    const double v = static_cast<double>((x - P.Thmin) / P.Step + 1.5f);
    if (!(v >= 1.0 && v < static_cast<double>(npts) + 1.0)) return 0;
    return static_cast<int>(v);
  }
  return math::Bisect_Locate(lib::Vector_View<const float>(&R.TXV(1, n), npts), npts, x);
}

bool excluded(float x, int n) {
  const auto& P = tables::Pattern_Tables(n);
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  for (int r = 1; r <= nex; ++r)
    if (P.LowT[static_cast<std::size_t>(r)] <= x && x <= P.HighT[static_cast<std::size_t>(r)]) return true;
  return false;
}

// The phase of reflection j's code; 0 for a reflection of another wavelength.
int first_wavelength_phase(int j, int n) {
  const auto rc = reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(j, n));
  return rc.nu == 1 ? rc.phase : 0;
}

// Unlike first_wavelength_phase, this returns the phase whatever the wavelength.
int phase_of(int j, int n) {
  return reflections::Decode_Reflection_Code(dimensions::Refinement_Arrays.IREFS(j, n)).phase;
}

// What the contribution of a constant-wavelength reflection takes from its
// phase, and from the reflection itself whatever the point: read once per
// file rather than once per point.
struct Cw_Phase {
  int p = 0, npr = 0;
  float a1 = 0, a2 = 0, a3 = 0, a4 = 0, sl = 0, dl = 0;
};
struct Cw_Reflection {
  float T = 0, tth = 1, t2th = 1;
  bool asym = false;
};

// The values fill Cw_Phase by position, so their order must match the order of its fields.
Cw_Phase cw_phase(int p, int n) {
  return {p,
          tables::Phase_Pattern_Tables(p, n).Npr,
          pv(p, Asym1_Slot, n),
          pv(p, Asym2_Slot, n),
          pv(p, Asym3_Slot, n),
          pv(p, Asym4_Slot, n),
          pv(p, SL_Slot, n),
          pv(p, DL_Slot, n)};
}

Cw_Reflection cw_reflection(int j, int n, int p) {
  const auto& R = dimensions::Refinement_Arrays;
  const float pos = R.REFS(j, 2, n);
  Cw_Reflection k;
  k.T = corrected_position(j, p, n);
  // The limit is compared with the position before shifts, not with T. Above the limit the
  // tangents keep their default 1 and are not used.
  k.asym = tables::Pattern_Tables(n).AsyLim >= pos;
  if (k.asym) {
    k.tth = std::tan(0.5f * pos / Deg);
    // 2θ at 90 degrees: the second term vanishes instead of dividing by
    // an infinite tangent's float image.
    k.t2th = std::fabs(pos - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(pos / Deg);
  }
  return k;
}

// Fills the shared shape state and Peak_Shape_Par first, because the profile call at the end
// receives only the pattern, the shape number, the squared reduced distance and the peak position.
// The state therefore keeps the last reflection evaluated, and two evaluations must not be
// interleaved.
float cw_contribution(int i, int j, int n, const Cw_Phase& ph, const Cw_Reflection& k) {
  const auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const float x = R.TXV(i, n), H = R.REFS(j, 1, n);
  S.Shape_Phase = ph.p;
  S.Shape_Asym_On = k.asym;
  S.Shape_Fwhm = H;
  S.Shape_Asym_1 = R.SL_I(j, n) + ph.sl;
  S.Shape_Asym_2 = R.DL_I(j, n) + ph.dl;
  S.Shape_Point_Pos = x;
  tables::Phase_Pattern_Tables(ph.p, n).Peak_Shape_Par = R.GAM(j, n);
  const float delta = x - k.T;
  S.Shape_Peak_Pos = k.T;
  S.Shape_Delta = delta;
  // A reflection of zero width contributes nothing; leaving here avoids the division by H below.
  if (H == 0.0f) return 0.0f;
  float A = 1.0f;
  if (k.asym) {
    float Fa = 0.0f, Fb = 0.0f;
    cycle::Calc_Gauss_Deriv_Terms(delta / H, Fa, Fb);
    // With a1 = 0.1, Fa = 0.5, tth = 0.5 and the other parameters 0, the factor is 1 - 0.05 / 0.5
    // = 0.9.
    A = 1.0f - (ph.a1 * Fa + ph.a2 * Fb) / k.tth - (ph.a3 * Fa + ph.a4 * Fb) / k.t2th;
    // Written as a negated comparison so that a NaN is also replaced by the small positive factor.
    if (!(A > 0.0f)) A = 1.0e-4f;
  }
  const float z = delta / H;
  const float omega = cycle::Calc_Profile_Value_Shift(n, ph.npr, z * z, k.T);
  // The phase scale and the FF value are left out here; the file writer multiplies them in when it
  // sums ycal.
  return omega * A * R.REFS(j, 3, n) * R.CORR(j, n);
}

float tof_contribution(int i, int j, int n, int p) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& irf = tables::IRF_Tables(n);
  const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
  const float x = R.TXV(i, n), T = R.REFS(j, 2, n), d = R.REFS(j, 4, n);
  const float H = R.REFS(j, 1, n), alpha = R.REFS(j, 5, n), beta = R.REFS(j, 6, n), eta = R.GAM(j, n);
  // The flag is shared with the peak functions and outlives the call, so it has to be set anew for
  // each reflection before one of them runs.
  peaks::Peak_Shapes.Tof_Lorentz_Active = R.HALFL(j, n) > 0.001f;
  float omega = 0.0f;
  switch (npr) {
    case 10:
      peaks::Tof_Exp_Pv_Peak(x - T, alpha, beta, H, eta, omega);
      break;
    case 9:
    case 13: {
      const float delta = x - gv(Zero_Slot, n) - irf.Zero_i - T - P.Total_Dtt2 * d * d;
      if (npr == 9) {
        peaks::Tof_Exp_Pv_Peak(delta, alpha, beta, H, eta, omega);
      } else {
        const float kappa = irf.Beta1_i + pv(p, Asym4_Slot, n);
        peaks::Tof_Moderator_Peak(delta, d, alpha, beta, H, eta, kappa, gv(Two_Sin_Theta_Slot, n), omega);
      }
      break;
    }
    // omega keeps its 0, so the contribution of such a shape is 0.
    default:
      break;  // the profile dispatch of time of flight knows no other
  }
  return omega * R.CORR(j, n) * R.REFS(j, 3, n);
}

void say(const std::string& text) {
  if (runtime::Unit_Is_Open(7)) runtime::Write_Formatted(7, "(A)", {text});
  run_services::Write_Message(text);
}

}  // namespace

// The suffix is added only to a name without an extension: "run1" becomes "run1.spr", while
// "run1.dat" stays as it is.
std::string Profile_Spr_File_Name(int n) {
  std::string name(runtime::Trim_Right(tables::Pattern_Tables(n).Profile_Points_File.view()));
  if (os::extension_dot(name) == std::string::npos) name += ".spr";
  return name;
}

// Works out the phase and reflection terms again at each call, which suits single values;
// Write_Profile_Spr keeps them between points instead.
void Calc_Cw_Point_Contribution(int i, int j, int n, float& c) {
  const int p = phase_of(j, n);
  c = cw_contribution(i, j, n, cw_phase(p, n), cw_reflection(j, n, p));
}

void Calc_Tof_Point_Contribution(int i, int j, int n, float& c) { c = tof_contribution(i, j, n, phase_of(j, n)); }

void Write_Profile_Spr(int n, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const std::string name = Profile_Spr_File_Name(n);
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  // unit starts at -1, so a search that leaves it negative is treated like a failed opening: one
  // message and no file.
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) {
    say(" => The intensity-contribution file " + name + " could not be opened: it is skipped");
    return;
  }
  if (R.TXV.allocated()) npts = std::min(npts, R.TXV.extent(1));
  npts = std::max(npts, 0);

  // Numbering of the taken reflections and the points nearest their peaks.
  const int nref = reflection_count(n);
  // Indexed by reflection from 1; a 0 marks a reflection that was not taken.
  std::vector<int> number(static_cast<std::size_t>(nref) + 1, 0);
  std::vector<int> points;  // grows with the taken reflections: several phases may list a point twice
  int written_phase = 0, c = 0;
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  for (int p = 1; p <= nph; ++p) {
    if (tables::Phase_Tables(p).Jbt != 2) continue;
    // After the loop this holds the last phase with Jbt 2, and only its reflections are evaluated
    // below; 0 means there was none.
    written_phase = p;
    for (int j = 1; j <= nref; ++j) {
      if (first_wavelength_phase(j, n) != p) continue;
      // The number is given before the position is tested, so a reflection beyond Thmax or in an
      // excluded region still uses one up and the numbering within a phase has no gaps.
      number[static_cast<std::size_t>(j)] = ++c;
      const float x = corrected_position(j, p, n);
      if (x > P.Thmax || excluded(x, n)) continue;
      const int i = point_of(x, n, npts);
      if (i < 1) continue;
      bool listed = false;
      // Searches from the end and stops at the first smaller index, which keeps the search short
      // while the points come in ascending order.
      for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (*it == i) {
          listed = true;
          break;
        }
        if (*it < i) break;
      }
      if (!listed) points.push_back(i);
    }
  }

  // The last listed point is not written.
  const int npoi = std::max(static_cast<int>(points.size()) - 1, 0);
  // Stays 0 when no point is written or when no range of reflections reaches the last one written.
  int neff = 0;
  if (npoi >= 1) {
    const cycle::Point_Range pr = cycle::point_range(points[static_cast<std::size_t>(npoi - 1)], n);
    if (pr.kind == cycle::Point_Range::Kind::Range) neff = pr.last;
  }
  runtime::Write_Formatted(unit, "(a)", {"! Npoi  Neff x-unit"});
  runtime::Write_Formatted(unit, "(3i6)", {npoi, neff, P.Uni});
  // For any other unit the file ends after the title and the record of counts.
  if (P.Uni == 0 || P.Uni == 1) {
    const std::string head =
        "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ";
    runtime::Write_Formatted(unit, "(a,a)",
                             {head, P.Uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2"});
    runtime::Write_Formatted(unit, "(a)",
                             {"!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions"});
    // A point's record and its blocks of eight contributions in one
    // statement: the group is taken again for every eight, ':' stops before
    // the first block when there is no contribution.
    runtime::Edit_Format point_format;
    runtime::Parse_Edit_Format("(4i6,7f12.3,:/(24x,8f12.4))", point_format);
    const float scale = written_phase > 0 ? pv(written_phase, Scale_Slot, n) : 0.0f;
    const bool tof_alone = P.Uni == 1 && tables::Job_Controls.Nph <= 1;
    // The phase's and each reflection's terms, the latter at the first point
    // the reflection reaches.
    const Cw_Phase phase_terms = written_phase > 0 ? cw_phase(written_phase, n) : Cw_Phase{};
    // Only the constant-wavelength route keeps terms, so the list is empty for time of flight.
    std::vector<std::optional<Cw_Reflection>> reflection_terms(P.Uni == 0 ? static_cast<std::size_t>(nref) + 1 : 0);
    std::vector<float> buffer;
    buffer.reserve(static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxOVERL, 1)));
    std::vector<runtime::Out_Item> items;
    // Carried from point to point: a point no reflection reaches writes the
    // previous point's first number.
    int n1 = 0;
    // Gives 0 for a number outside the list, as happens before any reflection has been met: n1 is
    // then 0 and n2 is -1.
    auto position_of = [&](int r) { return r >= 1 && r <= nref ? R.REFS(r, 2, n) : 0.0f; };
    for (int k = 1; k <= npoi; ++k) {
      const int i = points[static_cast<std::size_t>(k - 1)];
      const float b = cycle::Get_Background_Point(i, n);
      const float net = std::max(0.0f, R.Y(i, n) - b);
      const float var = R.VAR(i, n);
      const cycle::Point_Range pr = cycle::point_range(i, n);
      buffer.clear();
      float ycal = 0.0f;
      if (pr.kind == cycle::Point_Range::Kind::Range && written_phase > 0) {
        for (int j = std::max(pr.first, 1); j <= std::min(pr.last, nref); ++j) {
          if (first_wavelength_phase(j, n) != written_phase) continue;
          // The first reflection taken at the point sets n1. Those that follow pass the same phase
          // and wavelength test as in the numbering pass, so their numbers run on without gaps.
          if (buffer.empty()) n1 = number[static_cast<std::size_t>(j)];
          float cj = 0.0f;
          if (P.Uni == 0) {
            // This k is the kept entry of the reflection and hides the point counter k inside the
            // block.
            auto& k = reflection_terms[static_cast<std::size_t>(j)];
            if (!k.has_value()) k = cw_reflection(j, n, written_phase);
            cj = cw_contribution(i, j, n, phase_terms, *k);
          } else {
            cj = tof_contribution(i, j, n, written_phase);
          }
          buffer.push_back(cj);
          ycal += scale * cj * R.FF(j, n);
        }
      }
      const int m = static_cast<int>(buffer.size());
      // With n1 = 12 and three contributions n2 is 14; with none it is n1 - 1, which marks an
      // empty range.
      const int n2 = n1 + m - 1;
      // The order of the items is tied to point_format: four integers, seven reals, then the
      // contributions.
      items.clear();
      items.insert(items.end(), {k, i, n1, n2});
      if (tof_alone) {
        items.insert(items.end(), {net, var, R.YC(i, n), b});
      } else {
        items.insert(items.end(), {ycal, var, net, b});
      }
      items.insert(items.end(), {R.TXV(i, n), position_of(n1), position_of(n2)});
      for (const float cj : buffer) items.emplace_back(cj);
      runtime::Write_Formatted(unit, point_format, items);
    }
  }
  if (runtime::Close_Unit(unit) != runtime::Io_Ok)
    say(" => The intensity-contribution file " + name + " could not be written");
}

}  // namespace qv::structure_exports
