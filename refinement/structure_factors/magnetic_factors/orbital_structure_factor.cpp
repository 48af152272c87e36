#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "refinement/structure_factors/magnetic_factors/model_errors.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/magnetic_factors/flipping_extinction.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/object_form_factor.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::magnetic_factors {
namespace {

constexpr int N_Slots = 64;
constexpr int First_Model_Slot = 19;
constexpr float Two_Pi = 6.2831855f;
constexpr float Pi = 3.1415927f;

using Slots = std::array<float, N_Slots + 1>;

// The sums of one atom that the derivatives need.
struct Atom_Work {
  float A1 = 0, A2 = 0, B1 = 0, B2 = 0, F1w = 0, F2w = 0;
  Slots L1{}, L2{}, Ac1{}, As1{}, Ac2{}, As2{};
};

std::vector<Atom_Work> work;  // grown to the largest phase met, never per call
int undefined_count = 0, undefined_cycle = -1;

bool orbital_code(std::string_view t) {
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT";
}

// The phase of FM in [0, 2 pi).
float amplitude_phase(float re, float im) {
  const float m2 = re * re + im * im;
  float r = m2 < 1.0e-5f ? 0.0f : im / std::sqrt(m2);
  r = std::clamp(r, -1.0f, 1.0f);
  const float a = m2 < 1.0e-6f ? 0.0f : std::asin(r);
  float ph = re < 0.0f ? Pi - a : a;
  if (ph < 0.0f) ph += Two_Pi;
  return ph;
}

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void Report_Undefined_Flipping_Ratios() {
  if (undefined_count > 0)
    run_services::Write_Message(runtime::Format_Text(
        "(a,i0,a,i0)", {" => Flipping ratios set to 1 (I- zero or undefined): ", undefined_count,
                        " reflection(s) in cycle ", std::max(undefined_cycle, 0)}));
  undefined_count = 0;
}

void Calc_Orbital_Magnetic_SF(int n, int r, int p, int nops, int nat, int off, int cf, const float h[3], float s2,
                              float& R) {
  auto& ra = dimensions::Refinement_Arrays;
  const auto& J = tables::Job_Controls;
  if (J.Current_Cycle != undefined_cycle) {
    Report_Undefined_Flipping_Ratios();
    undefined_cycle = J.Current_Cycle;
  }
  const bool want = J.Number_Of_Refined_Parameters != 0 && std::abs(J.Cry) < 2;
  const bool nsf = tables::Integrated_Intensity_Tables.Nuclear_SF_Flag;
  const auto& grp = tables::Phase_Tables(p).Space_Group;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  auto& st = tables::Scattering_Tables;
  nops = std::clamp(nops, 0, static_cast<int>(grp.Ops.size()));
  if (work.size() < static_cast<std::size_t>(std::max(nat, 0))) work.resize(static_cast<std::size_t>(nat));

  // The scattering vector in the crystal's Cartesian frame.
  const Vector3 u = reflections::Make_Hkl_Unit_Vector({h[0], h[1], h[2]}, cell);
  const auto& CO = cell.Cr_Orth_cel;
  const auto& OC = cell.Orth_Cr_cel;

  float FNre = 0, FNim = 0, FMre = 0, FMim = 0;
  float buf1[N_Slots + 1], buf2[N_Slots + 1];
  for (int k = 0; k < nat; ++k) {
    const int a = off + k + 1;
    auto& at = tables::Atom_Tables(a);
    auto& w = work[static_cast<std::size_t>(k)];
    w = Atom_Work{};
    const std::string_view typ = at.Typ.view();
    const bool orbital = orbital_code(typ);
    const auto& v = at.Value;
    const float DW = std::exp(-v[4] * s2);
    const int j = st.Atom_Species(a, n);
    float bre = 0, bim = 0, F1 = 0, F2 = 0;
    float M[3][3] = {};
    const int species = std::abs(j);
    if (species >= 1 && species <= tables::Max_Scattering_Entries) {
      bre = st(species, n).Real1;
      bim = st(species, n).Real2;
    }
    if (j <= 0) {
      if (typ == "MPOL") {
        Calc_Multipole_Radial_FF(n, -st.Atom_Mag_Species(a, n), a, s2, F1, F2, buf1, buf2);
        if (want)
          for (int q = 1; q <= N_Slots; ++q) {
            if (std::fabs(F1) > 1.0e-6f) w.L1[static_cast<std::size_t>(q)] = buf1[q] / F1;
            if (std::fabs(F2) > 1.0e-6f) w.L2[static_cast<std::size_t>(q)] = buf2[q] / F2;
          }
      } else {
        F1 = 1.0f;
        F2 = 0.0f;
        if (at.Spc >= 1 && at.Spc <= tables::Max_Atoms) {
          const auto& L = tables::Orbital_Model_Records(at.Spc).Local_Frame_Matrix;
          for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) M[i][c] = L[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        }
      }
    }
    const bool model = j < 0 && orbital;
    const bool mpol = j <= 0 && typ == "MPOL";  // per-operator factor 1, the radial factor in F1
    // The scattering vector in the atom's local frame before the operator:
    // w0 = Orth_Cr (M u).
    float w0[3] = {};
    if (model) {
      float mu[3];
      for (int i = 0; i < 3; ++i) mu[i] = M[i][0] * u[0] + M[i][1] * u[1] + M[i][2] * u[2];
      for (int i = 0; i < 3; ++i) w0[i] = OC(i + 1, 1) * mu[0] + OC(i + 1, 2) * mu[1] + OC(i + 1, 3) * mu[2];
    }
    float Are = 0, Aim = 0, Bre = 0, Bim = 0, A1 = 0, A2 = 0, B1 = 0, B2 = 0;
    for (int o = 0; o < nops; ++o) {
      const auto& op = grp.Ops[static_cast<std::size_t>(o)];
      float hp[3];
      for (int c = 1; c <= 3; ++c)
        hp[c - 1] = h[0] * float(op.Rotation(1, c)) + h[1] * float(op.Rotation(2, c)) + h[2] * float(op.Rotation(3, c));
      const float phi = Two_Pi * (v[1] * hp[0] + v[2] * hp[1] + v[3] * hp[2] + op.Translation[0] * h[0] +
                                  op.Translation[1] * h[1] + op.Translation[2] * h[2]);
      const float T = std::exp(-(v[13] * hp[0] * hp[0] + v[14] * hp[1] * hp[1] + v[15] * hp[2] * hp[2] +
                                 2.0f * v[16] * hp[0] * hp[1] + 2.0f * v[17] * hp[0] * hp[2] +
                                 2.0f * v[18] * hp[1] * hp[2]));
      float fr = 1.0f, fi = 0.0f, f1 = mpol ? 1.0f : 0.0f, f2 = 0.0f;
      if (j < 0) {
        // The object factor of a model atom is 1: the call is spared.
        if (!nsf && !orbital && !mpol) structure_factors::Calc_Object_Form_Factor(n, p, j, a, s2, hp, fr, fi);
        if (orbital) {
          float rw[3];
          for (int i = 1; i <= 3; ++i)
            rw[i - 1] = float(op.Rotation(i, 1)) * w0[0] + float(op.Rotation(i, 2)) * w0[1] + float(op.Rotation(i, 3)) * w0[2];
          Vector3 qloc;
          for (int i = 1; i <= 3; ++i) qloc[static_cast<std::size_t>(i - 1)] = CO(i, 1) * rw[0] + CO(i, 2) * rw[1] + CO(i, 3) * rw[2];
          if (want)
            Calc_Orbital_Form_Factor_Deriv(n, a, s2, qloc, f1, f2, buf1, buf2);
          else
            Calc_Orbital_Form_Factor(n, a, s2, qloc, f1, f2);
        }
      }
      const float c = std::cos(phi), s = std::sin(phi);
      if (!nsf) {
        Are += fr * T * c;
        Aim += fi * T * c;
        if (cf == 1) {
          Bre += fr * T * s;
          Bim += fi * T * s;
        }
      }
      A1 += T * f1 * c;
      A2 += T * f2 * c;
      if (cf == 1) {
        B1 += T * f1 * s;
        B2 += T * f2 * s;
      }
      if (want && model) {
        const bool g1 = std::fabs(f1) > 1.0e-6f, g2 = std::fabs(f2) > 1.0e-6f;
        for (int q = First_Model_Slot; q <= N_Slots; ++q) {
          const auto qq = static_cast<std::size_t>(q);
          if (g1) {
            w.Ac1[qq] += buf1[q] * T * c;
            if (cf == 1) w.As1[qq] += buf1[q] * T * s;
          }
          if (g2) {
            w.Ac2[qq] += buf2[q] * T * c;
            if (cf == 1) w.As2[qq] += buf2[q] * T * s;
          }
        }
      }
    }
    const float wt = v[5] * DW;
    if (!nsf) {
      FNre += bre * wt * (Are - Bim) - bim * wt * (Aim + Bre);
      FNim += bim * wt * (Are - Bim) + bre * wt * (Aim + Bre);
    }
    w.F1w = F1 * wt;
    w.F2w = F2 * wt;
    w.A1 = A1, w.A2 = A2, w.B1 = B1, w.B2 = B2;
    FMre += w.F1w * (A1 - B2) - w.F2w * (B1 + A2);
    FMim += w.F1w * (B1 + A2) + w.F2w * (A1 - B2);
  }
  if (nsf) {
    FNre = ra.REFS(r, 5, n);
    FNim = ra.REFS(r, 6, n);
  }

  // The scale factor of the reflection.
  auto& pp = tables::Phase_Parameters;
  const int ic = std::abs(ra.ICOD(r, n));
  const int scale_slot = ic >= 1 && ic <= 5 ? ic : ic == 6 ? 12 : 0;
  float scale = 0.0f;
  if (scale_slot == 0)
    Show_Model_Error("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", false);
  else
    scale = pp.Value(p, scale_slot, n);
  FMre *= scale;
  FMim *= scale;

  const float N = static_cast<float>(std::max(grp.Num_Lattice_Points, 1)) * static_cast<float>(cf) /
                  Occupancy_Factor[static_cast<std::size_t>(p)];
  const float FN2 = FNre * FNre + FNim * FNim, FM2 = FMre * FMre + FMim * FMim;
  const auto& D = tables::Run_Dimensions;
  ra.BK(D.MaxPOINT - D.MaxREFLX + r, n) = finite_or_zero(FM2 * N * N);
  ra.GGI(r, n) = finite_or_zero(FNre * N);
  ra.CCI(r, n) = finite_or_zero(FNim * N);
  ra.ASFA(r, n) = finite_or_zero(FMre * N);
  ra.BSFA(r, n) = finite_or_zero(FMim * N);

  // The flipping ratio.
  const float q = ra.GAM(r, n), Pp = J.Polarp, Pm = J.Polarm;
  const float X = FNre * FMre + FNim * FMim;
  const bool ext = tables::Phase_Line_Tables(p).Ext_Model != 0;
  Flipping_Extinction e;
  if (ext) e = Calc_Flipping_Extinction(n, r, p, h, s2, FNre, FNim, FMre, FMim);
  const float Kp = (e.y1 * (1 + Pp) + e.y2 * (1 - Pp)) / 2, Lp = (e.y1 * (1 + Pp) - e.y2 * (1 - Pp)) / 2;
  const float Km = (e.y1 * (1 - Pm) + e.y2 * (1 + Pm)) / 2, Lm = (e.y1 * (1 - Pm) - e.y2 * (1 + Pm)) / 2;
  const float Aq = FN2 + q * q * FM2, Bq = 2 * q * X, Cq = q * (1 - q) * FM2;
  float Ip, Im;
  if (!ext) {
    Ip = FN2 + q * FM2 + 2 * Pp * q * X;
    Im = FN2 + q * FM2 - 2 * Pm * q * X;
  } else {
    Ip = Aq * Kp + Bq * Lp + e.y3 * Cq;
    Im = Aq * Km + Bq * Lm + e.y3 * Cq;
  }
  R = Ip / Im;
  const bool defined = Im > 1.0e-20f * (FN2 + FM2 + 1.0e-30f) && std::isfinite(R);
  if (!defined) {
    R = 1.0f;
    ++undefined_count;
  }
  float dR_re = 0, dR_im = 0, dR_y1 = 0, dR_y2 = 0, dR_y3 = 0;
  if (want && defined) {
    const float dIp_re = Kp * 2 * q * q * FMre + Lp * 2 * q * FNre + e.y3 * 2 * q * (1 - q) * FMre;
    const float dIp_im = Kp * 2 * q * q * FMim + Lp * 2 * q * FNim + e.y3 * 2 * q * (1 - q) * FMim;
    const float dIm_re = Km * 2 * q * q * FMre + Lm * 2 * q * FNre + e.y3 * 2 * q * (1 - q) * FMre;
    const float dIm_im = Km * 2 * q * q * FMim + Lm * 2 * q * FNim + e.y3 * 2 * q * (1 - q) * FMim;
    if (ext) {
      dR_y1 = ((1 + Pp) * (Aq + Bq) / 2 - R * (1 - Pm) * (Aq + Bq) / 2) / Im;
      dR_y2 = ((1 - Pp) * (Aq - Bq) / 2 - R * (1 + Pm) * (Aq - Bq) / 2) / Im;
      dR_y3 = (Cq - R * Cq) / Im;
    }
    dR_re = (dIp_re - R * dIm_re) / Im + dR_y1 * e.EF[0] + dR_y2 * e.EF[2] + dR_y3 * e.EF[4];
    dR_im = (dIp_im - R * dIm_im) / Im + dR_y1 * e.EF[1] + dR_y2 * e.EF[3] + dR_y3 * e.EF[5];
  }

  // The phase of FM and the amplitude from the observed ratio.
  const int fou = tables::Pattern_Tables(n).Fou;
  if (fou != 0) {
    if (cf == 1) {
      ra.FHASEN(r, n) = amplitude_phase(FMre, FMim);
    } else {
      ra.FHASEN(r, n) = FMre < 0.0f ? Pi : 0.0f;
      if (std::abs(fou) == 6) {
        // In double precision: one root is a small difference of b0 and
        // sqrt(D), which single precision loses when Ro is near 1.
        const double Ro = ra.FOBS(r, n);
        const double y3 = ext ? e.y3 : 1.0;
        const double c0 = double(Km) * Ro - Kp, b0 = 2 * (double(Lm) * Ro - Lp), a0 = c0 + (1 - double(q)) * y3 * (Ro - 1);
        double Dd = b0 * b0 - 4 * a0 * c0;
        if (!(Dd > 0.0)) Dd = 0.0;
        const double sD = std::sqrt(Dd);
        double x1, x2, G1, G2;
        if (std::fabs(a0) < 1.0e-12) {
          // The quadratic term vanishes: the linear root.
          x1 = x2 = b0 != 0.0 ? -c0 / b0 : 0.0;
          G1 = G2 = b0 != 0.0 ? -(Km * b0 - 2 * Lm * c0) / (b0 * b0) : 0.0;
        } else {
          x1 = (sD - b0) / (2 * a0);
          x2 = -(b0 + sD) / (2 * a0);
          auto G = [&](double sg) {
            return Km * (2 * sg * a0 * c0 + (sg * sD + b0) * sD) / (2 * a0 * a0 * sD) + Lm * (-sD - sg * b0) / (sD * a0) +
                   sg * Km / (sD * q);
          };
          G1 = G(-1.0);
          G2 = G(1.0);
        }
        const float ggi = ra.GGI(r, n);
        const float r1 = finite_or_zero(static_cast<float>(std::fabs(x1 * ggi) / Magnetic_Length));
        const float r2 = finite_or_zero(static_cast<float>(std::fabs(x2 * ggi) / Magnetic_Length));
        ra.Aux_Arr(1, r) = r1;
        ra.Aux_Arr(2, r) = r2;
        const float target = std::fabs(ra.ASFA(r, n)) / Magnetic_Length;
        const bool second = std::fabs(r2 - target) < std::fabs(r1 - target);
        ra.ALFI(r, n) = second ? r2 : r1;
        ra.BETI(r, n) = finite_or_zero(static_cast<float>(std::fabs(ra.SIGM(r, n) * ggi * (second ? G2 : G1)) / Magnetic_Length));
      } else {
        ra.ALFI(r, n) = ra.ASFA(r, n);
        ra.BETI(r, n) = 0.0f;
      }
    }
  }
  if (!want || !defined) return;

  // Derivatives.
  if (scale_slot != 0 && pp.Number(p, scale_slot, n) != 0 && scale > 1.0e-4f)
    dimensions::add_slot_derivative(pp.Number(p, scale_slot, n), pp.Code(p, scale_slot, n),
                                    (FMre * dR_re + FMim * dR_im) / scale);
  for (int m = 0; m < 6; ++m) {
    const int L = pp.Number(p, 13 + m, n);
    if (L == 0) continue;
    const auto mm = static_cast<std::size_t>(m);
    dimensions::add_slot_derivative(L, pp.Code(p, 13 + m, n), dR_y1 * e.E1[mm] + dR_y2 * e.E2[mm] + dR_y3 * e.E3[mm]);
  }
  for (int k = 0; k < nat; ++k) {
    const auto& at = tables::Atom_Tables(off + k + 1);
    if (at.N_t < 4) continue;
    const auto& w = work[static_cast<std::size_t>(k)];
    for (int q2 = First_Model_Slot; q2 <= N_Slots; ++q2) {
      const auto qq = static_cast<std::size_t>(q2);
      const int L = at.Number[qq];
      if (L == 0) continue;
      const float dre = w.F1w * (w.L1[qq] * (w.A1 - w.B2) + w.Ac1[qq] - w.As2[qq]) -
                        w.F2w * (w.L2[qq] * (w.B1 + w.A2) + w.As1[qq] + w.Ac2[qq]);
      const float dim = w.F1w * (w.L1[qq] * (w.B1 + w.A2) + w.As1[qq] + w.Ac2[qq]) +
                        w.F2w * (w.L2[qq] * (w.A1 - w.B2) + w.Ac1[qq] - w.As2[qq]);
      dimensions::add_slot_derivative(L, at.Code[qq], scale * (dR_re * dre + dR_im * dim));
    }
  }
}

}  // namespace qv::magnetic_factors
