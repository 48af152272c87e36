/*
 * Moves the atoms of a phase by its modes and runs the nuclear kernel on the moved positions. Each
 * entry point zeroes its result, checks the phase number and calls prepare, which fills the
 * per-thread state when it is stale. The kernel then reads positions from that state and hands
 * coordinate derivatives back to to_amplitudes, which spreads them over the refined amplitudes by
 * the chain rule. Preparation must therefore come before the kernel call.
 */
#include "refinement/structure_factors/modes/mode_kernel.h"

#include <algorithm>
#include <cstdlib>

#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::modes {
namespace {

using Derivs = std::vector<std::pair<int, std::array<float, 3>>>;

// The arrays are indexed by job atom number and phase number, both from 1, so entry 0 stays
// unused. ready and cycle together decide whether a phase's share is still current.
struct Mode_State {
  std::vector<float> xyz = std::vector<float>(3 * (tables::Max_Atoms + 1), 0.0f);  // atom k at 3k
  std::vector<unsigned char> moved = std::vector<unsigned char>(tables::Max_Atoms + 1, 0);
  std::vector<Derivs> derivs = std::vector<Derivs>(tables::Max_Atoms + 1);
  std::array<bool, tables::Max_Phases + 1> ready{};
  std::array<int, tables::Max_Phases + 1> cycle{};
};
// Each thread builds its own copy, so preparing or clearing a phase acts on the calling thread
// alone.
thread_local Mode_State state;

bool valid_phase(int p) { return p >= 1 && p <= tables::Max_Phases; }

// The positions of the phase's atoms off+1..off+nat and their derivatives.
void build(int ph, int nat, int off) {
  const auto& modes = tables::Mode_Tables(ph);
  const int nv = tables::Vector_Count(ph);
  const int namp = std::min(modes.Mode_Count, tables::Max_Mode_Amplitudes);
  for (int a = 1; a <= nat; ++a) {
    const int k = off + a;
    const auto& atom = tables::Atom_Tables(k);
    float* p = &state.xyz[3 * static_cast<std::size_t>(k)];
    p[0] = atom.Value[1], p[1] = atom.Value[2], p[2] = atom.Value[3];
    auto& d = state.derivs[static_cast<std::size_t>(k)];
    // Without this a rebuild would add the new derivatives to those of the previous cycle.
    d.clear();
    for (int v = 1; v <= nv; ++v) {
      const auto& vec = tables::Mode_Tables.Polarisation_Vectors(v, ph);
      if (vec.Atm != atom.Label) continue;
      const int m = vec.Nm;
      if (m < 1 || m > namp) continue;
      const float A = tables::Mode_Amplitude(ph, m);
      for (int c = 0; c < 3; ++c) p[c] += A * vec.Coeff * vec.V[static_cast<std::size_t>(c)];
      // Tested after the shift: an unrefined amplitude still moves the atom but gets no derivative
      // entry.
      if (tables::Mode_Amplitude_Number(ph, m) == 0) continue;
      auto it = std::find_if(d.begin(), d.end(), [m](const auto& e) { return e.first == m; });
      if (it == d.end()) it = d.insert(d.end(), {m, {0.0f, 0.0f, 0.0f}});
      // Several vectors of one mode on one atom add into a single pair. For mode 2 with Coeff 0.5,
      // V (1,0,0) and Coeff 0.25, V (0,1,0), the pair is (2, (0.5, 0.25, 0)); an amplitude of 0.02
      // shifts the atom by (0.01, 0.005, 0).
      for (int c = 0; c < 3; ++c) it->second[static_cast<std::size_t>(c)] += vec.Coeff * vec.V[static_cast<std::size_t>(c)];
    }
    // Marks atoms with derivatives to pass on; one shifted by unrefined amplitudes alone keeps 0.
    state.moved[static_cast<std::size_t>(k)] = d.empty() ? 0 : 1;
  }
  state.ready[static_cast<std::size_t>(ph)] = true;
  state.cycle[static_cast<std::size_t>(ph)] = tables::Job_Controls.Current_Cycle;
}

void prepare(int ph, int nat, int off) {
  const auto p = static_cast<std::size_t>(ph);
  // nat and off are not part of the test, so calls for a phase within a cycle must agree on them.
  if (!state.ready[p] || state.cycle[p] != tables::Job_Controls.Current_Cycle) build(ph, nat, off);
}

struct Sink_Context {
  int ph, off;
  std::vector<double>* deriv;  // nullptr: DERIV
};

// dF2/dx_k of an unrefined coordinate of atom a to the amplitudes moving it.
void to_amplitudes(void* context, int a, int k, double dF2) {
  // a counts from 0 within the phase, hence the + 1 below; k is the coordinate, 0 to 2. With dx
  // 0.5, dF2 10 and multiplier 2, the slot gains 10.
  const auto& c = *static_cast<const Sink_Context*>(context);
  for (const auto& [m, dx] : state.derivs[static_cast<std::size_t>(c.off + a + 1)]) {
    const int L = tables::Mode_Amplitude_Number(c.ph, m);
    const float mult = tables::Mode_Amplitude_Code(c.ph, m);
    const double d = double(dx[static_cast<std::size_t>(k)]) * dF2;
    if (c.deriv == nullptr) {
      dimensions::add_slot_derivative(L, mult, float(d));
    } else if (L > 0 && static_cast<std::size_t>(L) < c.deriv->size()) {
      (*c.deriv)[static_cast<std::size_t>(L)] += double(mult) * d;
    }
  }
}

// The positions of the phase's atoms, the sink of their derivatives.
structure_factors::Shifted_Positions positions(int off, Sink_Context& context) {
  structure_factors::Shifted_Positions s;
  s.xyz = &state.xyz[3 * static_cast<std::size_t>(off + 1)];
  s.moved = &state.moved[static_cast<std::size_t>(off + 1)];
  s.sink = to_amplitudes;
  // Only the address is kept, so the caller's context must outlive the kernel call.
  s.context = &context;
  return s;
}

// Holds off + nat within the atom tables: with 830 atoms, off 800 and nat 50 give 30.
int clamp_atoms(int nat, int off) { return std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0)); }

}  // namespace

void Calc_SF_Jbt6(const structure_factors::Nuclear_Reflection& x, float& F2) {
  F2 = 0.0f;
  if (!valid_phase(x.p)) return;
  structure_factors::Nuclear_Reflection in = x;
  in.nat = clamp_atoms(x.nat, x.off);
  prepare(in.p, in.nat, in.off);
  Sink_Context c{in.p, in.off, nullptr};
  structure_factors::Calc_SF_Jbt0_Shifted(positions(in.off, c), in, F2);
}

void Calc_SF_Jbt6_Double(const structure_factors::Nuclear_Reflection_Double& x, double& F2,
                         std::vector<double>& deriv) {
  F2 = 0.0;
  if (!valid_phase(x.p)) return;
  structure_factors::Nuclear_Reflection_Double in = x;
  in.nat = clamp_atoms(x.nat, x.off);
  // The positions are the same single-precision ones the float form uses.
  prepare(in.p, in.nat, in.off);
  Sink_Context c{in.p, in.off, &deriv};
  structure_factors::Calc_SF_Jbt0_Double_Shifted(positions(in.off, c), in, F2, deriv);
}

void Mode_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  if (!valid_phase(p)) return;
  int off = 0;
  // Atoms are numbered through the phases in order: with Nat 4 and 7 before it, phase 3 has off 11
  // and starts at atom 12.
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  Calc_SF_Jbt6({n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, off, sym.Cen, h, s2}, F2);
}

void Prepare_Mode_Positions(int ph, int nat, int off) {
  if (valid_phase(ph)) prepare(ph, clamp_atoms(nat, off), off);
}

std::array<float, 3> Mode_Position(int k) {
  if (k < 1 || k > tables::Max_Atoms) return {0.0f, 0.0f, 0.0f};
  const float* p = &state.xyz[3 * static_cast<std::size_t>(k)];
  return {p[0], p[1], p[2]};
}

const std::vector<std::pair<int, std::array<float, 3>>>& Mode_Position_Derivs(int k) {
  // Static, so that the reference returned for an atom number out of range stays valid.
  static const Derivs none;
  if (k < 1 || k > tables::Max_Atoms) return none;
  return state.derivs[static_cast<std::size_t>(k)];
}

bool Phase_Modes_Ready(int p) { return valid_phase(p) && state.ready[static_cast<std::size_t>(p)]; }

// Drops only the flag: the old positions stay readable until the next prepare rebuilds them, even
// within the same cycle.
void Clear_Phase_Modes_Ready(int p) {
  if (valid_phase(p)) state.ready[static_cast<std::size_t>(p)] = false;
}

}  // namespace qv::modes
