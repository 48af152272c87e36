// What the tests of this folder check on the irreps left in a run state,
// independently of how they were built: the multiplication rule of small
// irreps, D(g1) D(g2) = exp(2 pi i k.T) D(g12) with T = R1 t2 + t1 - t12 the
// lattice vector left over, the great orthogonality theorem, and the sum of
// the squared dimensions; and the run state with its units for a test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_input.h"
#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis::testing {

using C = std::complex<double>;

inline C element(const Irreps_Run_State& st, int r, int c, int nu, int op) {
  return std::polar(static_cast<double>(st.irrep_mod(r, c, nu, op)),
                    2.0 * std::numbers::pi * static_cast<double>(st.irrep_phase(r, c, nu, op)));
}

// The operator with rotation R1 R2; 0 when none.
inline int product_operator(const Irreps_Run_State& st, int a, int b) {
  math3d::Matrix3<int> r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      int s = 0;
      for (int k = 1; k <= 3; ++k) s += st.op_rot(a)(i, k) * st.op_rot(b)(k, j);
      r(i, j) = s;
    }
  for (int c = 1; c <= st.n_ops; ++c)
    if (st.op_rot(c) == r) return c;
  return 0;
}

// Empty when every irrep obeys the rule within `tol`; else what failed.
inline std::string multiplication_rule_fault(const Irreps_Run_State& st, double tol = 1e-4) {
  for (int a = 1; a <= st.n_ops; ++a)
    for (int b = 1; b <= st.n_ops; ++b) {
      const int c = product_operator(st, a, b);
      if (c == 0) return "the operators are not closed: " + std::to_string(a) + " x " + std::to_string(b);
      double kt = 0;
      for (int i = 1; i <= 3; ++i) {
        double t = st.op_trans(a)[static_cast<std::size_t>(i - 1)] - st.op_trans(c)[static_cast<std::size_t>(i - 1)];
        for (int k = 1; k <= 3; ++k) t += st.op_rot(a)(i, k) * static_cast<double>(st.op_trans(b)[static_cast<std::size_t>(k - 1)]);
        kt += static_cast<double>(st.kvec[static_cast<std::size_t>(i - 1)]) * t;
      }
      const C ph = std::polar(1.0, 2.0 * std::numbers::pi * kt);
      for (int nu = 1; nu <= st.n_irreps; ++nu) {
        const int d = st.irrep_dim(nu);
        for (int i = 1; i <= d; ++i)
          for (int j = 1; j <= d; ++j) {
            C s = 0;
            for (int k = 1; k <= d; ++k) s += element(st, i, k, nu, a) * element(st, k, j, nu, b);
            if (std::abs(s - ph * element(st, i, j, nu, c)) > tol) {
              std::ostringstream m;
              m << "irrep " << nu << ": D(" << a << ") D(" << b << ") differs from exp(2 pi i k.T) D(" << c
                << ") at (" << i << "," << j << ")";
              return m.str();
            }
          }
      }
    }
  return {};
}

// Empty when sum_g D^a_ij(g)* D^b_kl(g) = (n/d_a) delta_ab delta_ik delta_jl
// within `tol`, and sum d^2 = n_ops.
inline std::string orthogonality_fault(const Irreps_Run_State& st, double tol = 1e-4) {
  int sum_d2 = 0;
  for (int a = 1; a <= st.n_irreps; ++a) sum_d2 += st.irrep_dim(a) * st.irrep_dim(a);
  if (sum_d2 != st.n_ops) return "the squared dimensions sum to " + std::to_string(sum_d2) + ", not " + std::to_string(st.n_ops);
  for (int a = 1; a <= st.n_irreps; ++a)
    for (int b = 1; b <= st.n_irreps; ++b)
      for (int i = 1; i <= st.irrep_dim(a); ++i)
        for (int j = 1; j <= st.irrep_dim(a); ++j)
          for (int k = 1; k <= st.irrep_dim(b); ++k)
            for (int l = 1; l <= st.irrep_dim(b); ++l) {
              C s = 0;
              for (int g = 1; g <= st.n_ops; ++g) s += std::conj(element(st, i, j, a, g)) * element(st, k, l, b, g);
              const double want = (a == b && i == k && j == l) ? static_cast<double>(st.n_ops) / st.irrep_dim(a) : 0.0;
              if (std::abs(s - want) > tol * st.n_ops) {
                std::ostringstream m;
                m << "irreps " << a << " and " << b << " at (" << i << j << "," << k << l << "): " << s << " instead of " << want;
                return m.str();
              }
            }
  return {};
}

// A run state with the listing and the console on memory units, for one test.
struct Memory_Run {
  std::unique_ptr<Irreps_Run_State> st = std::make_unique<Irreps_Run_State>();
  Memory_Run() {
    runtime::Connect_Unit_To_Memory(Listing_Unit);
    runtime::Connect_Unit_To_Memory(Console_Unit);
  }
  ~Memory_Run() {
    runtime::Close_Unit(Listing_Unit);
    runtime::Close_Unit(Console_Unit);
  }
  std::string listing() const { return runtime::Memory_Unit_Output(Listing_Unit); }
  std::string console() const { return runtime::Memory_Unit_Output(Console_Unit); }
  void clear_units() {
    runtime::Connect_Unit_To_Memory(Listing_Unit);
    runtime::Connect_Unit_To_Memory(Console_Unit);
  }
  // A fresh state reads `text` as the input file `file`, through the input
  // unit, as the program does.
  bool read(std::string_view text, const std::string& file = "test.cfl") {
    st = std::make_unique<Irreps_Run_State>();
    st->input_file = file;
    clear_units();
    Reset_Irreps_Error();
    int n = 0;
    for (char c : text) n += c == '\n';
    if (!text.empty() && text.back() != '\n') ++n;
    runtime::Connect_Unit_To_Memory(Input_Unit, text);
    const bool ok = Read_Irreps_Input(*st, n);
    math::Reset_Math_Tolerance();
    return ok;
  }
  std::string error() const { return std::string(Irreps_Error_State.message.trimmed()); }
};

}  // namespace qv::representation_analysis::testing
