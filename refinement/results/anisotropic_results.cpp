/*
 * Applies the cycle's shifts to the anisotropic, rigid-body and displacement-mode slots of a
 * phase's atoms and writes the new values to the listing and the summary. For each atom the shared
 * cycle slots are cleared, Move_Atom_Slot fills them with shift and sigma, and the lines are then
 * built from the atom's values beside those slots. The moves do not depend on the two output
 * flags, so a call with both off still updates the atoms.
 */
#include "refinement/results/anisotropic_results.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/adp_eigen_analysis.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
constexpr float Listed_Sigma_Cap = 0.999999f;
constexpr float Radians_To_Degrees = 57.29577951308232f;

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }
// The sigma in units of the last printed decimal, cut and not rounded: 0.001234 at scale 100000 is
// 123.4 and prints as 123.
int sigma_digits(float sigma, float scale) { return static_cast<int>(sigma * scale); }

void clear_cycle_slots() {
  auto& S = Cycle_Results_State;
  // Slots count from 1, hence the extra element. Without the clearing, a slot not moved for this
  // atom would show the previous atom's shift and sigma.
  std::fill(S.Cycle_Shift.begin(), S.Cycle_Shift.begin() + tables::N_Atom_Slots + 1, 0.0f);
  std::fill(S.Cycle_Sigma.begin(), S.Cycle_Sigma.begin() + tables::N_Atom_Slots + 1, 0.0f);
}

// Displacement modes of a modulated phase: mode j in slots 19 + 7(j - 1) ...
void displacement_modes(int p, int offset, bool main, bool sum) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& S = Cycle_Results_State;
  const auto& J = tables::Job_Controls;
  if (main)
    write(Out, "(/,/,A,/,/,A)",
          {" => Atomic Displacement parameters, shifts, and standard deviations",
           " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas"});
  if (sum)
    write(Sum, "(/,A,/,/,A,/)",
          {" ==> Atomic Displacement parameters:", "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas"});
  // The phase's atoms are the Nat entries after offset; the second test keeps the index inside the
  // atom table.
  for (int atom = offset + 1; atom <= offset + ph.Nat && atom <= tables::Max_Atoms; ++atom) {
    const auto& a = tables::Atom_Tables(atom);
    // An atom without waves has no modes to move or list.
    const int nki = std::min(a.Nki, 6);
    if (nki < 1) continue;
    clear_cycle_slots();
    // All modes are moved before the first line is written. Each takes seven slots: mode 1 has 19
    // to 25, mode 2 has 26 to 32, and mode 6, the last allowed, ends at 60.
    for (int j = 1; j <= nki; ++j)
      for (int s = 19 + 7 * (j - 1); s <= 25 + 7 * (j - 1); ++s) {
        Move_Atom_Slot(atom, s, J.R_at);
        float& sg = Cycle_Results_State.Cycle_Sigma[static_cast<std::size_t>(s)];
        // The cap is written back into the cycle slot, so listing and summary both use it. It
        // keeps the sigma within F8.5, where a value of 100 would not fit.
        if (sg >= 1.0f) sg = Listed_Sigma_Cap;
      }
    const auto& v = a.Value;
    const auto& d = S.Cycle_Shift;
    const auto& sg = S.Cycle_Sigma;
    for (int j = 1; j <= nki; ++j) {
      // From b on come three real components, three imaginary ones and the phase, which is why the
      // real line takes k = 0 to 2 and the imaginary line k = 3 to 6.
      const std::size_t b = static_cast<std::size_t>(19 + 7 * (j - 1));
      if (main) {
        std::vector<Out_Item> re, im;
        if (j == 1) {
          re.emplace_back(a.Label);
          im.emplace_back("    ");
        } else {
          re.emplace_back("         ");
          im.emplace_back("         ");
        }
        for (std::size_t k = 0; k < 3; ++k) {
          re.emplace_back(v[b + k]);
          re.emplace_back(d[b + k]);
          re.emplace_back(sg[b + k]);
        }
        for (std::size_t k = 3; k < 7; ++k) {
          im.emplace_back(v[b + k]);
          im.emplace_back(d[b + k]);
          im.emplace_back(sg[b + k]);
        }
        im.emplace_back("  <-- imaginary component+phase");
        write(Out, j == 1 ? "(1X,A,2X,3(3F8.5,1X))" : "(A,3(3F8.5,1X))", re);
        write(Out, j == 1 ? "(1X,A,2X,4(3F8.5,1X),A)" : "(A,4(3F8.5,1X),A)", im);
      }
      if (sum) {
        std::vector<Out_Item> re{a.Label}, im{j == 1 ? "      " : "    "};
        for (std::size_t k = 0; k < 3; ++k) {
          re.emplace_back(v[b + k]);
          re.emplace_back(sigma_digits(sg[b + k], 100000.0f));
        }
        for (std::size_t k = 3; k < 7; ++k) {
          im.emplace_back(v[b + k]);
          im.emplace_back(sigma_digits(sg[b + k], 100000.0f));
        }
        im.emplace_back(" <-- imaginary components");
        write(Sum, "(1X,A,2X,3(F8.5,\"(\",I4,\") \"))", re);
        write(Sum, "(1X,A,2X,4(F8.5,\"(\",I4,\") \"),A)", im);
      }
    }
  }
}

// The10 and phi11 in degrees by the group's coordinate form.
void angle_factors(int mag, float& f10, float& f11) {
  // A factor of 1 prints the angle as stored. With Mag 2 only the first is converted: the10 = 0.5
  // prints as 28.648 while phi11 = 0.5 stays 0.5.
  f10 = f11 = 1.0f;
  if (mag == 0 || mag == 3) f10 = f11 = Radians_To_Degrees;
  if (mag == 2) f10 = Radians_To_Degrees;
}

}  // namespace

void Update_Anisotropic_Parameters(int p, int offset, bool main, bool sum) {
  const auto& ph = tables::Phase_Tables(p);
  const int jbt = std::abs(ph.Jbt);
  // These phases leave before any slot is moved.
  if (jbt == 2 || jbt == 3) return;
  // The modes are an addition, not an alternative: the phase goes on to the tests below and may
  // have its betas moved and listed too.
  if (jbt == 15 && tables::Phase_Symmetry_Tables(p).Laue_Class_Number != 0) displacement_modes(p, offset, main, sum);

  // One atom with N_t equal to 3 is enough to bring the whole phase through the loop below,
  // whatever its term level; a fixed structure is not searched.
  bool nt3 = false;
  if (!ph.Fixed_Structure)
    for (int atom = offset + 1; atom <= offset + ph.Nat && atom <= tables::Max_Atoms; ++atom)
      nt3 = nt3 || tables::Atom_Tables(atom).N_t == 3;
  const int level = ph.Atom_Term_Level;
  // Past this return nothing is moved or printed, not even the table headings.
  if (!(level == 1 || level == 3 || level == 4 || nt3)) return;
  const bool rigid = jbt == 4;
  const auto& S = Cycle_Results_State;
  const auto& J = tables::Job_Controls;
  if (rigid) {
    if (main)
      write(Out, "(/,2A,/,2A,/,A,/)",
            {" Atom        r9       dr9       sr9", "     the10      dt10      st10     phi11      dP11      sP11",
             "           Xo12      dX12      sX12      Yo13      dY13      sY13", "      Zo14      dZ14      sZ14",
             "          Chi15      dC15      sC15"});
    if (sum)
      write(Sum, "(/,A,/,/,A,/,A,/)",
            {" =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
             " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
             "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15"});
  } else {
    if (main)
      write(Out, "(/,2A,/,2A)",
            {" Atom         B11      DB11      SB11       B22      DB22", "      SB22       B33      DB33      SB33",
             "              B12      DB12      ", "SB12       B13      DB13      SB13       B23      DB23      SB23"});
    if (sum)
      write(Sum, "(/,A,/,/,A,/,A,/)",
            {" =>   Anisotropic Betas*1E04", " Name        B11     B22     B33     B12     B13     B23  ",
             "            sB11    sB22    sB33    sB12    sB13    sB23  "});
  }
  // Scale factors indexed by slot, 1 except for the origin coordinate along the layer axis. Axis 3
  // sets entry 14 to the third cell length, so Zo = 0.25 in a cell of length 10 prints as 2.5.
  // Slot 15 lies outside the array and must not be looked up.
  std::array<float, 15> layer{};
  layer.fill(1.0f);
  if (ph.Layer_Axis >= 1 && ph.Layer_Axis <= 3)
    layer[static_cast<std::size_t>(11 + ph.Layer_Axis)] =
        tables::Phase_Cell[static_cast<std::size_t>(p)].Lengths[static_cast<std::size_t>(ph.Layer_Axis - 1)];
  for (int atom = offset + 1; atom <= offset + ph.Nat && atom <= tables::Max_Atoms; ++atom) {
    const auto& a = tables::Atom_Tables(atom);
    clear_cycle_slots();
    const int s0 = rigid ? 9 : 13, s1 = rigid ? 15 : 18;
    // For a rigid-body phase slots 9 to 15 already take in the first three betas, so the step
    // below adds only 16 to 18.
    for (int s = s0; s <= s1; ++s) Move_Atom_Slot(atom, s, J.R_an);
    // A free atom of a rigid-body phase keeps its betas in 13 to 18: the
    // three cross terms move too when refined.
    if (rigid)
      for (int s = 16; s <= 18; ++s)
        if (a.Number[static_cast<std::size_t>(s)] != 0) Move_Atom_Slot(atom, s, J.R_an);
    const auto& v = a.Value;
    const auto& d = S.Cycle_Shift;
    const auto& sg = S.Cycle_Sigma;
    if (!rigid) {
      if (main) {
        std::vector<Out_Item> items{a.Label};
        for (std::size_t s = 13; s <= 18; ++s) {
          items.emplace_back(v[s]);
          items.emplace_back(d[s]);
          items.emplace_back(sg[s]);
        }
        write(Out, "(1X,A,9F10.6,/,7X,9F10.6)", items);
      }
      if (sum) {
        std::vector<Out_Item> items{a.Label};
        // Six scaled values come first and then their six sigmas, because the format breaks the
        // line after the sixth number; pairing them would mix the two rows.
        for (std::size_t s = 13; s <= 18; ++s) items.emplace_back(v[s] * 10000.0f);
        for (std::size_t s = 13; s <= 18; ++s) items.emplace_back(sg[s] * 10000.0f);
        write(Sum, "(1X,A,1X,6F8.1,/,8X,6F8.1)", items);
        // The principal axes of the atom's ellipsoid follow its lines.
        float b4[6];
        // The slot order 11, 22, 33, 12, 13, 23 is passed on unchanged, in the same 1E04 scale as
        // the summary line.
        for (std::size_t s = 13; s <= 18; ++s) b4[s - 13] = v[s] * 10000.0f;
        structure_exports::Write_ADP_Eigen_Analysis(p, b4);
      }
      continue;
    }
    auto L = [&](int s) { return layer[static_cast<std::size_t>(s)]; };
    // With Vek below 1 the angles are written as stored; from 1 on they go through the degree
    // factors further down.
    if (a.Vek < 1) {
      if (main) {
        std::vector<Out_Item> items{a.Label};
        for (std::size_t s = 9; s <= 15; ++s) {
          items.emplace_back(v[s]);
          items.emplace_back(d[s]);
          items.emplace_back(sg[s]);
        }
        write(Out, "(1X,A,9F10.6,/,7X,9F10.6,/,7X,9F10.6,/,7X,9F10.6)", items);
      }
      if (sum)
        write(Sum, "(1X,A,6(1X,F9.5),/,7X,8(1X,F9.5))",
              {a.Label, v[9], v[10], v[11], v[12] * L(12), v[13] * L(13), v[14] * L(14), v[15], sg[9], sg[10],
               sg[11], sg[12] * L(12), sg[13] * L(13), sg[14] * L(14), sg[15]});
      continue;
    }
    float f10 = 1, f11 = 1;
    angle_factors(a.Mag, f10, f11);
    // Chi is converted to degrees whatever Mag is, unlike the two angles before it.
    const float fc = Radians_To_Degrees;
    if (main)
      write(Out, "(1X,A,3F10.6,6F10.3,/,7X,9F10.6,/,7X,3F10.3,6F10.6,/,7X,9F10.6)",
            {a.Label, v[9], d[9], sg[9], v[10] * f10, d[10] * f10, sg[10] * f10, v[11] * f11, d[11] * f11,
             sg[11] * f11, v[12] * L(12), d[12] * L(12), sg[12] * L(12), v[13] * L(13), d[13] * L(13),
             sg[13] * L(13), v[14] * L(14), d[14] * L(14), sg[14] * L(14), v[15] * fc, d[15] * fc, sg[15] * fc});
    if (sum)
      write(Sum, "(1X,A,2(1X,F9.5),4(1X,F9.3),/,7X,6(1X,F9.5),2(1X,F9.3))",
            {a.Label, v[9], sg[9], v[10] * f10, sg[10] * f10, v[11] * f11, sg[11] * f11, v[12] * L(12),
             sg[12] * L(12), v[13] * L(13), sg[13] * L(13), v[14] * L(14), sg[14] * L(14), v[15] * fc, sg[15] * fc});
  }
}

}  // namespace qv::results
