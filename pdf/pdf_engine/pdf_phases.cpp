/*
 * Calculates the G(r) of one phase on the grid of one pattern and records the pairs behind it.
 * Every atom of the asymmetric unit is paired with every cell atom over the lattice translations,
 * and each accepted pair adds a peak to a sum over the grid. That sum is normalised, scaled,
 * damped and, where asked for, terminated at Qmax before it replaces the pattern's curve. The
 * recorded pairs are then sorted by distance and packed into integer keys, with an optional
 * grouped list per pair kind. The translations, pair count and keys are shared state that the next
 * call overwrites.
 */
#include "pdf/pdf_engine/pdf_phases.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/pdf_engine/pair_geometry.h"
#include "pdf/pdf_engine/pair_histogram.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_engine/termination.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace {

constexpr double Four_Pi = 12.566370614359172;

std::string num(int v) { return std::to_string(v); }

// One recorded pair.
struct Pair_Record {
  // The indices i (asymmetric unit), j (cell atom) and t (translation) count from 1, and mult is
  // the multiplicity of atom i.
  float d, fwhm;
  int kind, mult, i, j, t;
};

// The window index of a distance offset: NINT(x), clamped to 1 .. n (NaN
// gives 1: a point is always held and the window is bounded by the grid).
int clamp_index(float x, int n) {
  if (!(x >= 1.0f)) return 1;
  // Comparing with n before rounding keeps huge or infinite values away from the integer
  // conversion.
  if (x >= static_cast<float>(n)) return n;
  return static_cast<int>(std::lround(x));
}

void cpu_line(std::string_view text, double t0) {
  const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
  float factor = 1;
  runtime::Fixed_Text<8> unit;
  Write_Elapsed_Time(dt, factor, unit);
  runtime::Write_List(6, {text, dt * factor, unit.view()});
}

// The pairs by increasing distance, equal distances in the order found: a
// stable radix sort on the bits of the distances, which order as unsigned
// integers since none is negative (every pair is at least 0.1 long).
void sort_by_distance(std::vector<Pair_Record>& pairs) {
  // A NaN distance has a larger bit pattern than any finite one, whatever its sign, so it ends up
  // last.
  const std::size_t n = pairs.size();
  std::vector<std::uint32_t> key(n), key2(n);
  std::vector<std::uint32_t> idx(n), idx2(n);
  for (std::size_t q = 0; q < n; ++q) {
    std::memcpy(&key[q], &pairs[q].d, sizeof(float));
    idx[q] = static_cast<std::uint32_t>(q);
  }
  // Three passes cover the 32 bits: shifts 0 and 11 take 11 bits each, and shift 22 takes the
  // remaining 10.
  for (int shift = 0; shift < 32; shift += 11) {
    std::array<std::size_t, 2049> start{};
    // Counts go one slot up, so that the running sum turns start[b] into the first output place of
    // bucket b: counts of 2 and 3 give starts 0, 2 and 5.
    for (std::size_t q = 0; q < n; ++q) ++start[((key[q] >> shift) & 2047u) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    // Walking the input in order keeps equal digits in their earlier order, on which the next pass
    // depends.
    for (std::size_t q = 0; q < n; ++q) {
      const std::size_t to = start[(key[q] >> shift) & 2047u]++;
      key2[to] = key[q];
      idx2[to] = idx[q];
    }
    key.swap(key2);
    idx.swap(idx2);
  }
  // The passes move only keys and indices; the larger records are copied once, here.
  std::vector<Pair_Record> sorted(n);
  for (std::size_t q = 0; q < n; ++q) sorted[q] = pairs[idx[q]];
  pairs.swap(sorted);
}

void build_histogram(const prd::PDF_Phase_Type& phase, const prd::PDF_Pattern_Type& pattern,
                     std::vector<Pair_Record>& pairs) {
  const int np = static_cast<int>(pairs.size());
  bool exact = true;
  sort_by_distance(pairs);
  std::vector<int> a(static_cast<std::size_t>(np)), b(a), c(a), e(a);
  for (int q = 0; q < np; ++q) {
    const Pair_Record& p = pairs[static_cast<std::size_t>(q)];
    // The cell atom goes into the first key field and the asymmetric-unit atom into the second, in
    // the group keys below as well.
    a[static_cast<std::size_t>(q)] = p.j;
    b[static_cast<std::size_t>(q)] = p.i;
    c[static_cast<std::size_t>(q)] = p.t;
    e[static_cast<std::size_t>(q)] = p.kind;
    exact = exact && Pair_Key_Fits(p.j, p.i, p.t, p.kind);
  }
  Pairs_PDF.keys = Pack_Pair_Keys(a, b, c, e);
  if (phase.write_pairs) {
    const int npk = std::max(phase.npair_kinds, 0);
    Pairs_PDF.npk = npk;
    Pairs_PDF.kinds.assign(static_cast<std::size_t>(npk), {});
    // The window is half an r step in units of 0.0001: a step of 0.01 gives 50, that is 0.005.
    const long nmerge = std::lround(5000.0f * pattern.step);
    // The lists are filled from the sorted pairs, so each one stays ordered by distance, as the
    // window scan requires.
    std::vector<std::vector<int>> of_kind(static_cast<std::size_t>(npk));
    for (int q = 0; q < np; ++q) {
      const int k = pairs[static_cast<std::size_t>(q)].kind;
      if (k >= 1 && k <= npk) of_kind[static_cast<std::size_t>(k - 1)].push_back(q);
    }
    for (int o = 1; o <= npk; ++o) {
      Pair_Distances_Type& rec = Pairs_PDF.kinds[static_cast<std::size_t>(o - 1)];
      rec.kind_no = o;
      const std::vector<int>& list = of_kind[static_cast<std::size_t>(o - 1)];
      std::size_t s = 0;
      std::vector<std::size_t> firsts;  // the first pair of each group of the window
      std::vector<long long> mults;
      while (s < list.size()) {
        // The window is measured from its first pair, not from neighbour to neighbour. With nmerge
        // 50, distances 2.0000 and 2.0040 share a window, while 2.0060 is 60 units away and opens
        // the next.
        const long b0 = std::lround(10000.0f * pairs[static_cast<std::size_t>(list[s])].d);
        std::size_t u = s;
        while (u < list.size() && std::labs(std::lround(10000.0f * pairs[static_cast<std::size_t>(list[u])].d) - b0) < nmerge)
          ++u;
        if (u == s) u = s + 1;  // nmerge 0: every pair is a window of its own
        // The pairs of the window by width: pairs at one distance whose
        // peaks differ (anisotropic atoms seen along other directions) are
        // groups of their own, in the order of their first pairs, so that
        // every group's peak is that of each of its pairs.
        firsts.clear();
        mults.clear();
        for (std::size_t v = s; v < u; ++v) {
          const Pair_Record& p = pairs[static_cast<std::size_t>(list[v])];
          std::size_t g = 0;
          // Widths match within one part in 10000 of the group's first pair: 0.20001 joins a group
          // at 0.2. Because the test is negated, a NaN width matches nothing and forms its own
          // group.
          while (g < firsts.size() &&
                 !(std::fabs(p.fwhm - pairs[static_cast<std::size_t>(list[firsts[g]])].fwhm) <=
                   1.0e-4f * std::fabs(pairs[static_cast<std::size_t>(list[firsts[g]])].fwhm)))
            ++g;
          if (g == firsts.size()) {
            firsts.push_back(v);
            mults.push_back(0);
          }
          mults[g] += p.mult;
        }
        for (std::size_t g = 0; g < firsts.size(); ++g) {
          const Pair_Record& first = pairs[static_cast<std::size_t>(list[firsts[g]])];
          const long long mult = mults[g];
          // The sum is kept in 64 bits and capped for storage, while the exactness test below uses
          // the uncapped value.
          const int m32 = static_cast<int>(std::min<long long>(mult, 2147483647));
          rec.Rij.push_back(static_cast<float>(std::lround(10000.0f * first.d)) / 10000.0f);
          rec.mult.push_back(m32);
          rec.fwhm.push_back(first.fwhm);
          // The last field of a group's key holds the summed multiplicity, where the key of a
          // single pair holds the kind.
          const int one[4] = {first.j, first.i, first.t, m32};
          rec.key.push_back(Pack_Pair_Keys(lib::Vector_View<const int>(one, 1), lib::Vector_View<const int>(one + 1, 1),
                                           lib::Vector_View<const int>(one + 2, 1),
                                           lib::Vector_View<const int>(one + 3, 1))[0]);
          exact = exact && Pair_Key_Fits(first.j, first.i, first.t, mult);
        }
        s = u;
      }
      rec.ngroups = static_cast<int>(rec.Rij.size());
    }
  }
  // One flag covers both key lists: a single value outside its field, in a pair or in a group,
  // makes it false.
  Pair_Keys_Exact = exact;
}

}  // namespace

// The fields take 10, 10, 20 and 14 bits from the lowest up. For a = 3, b = 2, c = 5, e = 1 the
// key is 3 + 2048 + 5242880 + 1099511627776 = 1099516872707. A value too large for its field is
// cut by the mask, so 1024 in the first field becomes 0; Pair_Key_Fits tells when that happens.
std::vector<std::int64_t> Pack_Pair_Keys(lib::Vector_View<const int> a, lib::Vector_View<const int> b,
                                         lib::Vector_View<const int> c, lib::Vector_View<const int> e) {
  const int n = a.size();
  std::vector<std::int64_t> out(static_cast<std::size_t>(n));
  // The first vector sets the number of keys, and a shorter one among the others supplies zeros
  // past its end.
  auto at = [](lib::Vector_View<const int> v, int k) { return k <= v.size() ? static_cast<std::int64_t>(v(k)) : 0; };
  for (int k = 1; k <= n; ++k)
    out[static_cast<std::size_t>(k - 1)] = (at(a, k) & 1023) + ((at(b, k) & 1023) << 10) +
                                           ((at(c, k) & 1048575) << 20) + ((at(e, k) & 16383) << 40);
  return out;
}

// The limits equal the masks of Pack_Pair_Keys. The arguments are 64-bit so that a summed
// multiplicity can be tested before it is narrowed.
bool Pair_Key_Fits(long long a, long long b, long long c, long long e) {
  return a >= 0 && a <= 1023 && b >= 0 && b <= 1023 && c >= 0 && c <= 1048575 && e >= 0 && e <= 16383;
}

void Compute_Pdf_Phases(int ipat, int iph, prd::PDF_Pattern_Type& pattern) {
  const double t0 = runtime::Cpu_Seconds();
  auto& run = prd::Pdf_Run_Data;
  const std::string where = " (pattern " + num(ipat) + ", phase " + num(iph) + ")";
  // All per-phase tables are checked here because the code below indexes them with iph without
  // testing again.
  if (iph < 1 || iph > run.nphase || iph > static_cast<int>(run.phases.size()) ||
      iph > static_cast<int>(run.asym_atoms.size()) || iph > static_cast<int>(run.cell_atoms.size()) ||
      iph > static_cast<int>(run.cells.size()) || iph > static_cast<int>(run.groups.size()))
    prd::Stop_With_Message("Phase " + num(iph) + " is not set up: no G(r) can be calculated" + where);
  if (!Pair_Scattering_Table.holds(ipat, iph))
    prd::Stop_With_Message("The pair kinds are not set up" + where);
  const auto fi = static_cast<std::size_t>(iph - 1);
  const prd::PDF_Phase_Type& phase = run.phases[fi];
  atoms::Atom_Site_List_Type& asym = run.asym_atoms[fi];
  const atoms::Atom_Site_List_Type& cellat = run.cell_atoms[fi];
  const cell::Cell_Type& cell = run.cells[fi];
  const symmetry::SpaceGroup_Type& group = run.groups[fi];
  const Pair_Scattering_Type& kinds = Pair_Scattering_Table(ipat, iph);
  const int nasym = std::min(asym.N_Atoms, static_cast<int>(asym.Atoms.size()));
  const int ncell = std::min(cellat.N_Atoms, static_cast<int>(cellat.Atoms.size()));
  // The kind table is indexed by atom number, so one set up for a different atom count would give
  // wrong kinds or run past its end.
  if (kinds.nat != nasym)
    prd::Stop_With_Message("The pair kinds were set up for " + num(kinds.nat) + " atoms, the phase has " +
                           num(nasym) + where);
  const int n = std::min(pattern.npts, static_cast<int>(pattern.r.size()));

  // 2.-4. Damping, the sums, the envelope.
  Gaussian_Count = 0;
  Pairs_PDF.keys.clear();
  Pair_Keys_Exact = true;
  if (n < 1) {
    pattern.gcalc.assign(static_cast<std::size_t>(std::max(pattern.npts, 0)), 0.0f);
    cpu_line(" => CPU-time used to calculate PDF: ", t0);
    return;
  }
  const float dr = pattern.step, rmin = pattern.rmin, rmax = pattern.rmax;
  // Written as a negation so that a NaN step stops here too, before it is used as a divisor.
  if (!(dr > 0.0f) || !std::isfinite(dr))
    prd::Stop_With_Message("The pattern has no r step: no G(r) can be calculated" + where);

  // Translations (A and B).
  // The grid of the calculation: the pattern's, wider when the curve is
  // terminated at Qmax, with the pairs to cover it.
  const Calculation_Grid grid = Pattern_Calculation_Grid(pattern, n);
  float pair_lo = rmin, pair_hi = rmax;
  Pair_Range_For(grid, rmin, rmax, pair_lo, pair_hi);
  float dmax = 0;
  prd::Get_Lattice_Translations(cell, pair_lo, pair_hi, N_Translations, Lattice_Translations, &dmax);
  const int nc = grid.size();
  const std::vector<float>& r = grid.r;
  // The factors start at 1, so a curve without damping or size envelope passes through the final
  // product unchanged.
  std::vector<float> damp(static_cast<std::size_t>(nc), 1.0f), env(static_cast<std::size_t>(nc), 1.0f),
      gacc(static_cast<std::size_t>(nc), 0.0f);
  if (pattern.qdamp > 0.0f)
    for (int k = 0; k < nc; ++k) {
      // A Qdamp of 0.05 at r = 20 gives q = 1 and a factor of exp(-0.5), about 0.61.
      const float q = pattern.qdamp * r[static_cast<std::size_t>(k)];
      damp[static_cast<std::size_t>(k)] = std::exp(-0.5f * (q * q));
    }
  if (phase.size > 0.001f)
    Calc_Size_Envelope(lib::Vector_View<const float>(r.data(), nc), phase.size, phase.size_order,
                       lib::Vector_View<float>(env));
  // When points were added in front of the pattern, peak positions must be counted from the start
  // of the wider grid.
  const float rlo = grid.first > 0 ? grid.rmin() : rmin;
  // The accepted distances reach dmax beyond the pair range on both sides.
  const float big_r = pair_hi + dmax;
  float small_l = pair_lo - dmax;
  // The floor of 0.1 keeps out an atom paired with itself at distance zero, and with it the
  // divisions by d further down. A range from 1.5 with a dmax of 6.9 would otherwise start at
  // -5.4.
  if (small_l <= 0.1f) small_l = 0.1f;
  const float r2 = big_r * big_r, l2 = small_l * small_l;

  // The pairs (C) with the peak rule.
  const int mgp = group.Multiplicity;
  if (mgp < 1) prd::Stop_With_Message("The space group has no general multiplicity" + where);
  const std::array<int, 3> sc{std::max(phase.supcel[0], 1), std::max(phase.supcel[1], 1),
                              std::max(phase.supcel[2], 1)};
  const int cells_in = sc[0] * sc[1] * sc[2];
  // The pair kinds are defined between atoms of the asymmetric unit, so each cell atom is traced
  // back to its parent.
  const std::vector<int> parent = Cell_Atom_Parents(asym, nasym, cellat, ncell);
  bool any_sharp = false;
  for (bool g : run.sharpf_given) any_sharp = any_sharp || g;
  const bool exponent =
      fi < run.model_sharpf.size() && runtime::Text_Equal(run.model_sharpf[fi].view(), "EXPONENT");
  const float f_sharp = phase.sharpf;
  const cell::Matrix3& A = cell.Cr_Orth_cel;
  float am[3][3], gd[3][3];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      am[p][q] = A(p + 1, q + 1);
      gd[p][q] = cell.GD(p + 1, q + 1);
    }
  const float astar[3] = {cell.Recip_Lengths[0], cell.Recip_Lengths[1], cell.Recip_Lengths[2]};
  const int nt = N_Translations;
  const std::vector<prd::Lattice_Translation>& T = Lattice_Translations;
  const float* rp = r.data();
  float* gp = gacc.data();
  std::vector<Pair_Record> pairs;
  Peak_Sum peaks(rp, gp);
  for (int i = 1; i <= nasym; ++i) {
    atoms::Atom_Site_Type& ai = asym.Atoms[static_cast<std::size_t>(i - 1)];
    if (ai.Mult < 1)
      prd::Stop_With_Message("The atom " + std::string(ai.Label.trimmed()) + " has no multiplicity" + where);
    const float v = static_cast<float>(ai.Mult) / static_cast<float>(mgp);
    ai.Occ_Mult = v;
    // Occ includes the site's share of the general multiplicity, and dividing by that share leaves
    // the site occupancy: Mult 4 of 192 with Occ 0.0208333 gives 1.
    const float ei = ai.Occ / v;
    // The asymmetric unit is stored in fractions of the single cell and is rescaled to the
    // super-cell: 0.5 along a doubled axis becomes 0.25.
    const float xi[3] = {ai.X[0] / static_cast<float>(sc[0]), ai.X[1] / static_cast<float>(sc[1]),
                         ai.X[2] / static_cast<float>(sc[2])};
    const bool iso_i = runtime::Text_Equal(ai.Thermal_Type.view(), "isotr");
    for (int j = 1; j <= ncell; ++j) {
      const atoms::Atom_Site_Type& aj = cellat.Atoms[static_cast<std::size_t>(j - 1)];
      const int k = parent[static_cast<std::size_t>(j - 1)];
      const int kind = kinds.kind(k, i);
      const float w = static_cast<float>(ai.Mult) * ei * aj.Occ * kinds.amp[static_cast<std::size_t>(kind - 1)];
      const bool iso = iso_i && runtime::Text_Equal(aj.Thermal_Type.view(), "isotr");
      float qm[3][3] = {};
      if (!iso) Pair_Width_Tensor(ai.U, aj.U, astar, gd, qm);
      const float biso2 = (ai.Biso + aj.Biso) * 0.012665148f;
      // The order of the tests matters: the bounds of op_index are checked before the element is
      // read.
      const bool sharp_candidate = any_sharp && run.op_index.rows >= j && run.op_index.cols >= iph &&
                                   run.op_index(j, iph) == 1 && Sharpened_Pair_Table(j, i, iph);
      const float xj[3] = {aj.X[0], aj.X[1], aj.X[2]};
      for (int t = 1; t <= nt; ++t) {
        const prd::Lattice_Translation& tt = T[static_cast<std::size_t>(t - 1)];
        // The vector runs from atom i to atom j moved by the translation, in fractional units; the
        // matrix below makes it Cartesian.
        const float dl[3] = {tt[0] - xi[0] + xj[0], tt[1] - xi[1] + xj[1], tt[2] - xi[2] + xj[2]};
        const float cx = am[0][0] * dl[0] + am[0][1] * dl[1] + am[0][2] * dl[2];
        const float cy = am[1][0] * dl[0] + am[1][1] * dl[1] + am[1][2] * dl[2];
        const float cz = am[2][0] * dl[0] + am[2][1] * dl[1] + am[2][2] * dl[2];
        const float d2 = cx * cx + cy * cy + cz * cz;
        // A NaN position is not skipped: it makes NaN points, not a silently
        // smaller sum.
        if (d2 < l2 || d2 > r2) continue;
        const float d = std::sqrt(d2);
        // The peak rule.
        float s = 1.0f;
        // Sharpening acts only in the first translation. The factor multiplies the width, so 0.5
        // halves it; in the exponent form a factor of 1 at d = 2 gives 1 - exp(-2), about 0.86.
        if (sharp_candidate && t == 1) s = exponent ? 1.0f - std::exp(-f_sharp * d) : f_sharp;
        const float sigma2 = Pair_Sigma2(iso, biso2, qm, dl, d);
        if (sigma2 < 0.0f) continue;  // NaN goes on, as above
        const float qd = pattern.qbroad * d;
        // Qbroad widens distant peaks and the delta terms narrow close ones. With Qbroad 0.05,
        // delta1 0 and delta2 2 a pair at d = 10 gets 1 + 0.25 - 0.02 = 1.23, while at d = 1 the
        // value is about -1, has no real root and the pair is dropped.
        const float cfac = 1.0f + qd * qd - phase.delta1 / d - phase.delta2 / (d * d);
        if (cfac < 0.0f) continue;
        float fwhm = 2.35482f * std::sqrt(s * s * sigma2 * cfac);
        if (phase.rcut > d) fwhm = fwhm * phase.sratio;
        // For rlo = 1, dr = 0.01, d = 2 and a width of 0.2 the window runs from point 58 to point
        // 144. Rounding gives indices from 1, which the call below shifts to start at 0.
        const int lo = clamp_index((d - rlo - 2.15f * fwhm) / dr + 1.0f, nc);
        int hi = clamp_index((d - rlo + 2.15f * fwhm) / dr + 1.0f, nc);
        // A NaN would clamp both ends to point 1; opening the window to the last point makes it
        // show over the whole curve.
        if (std::isnan(fwhm) || std::isnan(d)) hi = nc;
        peaks.add(lo - 1, hi - 1, d, fwhm, w);
        pairs.push_back({d, fwhm, kind, ai.Mult, i, j, t});
        ++Gaussian_Count;
      }
    }
  }

  // Keep the flush ahead of the loop that reads gacc.
  peaks.flush();
  // 7.-8. Normalisation and the factors.
  const int nnorm = ncell / cells_in;
  const float fn = static_cast<float>(std::max(nnorm, 1));
  const float sf = pattern.scalef * phase.xfract;
  std::vector<float> g(static_cast<std::size_t>(nc));
  for (int k = 0; k < nc; ++k) {
    const float rk = r[static_cast<std::size_t>(k)];
    float gk = 0.0f;
    // At r = 0 the division is not possible, and the point stays zero.
    if (rk != 0.0f) {
      const float first = gacc[static_cast<std::size_t>(k)] / fn / rk;
      // The density term is subtracted before scale, damping and envelope are applied, so these
      // act on it as well.
      gk = static_cast<float>(static_cast<double>(first) - Four_Pi * static_cast<double>(phase.number_density) * rk);
    }
    g[static_cast<std::size_t>(k)] = sf * damp[static_cast<std::size_t>(k)] * gk * env[static_cast<std::size_t>(k)];
  }
  // Qmax termination, on the wider grid; then the pattern's points.
  if (grid.terminated) {
    Termination_Work work;
    // The termination needs the added points at both ends, so they are cut off afterwards: first
    // those in front, then the tail beyond n.
    Terminate_At_Qmax(grid, pattern.qmax, g.data(), work);
    g.erase(g.begin(), g.begin() + grid.first);
    g.resize(static_cast<std::size_t>(n));
  }
  // If the pattern holds fewer r values than npts, the remaining points are filled with zeros.
  g.resize(static_cast<std::size_t>(std::max(pattern.npts, n)), 0.0f);
  pattern.gcalc = std::move(g);
  // 10.-11.
  cpu_line(" => CPU-time used to calculate PDF: ", t0);
  // This comes last because it reorders the recorded pairs in place.
  build_histogram(phase, pattern, pairs);
  if (phase.write_pairs) cpu_line(" => CPU-time used to construct Pairs_PDF histogram: ", t0);
}

}  // namespace qv::pdf_engine
