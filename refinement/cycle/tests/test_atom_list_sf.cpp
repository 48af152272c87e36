// The structure factor from the atom list against the nuclear kernel on the
// same tables (itself checked against cctbx): F2, the stored parts and every
// derivative, for an acentric and a centric group with anomalous scatterers,
// betas, an atom with its own operator range and an object; the edge cases.
#include "refinement/cycle/atom_list_sf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// The derivative vector is sized for 18 slots on each of the three atoms, 54 entries, although
// refine_all numbers just 33; entries 34 to 54 must therefore come out equal, at zero, from both
// kernels too.
constexpr int N = 1, P = 1, Nat = 3, Npar = 3 * 18;

// A stand-in object whose factor changes with the operator's h'.
void test_object(bool, int, int, int, int, float, const float* hp, float& fr, float& fi, float*, float*) {
  // Both parts depend on the rotated indices, so a kernel that took the factor once per
  // reflection, not once per operator, would give a different sum. For hp = (1, 2, 3): fr = 0.9 +
  // 0.004 - 0.012 = 0.892 and fi = 0.15 + 0.009 = 0.159.
  fr = 0.9f + 0.004f * hp[0] * hp[0] - 0.002f * hp[1] * hp[2];
  fi = 0.15f + 0.001f * hp[2] * hp[2];
}

// Fills the global tables for one pattern, one phase and three atoms, and undoes it on
// destruction. The constructor resets the job tables, so whatever a test changes (refined slots,
// Irf, atom values) has to be set after the Job is made. Two Jobs must not be alive together: they
// share the tables, the arrays and the object hook.
struct Job {
  explicit Job(const char* group) {
    tables::Reset_Job_Data();
    auto& ra = dimensions::Refinement_Arrays;
    ra.ASFA.allocate({4, 1});
    ra.BSFA.allocate({4, 1});
    ra.FHASEN.allocate({4, 1});
    ra.DERIV.allocate({Npar});
    auto& ph = tables::Phase_Tables(P);
    symmetry::Set_SpaceGroup(group, ph.Space_Group);
    ph.Nat = Nat;
    auto& sym = tables::Phase_Symmetry_Tables(P);
    sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
    // Cen is 2 only for Centrosymmetry 2; any other value counts as acentric here and gives 1.
    sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
    tables::Pattern_Tables(N).Fou = 1;
    auto& st = tables::Scattering_Tables;
    st.Species_Count[N] = 2;
    const float coeff[2][9] = {{7.48f, 2.98f, 6.77f, 0.32f, 0.65f, 12.3f, 1.64f, 56.5f, 1.19f},
                               {3.05f, 13.3f, 2.29f, 5.70f, 1.55f, 0.32f, 0.87f, 32.9f, 0.25f}};
    for (int j = 1; j <= 2; ++j) {
      auto& e = st(j, N);
      // Coeff is used from index 1: the nine numbers go to 1..9, element 10 is left as the reset
      // made it, and 11 is set separately below.
      for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = coeff[j - 1][i];
      e.Coeff[11] = j == 1 ? 26.0f : 8.0f;
      e.Real1 = j == 1 ? -1.18f : 0.05f;
      e.Real2 = j == 1 ? 3.2f : 0.03f;
    }
    // Each atom takes another path: atom 1 an ordinary species with betas (N_t 2), atom 2 an
    // isotropic one with the operator range In 1 to Fin 2, atom 3 the object, marked by the
    // negative species, with betas as well.
    const struct {
      float x[3], b, occ;
      int species, n_t, in, fin;
      float beta[6];
    } atoms[Nat] = {{{0.11f, 0.23f, 0.37f}, 0.4f, 0.9f, 1, 2, 0, 0, {0.004f, 0.006f, 0.003f, 0.0008f, -0.0005f, 0.0007f}},
                    {{0.31f, 0.07f, 0.82f}, 0.7f, 1.0f, 2, 0, 1, 2, {}},
                    {{0.62f, 0.44f, 0.15f}, 0.5f, 0.8f, -1, 2, 0, 0, {0.003f, 0.002f, 0.005f, 0.0f, 0.0004f, 0.0f}}};
    for (int k = 1; k <= Nat; ++k) {
      const auto& a = atoms[k - 1];
      auto& at = tables::Atom_Tables(k);
      // Assigning a fresh entry clears the codes and parameter numbers of an earlier job before
      // the few fields below are filled.
      at = tables::Atom_Entry{};
      at.Label = "A" + std::to_string(k);
      for (int i = 0; i < 3; ++i) at.Value[static_cast<std::size_t>(i + 1)] = a.x[i];
      at.Value[4] = a.b;
      at.Value[5] = a.occ;
      for (int i = 0; i < 6; ++i) at.Value[static_cast<std::size_t>(13 + i)] = a.beta[i];
      at.N_t = a.n_t;
      at.In = a.in;
      at.Fin = a.fin;
      st.Atom_Species(k, N) = a.species;
    }
    // The old routine must be read before the hook is overwritten, since the destructor puts it
    // back for the tests that follow.
    saved = structure_factors::Object_Form_Factor;
    structure_factors::Object_Form_Factor = test_object;
  }
  ~Job() {
    structure_factors::Object_Form_Factor = saved;
    dimensions::Free_Refinement_Arrays();
    tables::Reset_Job_Data();
  }
  // Slots 1-5 and 13-18 of every atom refined, each its own parameter.
  static void refine_all() {
    int L = 0;
    for (int k = 1; k <= Nat; ++k) {
      auto& at = tables::Atom_Tables(k);
      for (int s : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        // Numbers run on through the atoms, eleven each: atom 1 has 1..11, atom 2 has 12..22, atom
        // 3 has 23..33. Slot 16 of atom 1, for instance, is parameter 9.
        at.Number[static_cast<std::size_t>(s)] = ++L;
        // The y slot gets a negative code of size other than 1, so that a kernel which drops the
        // sign or the size of the code disagrees with the other.
        at.Code[static_cast<std::size_t>(s)] = s == 2 ? -0.5f : 1.0f;
      }
    }
    tables::Job_Controls.Number_Of_Refined_Parameters = L;
  }
  structure_factors::Object_Form_Factor_Routine saved = nullptr;
};

struct Result {
  float F2 = 0, A = 0, B = 0, phase = 0;
  std::vector<float> d;
};

template <class Kernel>
Result run(Kernel&& kernel) {
  auto& ra = dimensions::Refinement_Arrays;
  // Cleared before each kernel, so that derivatives left by the first run can neither add to the
  // second nor stand in for entries it fails to write.
  for (int q = 1; q <= Npar; ++q) ra.DERIV(q) = 0.0f;
  Result out;
  kernel(out.F2);
  out.A = ra.ASFA(1, N);
  out.B = ra.BSFA(1, N);
  out.phase = ra.FHASEN(1, N);
  for (int q = 1; q <= Npar; ++q) out.d.push_back(ra.DERIV(q));
  return out;
}

TEST(AtomListSF, AgreesWithTheNuclearKernel) {
  for (const char* group : {"P 21 21 21", "P -1"}) {
    for (int irf : {0, 4}) {
      Job job(group);
      Job::refine_all();
      tables::Phase_Pattern_Tables(P, N).Irf = irf;
      // Both over the reduced operators; a centric group without its sines.
      const auto& sym = tables::Phase_Symmetry_Tables(P);
      const int nops = sym.Nsym;
      // The two kernels are told about the centre differently: this one takes a flag, 1 for
      // acentric and 0 for centric, while the reference takes Cen itself, 1 or 2.
      const int acentric = sym.Cen == 1 ? 1 : 0;
      for (const auto& hkl : std::vector<std::array<float, 3>>{{1, 0, 0}, {1, 2, 3}, {-2, 1, 4}, {3, 3, 1}}) {
        const float h[3] = {hkl[0], hkl[1], hkl[2]};
        const float v = 0.01f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        const Result mine = run([&](float& F2) { cycle::Calc_Atom_List_SF(N, 1, P, nops, Nat, 0, acentric, h, v, F2); });
        const Result ref = run([&](float& F2) { structure_factors::Calc_SF_Jbt0({N, 1, P, sym.Nsym, Nat, 0, sym.Cen, h,
                                                                                 v}, F2); });
        const std::string what = std::string(group) + " Irf " + std::to_string(irf) + " h " + std::to_string(int(h[0])) +
                                 std::to_string(int(h[1])) + std::to_string(int(h[2]));
        // The tolerance is relative with a small floor for weak reflections. A and B go with the
        // root of F2, so theirs does too: for F2 = 400 the bounds are 0.0081 on F2 and 0.00201 on
        // A and B.
        EXPECT_NEAR(mine.F2, ref.F2, 2e-5f * ref.F2 + 1e-4f) << what;
        EXPECT_NEAR(mine.A, ref.A, 1e-4f * std::sqrt(ref.F2) + 1e-5f) << what;
        EXPECT_NEAR(mine.B, ref.B, 1e-4f * std::sqrt(ref.F2) + 1e-5f) << what;
        // The largest reference derivative sets one bound for the whole vector; a small entry,
        // left over from large terms that cancel, cannot be held to its own size.
        float big = 0;
        for (float x : ref.d) big = std::max(big, std::fabs(x));
        for (int q = 0; q < Npar; ++q)
          EXPECT_NEAR(mine.d[static_cast<std::size_t>(q)], ref.d[static_cast<std::size_t>(q)], 1e-4f * big + 1e-5f)
              << what << " parameter " << q + 1;
      }
    }
  }
}

TEST(AtomListSF, DerivativeAgreesWithADifference) {
  // Independent of the other kernel: beta12 of atom 1 and x of the object.
  Job job("P 21 21 21");
  Job::refine_all();
  const auto& sym = tables::Phase_Symmetry_Tables(P);
  const float h[3] = {1, 2, 3}, v = 0.14f;
  auto f2 = [&] {
    float F2 = 0;
    const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
    // With the count at 0 the displaced calls run without refined parameters; it is put back
    // before returning, so the tables are as they were for the next call.
    tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, Nat, 0, 1, h, v, F2);
    tables::Job_Controls.Number_Of_Refined_Parameters = npar;
    return double(F2);
  };
  const Result d = run([&](float& F2) { cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, Nat, 0, 1, h, v, F2); });
  // Both slots have code 1, so the stored derivative can be compared with the difference without a
  // factor. They are parameters 9 and 23.
  for (const auto& [atom, slot, step] : std::vector<std::tuple<int, int, float>>{{1, 16, 2e-4f}, {3, 1, 2e-4f}}) {
    // A reference into the atom table: the kernel sees the displaced value through it. Restoring
    // from x0 brings back the exact number, which adding the step again might not.
    float& x = tables::Atom_Tables(atom).Value[static_cast<std::size_t>(slot)];
    const float x0 = x;
    x = x0 + step;
    const double up = f2();
    x = x0 - step;
    const double down = f2();
    x = x0;
    const int L = tables::Atom_Tables(atom).Number[static_cast<std::size_t>(slot)];
    // A central difference, so the error from curvature is of second order. Rounding in the float
    // F2 is divided by 4e-4, that is, magnified 2500 times, which is why the bound is looser than
    // between the kernels.
    const double fd = (up - down) / (2.0 * step);
    EXPECT_NEAR(d.d[static_cast<std::size_t>(L - 1)], fd, 5e-3 * std::fabs(fd) + 1e-3) << "atom " << atom << " slot " << slot;
  }
}

TEST(AtomListSF, EdgeCases) {
  Job job("P 1");
  auto& st = tables::Scattering_Tables;
  const auto& sym = tables::Phase_Symmetry_Tables(P);
  // Species 0: f = 1. One atom at the origin, occupancy 1, no displacement:
  // F = 1 for every reflection.
  st.Atom_Species(1, N) = 0;
  auto& at = tables::Atom_Tables(1);
  at.Value[1] = at.Value[2] = at.Value[3] = at.Value[4] = 0.0f;
  at.Value[5] = 1.0f;
  // Atom 1 was set up with betas, so these have to be zeroed along with slot 4 to leave no
  // displacement.
  for (int s = 13; s <= 18; ++s) at.Value[static_cast<std::size_t>(s)] = 0.0f;
  const float h[3] = {1, 2, 3};
  float F2 = 0;
  // The atom count passed is 1, which keeps atoms 2 and 3, still in the table, out of the sum.
  cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, 1, 0, 1, h, 0.2f, F2);
  EXPECT_FLOAT_EQ(F2, 1.0f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.FHASEN(1, N), 0.0f);
  // A^2 + B^2 below 1e-5: phase 0 when A >= 0, pi when A < 0.
  at.Value[5] = 1e-3f;
  cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, 1, 0, 1, h, 0.2f, F2);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.FHASEN(1, N), 0.0f);
  // F = -0.001 gives F2 = 1e-6, below the limit, so the sign of A alone decides the phase.
  at.Value[5] = -1e-3f;
  cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, 1, 0, 1, h, 0.2f, F2);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.FHASEN(1, N), 3.14159265f);
  // Irf 3: the stored parts are added and kept.
  at.Value[5] = 1.0f;
  tables::Phase_Pattern_Tables(P, N).Irf = 3;
  dimensions::Refinement_Arrays.ASFA(1, N) = 2.0f;
  dimensions::Refinement_Arrays.BSFA(1, N) = 0.5f;
  cycle::Calc_Atom_List_SF(N, 1, P, sym.Nsym, 1, 0, 1, h, 0.2f, F2);
  // The atom gives A = 1 and B = 0; with the stored 2 and 0.5 the total is (2 + 1)^2 + 0.5^2 =
  // 9.25.
  EXPECT_FLOAT_EQ(F2, 9.0f + 0.25f);
  // Writing the sum back would leave 3 here, and a second call would then count the atom twice.
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.ASFA(1, N), 2.0f);
}

}  // namespace
