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

// The operator sums of one atom: nuclear Are, Aim, Bre, Bim and magnetic
// A1, A2, B1, B2, in this order.
enum Sum { Are, Aim, Bre, Bim, A1, A2, B1, B2, N_Sums };
using Sums = std::array<float, N_Sums>;

// The structural parameters of an atom whose derivatives go through its
// operator sums: x, y, z (slots 1-3) and the six betas (slots 13-18).
constexpr int N_Structural = 9;
constexpr std::array<int, N_Structural> Structural_Slot = {1, 2, 3, 13, 14, 15, 16, 17, 18};

// What the derivatives need of one atom: its sums, its weight Occ DW (and
// DW), its scattering length, its radial factor with the derivatives of a
// multipole atom (G1, G2), the model-slot sums Ac1, As1, Ac2, As2 of its
// refined model slots and the derivatives of its sums by the structural
// parameters.
struct Atom_Work {
  Sums S{};
  float wt = 0, DW = 0, bre = 0, bim = 0, F1 = 0, F2 = 0;
  bool structural = false;  // one of slots 1-3, 13-18 is refined
  std::array<Sums, N_Structural> dS{};
  int n_model = 0;  // refined model slots, listed in `model_slot`
  std::array<int, N_Slots - First_Model_Slot + 1> model_slot{};
  Slots G1{}, G2{}, Ac1{}, As1{}, Ac2{}, As2{};
};

// The atom's part of FN and FM (FM not yet scaled) for operator sums S and
// weight w.
struct Parts {
  float FNre, FNim, FMre, FMim;
};
Parts atom_parts(const Atom_Work& a, const Sums& S, float w, bool nuclear) {
  Parts p{0, 0, 0, 0};
  if (nuclear) {
    p.FNre = w * (a.bre * (S[Are] - S[Bim]) - a.bim * (S[Aim] + S[Bre]));
    p.FNim = w * (a.bim * (S[Are] - S[Bim]) + a.bre * (S[Aim] + S[Bre]));
  }
  p.FMre = w * (a.F1 * (S[A1] - S[B2]) - a.F2 * (S[B1] + S[A2]));
  p.FMim = w * (a.F1 * (S[B1] + S[A2]) + a.F2 * (S[A1] - S[B2]));
  return p;
}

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

// The call and what it fixes for every atom: whether derivatives are
// wanted, whether the nuclear part is given (Nuclear_SF_Flag), the
// operator count (at most the group's) and the unit scattering vector in
// the crystal's Cartesian frame.
struct Call_Terms {
  Orbital_Reflection x;
  bool want = false, nsf = false;
  Vector3 u{};
};

// The operator sums of atom a in its work entry w, and its part of FN and
// FM.
[[gnu::always_inline]] inline Parts atom_sums(const Call_Terms& c, int a, Atom_Work& w) {
  const int n = c.x.pattern, p = c.x.phase, nops = c.x.nops, cf = c.x.cfactor;
  const float* h = c.x.h;
  const float s2 = c.x.s2;
  const bool want = c.want, nsf = c.nsf;
  const Vector3& u = c.u;
  const auto& grp = tables::Phase_Tables(p).Space_Group;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  auto& st = tables::Scattering_Tables;
  const auto& CO = cell.Cr_Orth_cel;
  const auto& OC = cell.Orth_Cr_cel;
  float buf1[N_Slots + 1], buf2[N_Slots + 1];
  auto& at = tables::Atom_Tables(a);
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
  const bool model = j < 0 && orbital;
  const bool mpol = j <= 0 && typ == "MPOL";  // per-operator factor 1, the radial factor in F1
  // Which derivatives this atom takes: its structural slots, and the
  // refined model slots of a model or multipole atom.
  w.structural = false;
  w.n_model = 0;
  if (want) {
    for (int q : Structural_Slot) w.structural = w.structural || at.Number[static_cast<std::size_t>(q)] != 0;
    if ((model || mpol) && at.N_t >= 4)
      for (int q = First_Model_Slot; q <= N_Slots; ++q)
        if (at.Number[static_cast<std::size_t>(q)] != 0) w.model_slot[static_cast<std::size_t>(w.n_model++)] = q;
  }
  if (j <= 0) {
    if (mpol) {
      Calc_Multipole_Radial_FF(n, -st.Atom_Mag_Species(a, n), a, s2, F1, F2, buf1, buf2);
      // The radial derivatives themselves, not divided by F1: a weight of
      // 0 keeps its derivative.
      for (int m = 0; m < w.n_model; ++m) {
        const int q = w.model_slot[static_cast<std::size_t>(m)];
        w.G1[static_cast<std::size_t>(q)] = buf1[q];
        w.G2[static_cast<std::size_t>(q)] = buf2[q];
      }
    } else {
      F1 = 1.0f;
      F2 = 0.0f;
      if (at.Spc >= 1 && at.Spc <= tables::Max_Atoms) {
        const auto& L = tables::Orbital_Model_Records(at.Spc).Local_Frame_Matrix;
        for (int i = 0; i < 3; ++i)
          for (int cc = 0; cc < 3; ++cc) M[i][cc] = L[static_cast<std::size_t>(cc)][static_cast<std::size_t>(i)];
      }
    }
  }
  for (int m = 0; m < w.n_model; ++m) {
    const auto q = static_cast<std::size_t>(w.model_slot[static_cast<std::size_t>(m)]);
    w.Ac1[q] = w.As1[q] = w.Ac2[q] = w.As2[q] = 0.0f;
    if (!mpol) w.G1[q] = w.G2[q] = 0.0f;
  }
  if (w.structural)
    for (auto& d : w.dS) d.fill(0.0f);
  // The scattering vector in the atom's local frame before the operator:
  // w0 = Orth_Cr (M u).
  float w0[3] = {};
  if (model) {
    float mu[3];
    for (int i = 0; i < 3; ++i) mu[i] = M[i][0] * u[0] + M[i][1] * u[1] + M[i][2] * u[2];
    for (int i = 0; i < 3; ++i) w0[i] = OC(i + 1, 1) * mu[0] + OC(i + 1, 2) * mu[1] + OC(i + 1, 3) * mu[2];
  }
  Sums S{};
  for (int o = 0; o < nops; ++o) {
    const auto& op = grp.Ops[static_cast<std::size_t>(o)];
    float hp[3];
    for (int cc = 1; cc <= 3; ++cc)
      hp[cc - 1] = h[0] * float(op.Rotation(1, cc)) + h[1] * float(op.Rotation(2, cc)) + h[2] * float(op.Rotation(3, cc));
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
    const float tc = T * c, ts = cf == 1 ? T * s : 0.0f;
    // This operator's terms of the eight sums (the sine terms 0 for
    // cosine-only sums).
    Sums t{};
    if (!nsf) t[Are] = fr * tc, t[Aim] = fi * tc, t[Bre] = fr * ts, t[Bim] = fi * ts;
    t[A1] = f1 * tc, t[A2] = f2 * tc, t[B1] = f1 * ts, t[B2] = f2 * ts;
    for (int i = 0; i < N_Sums; ++i) S[static_cast<std::size_t>(i)] += t[static_cast<std::size_t>(i)];
    if (w.structural) {
      // d(T cos)/dx_j = -2 pi h'_j T sin, d(T sin)/dx_j = 2 pi h'_j T cos
      // (no sine sums, no sine derivatives, for cosine-only sums); dT/d beta
      // = -t T with t = (h1^2, h2^2, h3^2, 2 h1 h2, 2 h1 h3, 2 h2 h3) of h'.
      const float ss = T * s;
      Sums rot{};  // the terms rotated by a quarter turn of phi
      if (!nsf) {
        rot[Are] = -fr * ss, rot[Aim] = -fi * ss;
        if (cf == 1) rot[Bre] = fr * tc, rot[Bim] = fi * tc;
      }
      rot[A1] = -f1 * ss, rot[A2] = -f2 * ss;
      if (cf == 1) rot[B1] = f1 * tc, rot[B2] = f2 * tc;
      const float tb[6] = {hp[0] * hp[0], hp[1] * hp[1], hp[2] * hp[2], 2.0f * hp[0] * hp[1],
                           2.0f * hp[0] * hp[2], 2.0f * hp[1] * hp[2]};
      for (int i = 0; i < N_Sums; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        for (int x = 0; x < 3; ++x) w.dS[static_cast<std::size_t>(x)][ii] += Two_Pi * hp[x] * rot[ii];
        for (int b = 0; b < 6; ++b) w.dS[static_cast<std::size_t>(3 + b)][ii] -= tb[b] * t[ii];
      }
    }
    if (model)
      for (int m = 0; m < w.n_model; ++m) {
        const int q = w.model_slot[static_cast<std::size_t>(m)];
        const auto qq = static_cast<std::size_t>(q);
        w.Ac1[qq] += buf1[q] * tc;
        w.As1[qq] += buf1[q] * ts;
        w.Ac2[qq] += buf2[q] * tc;
        w.As2[qq] += buf2[q] * ts;
      }
  }
  w.S = S;
  w.DW = DW;
  w.wt = v[5] * DW;
  w.bre = bre, w.bim = bim, w.F1 = F1, w.F2 = F2;
  return atom_parts(w, S, w.wt, !nsf);
}

// FN and FM of the reflection (FM scaled) with the scale factor its ICOD
// selects (scale_slot 0: none, a zero scale).
struct Amplitudes {
  float FNre = 0, FNim = 0, FMre = 0, FMim = 0;
  int scale_slot = 0;
  float scale = 0;
};

// The flipping ratio with its terms: the extinction factors, the
// polarisation combinations K, L, I-, and dR by FM (scaled), FN and the
// three extinction factors.
struct Ratio_Terms {
  float R = 1;
  bool defined = false, ext = false;
  Flipping_Extinction e;
  float q = 0, Kp = 0, Lp = 0, Km = 0, Lm = 0, Im = 0;
  float dR_re = 0, dR_im = 0, dN_re = 0, dN_im = 0, dR_y1 = 0, dR_y2 = 0, dR_y3 = 0;
};

Ratio_Terms flipping_ratio(const Call_Terms& c, const Amplitudes& F) {
  const auto& ra = dimensions::Refinement_Arrays;
  const auto& J = tables::Job_Controls;
  const int n = c.x.pattern, r = c.x.reflection, p = c.x.phase;
  const float FNre = F.FNre, FNim = F.FNim, FMre = F.FMre, FMim = F.FMim;
  const float FN2 = FNre * FNre + FNim * FNim, FM2 = FMre * FMre + FMim * FMim;
  Ratio_Terms t;
  const float q = ra.GAM(r, n), Pp = J.Polarp, Pm = J.Polarm;
  t.q = q;
  const float X = FNre * FMre + FNim * FMim;
  const bool ext = tables::Phase_Line_Tables(p).Ext_Model != 0;
  t.ext = ext;
  Flipping_Extinction& e = t.e;
  if (ext) e = Calc_Flipping_Extinction(n, r, p, c.x.h, c.x.s2, FNre, FNim, FMre, FMim);
  const float Kp = (e.y1 * (1 + Pp) + e.y2 * (1 - Pp)) / 2, Lp = (e.y1 * (1 + Pp) - e.y2 * (1 - Pp)) / 2;
  const float Km = (e.y1 * (1 - Pm) + e.y2 * (1 + Pm)) / 2, Lm = (e.y1 * (1 - Pm) - e.y2 * (1 + Pm)) / 2;
  t.Kp = Kp, t.Lp = Lp, t.Km = Km, t.Lm = Lm;
  const float Aq = FN2 + q * q * FM2, Bq = 2 * q * X, Cq = q * (1 - q) * FM2;
  float Ip, Im;
  if (!ext) {
    Ip = FN2 + q * FM2 + 2 * Pp * q * X;
    Im = FN2 + q * FM2 - 2 * Pm * q * X;
  } else {
    Ip = Aq * Kp + Bq * Lp + e.y3 * Cq;
    Im = Aq * Km + Bq * Lm + e.y3 * Cq;
  }
  t.Im = Im;
  float R = Ip / Im;
  const bool defined = Im > 1.0e-20f * (FN2 + FM2 + 1.0e-30f) && std::isfinite(R);
  if (!defined) {
    R = 1.0f;
    ++undefined_count;
  }
  t.R = R;
  t.defined = defined;
  // dR by the real and imaginary parts of FM (scaled) and of FN, through
  // the explicit terms and, with extinction, through the three factors:
  // dy_j = (dy_j / dF_j^2) dF_j^2.
  if (c.want && defined) {
    const float dIp_re = Kp * 2 * q * q * FMre + Lp * 2 * q * FNre + e.y3 * 2 * q * (1 - q) * FMre;
    const float dIp_im = Kp * 2 * q * q * FMim + Lp * 2 * q * FNim + e.y3 * 2 * q * (1 - q) * FMim;
    const float dIm_re = Km * 2 * q * q * FMre + Lm * 2 * q * FNre + e.y3 * 2 * q * (1 - q) * FMre;
    const float dIm_im = Km * 2 * q * q * FMim + Lm * 2 * q * FNim + e.y3 * 2 * q * (1 - q) * FMim;
    const float dIpN_re = Kp * 2 * FNre + Lp * 2 * q * FMre, dIpN_im = Kp * 2 * FNim + Lp * 2 * q * FMim;
    const float dImN_re = Km * 2 * FNre + Lm * 2 * q * FMre, dImN_im = Km * 2 * FNim + Lm * 2 * q * FMim;
    t.dR_re = (dIp_re - R * dIm_re) / Im;
    t.dR_im = (dIp_im - R * dIm_im) / Im;
    t.dN_re = (dIpN_re - R * dImN_re) / Im;
    t.dN_im = (dIpN_im - R * dImN_im) / Im;
    if (ext) {
      t.dR_y1 = ((1 + Pp) * (Aq + Bq) / 2 - R * (1 - Pm) * (Aq + Bq) / 2) / Im;
      t.dR_y2 = ((1 - Pp) * (Aq - Bq) / 2 - R * (1 + Pm) * (Aq - Bq) / 2) / Im;
      t.dR_y3 = (Cq - R * Cq) / Im;
      const float g1 = t.dR_y1 * e.dF2[0], g2 = t.dR_y2 * e.dF2[1], g3 = t.dR_y3 * e.dF2[2];
      // F1^2 = FN2 + q (FM2 + 2X), F2^2 = FN2 + q (FM2 - 2X), F3^2 = q (1 - q) FM2.
      t.dR_re += g1 * 2 * q * (FMre + FNre) + g2 * 2 * q * (FMre - FNre) + g3 * 2 * q * (1 - q) * FMre;
      t.dR_im += g1 * 2 * q * (FMim + FNim) + g2 * 2 * q * (FMim - FNim) + g3 * 2 * q * (1 - q) * FMim;
      t.dN_re += g1 * 2 * (FNre + q * FMre) + g2 * 2 * (FNre - q * FMre);
      t.dN_im += g1 * 2 * (FNim + q * FMim) + g2 * 2 * (FNim - q * FMim);
    }
    if (c.nsf) t.dN_re = t.dN_im = 0.0f;
  }
  return t;
}

// FHASEN, the phase of FM; for a centric phase with |Fou| = 6 the magnetic
// amplitude solved from the observed ratio (Aux_Arr, ALFI, BETI), else
// ALFI = ASFA.
void store_phase_and_amplitude(const Call_Terms& c, const Amplitudes& F, const Ratio_Terms& t) {
  auto& ra = dimensions::Refinement_Arrays;
  const int n = c.x.pattern, r = c.x.reflection, cf = c.x.cfactor;
  const float FMre = F.FMre, FMim = F.FMim;
  const float q = t.q, Kp = t.Kp, Lp = t.Lp, Km = t.Km, Lm = t.Lm;
  const int fou = tables::Pattern_Tables(n).Fou;
  if (fou == 0) return;
  if (cf == 1) {
    ra.FHASEN(r, n) = amplitude_phase(FMre, FMim);
    return;
  }
  ra.FHASEN(r, n) = FMre < 0.0f ? Pi : 0.0f;
  if (std::abs(fou) != 6) {
    ra.ALFI(r, n) = ra.ASFA(r, n);
    ra.BETI(r, n) = 0.0f;
    return;
  }
  // In double precision: one root is a small difference of b0 and
  // sqrt(D), which single precision loses when Ro is near 1.
  const double Ro = ra.FOBS(r, n);
  const double y3 = t.ext ? t.e.y3 : 1.0;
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
}

// dR of the selected scale, of Ext1 .. Ext6 and of every refined slot of
// the atoms.
void ratio_derivatives(const Call_Terms& c, const Amplitudes& F, const Ratio_Terms& t) {
  const int n = c.x.pattern, p = c.x.phase, nat = c.x.natoms, off = c.x.atom0;
  const float s2 = c.x.s2;
  const bool nsf = c.nsf;
  const float scale = F.scale;
  const int scale_slot = F.scale_slot;
  const auto& e = t.e;
  auto& pp = tables::Phase_Parameters;
  if (scale_slot != 0 && pp.Number(p, scale_slot, n) != 0 && scale > 1.0e-4f)
    dimensions::add_slot_derivative(pp.Number(p, scale_slot, n), pp.Code(p, scale_slot, n),
                                    (F.FMre * t.dR_re + F.FMim * t.dR_im) / scale);
  for (int m = 0; m < 6; ++m) {
    const int L = pp.Number(p, 13 + m, n);
    if (L == 0) continue;
    const auto mm = static_cast<std::size_t>(m);
    dimensions::add_slot_derivative(L, pp.Code(p, 13 + m, n), t.dR_y1 * e.E1[mm] + t.dR_y2 * e.E2[mm] + t.dR_y3 * e.E3[mm]);
  }
  // dR of a change of the atom's parts (FM unscaled).
  auto dR_of = [&](const Parts& d) {
    return t.dN_re * d.FNre + t.dN_im * d.FNim + scale * (t.dR_re * d.FMre + t.dR_im * d.FMim);
  };
  for (int k = 0; k < nat; ++k) {
    const auto& at = tables::Atom_Tables(off + k + 1);
    const auto& w = work[static_cast<std::size_t>(k)];
    // Biso and Occ scale the whole atom: dw/dBiso = -s2 w, dw/dOcc = DW.
    if (const int L = at.Number[4]; L != 0)
      dimensions::add_slot_derivative(L, at.Code[4], dR_of(atom_parts(w, w.S, -s2 * w.wt, !nsf)));
    if (const int L = at.Number[5]; L != 0)
      dimensions::add_slot_derivative(L, at.Code[5], dR_of(atom_parts(w, w.S, w.DW, !nsf)));
    if (w.structural)
      for (int i = 0; i < N_Structural; ++i) {
        const auto slot = static_cast<std::size_t>(Structural_Slot[static_cast<std::size_t>(i)]);
        if (const int L = at.Number[slot]; L != 0)
          dimensions::add_slot_derivative(L, at.Code[slot],
                                          dR_of(atom_parts(w, w.dS[static_cast<std::size_t>(i)], w.wt, !nsf)));
      }
    for (int m = 0; m < w.n_model; ++m) {
      const auto qq = static_cast<std::size_t>(w.model_slot[static_cast<std::size_t>(m)]);
      const float d1 = w.S[A1] - w.S[B2], d2 = w.S[B1] + w.S[A2];
      const float F1w = w.F1 * w.wt, F2w = w.F2 * w.wt;
      const float dre = w.wt * (w.G1[qq] * d1 - w.G2[qq] * d2) + F1w * (w.Ac1[qq] - w.As2[qq]) -
                        F2w * (w.As1[qq] + w.Ac2[qq]);
      const float dim = w.wt * (w.G1[qq] * d2 + w.G2[qq] * d1) + F1w * (w.As1[qq] + w.Ac2[qq]) +
                        F2w * (w.Ac1[qq] - w.As2[qq]);
      dimensions::add_slot_derivative(at.Number[qq], at.Code[qq], scale * (t.dR_re * dre + t.dR_im * dim));
    }
  }
}

}  // namespace

void Report_Undefined_Flipping_Ratios() {
  if (undefined_count > 0)
    run_services::Write_Message(runtime::Format_Text(
        "(a,i0,a,i0)", {" => Flipping ratios set to 1 (I- zero or undefined): ", undefined_count,
                        " reflection(s) in cycle ", std::max(undefined_cycle, 0)}));
  undefined_count = 0;
}

void Calc_Orbital_Magnetic_SF(const Orbital_Reflection& x, float& R) {
  auto& ra = dimensions::Refinement_Arrays;
  const auto& J = tables::Job_Controls;
  if (J.Current_Cycle != undefined_cycle) {
    Report_Undefined_Flipping_Ratios();
    undefined_cycle = J.Current_Cycle;
  }
  const int n = x.pattern, r = x.reflection, p = x.phase, cf = x.cfactor;
  Call_Terms c;
  c.x = x;
  c.want = J.Number_Of_Refined_Parameters != 0 && std::abs(J.Cry) < 2;
  c.nsf = tables::Integrated_Intensity_Tables.Nuclear_SF_Flag;
  const auto& grp = tables::Phase_Tables(p).Space_Group;
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  c.x.nops = std::clamp(x.nops, 0, static_cast<int>(grp.Ops.size()));
  c.x.natoms = std::max(x.natoms, 0);
  const int nat = c.x.natoms;
  if (work.size() < static_cast<std::size_t>(nat)) work.resize(static_cast<std::size_t>(nat));
  const float* h = x.h;

  // The scattering vector in the crystal's Cartesian frame.
  c.u = reflections::Make_Hkl_Unit_Vector({h[0], h[1], h[2]}, cell);

  Amplitudes F;
  for (int k = 0; k < nat; ++k) {
    const Parts P = atom_sums(c, x.atom0 + k + 1, work[static_cast<std::size_t>(k)]);
    F.FNre += P.FNre, F.FNim += P.FNim, F.FMre += P.FMre, F.FMim += P.FMim;
  }
  if (c.nsf) {
    F.FNre = ra.REFS(r, 5, n);
    F.FNim = ra.REFS(r, 6, n);
  }

  // The scale factor of the reflection.
  auto& pp = tables::Phase_Parameters;
  const int ic = std::abs(ra.ICOD(r, n));
  F.scale_slot = ic >= 1 && ic <= 5 ? ic : ic == 6 ? 12 : 0;
  if (F.scale_slot == 0)
    Show_Model_Error("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", false);
  else
    F.scale = pp.Value(p, F.scale_slot, n);
  F.FMre *= F.scale;
  F.FMim *= F.scale;

  const float N = static_cast<float>(std::max(grp.Num_Lattice_Points, 1)) * static_cast<float>(cf) /
                  Occupancy_Factor[static_cast<std::size_t>(p)];
  const float FM2 = F.FMre * F.FMre + F.FMim * F.FMim;
  const auto& D = tables::Run_Dimensions;
  ra.BK(D.MaxPOINT - D.MaxREFLX + r, n) = finite_or_zero(FM2 * N * N);
  ra.GGI(r, n) = finite_or_zero(F.FNre * N);
  ra.CCI(r, n) = finite_or_zero(F.FNim * N);
  ra.ASFA(r, n) = finite_or_zero(F.FMre * N);
  ra.BSFA(r, n) = finite_or_zero(F.FMim * N);

  const Ratio_Terms t = flipping_ratio(c, F);
  R = t.R;
  store_phase_and_amplitude(c, F, t);
  if (!c.want || !t.defined) return;
  ratio_derivatives(c, F, t);
}

}  // namespace qv::magnetic_factors
