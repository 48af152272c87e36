// What the peak-shape module keeps between calls, gathered in one record so
// that it can later be made one per thread: the Gauss-Legendre tables of the
// constant-wavelength asymmetry, the set-up of the last asymmetric peak, and
// the switch for the Lorentzian part of the time-of-flight shapes.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>

namespace qv::peaks {

// The 14 quadrature orders and the offset of each order's block in the tables:
// each block holds the n/2 positive abscissas (ascending) of the n-point rule.
inline constexpr int n_asym_orders = 14;
inline constexpr int Asym_GL_Order_Points[n_asym_orders] = {6,   10,  20,  40,  60,  80,  100,
                                                            150, 200, 300, 400, 600, 800, 1000};
inline constexpr int Asym_GL_Order_Start[n_asym_orders] = {0,   3,   8,   18,  38,  68,  108,
                                                           158, 233, 333, 483, 683, 983, 1383};
inline constexpr int n_asym_gl_entries = 1883;
inline constexpr int max_asym_nodes = 1000;
// The range is split at the inflection angle, with one rule on each side.
inline constexpr int max_asym_setup_nodes = 2 * max_asym_nodes;

constexpr bool asym_blocks_are_contiguous() {
  for (int k = 1; k < n_asym_orders; ++k)
    if (Asym_GL_Order_Start[k] != Asym_GL_Order_Start[k - 1] + Asym_GL_Order_Points[k - 1] / 2) return false;
  return Asym_GL_Order_Start[n_asym_orders - 1] + Asym_GL_Order_Points[n_asym_orders - 1] / 2 ==
             n_asym_gl_entries &&
         Asym_GL_Order_Points[n_asym_orders - 1] == max_asym_nodes;
}
static_assert(asym_blocks_are_contiguous());

// Set-up of one asymmetric constant-wavelength peak. Angles in degrees of 2θ
// unless named r_... (radians). The node arrays hold, for each of the n nodes
// of the chosen rule, its offset o from 2θ0, its quadrature weight times the
// divergence weight (wG), the derivatives of wG with respect to 2θ0, S and D
// and wG times those of o (plus the rigid shift for 2θ0): nodes and weights
// move with all three, and the peak's derivatives follow them. They depend
// on the peak only, so the per-point loop needs nothing else.
struct Asym_Setup {
  // Key: the inputs exactly as passed, and the sum/difference mode.
  bool valid = false;
  float key_tth0 = 0, key_a3 = 0, key_a4 = 0;
  bool key_sum_diff = false;

  float c0 = 0;                   // cos 2θ0
  int n = 0, offset = 0;          // order for the whole range and its block offset
  int n_outer = 0, n_inner = 0;   // orders used between 2θ0 and 2φinfl, and beyond
  int n_nodes = 0;                // n_outer + n_inner
  float S = 0, D = 0, E = 0;      // after the sum/difference conversion; E = S + D
  float tth_min = 0;              // 2φmin
  float tth_infl = 0, r_infl = 0; // 2φinfl
  float sin_infl = 0, cos_infl = 0;
  float A = 0, A_S = 0, A_D = 0;  // normalisation area and its derivatives

  // Σ w·G over the nodes and its derivatives (2θ0, S, D): sums of the node
  // values below as stored, in double, so that the per-point sums subtract
  // P times exactly what they hold.
  double sum_wg = 0;
  double sum_wgt = 0, sum_wgs = 0, sum_wgd = 0;
  std::array<float, max_asym_setup_nodes> node_off{}, node_wg{};
  std::array<float, max_asym_setup_nodes> node_wgt{}, node_wgs{}, node_wgd{};  // ∂(wG)/∂(2θ0, S, D)
  std::array<float, max_asym_setup_nodes> node_wgc{};  // wG·(1 + ∂o/∂2θ0): the rigid shift and the nodes' own
  std::array<float, max_asym_setup_nodes> node_wgos{}, node_wgod{};  // wG·∂o/∂S, wG·∂o/∂D
};

struct Peak_Shapes_State {
  // Entry i (1-based) of either table is element [i - 1].
  std::array<float, n_asym_gl_entries> Asym_GL_Abscissa{};
  std::array<float, n_asym_gl_entries> Asym_GL_Weight{};
  bool Asym_Quadrature_Set = false;
  Asym_Setup Asym_Setup_Cache;
  // When true the time-of-flight shapes add their Lorentzian part; the callers
  // set it before the calls for each reflection.
  bool Tof_Lorentz_Active = false;
};

// Process-wide: the evaluators that use it are not reentrant.
inline Peak_Shapes_State Peak_Shapes;

}  // namespace peaks
