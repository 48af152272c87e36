/*
 * Moves the first slots of a phase's atoms through the shift rule and lists the results atom by
 * atom. The phase is classified once, its headers are written, and then a single loop clears the
 * working arrays, moves the slots, caps the sigmas and writes the archive, main and summary lines.
 * Cycle_Shift and Cycle_Sigma carry the results from the move to the writers and hold one atom at
 * a time, so these steps must stay in this order within one pass. Main_Switch and Summary_Switch
 * choose the listings, and Rpa above 0 adds the archive to the summary.
 */
#include "refinement/results/atom_results.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
// Kept below 1 so that the truncated digits of B and occupancy fit their three places: 0.999999 *
// 1000 gives 999, where 1.0 would give 1000.
constexpr float Listed_Sigma_Cap = 0.999999f;
constexpr float Radians_To_Degrees = 57.29577951308232f;

// The clamp keeps pattern loops inside the tables, and a negative NPATT gives loops that do not
// run.
int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
bool in_use(int n) { return tables::Pattern_Tables(n).Pattern_Used; }

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }

void write_headers(int p, const Phase_Kind& kind) {
  const auto& S = Cycle_Results_State;
  const auto& ph = tables::Phase_Tables(p);
  if (S.Main_Switch) {
    write(Out, "(\" \",87(\"-\"),/,A,I2,A,A70,/,\" \",87(\"-\"))", {" => Phase ", p, " Name: ", ph.Name});
    if (!kind.profile_matching) {
      if (kind.rigid_body) {
        write(Out, "(A,/,/,2A,/,A)",
              {" => New parameters, shifts, and standard deviations",
               " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
               "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
               "          Thet7     dP7     sT7     Phi8     dP8     sP8"});
      } else {
        write(Out, "(A,/,/,3A,/)",
              {" => New parameters, shifts, and standard deviations",
               " Atom        x       dx      sx       y       dy      sy       ",
               "z       dz      sz       B       dB      sB", "      occ.    docc.   socc."});
      }
    }
  }
  // Leaving here also skips the phase records of the archive further down, which belong to the
  // summary pass.
  if (!S.Summary_Switch) return;
  // The 156 dashes are separate items because the format consumes them as two runs of 78A1 around
  // the four phase fields; the counts in the loops and in the format must change together.
  std::vector<Out_Item> items;
  for (int i = 0; i < 78; ++i) items.emplace_back("-");
  items.emplace_back(" => Phase No. ");
  items.emplace_back(p);
  items.emplace_back(ph.Name);
  items.emplace_back(ph.Spg_Symbol);
  for (int i = 0; i < 78; ++i) items.emplace_back("-");
  write(Sum, "(/,78A1,/,A,I2,1X,A40,A20,/,78A1,/)", items);
  for (int n = 1; n <= npatt(); ++n) {
    if (!in_use(n) || tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    const auto& P = tables::Pattern_Tables(n);
    // Integrated intensities are counted as their file was read, with the
    // one wavelength of its header: the pattern's two wavelengths are no
    // instrument line's but the defaults of a job without one.
    const bool read = std::abs(tables::Phase_Pattern_Tables(p, n).Irf) == 4;
    const int count =
        read ? tables::Integrated_Intensity_Tables(p, n).Int_Refl_Count : tables::Phase_Pattern_Tables(p, n).Nref;
    // The mark follows the count when two distinct wavelengths are in use: 1.5406 and 1.5444
    // differ by 0.0038 and give "/2", equal ones give two blanks.
    const char* mark = !read && std::fabs(P.Lambda1 - P.Lambda2) > 1.0e-6f ? "/2" : "  ";
    write(Sum, "(A,I3,A,I6,A,/)", {" =>  No. of reflections for pattern#: ", n, ":", count, mark});
  }
  // Comes before the profile-matching return, so such a phase still gets its archive records
  // although it has no atom lines.
  if (tables::Job_Controls.Rpa > 0) Write_Phase_Records(p);
  if (kind.profile_matching) return;
  if (kind.rigid_body) {
    write(Sum, "(/,A,/)", {"   ==> ATOM PARAMETERS (Rigid Body description) :"});
    write(Sum, "(A)", {"  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult"});
    write(Sum, "(A)", {"            Thet7   sT7    Phi8   sP8"});
  } else {
    write(Sum, "(/,A,/)", {" ==> ATOM PARAMETERS:"});
    write(Sum, "(A)", {"  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult"});
  }
}

// The integer sigma of the summary: truncation of sigma * scale, in single
// precision (a listed sigma is below 1, so the product stays in range).
int sigma_digits(float sigma, float scale, float factor = 1.0f) { return static_cast<int>(sigma * scale * factor); }

}  // namespace

// Derives the flags from Jbt, mostly from its magnitude; the sign matters for -6 and for the
// spherical flag. For example, Jbt 4 gives a structure and a rigid body, hence 8 slots once a
// pattern is in use, while Jbt -1 gives no structure, 5 slots and spherical 1.
Phase_Kind Classify_Phase(int p) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const int jbt = std::abs(ph.Jbt);
  Phase_Kind k;
  const bool magnetic_group = (jbt == 10 && ph.Isy == 2) || ph.Jbt == -6;
  k.structure = jbt != 1 && jbt != 5 && !magnetic_group;
  // Must follow the general rule above, since it withdraws the structure flag from phases of kinds
  // 10 and 15 with a nonzero DepMat.
  if ((jbt == 10 || jbt == 15) && sym.DepMat != 0) k.structure = false;
  k.profile_matching = jbt == 2 || jbt == 3;
  k.rigid_body = jbt == 4;
  bool any_pattern = false;
  for (int n = 1; n <= npatt(); ++n) any_pattern = any_pattern || in_use(n);
  k.slot_count = k.structure && any_pattern ? 8 : 5;
  // Jbt -6 is left out because its atoms decide the flag in the next step.
  if (ph.Jbt < 0 && !k.structure && ph.Jbt != -6) k.spherical = 1;
  if (ph.Jbt == -6) {
    // The first atom is found by summing Nat over the earlier phases, as this function receives
    // only the phase number. One atom with slot 12 above 1 is enough to set the flag.
    int offset = 0;
    for (int q = 1; q < p; ++q) offset += tables::Phase_Tables(q).Nat;
    for (int a = offset + 1; a <= offset + ph.Nat && a <= tables::Max_Atoms; ++a) {
      if (tables::Atom_Tables(a).Value[12] > 1.0f) k.spherical = 1;
    }
  }
  return k;
}

void Update_Atom_Parameters(int p, int offset) {
  auto& S = Cycle_Results_State;
  const auto& J = tables::Job_Controls;
  const auto& ph = tables::Phase_Tables(p);
  const Phase_Kind kind = Classify_Phase(p);
  write_headers(p, kind);

  // Listing factors by slot, with index 0 unused. On the layer axis a fractional coordinate is
  // listed as a length: with Layer_Axis 3 and an edge of 12, a z of 0.25 shows as 3.0. The stored
  // coordinate stays fractional, and slots 4 and 5 keep the factor 1.
  std::array<float, 6> layer{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3) {
    layer[static_cast<std::size_t>(ph.Layer_Axis)] =
        tables::Phase_Cell[static_cast<std::size_t>(p)].Lengths[static_cast<std::size_t>(ph.Layer_Axis - 1)];
  }
  bool any_pattern = false;
  for (int n = 1; n <= npatt(); ++n) any_pattern = any_pattern || in_use(n);

  // Atoms are numbered through all phases from 1: an offset of 5 with Nat 3 covers atoms 6 to 8.
  // The second test stops the loop at the end of the atom table.
  for (int atom = offset + 1; atom <= offset + ph.Nat && atom <= tables::Max_Atoms; ++atom) {
    auto& a = tables::Atom_Tables(atom);
    // Without clearing, slots that are not moved would show the previous atom's numbers. This
    // matters for a rigid-body phase with no pattern in use: five slots move, yet the summary
    // still reads sigmas 7 and 8.
    std::fill(S.Cycle_Shift.begin(), S.Cycle_Shift.begin() + tables::N_Atom_Slots + 1, 0.0f);
    std::fill(S.Cycle_Sigma.begin(), S.Cycle_Sigma.begin() + tables::N_Atom_Slots + 1, 0.0f);
    for (int s = 1; s <= kind.slot_count; ++s) {
      Move_Atom_Slot(atom, s, J.R_at);
      float& sg = S.Cycle_Sigma[static_cast<std::size_t>(s)];
      // Capping comes before the writers below, so archive, main listing and summary agree.
      if (sg >= 1.0f) sg = Listed_Sigma_Cap;
    }
    const auto& v = a.Value;
    const auto& d = S.Cycle_Shift;
    const auto& sg = S.Cycle_Sigma;
    if (S.Summary_Switch && !kind.profile_matching && J.Rpa > 0) Write_Atom_Records(atom);
    if (S.Main_Switch) {
      std::vector<Out_Item> items{a.Label};
      for (std::size_t s = 1; s <= 5; ++s) {
        items.emplace_back(v[s] * layer[s]);
        items.emplace_back(d[s] * layer[s]);
        items.emplace_back(sg[s] * layer[s]);
      }
      write(Out, "(1X,A,2X,5(3F8.5,1X))", items);
      if (kind.rigid_body && any_pattern) {
        // Below 1, slots 7 and 8 are listed as stored, with five decimals; otherwise they are
        // taken as radians and value, shift and sigma are converted to degrees together.
        if (a.Vek < 1) {
          write(Out, "(1X,8X,2(3F8.5,1X))", {v[7], d[7], sg[7], v[8], d[8], sg[8]});
        } else {
          const float f = Radians_To_Degrees;
          write(Out, "(1X,8X,2(3F8.3,1X))", {v[7] * f, d[7] * f, sg[7] * f, v[8] * f, d[8] * f, sg[8] * f});
        }
      }
    }
    if (S.Summary_Switch && !kind.profile_matching) {
      // Sigmas appear in units of the last printed decimal and are truncated, not rounded:
      // 0.001234 on x gives 123 beside five decimals, and 0.0456 on B gives 45 beside three.
      write(Sum, "(1X,A,1X,3(F8.5,\"(\",I4,\") \"),2(F6.3,\"(\",I3,\") \"),I4)",
            {a.Label, v[1] * layer[1], sigma_digits(sg[1], 100000.0f, layer[1]), v[2] * layer[2],
             sigma_digits(sg[2], 100000.0f, layer[2]), v[3] * layer[3], sigma_digits(sg[3], 100000.0f, layer[3]),
             v[4], sigma_digits(sg[4], 1000.0f), v[5], sigma_digits(sg[5], 1000.0f),
             tables::Atom_Multiplicity[static_cast<std::size_t>(atom)]});
      if (kind.rigid_body) {
        if (a.Vek > 0) {
          const float f = Radians_To_Degrees;
          // The scale is degrees per radian times 1000, matching the three decimals of F8.3: a
          // sigma of 0.002 radians gives 114, meaning 0.114 degrees.
          write(Sum, "(A,2(F8.3,A,I4,A))",
                {"        ", v[7] * f, "(", sigma_digits(sg[7], 57295.77951308232f), ")", v[8] * f, "(",
                 sigma_digits(sg[8], 57295.77951308232f), ")"});
        } else {
          write(Sum, "(A,2(F8.5,A,I4,A))",
                {"        ", v[7], "(", sigma_digits(sg[7], 100000.0f), ")", v[8], "(",
                 sigma_digits(sg[8], 100000.0f), ")"});
        }
      }
    }
  }
}

}  // namespace qv::results
