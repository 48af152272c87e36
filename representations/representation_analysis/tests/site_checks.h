// What the tests of the per-site steps share: a site analysed from an input
// text, and the comparison of its representation with the references of
// gen_site_representations.py (GAMMA built from its definition, its
// isotypic components from a central element, without irreps).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "representations/representation_analysis/site_analysis.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis::testing {

using V3 = math3d::Vector3<float>;

// The input read, site 1 analysed and decomposed, as the program does it.
struct Analysed_Site {
  Memory_Run run;
  std::unique_ptr<Site_Work> w = std::make_unique<Site_Work>();
  bool ok = false;
  explicit Analysed_Site(const std::string& text, int site = 1) {
    ok = run.read(text);
    if (!ok) return;
    math::Set_Math_Tolerance(Site_Tolerance);
    ok = Analyse_Sites(*run.st, site, *w) == Site_Step::Done && Decompose_Gamma(*run.st, *w) == Site_Step::Done;
    math::Reset_Math_Tolerance();
  }
  Irreps_Run_State& st() { return *run.st; }
  // The functions of irrep t, as the basis-function step computes them.
  void project(int t, int site = 1) {
    math::Set_Math_Tolerance(Basis_Tolerance);
    Project_Basis_Functions(*run.st, site, t, *w);
    math::Reset_Math_Tolerance();
  }
  C gamma_char(int g) const { return C(w->char_v(g)) * C(w->char_perm_re(g), w->char_perm_im(g)); }
};

struct Reference_Component {
  int dim = 0, n = 0;
  std::vector<C> chi;
  std::vector<std::vector<C>> basis;  // orthonormal, 3N components each (may be empty)
};

struct Reference_Case {
  std::string hall, position, k;
  int polar = 1, n_atoms = 0, n_ops = 0;
  std::vector<math3d::Matrix3<int>> rot;
  std::vector<std::array<double, 3>> trans;
  std::vector<std::array<double, 3>> atoms;
  std::vector<C> chi;
  std::vector<Reference_Component> comps;
  std::array<double, 3> kvec() const {
    std::istringstream s(k);
    std::array<double, 3> v{};
    s >> v[0] >> v[1] >> v[2];
    return v;
  }
  std::string input() const {
    return "SPGR  " + hall + "\nKVEC " + k + "  KK\n" + (polar ? "" : "BASIR AXIAL\n") + "ATOM  A  A  " + position + "\n";
  }
  std::string name() const { return hall + " at " + k + " for " + position + (polar ? " (polar)" : " (axial)"); }
};

inline std::vector<C> complex_values(std::istringstream& s) {
  std::vector<C> v;
  double re, im;
  while (s >> re >> im) v.emplace_back(re, im);
  return v;
}

inline std::vector<Reference_Case> read_reference_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/site_representations.txt");
  std::vector<Reference_Case> out;
  std::string line;
  auto field = [](const std::string& l, std::size_t& at) {
    const std::size_t bar = l.find('|', at);
    std::string f = l.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    at = bar == std::string::npos ? l.size() : bar + 1;
    while (!f.empty() && f.back() == ' ') f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    return f;
  };
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    std::istringstream s(line.substr(2));
    switch (line[0]) {
      case 'C': {
        Reference_Case c;
        std::size_t at = 2;
        c.hall = field(line, at);
        c.position = field(line, at);
        c.k = field(line, at);
        c.polar = std::stoi(field(line, at));
        std::istringstream t(field(line, at));
        t >> c.n_atoms >> c.n_ops;
        out.push_back(c);
        break;
      }
      case 'O': {
        math3d::Matrix3<int> r;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) s >> r(i, j);
        std::array<double, 3> t{};
        s >> t[0] >> t[1] >> t[2];
        out.back().rot.push_back(r);
        out.back().trans.push_back(t);
        break;
      }
      case 'A': {
        std::array<double, 3> a{};
        s >> a[0] >> a[1] >> a[2];
        out.back().atoms.push_back(a);
        break;
      }
      case 'X': out.back().chi = complex_values(s); break;
      case 'M': {
        Reference_Component m;
        s >> m.dim >> m.n;
        out.back().comps.push_back(m);
        break;
      }
      case 'Y': out.back().comps.back().chi = complex_values(s); break;
      case 'V': out.back().comps.back().basis.push_back(complex_values(s)); break;
      default: break;
    }
  }
  return out;
}

// v is a lattice vector of the run's group (centring vectors included), within 1e-4.
inline bool lattice_vector(const Irreps_Run_State& st, const std::array<double, 3>& v) {
  for (const auto& c : st.SpG.Centring_Vectors) {
    bool all = true;
    for (int i = 0; i < 3; ++i) {
      const double d = v[static_cast<std::size_t>(i)] - c[static_cast<std::size_t>(i)];
      all = all && std::abs(d - std::round(d)) < 1e-4;
    }
    if (all) return true;
  }
  return false;
}

inline double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline C turn(double x) { return std::polar(1.0, 2.0 * std::numbers::pi * x); }

// The reference operator of the program's operator g, and exp(2 pi i k.D),
// D = t(program) - t(reference), the factor between their characters.
inline bool match_operator(const Irreps_Run_State& st, const Reference_Case& c, int g, int& r, C& factor) {
  const auto k = c.kvec();
  for (std::size_t i = 0; i < c.rot.size(); ++i) {
    if (!(c.rot[i] == st.op_rot(g))) continue;
    std::array<double, 3> d{};
    for (int x = 0; x < 3; ++x) d[static_cast<std::size_t>(x)] = st.op_trans(g)[static_cast<std::size_t>(x)] - c.trans[i][static_cast<std::size_t>(x)];
    if (!lattice_vector(st, d)) return false;
    r = static_cast<int>(i);
    factor = turn(dot(k, d));
    return true;
  }
  return false;
}

// Empty when the character of GAMMA equals the reference's on every operator.
inline std::string gamma_fault(Analysed_Site& a, const Reference_Case& c) {
  const Irreps_Run_State& st = a.st();
  if (st.n_ops != c.n_ops || st.n_sub(1) != c.n_atoms) return "the group or the site differs in size";
  for (int g = 1; g <= st.n_ops; ++g) {
    int r = 0;
    C f;
    if (!match_operator(st, c, g, r, f)) return "operator " + std::to_string(g) + " has no reference";
    if (std::abs(a.gamma_char(g) - f * c.chi[static_cast<std::size_t>(r)]) > 1e-4)
      return "the character of GAMMA differs on operator " + std::to_string(g);
  }
  return {};
}

// Empty when the sum rules of the decomposition hold.
inline std::string sum_rule_fault(Analysed_Site& a) {
  Irreps_Run_State& st = a.st();
  int dims = 0;
  for (int nu = 1; nu <= st.n_irreps; ++nu) dims += a.w->n_nu(nu) * st.irrep_dim(nu);
  if (dims != 3 * st.n_sub(1)) return "sum of n d is " + std::to_string(dims);
  for (int g = 1; g <= st.n_ops; ++g) {
    C s = 0;
    for (int nu = 1; nu <= st.n_irreps; ++nu) s += static_cast<double>(a.w->n_nu(nu)) * C(st.char_re(nu, g), st.char_im(nu, g));
    if (std::abs(s - a.gamma_char(g)) > 1e-4) return "sum of n chi differs on operator " + std::to_string(g);
  }
  return {};
}

// The program's irrep whose character is that of the component over its
// multiplicity; 0 when none.
inline int irrep_of_component(Analysed_Site& a, const Reference_Case& c, const Reference_Component& m) {
  Irreps_Run_State& st = a.st();
  for (int nu = 1; nu <= st.n_irreps; ++nu) {
    bool same = st.irrep_dim(nu) * m.n == m.dim;
    for (int g = 1; g <= st.n_ops && same; ++g) {
      int r = 0;
      C f;
      if (!match_operator(st, c, g, r, f)) return 0;
      same = std::abs(C(st.char_re(nu, g), st.char_im(nu, g)) - f * m.chi[static_cast<std::size_t>(r)] / double(m.n)) < 1e-4;
    }
    if (same) return nu;
  }
  return 0;
}

// Gram-Schmidt, twice for accuracy; false when the vectors are dependent.
inline bool orthonormalise(std::vector<std::vector<C>>& v) {
  for (std::size_t a = 0; a < v.size(); ++a) {
    auto& x = v[a];
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t b = 0; b < a; ++b) {
        C d = 0;
        for (std::size_t i = 0; i < x.size(); ++i) d += std::conj(v[b][i]) * x[i];
        for (std::size_t i = 0; i < x.size(); ++i) x[i] -= d * v[b][i];
      }
    double nrm = 0;
    for (const C& z : x) nrm += std::norm(z);
    nrm = std::sqrt(nrm);
    if (nrm < 1e-6) return false;
    for (C& z : x) z /= nrm;
  }
  return true;
}

// sqrt(dim - |Q^H W|_F^2) >= the sine of the largest principal angle between
// the span of the program's functions (Q, orthonormalised) and the
// reference component (W), its atoms taken to the program's: atom j of
// the program is reference atom s(j) moved by the lattice vector L, which
// multiplies its components by exp(-2 pi i k.L).
inline double span_error(Analysed_Site& a, const Reference_Case& c, const Reference_Component& m) {
  const Irreps_Run_State& st = a.st();
  const int n = st.n_sub(1), rows = 3 * n;
  const auto k = c.kvec();
  std::vector<std::vector<C>> w;
  for (const auto& v : m.basis) {
    std::vector<C> x(static_cast<std::size_t>(rows));
    for (int j = 1; j <= n; ++j) {
      const V3& p = st.atom_pos(j, 1);
      int ref = -1;
      std::array<double, 3> l{};
      for (std::size_t s = 0; s < c.atoms.size() && ref < 0; ++s) {
        for (int i = 0; i < 3; ++i) l[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)] - c.atoms[s][static_cast<std::size_t>(i)];
        if (lattice_vector(st, l)) ref = static_cast<int>(s);
      }
      if (ref < 0) return 1.0;
      for (double& y : l) y = std::round(y * 24.0) / 24.0;
      const C f = turn(-dot(k, l));
      for (int i = 0; i < 3; ++i) x[static_cast<std::size_t>(3 * (j - 1) + i)] = f * v[static_cast<std::size_t>(3 * ref + i)];
    }
    w.push_back(x);
  }
  // The program's functions, and the reference (its decimals), orthonormalised.
  std::vector<std::vector<C>> q;
  for (int f = 1; f <= a.w->n_basis; ++f) {
    std::vector<C> x(static_cast<std::size_t>(rows));
    for (int i = 1; i <= rows; ++i) x[static_cast<std::size_t>(i - 1)] = C(a.w->basis(i, f));
    q.push_back(x);
  }
  if (!orthonormalise(q) || !orthonormalise(w)) return 1.0;
  if (q.size() != w.size()) return 1.0;
  double s = 0;
  for (const auto& y : q)
    for (const auto& x : w) {
      C d = 0;
      for (int i = 0; i < rows; ++i) d += std::conj(y[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
      s += std::norm(d);
    }
  return std::sqrt(std::max(0.0, static_cast<double>(w.size()) - s));
}

}  // namespace qv::representation_analysis::testing
