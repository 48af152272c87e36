/*
 * Builds the calculated intensity of each observation of a pattern, phase by phase, and turns it
 * into terms of the normal equations or into sums for a flipping ratio. The public entries share
 * compute, where the kind selects the dispatch, the scale model and the pattern weight. For a row,
 * derivatives pass through the shared array DERIV, are scaled there and added to A, while T
 * gathers the matching intensity until a row closes the group. Clearing, kernel, extinction and
 * scaling must therefore keep their order. FF and CORR are filled even with no refined parameter.
 */
#include "refinement/integrated_intensities/intensity_cycle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/laue_cycle.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

// Laue_Domains: the twin-domain form of a Laue pattern (the Laue dispatch
// with the row's propagation vector, no λ/2 companions).
enum class Kind { Plain, Domains, Flipping, Laue_Domains };

int phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

void pending_warning() {
  const auto& w = tables::Extinction_Warning;
  if (w.flag) run_services::Write_Message(w.text.view());
}

// The companions of pattern n fit below its reflections; else the stop.
bool companions_fit(int n) {
  int total = 0, rows = 0;
  for (int p = 1; p <= phases(); ++p) total += Companion_Count(p, n);
  if (phases() >= 1) rows = Rows_Of_Phase(1, n).total;
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  if (total <= maxr - rows) return true;
  run_services::Stop_Warning_Box(
      runtime::Format_Text("(a,i3,a,i0,a,i0,a,i0,a)",
                           {" => Pattern ", n, ": ", total, " lambda/2 companions do not fit below its ", rows,
                            " reflections (MaxREFLX = ", maxr, "): increase MaxREFLX"}),
      1);
  return false;
}

struct Scale_Choice {
  float E = 0;
  // The scale entries of DERIV: parameter number, multiplier, the factor
  // of F² (S f(d) model: f(d) for S, S for the fractions).
  struct Entry {
    int number;
    float m, factor;
    bool set;  // set (the scale itself), else increased (a domain fraction)
  };
  // The fullest case is the last of 24 domains: one entry for S and 23 for the other fractions, 24
  // in all.
  std::array<Entry, 26> entries{};
  int count = 0;
  void add(int number, float m, float factor, bool set = false) {
    if (number != 0 && count < 26) entries[static_cast<std::size_t>(count++)] = {number, m, factor, set};
  }
};

// For the plain scale, `code` picks one of the 24 scale factors, and a code outside 1..24 gives E
// = 0 and no entry. In the domain model it is the domain d, and E = S f(d).
Scale_Choice scale_of(int p, int n, int code, Kind kind, const std::array<Scale_Ref, 25>& f) {
  Scale_Choice s;
  if (kind != Kind::Domains && kind != Kind::Laue_Domains) {
    const auto e = Scale_Factor(p, n, code);
    s.E = e.value;
    s.add(e.number, e.m, 1.0f, true);
    return s;
  }
  const auto S = Scale_Factor(p, n, 1);
  const int N = std::clamp(tables::Phase_Tables(p).N_Domains, 0, 24);
  const int d = std::clamp(code, 0, 24);
  const float fd = d >= 1 ? f[static_cast<std::size_t>(d)].value : 0.0f;
  s.E = S.value * fd;
  s.add(S.number, S.m, fd, true);
  if (d >= 1 && d != N) {
    const auto& fr = f[static_cast<std::size_t>(d)];
    s.add(fr.number, fr.m, S.value);
  } else if (d == N && N >= 1) {
    // The last fraction is 1 - the others, so raising one of them lowers it and the derivative is
    // -S F². With N = 3, S = 2 and f = 0.5, 0.3, 0.2, a row of domain 3 has E = 0.4 and factor -2
    // for f(1) and f(2).
    for (int i = 1; i < N; ++i) s.add(f[static_cast<std::size_t>(i)].number, f[static_cast<std::size_t>(i)].m, -S.value);
  }
  return s;
}

// The scale entries of DERIV after its multiplication by E: set to
// m F² for the plain scale, increased by m factor F² in the domain model.
void scale_derivatives(const Scale_Choice& s, float F2) {
  auto& D = dimensions::Refinement_Arrays.DERIV;
  for (int i = 0; i < s.count; ++i) {
    const auto& e = s.entries[static_cast<std::size_t>(i)];
    // The set entry comes first in the list, so a fraction that shares the parameter number of S
    // still adds to it instead of being overwritten.
    if (e.set)
      D(e.number) = e.m * e.factor * F2;
    else
      D(e.number) += e.m * e.factor * F2;
  }
}

void compute(int n, int npar, Kind kind, std::array<float, 16>* ratios) {
  auto& R = dimensions::Refinement_Arrays;
  auto& J = tables::Job_Controls;
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  if (kind != Kind::Laue_Domains && !companions_fit(n)) return;
  const bool normal = kind != Kind::Flipping && npar >= 1;
  npar = std::max(npar, 0);
  std::vector<float> A(static_cast<std::size_t>(npar) + 1, 0.0f), g(static_cast<std::size_t>(npar) + 1, 0.0f);
  float* vx = normal ? R.VX.data() : nullptr;
  float* rjac = normal ? R.RJAC.data() : nullptr;
  const std::size_t lda = normal ? static_cast<std::size_t>(R.RJAC.extent(1)) : 0;
  const bool laue = kind == Kind::Laue_Domains;
  const float wpat = kind == Kind::Domains || laue ? 1.0f : tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)];
  auto clear_deriv = [&] {
    for (int i = 1; i <= npar; ++i) R.DERIV(i) = 0.0f;
  };
  for (int p = 1; p <= phases(); ++p) {
    if (!Takes_Part(p, n)) continue;
    const auto rows = Rows_Of_Phase(p, n);
    const auto& ph = tables::Phase_Tables(p);
    const auto& sym = tables::Phase_Symmetry_Tables(p);
    const auto& pn = tables::Phase_Pattern_Tables(p, n);
    const auto& it = tables::Integrated_Intensity_Tables(p, n);
    const bool flipping10 = !laue && std::abs(ph.Jbt) == 10 && it.Itypdata == 2;
    const bool half = !laue && Half_Lambda_On(p, n);
    auto& PP = tables::Phase_Parameters;
    const float f_half = PP.Value(p, Half_Lambda_Slot, n);
    const int n_half = PP.Number(p, Half_Lambda_Slot, n);
    const float m_half = PP.Code(p, Half_Lambda_Slot, n);
    // Companion m of this phase lies at row base - m. With MaxREFLX = 1000, 900 reflections and 20
    // companions of earlier phases, base is 80 and the first one goes to row 79.
    const int base = maxr - rows.total - Companion_Base(p, n);
    const auto fractions = Domain_Fractions(p, n);
    // A group still open at the end of a phase is dropped; it never runs on into the next phase.
    std::fill(A.begin(), A.end(), 0.0f);
    float T = 0.0f, O = 0.0f, C = 0.0f, group = 0.0f;
    int m = 0;
    for (int r = rows.first; r >= rows.last; --r) {
      const auto x = Indices_Of_Row(r, n, p);
      clear_deriv();
      const int cod = std::abs(R.ICOD(r, n));
      float E = 0.0f, H = 0.0f;
      Scale_Choice sc;
      // A Laue row without a phase wavelength (the Laue reader sets none) has
      // its own.
      const float lambda = pn.Jtyp == -1 || (laue && !(it.Lambda > 0.0f)) ? R.REFS(r, 5, n) : it.Lambda;
      bool contributes = true;
      if (cod != 0) {
        float F2 = 0.0f;
        if (laue)
          Calc_Laue_StrFactor(n, r, p, sym.Nsym, ph.Nat, rows.atom_offset, sym.Cen, x.hi, x.h, x.s2, F2,
                              R.IHKL(r, n));
        else
          Calc_Intensity_StrFactor(n, r, p, sym.Nsym, ph.Nat, rows.atom_offset, sym.Cen, x.hi, x.h, x.s2, F2);
        R.FF(r, n) = F2;
        if (flipping10) {
          R.CORR(r, n) = 1.0f;
          E = 1.0f;
          // In a simulation under Cry 4 the calculated value becomes the observation. Fo is read
          // from FOBS further down, so the sums already see it.
          if (kind == Kind::Flipping && J.Cry == 4) R.FOBS(r, n) = F2;
        } else {
          sc = scale_of(p, n, cod, kind, fractions);
          E = sc.E;
          Calc_Extinction(n, r, p, {x.h[0], x.h[1], x.h[2]}, x.s2, lambda);
          // The scale entries are written after this product, because they are derivatives by the
          // scale itself and must not be multiplied by E.
          for (int i = 1; i <= npar; ++i) R.DERIV(i) *= E;
          scale_derivatives(sc, F2);
        }
      } else if (half) {
        R.FF(r, n) = 0.0f;
        R.CORR(r, n) = 1.0f;
        sc = scale_of(p, n, std::abs(R.IWW(r, n)), kind, fractions);
        E = sc.E;
      } else {
        R.FF(r, n) = 0.0f;
        R.CORR(r, n) = 1.0f;
        contributes = false;
      }
      if (contributes) {
        const float y = R.CORR(r, n);
        for (int i = 1; i <= npar; ++i) A[static_cast<std::size_t>(i)] += y * R.DERIV(i);
        if (half && R.IWW(r, n) != 0) {
          ++m;
          const int c = base - m;
          int h2[3];
          float hr2[3];
          // At half the wavelength, 2h diffracts at the same angle as h. Its (sin θ/λ)² is four
          // times as large, for example 0.20 for 0.05.
          for (int i = 0; i < 3; ++i) h2[i] = 2 * x.hi[i], hr2[i] = 2.0f * x.h[i];
          const float s2c = 4.0f * x.s2;
          clear_deriv();
          float F2c = 0.0f;
          Calc_Intensity_StrFactor(n, r, p, sym.Nsym, ph.Nat, rows.atom_offset, sym.Cen, h2, hr2, s2c, F2c);
          R.FF(c, n) = F2c;
          Calc_Extinction(n, c, p, {hr2[0], hr2[1], hr2[2]}, s2c, lambda / 2.0f);
          const float yc = R.CORR(c, n);
          for (int i = 1; i <= npar; ++i) R.DERIV(i) *= E;
          scale_derivatives(sc, F2c);
          for (int i = 1; i <= npar; ++i) A[static_cast<std::size_t>(i)] += yc * f_half * R.DERIV(i);
          // The companion enters T as E f F² y, so its derivative by the λ/2 factor f is E F² y
          // times the multiplier.
          if (n_half >= 1 && n_half <= npar) A[static_cast<std::size_t>(n_half)] += m_half * F2c * E * yc;
          H = f_half * F2c * yc;
        }
        T += E * (H + R.FF(r, n) * R.CORR(r, n));
        group += E * R.FF(r, n) * R.CORR(r, n);
      }
      const float Fo = R.FOBS(r, n), sigma = R.SIGM(r, n);
      // A negative FOBS below the threshold keeps the group open: FOBS of -1, -1, 250 compares the
      // sum of three calculated rows with 250. With RMub = 3 and σ = 10, Fo = 250 is used, while
      // Fo = 25 discards its whole group in the last branch.
      if (Fo >= pn.RMub * sigma) {
        if (kind == Kind::Flipping) {
          O += Fo;
          C += group;
        } else if (normal) {
          float G = 1.0f;
          float V = Observation_Variance(n, p, Fo, T, sigma, R.REFS(r, 4, n), 0.01f, G);
          const float chi = it.Variance_Factor;
          if (pn.RMuc > 0.9f && std::isfinite(chi) && chi > 0.0f) V *= chi;
          // The floor keeps a zero variance from causing a division by zero. V = 4, G = 1, RMua =
          // 0.5 and wpat = 1 give w = 0.125.
          const float w = G * pn.RMua * wpat / std::max(1.0e-10f, V);
          cycle::Accumulate_Normal_Equations(A.data() + 1, npar, Fo - T, w, vx, rjac, lda, g.data());
        }
        std::fill(A.begin(), A.end(), 0.0f);
        T = 0.0f;
        group = 0.0f;
      } else if (Fo >= 0.0f) {
        std::fill(A.begin(), A.end(), 0.0f);
        T = 0.0f;
        group = 0.0f;
      }
    }
    // A phase that takes no part was skipped above, so its entry stays as the caller set it.
    if (ratios != nullptr) (*ratios)[static_cast<std::size_t>(p - 1)] = C > 0.0f ? O / C : 0.0f;
  }
  pending_warning();
}

}  // namespace

void Calc_Integrated_Intensities(int n, int npar) { compute(n, npar, Kind::Plain, nullptr); }
void Calc_Integrated_Intensities_Domains(int n, int npar) { compute(n, npar, Kind::Domains, nullptr); }
void Calc_Laue_Intensities_Domains(int n, int npar) { compute(n, npar, Kind::Laue_Domains, nullptr); }
void Simulate_Flipping_Ratios(int n, std::array<float, 16>& ratios) { compute(n, 0, Kind::Flipping, &ratios); }

// The accepted types must match the branches of the structure-factor dispatch, where a Jbt without
// a branch leaves F² at 0. Jbt -4 is refused although 4 is accepted. `why` is written only on
// failure.
bool Check_Intensity_Phases(int n, std::string& why) {
  for (int p = 1; p <= phases(); ++p) {
    if (!Takes_Part(p, n)) continue;
    const int jbt = tables::Phase_Tables(p).Jbt;
    const int a = std::abs(jbt);
    // The phase types of the dispatch's table (4 and 6 with their sign).
    const bool known = a == 0 || a == 1 || a == 5 || a == 10 || a == 15 || jbt == 4 || jbt == 6 || jbt == -6;
    if (!known) {
      why = runtime::Format_Text("(a,i3,a,i3,a,i0,a)", {" => Pattern ", n, ", phase ", p, ": Jbt = ", jbt,
                                                        " has no integrated-intensity kernel in this program"});
      return false;
    }
  }
  return true;
}

}  // namespace qv::integrated_intensities
