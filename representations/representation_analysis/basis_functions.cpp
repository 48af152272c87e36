// Basis functions by projection operators: the trial vectors on the first
// atom of the site, the greedy independent set, the normalisation by the
// smallest significant part, the real constants, the count check and the
// listing of the functions.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "library/math/linear_dependence.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/site_analysis.h"

namespace qv::representation_analysis {

namespace {

using Cf = std::complex<float>;
using Cd = std::complex<double>;

// Turns an irrep's projections into a listed basis for one site. Calc_Basis_Functions takes each
// irrep with a nonzero multiplicity, lets Project_Basis_Functions fill the Site_Work, then writes
// the result before the next irrep overwrites it. A candidate passes through project, a null test
// and a dependence test before it becomes a column of basis_store. An orthonormal copy of the kept
// set lives beside the stored columns and serves only the quick dependence test. Multiplicities in
// n_nu and the site images, phases and matrices must be in the Site_Work beforehand.
constexpr double Two_Pi = 2.0 * std::numbers::pi;

// Pads on the left and never cuts: 7 in width 2 gives " 7", while 123 in width 2 stays "123" and
// shifts the rest of the line.
std::string int_field(int v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

void listing(std::string_view s) { put_line(Listing_Unit, s); }

// Restores the shared tolerance when the step ends, however it ends.
struct Tolerance_Scope {
  // Member initialisers run before the constructor body, so this holds the old tolerance, not the
  // new one.
  float saved = math::Math_Tolerance;
  explicit Tolerance_Scope(float t) { math::Set_Math_Tolerance(t); }
  ~Tolerance_Scope() { math::Set_Math_Tolerance(saved); }
  Tolerance_Scope(const Tolerance_Scope&) = delete;
  Tolerance_Scope& operator=(const Tolerance_Scope&) = delete;
};

// The projection of the unit vector along `c` on atom 1 by element (l, m)
// of irrep t, into w.trial_vector.
void project(const Irreps_Run_State& st, Site_Work& w, int t, int l, int m, int c) {
  std::fill(w.trial_vector.begin(), w.trial_vector.end(), Cd(0.0, 0.0));
  for (int j = 1; j <= st.n_ops; ++j) {
    // Operator j carries atom 1 to atom a, so its term lands in that atom's three rows; operators
    // sharing an image add up there.
    const int a = w.site_image(j, 1);
    // Phases are counted in turns and enter as exp(-2 pi i turns): 0.25 turns gives a factor of
    // about -i, that is fr near 0 and fi = -1.
    const float turns = w.site_phase(j, 1) + st.irrep_phase(l, m, t, j);
    const double angle = Two_Pi * static_cast<double>(turns);
    const double fr = static_cast<float>(std::cos(angle)), fi = static_cast<float>(-std::sin(angle));
    const float mod = st.irrep_mod(l, m, t, j);
    for (int r = 1; r <= 3; ++r) {
      const double x = static_cast<double>(mod * static_cast<float>(w.vec_matrix(j)(r, c)));
      // Three rows an atom, zero-based: atom 2, component 3 goes to index 5.
      w.trial_vector[static_cast<std::size_t>(3 * (a - 1) + r - 1)] += Cd(fr * x, fi * x);
    }
  }
}

// The dependence test decides by the singular values of the functions with
// the trial vector stacked on them (Linear_DependentC, above 1e-6). Its
// clear cases are told first from the part r of the trial vector
// orthogonal to the functions kept (in double precision, two passes of
// Gram-Schmidt): the smallest singular value never exceeds |r|, so
// |r| <= 5e-7 is dependent; |r| > 1e-3 is independent, the functions kept
// being normalised and independent themselves. Only the cases between go
// through the decomposition.
enum class Clear_Case { Dependent, Independent, Unclear };

// Each coefficient d is taken against the already reduced r, and the second pass removes what
// rounding left of the first. With an empty ortho the vector comes back unchanged.
std::vector<Cd> residual(const std::vector<std::vector<Cd>>& ortho, const std::vector<Cf>& v) {
  std::vector<Cd> r(v.begin(), v.end());
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& q : ortho) {
      Cd d = 0;
      for (std::size_t i = 0; i < r.size(); ++i) d += std::conj(q[i]) * r[i];
      for (std::size_t i = 0; i < r.size(); ++i) r[i] -= d * q[i];
    }
  return r;
}

double norm(const std::vector<Cd>& r) {
  double s = 0;
  for (const Cd& z : r) s += std::norm(z);
  return std::sqrt(s);
}

// A residual of 2e-5, for example, lies between the two bounds and is left to the decomposition.
Clear_Case clear_case(const Site_Work&, const std::vector<std::vector<Cd>>& ortho, const std::vector<Cf>& v) {
  const double r = norm(residual(ortho, v));
  if (r <= 5.0e-7) return Clear_Case::Dependent;
  if (r > 1.0e-3) return Clear_Case::Independent;
  return Clear_Case::Unclear;
}

// Extends ortho so that it spans the same space as the accepted functions. The negated test also
// turns away a NaN norm, so no division by zero or NaN enters the set.
void add_orthonormal(std::vector<std::vector<Cd>>& ortho, const std::vector<Cf>& v) {
  std::vector<Cd> r = residual(ortho, v);
  const double n = norm(r);
  if (!(n > 0.0)) return;
  for (Cd& z : r) z /= n;
  ortho.push_back(std::move(r));
}

}  // namespace

// Divides column n by its smallest real or imaginary part above 0.01, so that part becomes 1.
// Parts 0.5, 0.25 and 0.005 give s = 0.25 and become 2, 1 and 0.02. If no part exceeds 0.01 the
// largest one is the divisor; a null column is left as it is.
void Normalise_Basis_Function(Site_Work& w, int n) {
  float big = 0.0f;
  for (int i = 1; i <= w.rows; ++i) {
    const Cf z = w.basis(i, n);
    big = std::max({big, std::abs(z.real()), std::abs(z.imag())});
  }
  float s = big;
  for (int i = 1; i <= w.rows; ++i) {
    const Cf z = w.basis(i, n);
    for (float x : {std::abs(z.real()), std::abs(z.imag())})
      if (x > 0.01f && x < s) s = x;
  }
  if (!(s > 0.0f)) return;
  for (int i = 1; i <= w.rows; ++i) w.basis(i, n) /= s;
  // Real parts are scanned before imaginary ones, which fixes the order of real_constants. Signs
  // are dropped and values within 0.001 merge, so 0.577 and -0.577 give one entry.
  for (int part = 0; part < 2; ++part)
    for (int i = 1; i <= w.rows; ++i) {
      const float v = part == 0 ? w.basis(i, n).real() : w.basis(i, n).imag();
      if (math::Is_Integer_Value(v)) continue;
      const float x = std::abs(v);
      const bool known = std::any_of(w.real_constants.begin(), w.real_constants.end(),
                                     [&](float c) { return std::abs(c - x) < 0.001f; });
      if (!known) w.real_constants.push_back(x);
    }
}

namespace {

// One non-integer entry switches the whole real or imaginary part of the function to decimals.
bool integral_part(const Site_Work& w, int n, bool imag) {
  std::vector<float> v(static_cast<std::size_t>(w.rows));
  for (int i = 1; i <= w.rows; ++i) v[static_cast<std::size_t>(i - 1)] = imag ? w.basis(i, n).imag() : w.basis(i, n).real();
  return math::Is_Integer_Vector(v);
}

// Both formats are five wide, so integer and decimal rows line up under the same atoms.
std::string part_group(const Site_Work& w, int n, int atom, bool imag, bool integral) {
  std::string s = "(";
  for (int c = 1; c <= 3; ++c) {
    const Cf z = w.basis(3 * (atom - 1) + c, n);
    const float v = imag ? z.imag() : z.real();
    s += integral ? int_field(Round_Count(v), 5) : runtime::Format_Text("(f5.2)", {v});
  }
  return s + ") ";
}

}  // namespace

void Write_Basis_Functions(const Irreps_Run_State& st, int site, const Site_Work& w) {
  const int N = st.n_sub(site);
  // Slot 0 is unused, as functions count from 1. The format is settled over all atoms first, so a
  // function looks the same in each group of atoms.
  std::vector<bool> int_re(static_cast<std::size_t>(w.n_basis) + 1), int_im(static_cast<std::size_t>(w.n_basis) + 1);
  for (int n = 1; n <= w.n_basis; ++n) {
    int_re[static_cast<std::size_t>(n)] = integral_part(w, n, false);
    int_im[static_cast<std::size_t>(n)] = integral_part(w, n, true);
  }
  // Four atoms a group: 6 atoms give groups 1 to 4 and 5 to 6, each listing every function again.
  for (int first = 1; first <= N; first += 4) {
    const int last = std::min(N, first + 3);
    std::string symm = "              SYMM  ", atoms = "              Atoms:    ";
    for (int j = first; j <= last; ++j) {
      symm += std::string(st.atom_symop(j, site).trimmed()) + "   ";
      atoms += "  " + runtime::Format_Text("(a8)", {st.atom_label(j, site)}) + std::string(8, ' ');
    }
    listing(symm);
    listing(atoms);
    for (int n = 1; n <= w.n_basis; ++n) {
      std::string re = " BsV(" + int_field(n, 2) + "," + int_field(first, 2) + ":" + int_field(last, 2) + "):Re ";
      for (int j = first; j <= last; ++j) re += part_group(w, n, j, false, int_re[static_cast<std::size_t>(n)]);
      listing(re);
      // imag_flag is filled by push_back and so counts from 0, unlike n.
      if (w.imag_flag[static_cast<std::size_t>(n - 1)]) {
        std::string im = "               Im ";
        for (int j = first; j <= last; ++j) im += part_group(w, n, j, true, int_im[static_cast<std::size_t>(n)]);
        listing(im);
      }
    }
    listing(" ");
  }
}

namespace {

// Only reports; the functions found are listed whatever the count. Full-group and extended little
// group irreps are not checked.
void count_warning(const Irreps_Run_State& st, const Site_Work& w, long long expected) {
  if (st.full_group_irreps || st.extended_little_group || w.n_basis == expected) return;
  if (w.n_basis > expected) {
    const char* m = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
    put_line(Console_Unit, m);
    listing("");
    listing(m);
    put_line(Block_Unit, m);
  } else {
    const char* m = " => Warning! less basis functions than expected ... continue ...";
    put_line(Console_Unit, m);
    listing("");
    listing(m);
    put_line(Block_Unit, " => Warning! less basis functions than allowed! ");
  }
}

}  // namespace

// Tries up to 3*d*d candidates (12 for d = 2) and keeps the first independent ones, so the order
// of the loops decides which functions are listed.
void Project_Basis_Functions(const Irreps_Run_State& st, int site, int t, Site_Work& w) {
  w.rows = 3 * st.n_sub(site);
  w.trial_vector.assign(static_cast<std::size_t>(w.rows), Cd(0.0, 0.0));
  std::vector<Cf> trial(static_cast<std::size_t>(w.rows));
  // Clears any earlier error, since the flag is read below as the outcome of the dependence call.
  math::Reset_Math_Error();
  w.basis_store.assign(static_cast<std::size_t>(w.rows) * static_cast<std::size_t>(w.rows), Cf(0.0f, 0.0f));
  w.imag_flag.clear();
  w.real_constants.clear();
  w.n_basis = 0;
  const int d = st.irrep_dim(t);
  std::vector<std::vector<Cd>> ortho;
  for (int l = 1; l <= d; ++l)
    for (int m = 1; m <= d; ++m)
      for (int c = 1; c <= 3; ++c) {
        project(st, w, t, l, m, c);
        double s1 = 0.0, s2 = 0.0;
        for (const Cd& z : w.trial_vector) {
          s1 += std::abs(z);
          s2 += std::abs(z.imag());
        }
        // The negated comparison catches NaN, and isfinite catches infinity.
        if (!(s1 > 0.002) || !std::isfinite(s1)) continue;  // null, or matrices past any real value
        // Narrowed before the tests, so the vector judged is exactly the one stored.
        for (std::size_t i = 0; i < trial.size(); ++i) trial[i] = Cf(w.trial_vector[i]);
        if (w.n_basis > 0) {
          // Also keeps the copy below inside basis_store, which has room for w.rows columns.
          if (w.n_basis >= w.rows) continue;  // the space is full: every vector depends on the set
          const Clear_Case clear = clear_case(w, ortho, trial);
          if (clear == Clear_Case::Dependent) continue;
          if (clear == Clear_Case::Unclear) {
            // Starts as true, so a candidate is kept only if the call clears it.
            bool dependent = true;
            math::Linear_DependentC(lib::Vector_View<const Cf>(trial.data(), w.rows), w.rows,
                                    lib::Matrix_View<const Cf>(w.basis_store.data(), w.rows, w.n_basis), w.rows,
                                    w.n_basis, dependent);
            // A failed decomposition costs this candidate only; the reset keeps the failure from
            // being charged to the next one.
            if (math::Math_Error_State.flag) {
              put_line(Console_Unit, std::string(math::Math_Error_State.message.view()));
              math::Reset_Math_Error();
              continue;
            }
            if (dependent) continue;
          }
        }
        add_orthonormal(ortho, trial);
        ++w.n_basis;
        // Columns lie end to end: with 6 rows the third function starts at offset 12.
        std::copy(trial.begin(), trial.end(), w.basis_store.begin() + static_cast<std::ptrdiff_t>(w.rows) * (w.n_basis - 1));
        // Pushed together with the column, so flag n - 1 belongs to function n; it is measured
        // before scaling.
        w.imag_flag.push_back(s2 > 0.002);
      }
  // Scaling waits until the set is complete, because the decomposition compares new candidates
  // with the unscaled columns.
  for (int n = 1; n <= w.n_basis; ++n) Normalise_Basis_Function(w, n);
}

Site_Step Calc_Basis_Functions(Irreps_Run_State& st, int site, Site_Work& w) {
  listing("");
  listing(std::string(80, '-'));
  listing("");
  listing(" => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  listing("                    Calculation for SITE number: " + int_field(site, 2));
  listing("                (Only non-null functions are written) ");
  listing("");
  // Lives until the return, so the caller's tolerance is back once the site is done.
  const Tolerance_Scope tolerance(Basis_Tolerance);
  for (int t = 1; t <= st.n_irreps; ++t) {
    if (w.n_nu(t) == 0) continue;
    const int d = st.irrep_dim(t);
    Project_Basis_Functions(st, site, t, w);
    listing("");
    listing("   " + std::string(87, '+'));
    listing(" => Basis functions of Representation IRrep(" + int_field(t, 2) + ") of dimension " + int_field(d, 2) +
            " contained" + int_field(w.n_nu(t), 2) + " times in GAMMA");
    listing("   " + std::string(87, '+'));
    listing("");
    Write_Block_Header(st, site, t, w);
    // A multiplicity of 2 in dimension 3 expects 6 functions; the cast makes the product 64-bit.
    count_warning(st, w, static_cast<long long>(w.n_nu(t)) * d);
    Write_Basis_Functions(st, site, w);
    Write_Basis_Block(st, site, w);
  }
  listing(std::string(80, '-'));
  return Site_Step::Done;
}

}  // namespace qv::representation_analysis
