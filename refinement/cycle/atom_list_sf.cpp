/*
 * Computes the squared structure factor of one reflection from the atoms of a phase and adds its
 * derivatives for the atom slots. A first pass over atoms and operators builds each atom's sums
 * and the totals A, B, A2 and B2. The second pass can start only when these are complete, since
 * every derivative is weighted by them. ASFA, BSFA and FHASEN, indexed by reflection and pattern,
 * are shared with the rest of the run.
 */
#include "refinement/cycle/atom_list_sf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {
namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr int Slots = tables::N_Atom_Slots;

// The four operator sums of one atom (T Ta fr cos, T Ta fr sin, T Ta fi cos,
// T Ta fi sin; T = 1 here, the isotropic factor enters with q) and their
// derivatives by slot.
struct Atom_Sums {
  double C = 0, S = 0, Ci = 0, Si = 0;
  std::array<double, Slots + 1> dC{}, dS{}, dCi{}, dSi{};
};

struct Factor {
  double f = 1, fpp = 0;
};

Factor scattering(int n, int ph, int j, double v) {
  // A species outside the table leaves f = 1 and fpp = 0. Object atoms, whose species is negative,
  // rely on this: their whole factor then comes from fr and fi.
  Factor out;
  auto& st = tables::Scattering_Tables;
  if (j < 1 || j > std::min(st.Species_Count[static_cast<std::size_t>(n)], structure_factors::Max_Species)) return out;
  const auto& e = st(j, n);
  const int nsc = tables::Pattern_Tables(n).Nsc;
  double f0;
  if (nsc < 0 && j <= -nsc && e.N_Points > 0) {
    float fi = 1.0f;
    structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000.0 * std::sqrt(v)), j, fi);
    f0 = fi;
  } else {
    const auto& q = e.Coeff;
    // A constant, q[9], plus four Gaussians with amplitudes in q[1], q[3], q[5], q[7] and
    // exponents in the entries after them.
    f0 = q[9];
    for (int i = 0; i < 4; ++i) f0 += q[static_cast<std::size_t>(1 + 2 * i)] * std::exp(-double(q[static_cast<std::size_t>(2 + 2 * i)]) * v);
  }
  out.f = f0 + e.Real1;
  out.fpp = e.Real2;
  // The conversion divides by v, so at v = 0 the factor stays unconverted. It uses f with Real1
  // already added and leaves fpp as it is.
  if (std::abs(tables::Phase_Pattern_Tables(ph, n).Jtyp) == 4 && v > 0) out.f = 0.023934 * (e.Coeff[11] - out.f) / v;
  return out;
}

}  // namespace

void Calc_Atom_List_SF(int n, int r, int ph, int nsym, int nat, int off, int acentric, const float h[3], float v,
                       float& F2) {
  F2 = 0.0f;
  if (ph < 1 || ph > tables::Max_Phases || n < 1 || n > tables::Max_Patterns) return;
  const auto& phase = tables::Phase_Tables(ph);
  const auto& ops = phase.Space_Group.Ops;
  const auto& jc = tables::Job_Controls;
  const auto& pp = tables::Phase_Pattern_Tables(ph, n);
  auto& ra = dimensions::Refinement_Arrays;
  nat = std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0));
  nsym = std::clamp(nsym, 0, static_cast<int>(ops.size()));
  const bool sines = acentric == 1;
  const bool want = jc.Number_Of_Refined_Parameters > 0 && std::abs(jc.Cry) < 2;
  const double vv = v;

  // Kept for each thread so that the memory is reused between reflections; assign clears every
  // entry, so no sums carry over.
  static thread_local std::vector<Atom_Sums> sums;
  sums.assign(static_cast<std::size_t>(nat), Atom_Sums{});
  std::vector<Factor> factor(static_cast<std::size_t>(nat));
  std::vector<double> q(static_cast<std::size_t>(nat)), tiso(static_cast<std::size_t>(nat));
  double A = 0, B = 0, A2 = 0, B2 = 0;
  float dfr[65], dfi[65];
  for (int a = 0; a < nat; ++a) {
    const int k = off + a + 1;
    const auto& atom = tables::Atom_Tables(k);
    const auto& P = atom.Value;
    const int j = tables::Scattering_Tables.Atom_Species(k, n);
    const bool object = j < 0 && structure_factors::Object_Form_Factor != nullptr;
    const bool sash = object && atom.Typ.trimmed() == "SASH";
    const bool more = want && atom.N_t > 1;
    Atom_Sums& s = sums[static_cast<std::size_t>(a)];
    factor[static_cast<std::size_t>(a)] = scattering(n, ph, j, vv);
    tiso[static_cast<std::size_t>(a)] = std::exp(-double(P[4]) * vv);
    q[static_cast<std::size_t>(a)] = double(P[5]) * tiso[static_cast<std::size_t>(a)];
    // An own range within the first nsym operators, as the kernels take it.
    int o1 = 1, o2 = nsym;
    if (atom.In != 0 && atom.Fin != 0) {
      o1 = std::max(atom.In, 1);
      o2 = std::min(atom.Fin, nsym);
    }
    for (int o = o1; o <= o2; ++o) {
      const auto& op = ops[static_cast<std::size_t>(o - 1)];
      double hp[3];
      // h times the rotation matrix. Since h(Rx + t) = (hR)x + ht, the coordinates enter the phase
      // only through hp, and the derivatives below need nothing else of the operator.
      for (int i = 1; i <= 3; ++i)
        hp[i - 1] = h[0] * double(op.Rotation(1, i)) + h[1] * double(op.Rotation(2, i)) + h[2] * double(op.Rotation(3, i));
      const double phi = Two_Pi * (hp[0] * P[1] + hp[1] * P[2] + hp[2] * P[3] + h[0] * double(op.Translation[0]) +
                                   h[1] * double(op.Translation[1]) + h[2] * double(op.Translation[2]));
      // In the order of slots 13 to 18: 11, 22, 33, 12, 13, 23. The mixed terms count twice.
      const double p6[6] = {hp[0] * hp[0], hp[1] * hp[1], hp[2] * hp[2], 2 * hp[0] * hp[1], 2 * hp[0] * hp[2],
                            2 * hp[1] * hp[2]};
      double e = 0;
      for (int i = 0; i < 6; ++i) e += double(P[static_cast<std::size_t>(13 + i)]) * p6[i];
      const double Ta = std::exp(-e);
      double fr = 1, fi = 0;
      if (object) {
        const float hpf[3] = {float(hp[0]), float(hp[1]), float(hp[2])};
        float rr = 1, ii = 0;
        std::fill(std::begin(dfr), std::end(dfr), 0.0f);
        std::fill(std::begin(dfi), std::end(dfi), 0.0f);
        structure_factors::Object_Form_Factor(sash, n, ph, j, k, v, hpf, rr, ii, more ? dfr : nullptr,
                                              more ? dfi : nullptr);
        fr = rr, fi = ii;
      }
      const double c = Ta * std::cos(phi), sn = sines ? Ta * std::sin(phi) : 0.0;
      s.C += fr * c;
      s.S += fr * sn;
      s.Ci += fi * c;
      s.Si += fi * sn;
      if (!want) continue;
      // d cos(phi) = -sin(phi) dphi, dphi/dx_i = 2 pi h'_i.
      const double sr = Ta * std::sin(phi), cr = sines ? c : 0.0;
      for (int i = 0; i < 3; ++i) {
        const auto t = static_cast<std::size_t>(1 + i);
        const double g = Two_Pi * hp[i];
        s.dC[t] -= fr * sr * g;
        s.dS[t] += fr * cr * g;
        s.dCi[t] -= fi * sr * g;
        s.dSi[t] += fi * cr * g;
      }
      if (!more) continue;
      for (int i = 0; i < 6; ++i) {
        const auto t = static_cast<std::size_t>(13 + i);
        s.dC[t] -= fr * c * p6[i];
        s.dS[t] -= fr * sn * p6[i];
        s.dCi[t] -= fi * c * p6[i];
        s.dSi[t] -= fi * sn * p6[i];
      }
      if (object)
        for (int t = 19; t <= Slots; ++t) {
          const auto tt = static_cast<std::size_t>(t);
          s.dC[tt] += double(dfr[t]) * c;
          s.dS[tt] += double(dfr[t]) * sn;
          s.dCi[tt] += double(dfi[t]) * c;
          s.dSi[tt] += double(dfi[t]) * sn;
        }
    }
    const Factor& fa = factor[static_cast<std::size_t>(a)];
    const double qa = q[static_cast<std::size_t>(a)];
    A += s.C * qa * fa.f;
    // A and B collect the cosine and sine parts with the real factor, A2 and B2 those with the
    // imaginary one. The real part of F is then A - B2 and the imaginary part A2 + B.
    A2 += (s.C * fa.fpp + s.Ci) * qa;
    B += s.S * qa * fa.f;
    B2 += (s.S * fa.fpp + s.Si) * qa;
  }

  // For Irf 3 the stored sums of cell r, n are added before F2, the phase and the derivative
  // weights are formed, so all three include them. Other phases overwrite that cell.
  if (pp.Irf == 3 && ra.ASFA.allocated()) {
    A += ra.ASFA(r, n);
    B += ra.BSFA(r, n);
  } else if (ra.ASFA.allocated()) {
    ra.ASFA(r, n) = float(A - B2);
    ra.BSFA(r, n) = float(A2 + B);
  }
  const double f2 = A * A + B * B + A2 * A2 + B2 * B2;
  if ((tables::Pattern_Tables(n).Fou != 0 || jc.Rpa == -5 || jc.Rpa == -4 || jc.Rpa == -1) && ra.FHASEN.allocated()) {
    const double m2 = A * A + B * B;
    double ratio = m2 < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(m2), -1.0, 1.0);
    // The arcsine covers only half the circle, so A decides the other half. A = -1, B = -1 gives
    // -0.785, then 3.927 after reflection about pi. Near zero amplitude the ratio is set to 0.
    double psi = std::asin(ratio);
    if (A < 0) psi = 3.141592653589793 - psi;
    if (psi < 0) psi += Two_Pi;
    ra.FHASEN(r, n) = float(psi);
  }
  const bool cross = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  // With the mixed term F2 is (A - B2)^2 + (A2 + B)^2; without it, the mean over h and -h. For A =
  // 3, B = 1, A2 = 0.5, B2 = 0.2 these are 10.09 and 10.29.
  F2 = float(cross ? f2 + 2 * (A2 * B - B2 * A) : f2);
  if (!want) return;

  for (int a = 0; a < nat; ++a) {
    const auto& atom = tables::Atom_Tables(off + a + 1);
    const Atom_Sums& s = sums[static_cast<std::size_t>(a)];
    const Factor& fa = factor[static_cast<std::size_t>(a)];
    // dF2 = kC dC + kS dS + kCi dCi + kSi dSi per unit weight q of the atom.
    double kC, kS, kCi, kSi;
    if (cross) {
      kC = 2 * ((A - B2) * fa.f + (A2 + B) * fa.fpp);
      kS = 2 * (-(A - B2) * fa.fpp + (A2 + B) * fa.f);
      kCi = 2 * (A2 + B);
      kSi = -2 * (A - B2);
    } else {
      kC = 2 * (A * fa.f + A2 * fa.fpp);
      kS = 2 * (B * fa.f + B2 * fa.fpp);
      kCi = 2 * A2;
      kSi = 2 * B2;
    }
    const double qa = q[static_cast<std::size_t>(a)];
    auto slot = [&](int t, double d) {
      dimensions::add_slot_derivative(atom.Number[static_cast<std::size_t>(t)], atom.Code[static_cast<std::size_t>(t)],
                                      float(d));
    };
    auto through = [&](int t) {
      const auto tt = static_cast<std::size_t>(t);
      return kC * s.dC[tt] + kS * s.dS[tt] + kCi * s.dCi[tt] + kSi * s.dSi[tt];
    };
    for (int t = 1; t <= 3; ++t) slot(t, qa * through(t));
    const double E = kC * s.C + kS * s.S + kCi * s.Ci + kSi * s.Si;
    slot(4, -vv * qa * E);
    // The weight q is occupancy times tiso, so slot 5 takes tiso alone. Dividing q by the
    // occupancy instead would fail for an occupancy of zero.
    slot(5, tiso[static_cast<std::size_t>(a)] * E);
    if (atom.N_t > 1)
      for (int t = 13; t <= Slots; ++t) slot(t, qa * through(t));
  }
}

}  // namespace qv::cycle
