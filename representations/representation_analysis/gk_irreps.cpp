/*
 * Builds the irreps of G_k step by step along a chain of subgroups, from the trivial irrep of the
 * identity up to the whole group. Build_Gk_Irreps alternates between two Irreps_Level buffers: the
 * irreps of the subgroup H are read from one, those of the next group are written to the other. An
 * irrep of H that equals its conjugate under the new generator g is extended through
 * Solve_Intertwiner; one that does not is induced to p times its dimension. Both ways end in
 * fill_cosets, which relies on the elements standing in the order H, gH, g^2H. Failures set
 * Irreps_Error_State and return false.
 */
#include "representations/representation_analysis/gk_irreps.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <string>

#include "representations/representation_analysis/analysis_messages.h"

namespace qv::representation_analysis {

namespace {

using C = std::complex<double>;

// Element numbers w run from 1, so the layer of slot 0 is allocated but not addressed; in return w
// needs no shift.
constexpr std::size_t level_size =
    static_cast<std::size_t>(Max_Level_Dim) * Max_Level_Dim * Max_Level_Irreps * Seitz_Slots;
constexpr std::size_t char_size = static_cast<std::size_t>(Max_Level_Irreps) * Seitz_Slots;

// A square complex matrix of dimension up to 6, column by column.
struct Cmat {
  int d = 0;
  std::array<C, Max_Level_Dim * Max_Level_Dim> a{};
  explicit Cmat(int n = 0) : d(n) {}
  // The stride is d, not the maximum dimension: with d = 2, (2,1) is a[1] and (1,2) is a[2].
  // Changing d after filling would scramble the elements.
  C& operator()(int i, int j) { return a[static_cast<std::size_t>((j - 1) * d + (i - 1))]; }
  C operator()(int i, int j) const { return a[static_cast<std::size_t>((j - 1) * d + (i - 1))]; }
};

// Both factors must have the dimension of x; y.d is not checked.
Cmat mul(const Cmat& x, const Cmat& y) {
  Cmat z(x.d);
  for (int i = 1; i <= x.d; ++i)
    for (int j = 1; j <= x.d; ++j) {
      C s = 0;
      for (int k = 1; k <= x.d; ++k) s += x(i, k) * y(k, j);
      z(i, j) = s;
    }
  return z;
}

Cmat identity(int d) {
  Cmat z(d);
  for (int i = 1; i <= d; ++i) z(i, i) = 1.0;
  return z;
}

Cmat matrix_of(const Irreps_Level& lev, int nu, int w) {
  const int d = lev.dim[static_cast<std::size_t>(nu)];
  Cmat z(d);
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) z(i, j) = lev.value(i, j, nu, w);
  return z;
}

void store(Irreps_Level& lev, int nu, int w, const Cmat& z) {
  for (int i = 1; i <= z.d; ++i)
    for (int j = 1; j <= z.d; ++j) Complex_To_Mod_Phase24(z(i, j), lev.mod(i, j, nu, w), lev.phase(i, j, nu, w));
}

// The conjugate of irrep f of `lev` under `conj`, on element m of H.
Cmat conjugate_of(const Irreps_Level& lev, int f, const Conjugation_Table& conj, int m) {
  // The table gives g^-1 h g as a listed element times a pure translation; the translation enters
  // as the factor of modulus 1.
  Cmat z = matrix_of(lev, f, conj.element[static_cast<std::size_t>(m)]);
  const C ph = mod_phase24_to_complex(1.0, conj.phase[static_cast<std::size_t>(m)]);
  for (auto& x : z.a) x *= ph;
  return z;
}

// Returns false so that a caller can set the error and leave in one return statement.
bool fail(const std::string& why) {
  lib::Set_Error(Irreps_Error_State, " => The irreps of G_k cannot be built: " + why);
  return false;
}

// Moduli within 1e-4, and phases (twenty-fourths, on the circle) within
// 1e-4 where the modulus is not below 1e-4.
bool same_value(double mod1, double ph1, double mod2, double ph2) {
  if (std::abs(mod1 - mod2) > 1e-4) return false;
  if (mod1 < 1e-4) return true;
  // Phases 23.99995 and 0.00002 differ by 23.99993, which the wrap turns into 0.00007, so they
  // agree. Without it, values on either side of zero would count as different.
  double dp = std::fmod(std::abs(ph1 - ph2), 24.0);
  dp = std::min(dp, 24.0 - dp);
  return dp <= 1e-4;
}

// The element of H (slots 1..n of `reps`) with the rotation of x; 0 when none.
int find_rotation(const Seitz_Table& reps, int n, const Int_Seitz_Matrix& x) {
  // The translation is ignored here; the callers account for it with translation_phase24 between x
  // and the element found.
  for (int m = 1; m <= n; ++m)
    if (reps[static_cast<std::size_t>(m)].same_rotation(x)) return m;
  return 0;
}

bool make_conjugation(const math3d::Vector3<float>& kvec, const Seitz_Table& reps, int n_h,
                      const Int_Seitz_Matrix& gj, Conjugation_Table& t) {
  const Int_Seitz_Matrix inv = seitz_inverse(gj);
  for (int m = 1; m <= n_h; ++m) {
    // g^-1 h g stays in H when H is normal. A subgroup of index 2 is normal in any case, so the
    // test below matters for index 3.
    const Int_Seitz_Matrix x = seitz_product(seitz_product(inv, reps[static_cast<std::size_t>(m)]), gj);
    const int c = find_rotation(reps, n_h, x);
    if (c == 0) return fail("a subgroup of the chain is not normal in the next one");
    t.element[static_cast<std::size_t>(m)] = c;
    t.phase[static_cast<std::size_t>(m)] = translation_phase24(kvec, x, reps[static_cast<std::size_t>(c)]);
  }
  return true;
}

// Is irrep e of H the conjugate of irrep f? One-dimensional irreps are
// compared on the identity and the generators of H, the others on the
// characters of every element of H.
bool is_conjugate(const Irreps_Level& lev, int f, int e, const Conjugation_Table& conj, int n_h,
                  const std::vector<int>& generators) {
  const int d = lev.dim[static_cast<std::size_t>(f)];
  if (lev.dim[static_cast<std::size_t>(e)] != d) return false;
  auto check = [](double mod_c, double ph_c, double mod_e, double ph_e) {
    return same_value(mod_c, reduce_phase24(ph_c), mod_e, ph_e);
  };
  if (d == 1) {
    // The identity heads the list so that a subgroup without generators, as in the first step of
    // the chain, still gets one comparison.
    std::vector<int> elems{1};
    elems.insert(elems.end(), generators.begin(), generators.end());
    for (int m : elems) {
      const int c = conj.element[static_cast<std::size_t>(m)];
      const double ph = lev.phase(1, 1, f, c) + conj.phase[static_cast<std::size_t>(m)];
      if (!check(lev.mod(1, 1, f, c), ph, lev.mod(1, 1, e, m), lev.phase(1, 1, e, m))) return false;
    }
    return true;
  }
  // Equivalent matrices of dimension above 1 may differ by a change of basis, so their elements
  // cannot be compared; the trace does not depend on the basis.
  for (int m = 1; m <= n_h; ++m) {
    const int c = conj.element[static_cast<std::size_t>(m)];
    const double ph = lev.char_phase(f, c) + conj.phase[static_cast<std::size_t>(m)];
    if (!check(lev.char_mod(f, c), ph, lev.char_mod(e, m), lev.char_phase(e, m))) return false;
  }
  return true;
}

// Fills irrep nu of `out` on the n_s elements of H_s (p blocks of n_h):
// the matrices on H are given, those on the block g^j H are D(g)^j D(h).
void fill_cosets(Irreps_Level& out, int nu, const std::vector<Cmat>& on_h, const Cmat& dg, int n_h, int p) {
  Cmat gj = identity(dg.d);
  for (int j = 0; j < p; ++j) {
    for (int m = 1; m <= n_h; ++m) {
      // With n_h = 4 and p = 2, slots 5 to 8 take g h_1 to g h_4. The table of representatives
      // must follow the same order, or matrices land on the wrong elements.
      const int w = j * n_h + m;
      const Cmat z = j == 0 ? on_h[static_cast<std::size_t>(m)] : mul(gj, on_h[static_cast<std::size_t>(m)]);
      store(out, nu, w, z);
      C tr = 0;
      for (int i = 1; i <= z.d; ++i) tr += z(i, i);
      Complex_To_Mod_Phase24(tr, out.char_mod(nu, w), out.char_phase(nu, w));
    }
    gj = mul(dg, gj);
  }
}

}  // namespace

Irreps_Level::Irreps_Level()
    : mod_(level_size, 0.0f), phase_(level_size, 0.0f), char_mod_(char_size, 0.0f), char_phase_(char_size, 0.0f) {}

// The buffers are reused in turn, so what a level held two steps earlier has to go; the count is
// then raised from 0 as irreps are added.
void Irreps_Level::clear() {
  count = 0;
  dim.fill(0);
  std::fill(mod_.begin(), mod_.end(), 0.0f);
  std::fill(phase_.begin(), phase_.end(), 0.0f);
  std::fill(char_mod_.begin(), char_mod_.end(), 0.0f);
  std::fill(char_phase_.begin(), char_phase_.end(), 0.0f);
}

// The row runs fastest, then the column, the irrep and the element. With dimension 6 and 12
// irreps, (2,1,1,1) lies at 1 + 6 * 6 * 12 = 433.
std::size_t Irreps_Level::index(int r, int c, int nu, int w) {
  assert(r >= 1 && r <= Max_Level_Dim && c >= 1 && c <= Max_Level_Dim);
  assert(nu >= 1 && nu <= Max_Level_Irreps && w >= 1 && w < Seitz_Slots);
  return static_cast<std::size_t>(r - 1) +
         Max_Level_Dim * (static_cast<std::size_t>(c - 1) +
                          Max_Level_Dim * (static_cast<std::size_t>(nu - 1) +
                                           static_cast<std::size_t>(Max_Level_Irreps) * static_cast<std::size_t>(w)));
}

std::size_t Irreps_Level::cindex(int nu, int w) {
  assert(nu >= 1 && nu <= Max_Level_Irreps && w >= 1 && w < Seitz_Slots);
  return static_cast<std::size_t>(nu - 1) + static_cast<std::size_t>(Max_Level_Irreps) * static_cast<std::size_t>(w);
}

std::complex<double> Irreps_Level::value(int r, int c, int nu, int w) const {
  return mod_phase24_to_complex(mod(r, c, nu, w), phase(r, c, nu, w));
}

std::complex<double> Irreps_Level::character(int nu, int w) const {
  return mod_phase24_to_complex(char_mod(nu, w), char_phase(nu, w));
}

// Finds M with Gamma(h) M = M Gamma'(h) for the generators h of H, Gamma' being the conjugate of
// irrep f, as a null vector of a linear system in the d^2 elements of M. Irrep f must be
// equivalent to its conjugate. The phase mu of one element (a, b) of M^p is kept too, since the
// caller needs it to fix the factor of D(g).
bool Solve_Intertwiner(const std::vector<int>& generators, int d, int f, const Conjugation_Table& conj,
                       const Irreps_Level& level, int p, Intertwiner& M) {
  const int nv = d * d;
  std::vector<std::vector<C>> rows;
  // Parts that should vanish carry rounding residues; they are dropped before the scaling of a row
  // could blow them up.
  auto clean = [](C z) {
    double re = std::abs(z.real()) < 1e-6 ? 0.0 : z.real();
    double im = std::abs(z.imag()) < 1e-6 ? 0.0 : z.imag();
    return C(re, im);
  };
  for (int h : generators) {
    const Cmat g1 = matrix_of(level, f, h);
    const Cmat g2 = conjugate_of(level, f, conj, h);
    // (Gamma M - M Gamma')(r, c), M(k, c) being variable (c-1) d + k.
    for (int c = 1; c <= d; ++c)
      for (int r = 1; r <= d; ++r) {
        std::vector<C> row(static_cast<std::size_t>(nv), 0.0);
        for (int k = 1; k <= d; ++k) {
          // Variable M(r, c) receives both g1(r, r) and -g2(c, c), so the row has to be
          // accumulated, not assigned.
          row[static_cast<std::size_t>((c - 1) * d + k - 1)] += clean(g1(r, k));
          row[static_cast<std::size_t>((k - 1) * d + r - 1)] -= clean(g2(k, c));
        }
        double big = 0;
        for (const C& x : row) big = std::max(big, std::abs(x));
        // Scaling to a largest element of 1 gives the pivot limit the same meaning in each row; a
        // row of zeros is left alone to avoid dividing by zero.
        if (big > 0)
          for (C& x : row) x /= big;
        rows.push_back(std::move(row));
      }
  }
  // Reduced echelon form with complete pivoting, at most d^2 - 1 pivots: a
  // self-conjugate irrep has a one-dimensional space of intertwiners
  // (Schur), so one variable stays free. The matrices come from single
  // precision, so a pivot below 1e-4 of the largest counts as zero.
  std::vector<int> pivot_col;
  std::vector<bool> is_pivot(static_cast<std::size_t>(nv), false);
  std::size_t r0 = 0;
  while (static_cast<int>(pivot_col.size()) < nv - 1 && r0 < rows.size()) {
    std::size_t br = r0;
    int bc = -1;
    double best = 0;
    for (std::size_t r = r0; r < rows.size(); ++r)
      for (int c = 0; c < nv; ++c)
        if (!is_pivot[static_cast<std::size_t>(c)] && std::abs(rows[r][static_cast<std::size_t>(c)]) > best) {
          best = std::abs(rows[r][static_cast<std::size_t>(c)]);
          br = r;
          bc = c;
        }
    // What is left of the rows is a combination of the earlier ones up to rounding.
    if (bc < 0 || best < 1e-4) break;
    std::swap(rows[br], rows[r0]);
    const C piv = rows[r0][static_cast<std::size_t>(bc)];
    for (C& x : rows[r0]) x /= piv;
    // Rows above the pivot are cleared as well, so a pivot variable depends on free variables
    // alone and no back substitution is needed.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == r0) continue;
      const C fct = rows[r][static_cast<std::size_t>(bc)];
      if (fct == C(0)) continue;
      for (int q = 0; q < nv; ++q) rows[r][static_cast<std::size_t>(q)] -= fct * rows[r0][static_cast<std::size_t>(q)];
    }
    pivot_col.push_back(bc);
    is_pivot[static_cast<std::size_t>(bc)] = true;
    ++r0;
  }
  // The first free variable set to 1, the others to 0.
  int free_var = -1;
  for (int c = 0; c < nv; ++c)
    if (!is_pivot[static_cast<std::size_t>(c)]) {
      free_var = c;
      break;
    }
  if (free_var < 0) return false;
  std::vector<C> x(static_cast<std::size_t>(nv), 0.0);
  x[static_cast<std::size_t>(free_var)] = 1.0;
  // Row r belongs to pivot_col[r], as both advance together, and now reads x_pivot + a x_free = 0.
  for (std::size_t r = 0; r < pivot_col.size(); ++r)
    x[static_cast<std::size_t>(pivot_col[r])] = -rows[r][static_cast<std::size_t>(free_var)];
  double norm = 0;
  // The first d variables are the first column of M. An intertwiner of unitary irreps is a
  // multiple of a unitary matrix, whose columns have length 1, so this one length scales the whole
  // of M.
  for (int k = 0; k < d; ++k) norm += std::norm(x[static_cast<std::size_t>(k)]);
  norm = std::sqrt(norm);
  if (norm < 1e-6) norm = 1.0;
  M.d = d;
  M.m.fill(0.0);
  for (int q = 0; q < nv; ++q) M.m[static_cast<std::size_t>(q)] = x[static_cast<std::size_t>(q)] / norm;
  // M^p and its first element that is not zero.
  Cmat mm(d), mp(d);
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) mm(i, j) = M(i, j);
  mp = mm;
  for (int k = 1; k < p; ++k) mp = mul(mp, mm);
  // M^p is a multiple of Gamma(h0), so an element that is not zero here is not zero there either,
  // and the caller can compare the two phases.
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j)
      if (std::abs(mp(i, j)) > 1e-6) {
        M.a = i;
        M.b = j;
        M.mu = std::atan2(mp(i, j).imag(), mp(i, j).real()) * 12.0 / std::numbers::pi;
        M.mu = reduce_phase24(M.mu);
        return true;
      }
  return false;
}

// gk_gen_index[s], from s = 1, is the slot of generator s in gk_reps. With slots 2, 3, 5 and 8
// elements the chain has the orders 1, 2, 4, 8. Without generators the result is the trivial irrep
// and order 1. lev_final is assigned on success alone, while order follows the steps as they go.
bool Build_Gk_Irreps(const math3d::Vector3<float>& kvec, const std::array<int, 9>& gk_gen_index, int chain_length,
                     int n_gk, int n_gk_gen, const Seitz_Table& gk_reps, int& order, Irreps_Level& lev_final) {
  (void)chain_length;
  Irreps_Level bufs[2];
  int cur = 0;
  Irreps_Level& start = bufs[0];
  start.count = 1;
  start.dim[1] = 1;
  start.mod(1, 1, 1, 1) = 1.0f;
  start.char_mod(1, 1) = 1.0f;
  order = 1;
  for (int s = 1; s <= n_gk_gen; ++s) {
    const Irreps_Level& prev = bufs[cur];
    Irreps_Level& next = bufs[1 - cur];
    next.clear();
    const int g_slot = gk_gen_index[static_cast<std::size_t>(s)];
    // The generator opens the first block after H, so its slot less 1 is the order of H. With
    // slots 2 and 4 and 6 elements, the first step has n_h = 1, n_s = 3, p = 3, the second n_h =
    // 3, n_s = 6, p = 2.
    const int n_h = g_slot - 1;
    const int n_s = s < n_gk_gen ? gk_gen_index[static_cast<std::size_t>(s + 1)] - 1 : n_gk;
    if (n_h < 1 || n_s % n_h != 0) return fail("the chain of subgroups is broken");
    const int p = n_s / n_h;
    if (p != 2 && p != 3) return fail("a step of the chain has index " + std::to_string(p) + ", not 2 or 3");
    order = n_s;
    const Int_Seitz_Matrix& g = gk_reps[static_cast<std::size_t>(g_slot)];
    std::vector<int> generators;  // of H
    for (int l = 1; l < s; ++l) generators.push_back(gk_gen_index[static_cast<std::size_t>(l)]);

    // Conjugation by g^0, g and g^2.
    Conjugation_Table conj[3];
    for (int m = 1; m <= n_h; ++m) conj[0].element[static_cast<std::size_t>(m)] = m;
    if (!make_conjugation(kvec, gk_reps, n_h, g, conj[1])) return false;
    const Int_Seitz_Matrix g2 = seitz_product(g, g);
    if (p == 3 && !make_conjugation(kvec, gk_reps, n_h, g2, conj[2])) return false;

    // g^p = {1|tau} h0, and W = k.tau.
    const Int_Seitz_Matrix gp = p == 2 ? g2 : seitz_product(g, g2);
    const int h0 = find_rotation(gk_reps, n_h, gp);
    if (h0 == 0) return fail("a power of a generator leaves the subgroup");
    const double W = translation_phase24(kvec, gp, gk_reps[static_cast<std::size_t>(h0)]);

    std::vector<bool> processed(static_cast<std::size_t>(prev.count) + 1, false);
    for (int f = 1; f <= prev.count; ++f) {
      // This irrep was met as a conjugate of an earlier one and is contained in what was induced
      // from that; using it again would give an equivalent copy.
      if (processed[static_cast<std::size_t>(f)]) continue;
      const int d = prev.dim[static_cast<std::size_t>(f)];
      int members[3] = {f, 0, 0};
      for (int j = 1; j < p; ++j) {
        // The search can start at f, because an earlier partner would have marked f as processed.
        // A self-conjugate f finds itself first.
        for (int e = f; e <= prev.count; ++e)
          if (is_conjugate(prev, f, e, conj[j], n_h, generators)) {
            processed[static_cast<std::size_t>(e)] = true;
            members[j] = e;
            break;
          }
        if (members[j] == 0) return fail("an irrep of a subgroup has no conjugate among its irreps");
      }
      std::vector<Cmat> on_h(static_cast<std::size_t>(n_h) + 1);
      if (members[1] == f) {
        // Extension: p irreps of dimension d, Gamma_m(g) = lambda_m M.
        Intertwiner M;
        // A 1 by 1 M cancels from the equation, so 1 will do. Its a, b and mu keep their initial
        // values, which have to name element (1,1) and phase 0.
        if (d == 1) {
          M.d = 1;
          M.m[0] = 1.0;
        } else if (!Solve_Intertwiner(generators, d, f, conj[1], prev, p, M)) {
          return fail("no intertwiner for a self-conjugate irrep");
        }
        const double phi = prev.phase(M.a, M.b, f, h0);
        for (int m = 1; m <= n_h; ++m) on_h[static_cast<std::size_t>(m)] = matrix_of(prev, f, m);
        for (int m = 1; m <= p; ++m) {
          if (next.count >= Max_Level_Irreps) return fail("more than 12 irreps in a subgroup");
          const int nu = ++next.count;
          next.dim[static_cast<std::size_t>(nu)] = d;
          // lambda^p M^p = exp(iW) Gamma(h0) leaves p solutions, a p-th of a turn apart. With phi
          // = W = mu = 0 the phases are 0 and 12 for p = 2 (lambda = 1 and -1) and 0, 8, 16 for p
          // = 3; W = 12 with p = 2 gives 6 and 18, that is i and -i.
          const C lambda = mod_phase24_to_complex(1.0, (phi + 24.0 * (m - 1) + W - M.mu) / p);
          Cmat dg(d);
          for (int i = 1; i <= d; ++i)
            for (int j = 1; j <= d; ++j) dg(i, j) = lambda * M(i, j);
          fill_cosets(next, nu, on_h, dg, n_h, p);
        }
      } else {
        // Induction from f with the coset representatives 1, g, ..., g^(p-1).
        const int D = p * d;
        // d = 2 with p = 3 gives 6 and still fits; d = 3 with p = 3 gives 9 and is refused.
        if (D > Max_Level_Dim) return fail("an induced irrep of dimension above 6");
        if (next.count >= Max_Level_Irreps) return fail("more than 12 irreps in a subgroup");
        const int nu = ++next.count;
        next.dim[static_cast<std::size_t>(nu)] = D;
        for (int m = 1; m <= n_h; ++m) {
          Cmat z(D);
          for (int blk = 0; blk < p; ++blk) {
            const Cmat c = blk == 0 ? matrix_of(prev, f, m) : conjugate_of(prev, f, conj[blk], m);
            for (int i = 1; i <= d; ++i)
              for (int j = 1; j <= d; ++j) z(blk * d + i, blk * d + j) = c(i, j);
          }
          on_h[static_cast<std::size_t>(m)] = z;
        }
        // g carries block blk-1 to block blk, hence the unit blocks below the diagonal. From the
        // last block, g^p = {1|tau} h0 leads back to the first, which puts exp(iW) Gamma(h0) in
        // the upper right corner.
        Cmat dg(D);
        for (int blk = 1; blk < p; ++blk)
          for (int i = 1; i <= d; ++i) dg(blk * d + i, (blk - 1) * d + i) = 1.0;
        const Cmat fh0 = matrix_of(prev, f, h0);
        const C w = mod_phase24_to_complex(1.0, W);
        for (int i = 1; i <= d; ++i)
          for (int j = 1; j <= d; ++j) dg(i, (p - 1) * d + j) = w * fh0(i, j);
        fill_cosets(next, nu, on_h, dg, n_h, p);
      }
    }
    cur = 1 - cur;
  }
  lev_final = bufs[cur];
  return true;
}

}  // namespace qv::representation_analysis
