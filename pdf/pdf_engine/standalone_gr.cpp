/*
 * Builds G(r) curves three ways: from a stored pair histogram, from caller-supplied tables of
 * peaks, and by sine transform of measured reciprocal-space data. Inputs and results pass through
 * the thread-local work records, so a caller fills the ones an operation reads before calling it,
 * on the same thread. The histogram update checks every key first, then sums peaks, normalises,
 * damps, terminates and replaces gcalc, whereas the table-driven sum adds to the gcalc it finds.
 * Both transforms share one set-up, one summing kernel and one final step that writes gobs; they
 * differ in whether the angles are formed on the fly or in tables.
 */
#include "pdf/pdf_engine/standalone_gr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/lane_math.h"
#include "pdf/pdf_engine/pair_geometry.h"
#include "pdf/pdf_engine/pair_histogram.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/termination.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cpu_features.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace {

using math::lanes::v8f;
using math::lanes::v8i;

constexpr double Pi = 3.141592653589793;
// Double precision matters here: a float value is off by about 1.7e-7, and the reduction below
// multiplies it by the number of turns, so 1000 turns would already shift the angle by 1.7e-4.
constexpr double Two_Pi = 6.283185307179586;

void console(std::string_view text) { runtime::Write_Record(6, text); }

void elapsed(float dt, float& factor, runtime::Fixed_Text<8>& unit) { Write_Elapsed_Time(dt, factor, unit); }

// The timing line of the transform, (a, f10.2, a).
void ft_time_line(double t0) {
  const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
  float factor = 1;
  runtime::Fixed_Text<8> unit;
  elapsed(dt, factor, unit);
  runtime::Write_Formatted(6, "(a,f10.2,a)", {" => CPU-time used to calculate FT: ", dt * factor, unit.view()});
}

using v4d = double __attribute__((vector_size(32)));
using v4f = float __attribute__((vector_size(16)));

// sin and cos of eight angles given in double precision (two halves): the
// angle is brought to [-pi, pi] in double precision by the nearest whole
// number of turns (the 1.5 * 2^52 shift, exact below 2^51 turns, which
// vectorises where nearbyint does not), the rest is the lanes' series.
[[gnu::always_inline]] inline void sincos8v(v4d a, v4d b, v8f& s, v8f& c) {
  constexpr double shift = 6755399441055744.0;
  // Adding the shift pushes the fraction out of the mantissa and subtracting it leaves the nearest
  // whole number: an angle of 7 is 1.114 turns, so na = 1. Build options that let the compiler
  // reassociate floating-point sums would cancel the two shifts and lose the rounding.
  const v4d na = (a * (1.0 / Two_Pi) + shift) - shift, nb = (b * (1.0 / Two_Pi) + shift) - shift;
  // The halving suits sincos_of_half, which takes half the angle; for 7 that is (7 - 6.2832) / 2 =
  // 0.358.
  const v4d ra = (a - na * Two_Pi) * 0.5, rb = (b - nb * Two_Pi) * 0.5;
  // Narrowing to float comes after the reduction, when the value is at most about pi / 2;
  // narrowing the full angle would lose the digits that fix its phase.
  const v4f fa = __builtin_convertvector(ra, v4f), fb = __builtin_convertvector(rb, v4f);
  const v8f t = __builtin_shufflevector(fa, fb, 0, 1, 2, 3, 4, 5, 6, 7);
  math::lanes::sincos_of_half(t, s, c);
}
[[gnu::always_inline]] inline void sincos8(const double* x, v8f& s, v8f& c) {
  // Copying the bytes puts no alignment demand on x, but eight doubles are read whatever the
  // caller needs, so a short block has to be padded.
  v4d a, b;
  __builtin_memcpy(&a, x, sizeof a);
  __builtin_memcpy(&b, x + 4, sizeof b);
  sincos8v(a, b, s, c);
}

// 3 (sin A - A cos A) / A^3, with its series 1 - A^2/10 + A^4/280 - A^6/15120
// below |A| = 0.25, where the difference loses its digits (and A = 0 gives
// the limit 1).
[[gnu::always_inline]] inline void sphere8(const double* a, v8f& out) {
  v8f s, c, av;
  // The sine and cosine start from the double angles; the float copy av serves just the algebraic
  // part.
  sincos8(a, s, c);
  for (int l = 0; l < 8; ++l) av[l] = static_cast<float>(a[l]);
  const v8f a2 = av * av;
  // Nested form of the series. At |A| = 0.25 the first dropped term, A^8 / 1330560, is about
  // 1e-11, below float resolution; at A = 0.1 the result is 1 - 0.001 + 0.00000036 = 0.99900036.
  const v8f series = 1.0f - a2 * (0.1f - a2 * (1.0f / 280.0f - a2 * (1.0f / 15120.0f)));
  v8f absa;
  for (int l = 0; l < 8; ++l) absa[l] = std::fabs(av[l]);
  const v8i small = absa < 0.25f;
  // Both formulas are evaluated in all eight lanes and the choice comes last, so small lanes get a
  // divisor of 1 to keep A = 0 from dividing by zero.
  const v8f den = small ? v8f{} + 1.0f : a2 * av;
  const v8f full = (s - av * c) * 3.0f / den;
  out = small ? series : full;
}

// Borrowed pointers to two arrays of nq entries each; the vectors behind them must stay alive and
// keep their size while a sum runs.
struct Transform_In {
  const double* q = nullptr;  // nq
  const float* fv = nullptr;  // nq: Q dQ D(:, 2)
  int nq = 0;
};

// G(r) at one grid point: the angles Q_i r and Q_i w come from the tables
// when given (column of nq entries), else from the products.
[[gnu::always_inline]] inline double column_body(const Transform_In& in, double r, bool modif, double w,
                                                 const double* pcol, const double* acol) {
  // Eight partial sums, one per lane: lane l collects the points l, l + 8, l + 16 and so on.
  v8f acc{};
  double x[8], a[8];
  int i0 = 0;
  // Quick path for whole blocks when there are neither tables nor modification. It leaves i0 at
  // the first point not taken, and the general loop goes on from there: with nq = 21 this loop
  // takes 16 points and the next one the last 5. In the other cases the general loop does them
  // all.
  if (!pcol && !modif)
    for (; i0 + 8 <= in.nq; i0 += 8) {
      v4d qa, qb;
      __builtin_memcpy(&qa, in.q + i0, sizeof qa);
      __builtin_memcpy(&qb, in.q + i0 + 4, sizeof qb);
      v8f f, s, c;
      __builtin_memcpy(&f, in.fv + i0, sizeof f);
      sincos8v(qa * r, qb * r, s, c);
      acc += f * s;
    }
  for (; i0 < in.nq; i0 += 8) {
    // The last block may hold fewer than eight points. Its spare lanes keep f = 0 and so add
    // nothing, and nothing is read past nq.
    const int m = std::min(8, in.nq - i0);
    v8f f{};
    for (int l = 0; l < 8; ++l) {
      if (l < m) {
        const double q = in.q[i0 + l];
        x[l] = pcol ? pcol[i0 + l] : q * r;
        a[l] = acol ? acol[i0 + l] : q * w;
        f[l] = in.fv[i0 + l];
      } else {
        // Zero angles give the spare lanes defined values, with sine 0 and sphere factor 1, rather
        // than whatever the arrays held before.
        x[l] = 0;
        a[l] = 0;
      }
    }
    v8f s, c;
    sincos8(x, s, c);
    v8f term = f * s;
    if (modif) {
      v8f mod;
      sphere8(a, mod);
      term = term * mod;
    }
    acc += term;
  }
  double sum = 0;
  // The lanes are joined in a fixed order and in double, so the result does not depend on which
  // build ran.
  for (int l = 0; l < 8; ++l) sum += acc[l];
  return sum;
}
double column_base(const Transform_In& in, double r, bool modif, double w, const double* pcol, const double* acol) {
  return column_body(in, r, modif, w, pcol, acol);
}
// The same inlined body compiled for AVX2; it may run just on a processor that has these
// instructions, which column_sum checks.
[[gnu::target("avx2")]] double column_avx2(const Transform_In& in, double r, bool modif, double w, const double* pcol,
                                           const double* acol) {
  return column_body(in, r, modif, w, pcol, acol);
}
// Both builds give the same bits.
double column_sum(const Transform_In& in, double r, bool modif, double w, const double* pcol, const double* acol) {
  // The processor is asked once, at the first call, and the answer is kept for the later grid
  // points.
  static const bool avx2 = runtime::Cpu_Has_AVX2();
  return avx2 ? column_avx2(in, r, modif, w, pcol, acol) : column_base(in, r, modif, w, pcol, acol);
}

// The checks and the set-up shared by both forms; false when there is
// nothing to do (after the message of the case).
bool transform_setup(lib::Matrix_View<const float> data, std::vector<float>& q, std::vector<float>& fv,
                     std::vector<double>& w, double& t0) {
  auto& pat = Work_Pattern;
  const int nq = data.rows();
  const int n = static_cast<int>(pat.r.size());
  // Returns without a message and before anything is written, so gobs keeps its former values.
  if (nq == 0 || n == 0 || data.cols() < 2) return false;
  // The Q step is the difference of the first two rows, so a single row cannot supply it.
  if (nq < 2) {
    console(" => At least two data points are needed for the transform");
    return false;
  }
  t0 = runtime::Cpu_Seconds();
  console(" => Fourier transforming the data... please be patient!");
  q.resize(static_cast<std::size_t>(nq));
  fv.resize(static_cast<std::size_t>(nq));
  for (int i = 1; i <= nq; ++i) q[static_cast<std::size_t>(i - 1)] = data(i, 1);
  const float dq = data(2, 1) - data(1, 1);
  const float qlast = q.back();
  // This writes to the shared work pattern, so the value outlasts the transform: with use_qmax
  // set, qmax = 0 and a last Q of 25, later operations see qmax = 25.
  if (pat.use_qmax && pat.qmax < 0.1f) pat.qmax = qlast;
  w.assign(static_cast<std::size_t>(n), 0.0);
  if (pat.use_modif) {
    const double f = Two_Pi / static_cast<double>(qlast);
    const float c0 = pat.modif[0], wm = pat.modif[1], r0 = pat.modif[2];
    for (int j = 0; j < n; ++j) {
      const float d = pat.r[static_cast<std::size_t>(j)] - r0;
      // Far from r0 the exponential vanishes and W is f, about 0.251 for a last Q of 25. With wm =
      // 0.04 it is one half at |d| = 0.1, so c0 = 0.5 gives W = 0.75 f there.
      w[static_cast<std::size_t>(j)] = f * static_cast<double>(1.0f - c0 * std::exp(-2.7725887f * d * d / wm));
    }
  }
  // Everything that does not depend on r is multiplied in here once, so each grid point needs just
  // the sine and, if used, the sphere factor.
  for (int i = 1; i <= nq; ++i) fv[static_cast<std::size_t>(i - 1)] = data(i, 1) * dq * data(i, 2);
  return true;
}

void store_result(const std::vector<double>& g, double t0) {
  auto& pat = Work_Pattern;
  pat.gobs.resize(g.size());
  // The common factor 2 / pi is applied in double to the finished sum, and the value is narrowed
  // to float last.
  for (std::size_t j = 0; j < g.size(); ++j) pat.gobs[j] = static_cast<float>(2.0 * g[j] / Pi);
  ft_time_line(t0);
}

// The window index of NINT(x), held to 1 .. n (NaN gives 1).
int window_index(float x, int n) {
  // The negated test also catches NaN, and both limits are handled before lround so that a huge x
  // never reaches the conversion to int. Halves round away from zero: 3.5 gives 4. n must be at
  // least 1.
  if (!(x >= 1.0f)) return 1;
  if (x >= static_cast<float>(n)) return n;
  return static_cast<int>(std::lround(x));
}

// Returns void so that a check can leave the update in a single return statement; each such exit
// comes before gcalc is touched.
void refuse_histogram(std::string_view reason) {
  console(std::string(" => The pair histogram cannot be used: ").append(reason));
}

}  // namespace

void Set_Pair_Displacement_Tensors(const atoms::Atom_Site_List_Type& asym, const cell::Cell_Type& cell, int,
                                   Pair_Scattering_Type& kinds) {
  // The smallest of the three counts is taken, so neither the atom vector nor the kind table is
  // indexed past its end.
  const int nat = std::min({asym.N_Atoms, static_cast<int>(asym.Atoms.size()), kinds.nat});
  float gd[3][3];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) gd[p][q] = cell.GD(p + 1, q + 1);
  const float astar[3] = {cell.Recip_Lengths[0], cell.Recip_Lengths[1], cell.Recip_Lengths[2]};
  for (int i = 1; i <= nat; ++i)
    for (int j = i; j <= nat; ++j) {
      // The table is square in kinds.nat, so 3 atoms need 9 entries; a shorter one ends the
      // routine before any tensor is written.
      if (kinds.kind_table.size() < static_cast<std::size_t>(kinds.nat) * static_cast<std::size_t>(kinds.nat)) return;
      const int p = kinds.kind(i, j);
      if (p < 1 || p > static_cast<int>(kinds.tensor.size())) continue;
      float t[3][3];
      Pair_Width_Tensor(asym.Atoms[static_cast<std::size_t>(i - 1)].U, asym.Atoms[static_cast<std::size_t>(j - 1)].U,
                        astar, gd, t);
      // When several atom pairs share a kind, each one overwrites the entry, and the last pair in
      // loop order is the one that stays.
      kinds.tensor[static_cast<std::size_t>(p - 1)] = {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
    }
}

void Update_Pdf_From_Pairs() {
  const double t0 = runtime::Cpu_Seconds();
  auto& pat = Work_Pattern;
  const auto& ph = Work_Phase;
  const auto& sc = Work_Pair_Scattering;
  const int npk = std::max(ph.npair_kinds, 0);
  const int ncell = std::min(Work_Cell_Atoms.N_Atoms, static_cast<int>(Work_Cell_Atoms.Atoms.size()));
  const int nasym = std::min(Work_Asym_Atoms.N_Atoms, static_cast<int>(Work_Asym_Atoms.Atoms.size()));
  const int nt = std::min(N_Translations, static_cast<int>(Lattice_Translations.size()));
  const int n = static_cast<int>(pat.r.size());
  if (!Pair_Keys_Exact) return refuse_histogram("its keys did not hold the values packed into them");
  if (static_cast<int>(Pairs_PDF.kinds.size()) < npk || Pairs_PDF.npk < npk)
    return refuse_histogram("it holds fewer pair kinds than the phase has");
  if (static_cast<int>(sc.amp.size()) < npk) return refuse_histogram("fewer pair kinds are set up than the phase has");
  if (n > 0 && ncell < 1) return refuse_histogram("the work cell holds no atoms");
  // Written so that NaN fails as well as zero and negative steps; dr later divides the window
  // limits.
  if (n > 0 && !(pat.step > 0.0f && std::isfinite(pat.step))) return refuse_histogram("the pattern has no r step");
  // All groups are checked before any peak is added. The summing loop below relies on this and
  // indexes the atoms and translations without further tests.
  for (int o = 1; o <= npk; ++o) {
    const Pair_Distances_Type& rec = Pairs_PDF.kinds[static_cast<std::size_t>(o - 1)];
    if (rec.ngroups < 0 || static_cast<int>(rec.key.size()) < rec.ngroups)
      return refuse_histogram("a kind holds fewer keys than groups");
    for (int g = 0; g < rec.ngroups; ++g) {
      const std::int64_t key = rec.key[static_cast<std::size_t>(g)];
      // A key packs j in bits 0-9, i in bits 10-19, t in bits 20-39 and the multiplicity m in bits
      // 40-53. For j = 3, i = 2, t = 5, m = 4 the low 40 bits are 3 + 2 * 1024 + 5 * 1048576 =
      // 5244931. The fields are 1-based except m, so 0 is refused for the first three.
      const int j = static_cast<int>(key & 1023), i = static_cast<int>((key >> 10) & 1023);
      const int t = static_cast<int>((key >> 20) & 1048575);
      if (j < 1 || j > ncell || i < 1 || i > nasym || t < 1 || t > nt)
        return refuse_histogram("a group names an atom or a translation that the work records do not hold");
    }
  }
  // The grid of the main calculation: the pattern's, widened by the reach of
  // the pairs when the curve is terminated.
  const Calculation_Grid grid = Pattern_Calculation_Grid(pat, n);
  const int nc = grid.size();
  std::vector<float> g(static_cast<std::size_t>(nc), 0.0f);
  if (n > 0) {
    // Window positions count from the first point of the calculation grid, so the origin moves
    // with it when points were added below the pattern's range.
    const float dr = pat.step, rmin = grid.first > 0 ? grid.rmin() : pat.rmin;
    const float qb2 = pat.qbroad * pat.qbroad;
    const cell::Cell_Type& cl = Work_Cell;
    const cell::Matrix3& A = cl.Cr_Orth_cel;
    float gd[3][3];
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) gd[p][q] = cl.GD(p + 1, q + 1);
    const float astar[3] = {cl.Recip_Lengths[0], cl.Recip_Lengths[1], cl.Recip_Lengths[2]};
    // The asymmetric-unit atoms sit in the first cell of a super-cell.
    const float fsc[3] = {static_cast<float>(std::max(ph.supcel[0], 1)), static_cast<float>(std::max(ph.supcel[1], 1)),
                          static_cast<float>(std::max(ph.supcel[2], 1))};
    {
      // The summing object holds raw pointers into grid.r and g, so neither may be resized during
      // its life; its block closes before g is normalised.
      Peak_Sum peaks(grid.r.data(), g.data());
      for (int o = 1; o <= npk; ++o) {
        const Pair_Distances_Type& rec = Pairs_PDF.kinds[static_cast<std::size_t>(o - 1)];
        const float amp = sc.amp[static_cast<std::size_t>(o - 1)];
        for (int q = 0; q < rec.ngroups; ++q) {
          const std::int64_t key = rec.key[static_cast<std::size_t>(q)];
          const int j = static_cast<int>(key & 1023), i = static_cast<int>((key >> 10) & 1023);
          const int t = static_cast<int>((key >> 20) & 1048575);
          const int m = static_cast<int>((key >> 40) & 16383);
          const atoms::Atom_Site_Type& aj = Work_Cell_Atoms.Atoms[static_cast<std::size_t>(j - 1)];
          const atoms::Atom_Site_Type& ai = Work_Asym_Atoms.Atoms[static_cast<std::size_t>(i - 1)];
          // The weight of the main calculation, m_i (o_i / v_i) o_j amp per
          // pair, v_i = m_i / M as it leaves it in the occupancy multiplier;
          // every pair of a kind has the same occupancies.
          const float ei = ai.Occ_Mult > 0.0f ? ai.Occ / ai.Occ_Mult : ai.Occ;
          // For example m = 8, o_i = 0.5 with multiplier 0.25, o_j = 0.5 and amp = 1 give 8 * 2 *
          // 0.5 * 1 = 8. A multiplier that is not positive is left out of the division.
          const float w = static_cast<float>(m) * ei * aj.Occ * amp;
          const auto& tt = Lattice_Translations[static_cast<std::size_t>(t - 1)];
          // Cell atoms are already in super-cell fractions, while asymmetric-unit positions refer
          // to the single cell: with supcel 2, x_i = 0.5 becomes 0.25, and a cell atom at 0.75
          // lies 0.5 of the super-cell edge away.
          const float dl[3] = {tt[0] - ai.X[0] / fsc[0] + aj.X[0], tt[1] - ai.X[1] / fsc[1] + aj.X[1],
                               tt[2] - ai.X[2] / fsc[2] + aj.X[2]};
          float c[3];
          // The matrix turns the fractional difference into orthogonal axes, where the plain root
          // of squares is the distance.
          for (int a = 0; a < 3; ++a) c[a] = A(a + 1, 1) * dl[0] + A(a + 1, 2) * dl[1] + A(a + 1, 3) * dl[2];
          const float d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
          // The width of the group's first pair, from its two atoms as the
          // main calculation takes it: (B_i + B_j) / 8 pi^2 for two isotropic
          // atoms, else u.GD U* GD.u with U = U_i + U_j and u = Delta / d.
          const bool iso =
              runtime::Text_Equal(ai.Thermal_Type.view(), "isotr") && runtime::Text_Equal(aj.Thermal_Type.view(), "isotr");
          float qm[3][3] = {};
          if (!iso) Pair_Width_Tensor(ai.U, aj.U, astar, gd, qm);
          const float s2 = Pair_Sigma2(iso, (ai.Biso + aj.Biso) * 0.012665148f, qm, dl, d);
          // The delta terms narrow close pairs and qbroad widens distant ones: delta2 = 1 alone
          // gives 1 - 1/4 = 0.75 at d = 2. Strong delta terms can turn the factor negative at
          // short d, which the next test catches before the square root.
          const float fac = 1.0f - ph.delta1 / d - ph.delta2 / (d * d) + qb2 * d * d;
          const float sf = s2 * fac;
          if (sf <= 0.0f) continue;  // NaN goes on: it makes NaN points, not a smaller sum
          // 2.35482 is 2 sqrt(2 ln 2), from standard deviation to FWHM; a variance of 0.01 gives
          // 0.235. sratio comes after the root, so it scales the width and not the variance.
          float fwhm = 2.35482f * std::sqrt(sf);
          if (d <= ph.rcut) fwhm = fwhm * ph.sratio;
          // Positions are 1-based and still fractional. With rmin = 0, dr = 0.01, d = 2 and fwhm =
          // 0.1 they are 179.8 and 222.2, so points 180 to 222 take the peak.
          const float down = (d - rmin - 2.12f * fwhm) / dr + 1.0f, up = (d - rmin + 2.12f * fwhm) / dr + 1.0f;
          // A window wholly before the first point or beyond the last adds
          // nothing (NINT(up) < 1 or NINT(down) > N); the others are cut.
          if (up < 0.5f || down >= static_cast<float>(nc) + 0.5f) continue;
          const int lo = window_index(down, nc);
          int hi = window_index(up, nc);
          // With NaN both limits would come out as 1 and mark a single point; stretching the
          // window to the end carries the NaN over the whole curve.
          if (std::isnan(fwhm) || std::isnan(d)) hi = nc;
          peaks.add(lo - 1, hi - 1, d, fwhm, w);
        }
      }
    }
    // Normalised per cell of the super-cell, as the main calculation.
    const int cells_in = static_cast<int>(fsc[0] * fsc[1] * fsc[2]);
    // Integer division gives the atoms per single cell: 32 atoms in a 2 x 2 x 2 super-cell give 4.
    // The inner and outer limits of 1 keep both divisors from being zero.
    const float fn = static_cast<float>(std::max(ncell / std::max(cells_in, 1), 1));
    const double four_pi_rho = 12.566370614359172 * static_cast<double>(ph.number_density);
    // The envelope stays at 1, and so has no effect, unless the phase has a size above 0.001.
    std::vector<float> env(static_cast<std::size_t>(nc), 1.0f);
    if (ph.size > 0.001f)
      Calc_Size_Envelope(lib::Vector_View<const float>(grid.r.data(), nc), ph.size, ph.size_order,
                         lib::Vector_View<float>(env));
    const float sfac = pat.scalef * ph.xfract;
    for (int k = 0; k < nc; ++k) {
      const float rk = grid.r[static_cast<std::size_t>(k)];
      float gk = 0.0f;
      // Both the division by r and the density line are skipped at r = 0, which leaves 0 there.
      if (rk != 0.0f) {
        const float first = g[static_cast<std::size_t>(k)] / fn / rk;
        gk = static_cast<float>(static_cast<double>(first) - four_pi_rho * static_cast<double>(rk));
      }
      float damp = 1.0f;
      if (pat.qdamp > 0.0f) {
        const float x = pat.qdamp * rk;
        // With qdamp = 0.05 and r = 20 the exponent is -0.5 and the point keeps 0.607 of its
        // height.
        damp = std::exp(-0.5f * (x * x));
      }
      g[static_cast<std::size_t>(k)] = sfac * damp * gk * env[static_cast<std::size_t>(k)];
    }
    // Termination needs the scaled and damped curve on the whole widened grid, so it comes after
    // the loop above and before the extra points are cut.
    if (grid.terminated) {
      Termination_Work work;
      Terminate_At_Qmax(grid, pat.qmax, g.data(), work);
    }
    // The leading extra points go first, then the tail, so that entry k again belongs to pat.r[k].
    // With first = 100, n = 2000 and 2300 points in all, points 100 to 2099 remain.
    g.erase(g.begin(), g.begin() + grid.first);
    g.resize(static_cast<std::size_t>(n));
  }
  pat.gcalc = std::move(g);
  const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
  float factor = 1;
  runtime::Fixed_Text<8> unit;
  elapsed(dt, factor, unit);
  runtime::Write_Formatted(6, "(a,f10.2,a)", {" => CPU-time used to update PDF: ", dt * factor, unit.view()});
}

// Peaks are added to what gcalc already holds, so a caller wanting a fresh curve sizes it to the
// grid and clears it beforehand; an empty gcalc means no points and no work.
void Add_All_Gaussians(lib::Matrix_View<const float> dist, lib::Matrix_View<const float> fwhm,
                       lib::Vector_View<const float> amp, lib::Matrix_View<const int> mult,
                       lib::Vector_View<const int> n) {
  auto& pat = Work_Pattern;
  const bool timing = Work_Phase.debug;
  const double t0 = timing ? runtime::Cpu_Seconds() : 0.0;
  const int npts = static_cast<int>(std::min(pat.r.size(), pat.gcalc.size()));
  const int nkinds = std::min({dist.cols(), fwhm.cols(), mult.cols(), amp.size(), n.size()});
  const int rows = std::min({dist.rows(), fwhm.rows(), mult.rows()});
  if (npts > 0) {
    const lib::Vector_View<const float> grid(pat.r.data(), npts);
    for (int m = 1; m <= nkinds; ++m) {
      const int count = std::clamp(n(m), 0, rows);
      for (int i = 1; i <= count; ++i) {
        const float d = dist(i, m), h = fwhm(i, m);
        // Rejects zero, negative, NaN and infinite widths before they reach the window limits.
        if (!(h > 0.0f) || !std::isfinite(h)) continue;
        const float w = static_cast<float>(mult(i, m)) * amp(m);
        // The limits are searched for instead of computed from a step, because the spacing may
        // vary. A peak wholly off the grid is held to an end point, where at over 5 FWHM its
        // factor is below exp(-69), too small to matter.
        const int lo = std::clamp(math::Bisect_Locate(grid, npts, d - 5.0f * h), 1, npts);
        const int hi = std::clamp(math::Bisect_Locate(grid, npts, d + 5.0f * h), 1, npts);
        if (hi < lo) continue;
        Add_Gaussian_Peak(pat.r.data(), pat.gcalc.data(), lo - 1, hi - 1, d, h, w);
      }
    }
  }
  if (timing) {
    const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
    float factor = 1;
    runtime::Fixed_Text<8> unit;
    elapsed(dt, factor, unit);
    runtime::Write_List(6, {" => CPU-time used to calculate all gaussians: ", dt * factor, unit.view()});
  }
}

void Gaussian_Array(lib::Vector_View<const float> x, float fwhm, std::vector<float>& out) {
  out = Calc_Gaussian_Profile(x, fwhm);
}

std::vector<float> Gaussian_Array(lib::Vector_View<const float> x, float fwhm) {
  return Calc_Gaussian_Profile(x, fwhm);
}

void Outer_Product(lib::Matrix_View<float> out, lib::Vector_View<const float> x, lib::Vector_View<const float> y) {
  // Loops run over the smaller extents: extra rows or columns of a larger out keep their values.
  // out must not share storage with x or y, since they are read while it is written.
  const int m = std::min(x.size(), out.rows()), n = std::min(y.size(), out.cols());
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) out(i, j) = x(i) * y(j);
}

// Direct form: each angle is formed when needed, so no table is stored and the work arrays grow
// with nq and n separately, not with their product.
void Fourier_Transform_Data(lib::Matrix_View<const float> data) {
  std::vector<float> q, fv;
  std::vector<double> w;
  double t0 = 0;
  if (!transform_setup(data, q, fv, w, t0)) return;
  const auto& pat = Work_Pattern;
  // Q is widened once here so that Q r is a double product, as the reduction to [-pi, pi] needs.
  const std::vector<double> qd(q.begin(), q.end());
  const Transform_In in{qd.data(), fv.data(), static_cast<int>(q.size())};
  std::vector<double> g(pat.r.size());
  // w has an entry for every grid point even without modification, when it is all zeros, so w[j]
  // is valid either way.
  for (std::size_t j = 0; j < g.size(); ++j)
    g[j] = column_sum(in, pat.r[j], pat.use_modif, w[j], nullptr, nullptr);
  store_result(g, t0);
}

void Fourier_Transform_Data_Matmul(lib::Matrix_View<const float> data) {
  std::vector<float> q, fv;
  std::vector<double> w;
  double t0 = 0;
  if (!transform_setup(data, q, fv, w, t0)) return;
  const auto& pat = Work_Pattern;
  const int nq = static_cast<int>(q.size()), n = static_cast<int>(pat.r.size());
  std::vector<double> qd(q.begin(), q.end());
  const Transform_In in{qd.data(), fv.data(), nq};
  std::vector<double> g(static_cast<std::size_t>(n));
  // The tables Q r (and Q W) as the product of the column Q by a row of
  // grid points, a block of columns at a time so that the memory stays
  // bounded.
  const int block = std::max(1, std::min(n, static_cast<int>((std::size_t{1} << 20) / static_cast<std::size_t>(nq))));
  std::vector<double> ptab, atab;
  for (int j0 = 0; j0 < n; j0 += block) {
    const int nb = std::min(block, n - j0);
    // Sized afresh for each block because the last can be narrower: 500 grid points in blocks of
    // 209 run as 209, 209 and 82.
    ptab.assign(static_cast<std::size_t>(nq) * nb, 0.0);
    if (pat.use_modif) atab.assign(static_cast<std::size_t>(nq) * nb, 0.0);
    for (int jb = 0; jb < nb; ++jb) {
      const double r = pat.r[static_cast<std::size_t>(j0 + jb)], wj = w[static_cast<std::size_t>(j0 + jb)];
      double* pc = ptab.data() + static_cast<std::size_t>(jb) * nq;
      // The same double product that column_body would form itself, laid out so that each grid
      // point has nq consecutive entries.
      for (int i = 0; i < nq; ++i) pc[i] = qd[static_cast<std::size_t>(i)] * r;
      if (pat.use_modif) {
        double* ac = atab.data() + static_cast<std::size_t>(jb) * nq;
        for (int i = 0; i < nq; ++i) ac[i] = qd[static_cast<std::size_t>(i)] * wj;
      }
    }
    for (int jb = 0; jb < nb; ++jb) {
      const std::size_t off = static_cast<std::size_t>(jb) * nq;
      // The two 0.0 arguments stand where r and w would go; the tables supply the angles, and
      // without modification the sphere factor is not evaluated.
      g[static_cast<std::size_t>(j0 + jb)] =
          column_sum(in, 0.0, pat.use_modif, 0.0, ptab.data() + off, pat.use_modif ? atab.data() + off : nullptr);
    }
  }
  store_result(g, t0);
}

}  // namespace qv::pdf_engine
