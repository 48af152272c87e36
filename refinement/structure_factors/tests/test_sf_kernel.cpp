// The nuclear kernel against cctbx's direct summation, its derivatives
// against central differences, and the edge cases of its inputs.
#include "refinement/structure_factors/sf_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/tests/sf_fixture.h"

using namespace qv;
using namespace sf_test;

namespace {

const std::vector<Ref_Structure>& structures() {
  static const auto s = load_structures(std::string(QV_TEST_DATA_DIR) + "/sf_reference.txt");
  return s;
}

float run(const Ref_Reflection& r, int index) {
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  float F2 = 0;
  structure_factors::Calc_SF_Jbt0({1, index, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, float(r.s2)}, F2);
  return F2;
}

TEST(SFKernel, GroupsGiveTheReducedOperators) {
  const struct { const char* name; int nsym, cen, M; } cases[] = {
      {"F_m_-3_m", 24, 2, 8}, {"F_-4_3_m", 24, 1, 4}, {"P_21_21_21", 4, 1, 1}, {"P_1_21/c_1", 2, 2, 2}};
  ASSERT_EQ(structures().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    load_phase(structures()[i]);
    const auto& sy = tables::Phase_Symmetry_Tables(1);
    EXPECT_EQ(structures()[i].name, cases[i].name);
    EXPECT_EQ(sy.Nsym, cases[i].nsym) << cases[i].name;
    EXPECT_EQ(sy.Cen, cases[i].cen) << cases[i].name;
    EXPECT_EQ(sy.Multiplicity_Real, float(cases[i].M)) << cases[i].name;
  }
}

TEST(SFKernel, MatchesCctbxInBothForms) {
  allocate_arrays(250);
  for (const auto& s : structures()) {
    load_phase(s);
    double max_f2 = 0, max_f = 0;
    for (const auto& r : s.refl) {
      max_f2 = std::max(max_f2, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)));
      max_f = std::max(max_f, std::abs(r.Fp));
    }
    double sum_sq = 0;
    int n_rms = 0;
    for (int form = 0; form < 2; ++form) {
      tables::Phase_Pattern_Tables(1, 1).Irf = form == 0 ? 0 : 4;
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        const auto& r = s.refl[i];
        const int ir = int(i) + 1;
        const float F2 = run(r, ir);
        const double want = form == 0 ? 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)) : std::norm(r.Fp);
        EXPECT_NEAR(F2, want, 2e-5 * max_f2) << s.name << " form " << form << " hkl " << r.h[0] << r.h[1] << r.h[2];
        const auto& ra = dimensions::Refinement_Arrays;
        EXPECT_NEAR(ra.ASFA(ir, 1), r.Fp.real(), 2e-5 * max_f) << s.name;
        EXPECT_NEAR(ra.BSFA(ir, 1), r.Fp.imag(), 2e-5 * max_f) << s.name;
        const double fabs_ref = std::abs(r.Fp);
        if (form == 1 && fabs_ref >= 0.01 * max_f) {
          const double rel = (std::sqrt(double(F2)) - fabs_ref) / fabs_ref;
          if (fabs_ref >= 0.1 * max_f) {
            EXPECT_LT(std::fabs(rel), 1e-5) << s.name << " " << r.h[0] << r.h[1] << r.h[2];
          }
          sum_sq += rel * rel;
          ++n_rms;
        }
        if (fabs_ref >= 0.1 * max_f) {
          double want_phi = std::arg(r.Fp);
          if (want_phi < 0) want_phi += 2 * std::numbers::pi;
          double d = std::fabs(ra.FHASEN(ir, 1) - want_phi);
          d = std::min(d, 2 * std::numbers::pi - d);
          EXPECT_LT(d, 1e-4) << s.name;
          EXPECT_GE(ra.FHASEN(ir, 1), 0.0f);
          EXPECT_LT(ra.FHASEN(ir, 1), float(2 * std::numbers::pi));
        }
      }
    }
    EXPECT_LT(std::sqrt(sum_sq / std::max(n_rms, 1)), 1e-5) << s.name;
  }
}

}  // namespace

namespace {

struct Param {
  int atom, slot;
  float m;
  int L;
};

// Values on a binary grid so that the difference steps are exact in float.
float on_grid(float v, float grid) { return std::round(v / grid) * grid; }

double f2_double(const Ref_Reflection& r) {
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
  double F2 = 0, A = 0, B = 0;
  std::vector<double> d(201);
  structure_factors::Calc_SF_Jbt0_Double({1, 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, r.s2}, F2, A, B, d);
  return F2;
}

float step_of(int slot) {
  if (slot <= 3) return 1.0f / 1024;
  if (slot <= 5 || slot >= 19) return 1.0f / 256;
  return 1.0f / 262144;
}

// dF2/dparameter L by a fourth-order central difference, every slot of L
// moved by m times the step.
double difference(const Ref_Reflection& r, const std::vector<Param>& ps, int L) {
  float hstep = 0;
  for (const auto& p : ps)
    if (p.L == L) hstep = step_of(p.slot);
  auto at = [&](double k) {
    std::vector<float> keep;
    for (const auto& p : ps)
      if (p.L == L) {
        auto& v = tables::Atom_Tables(p.atom).Value[std::size_t(p.slot)];
        keep.push_back(v);
        v = float(double(v) + k * p.m * hstep);
      }
    const double f = f2_double(r);
    std::size_t i = 0;
    for (const auto& p : ps)
      if (p.L == L) tables::Atom_Tables(p.atom).Value[std::size_t(p.slot)] = keep[i++];
    return f;
  };
  return (8 * (at(1) - at(-1)) - (at(2) - at(-2))) / (12.0 * hstep);
}

// Puts the parameters on the grid and their numbers and multipliers in the
// atom tables.
void refine(const std::vector<Param>& ps) {
  int n_par = 0;
  for (const auto& p : ps) {
    auto& a = tables::Atom_Tables(p.atom);
    for (int s = 1; s <= 64; ++s) {
      const float grid = s <= 3 ? 1.0f / 1048576 : s <= 5 || s >= 19 ? 1.0f / 65536 : 1.0f / 1073741824;
      a.Value[std::size_t(s)] = on_grid(a.Value[std::size_t(s)], grid);
    }
    a.Number[std::size_t(p.slot)] = p.L;
    a.Code[std::size_t(p.slot)] = p.m;
    n_par = std::max(n_par, p.L);
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = n_par;
}

// Checks the float and double kernels' derivatives against differences for
// the first `count` reflections above 1 % of the largest F2.
void check_derivatives(const Ref_Structure& s, const std::vector<Param>& ps, int count, const char* what) {
  int n_par = 0;
  for (const auto& p : ps) n_par = std::max(n_par, p.L);
  int done = 0;
  double max_f2 = 0;
  for (const auto& r : s.refl) max_f2 = std::max(max_f2, std::norm(r.Fp));
  for (std::size_t i = 0; i < s.refl.size() && done < count; ++i) {
    const auto& r = s.refl[i];
    if (std::norm(r.Fp) < 0.01 * max_f2) continue;
    ++done;
    auto& deriv = dimensions::Refinement_Arrays.DERIV;
    for (int L = 1; L <= n_par; ++L) deriv(L) = 0;
    run(r, int(i) + 1);
    const auto& ph = tables::Phase_Tables(1);
    const auto& sy = tables::Phase_Symmetry_Tables(1);
    const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
    double F2 = 0, A = 0, B = 0;
    std::vector<double> dd(201);
    structure_factors::Calc_SF_Jbt0_Double({1, 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, r.s2}, F2, A, B, dd);
    std::vector<double> fd(std::size_t(n_par) + 1);
    double scale = 0;
    for (int L = 1; L <= n_par; ++L) {
      fd[std::size_t(L)] = difference(r, ps, L);
      scale = std::max(scale, std::fabs(fd[std::size_t(L)]));
    }
    for (int L = 1; L <= n_par; ++L) {
      const double want = fd[std::size_t(L)];
      const double floor = std::max(std::fabs(want), 1e-2 * scale);
      EXPECT_NEAR(dd[std::size_t(L)], want, 1e-6 * floor) << what << " L " << L << " hkl " << r.h[0] << r.h[1] << r.h[2];
      EXPECT_NEAR(deriv(L), want, 1e-3 * floor) << what << " float L " << L << " hkl " << r.h[0] << r.h[1] << r.h[2];
    }
  }
  EXPECT_EQ(done, count) << what;
}

TEST(SFKernel, DerivativesEqualDifferencesInBothForms) {
  allocate_arrays(250);
  // P 21 21 21 (cen 1, S anomalous, S1 and N1 anisotropic) and P 1 21/c 1 (cen 2, As1 anisotropic).
  for (const int fixture : {2, 3}) {
    const auto& s = structures()[std::size_t(fixture)];
    for (const int irf : {0, 4}) {
      load_phase(s);
      tables::Phase_Pattern_Tables(1, 1).Irf = irf;
      std::vector<Param> ps;
      int L = 0;
      for (int k = 1; k <= int(s.atoms.size()); ++k) {
        for (int slot = 1; slot <= 5; ++slot) ps.push_back({k, slot, slot == 2 ? -1.0f : 1.0f, ++L});
        if (tables::Atom_Tables(k).N_t >= 2)
          for (int slot = 13; slot <= 18; ++slot) ps.push_back({k, slot, 1.0f, ++L});
      }
      refine(ps);
      check_derivatives(s, ps, 8, fixture == 2 ? "P212121" : "P21/c");
    }
  }
}

// The results of one call for reflection i of phase 1: F2, ASFA, BSFA and
// DERIV(1..L), DERIV cleared first; `call` computes F2.
struct Bits {
  float F2 = 0, A = 0, B = 0;
  std::vector<float> d;
};
template <class Call>
Bits bits_of(std::size_t i, int L, Call&& call) {
  auto& ra = dimensions::Refinement_Arrays;
  for (int j = 1; j <= L; ++j) ra.DERIV(j) = 0;
  Bits b;
  call(b.F2);
  b.A = ra.ASFA(int(i) + 1, 1);
  b.B = ra.BSFA(int(i) + 1, 1);
  for (int j = 1; j <= L; ++j) b.d.push_back(ra.DERIV(j));
  return b;
}
void expect_same_bits(const Bits& a, const Bits& b, const std::string& what) {
  ASSERT_EQ(a.F2, b.F2) << what;
  ASSERT_EQ(a.A, b.A) << what;
  ASSERT_EQ(a.B, b.B) << what;
  ASSERT_EQ(a.d, b.d) << what;
}
// Calc_SF_Jbt0 for reflection i of structure s in phase 1.
void plain_call(const Ref_Structure& s, std::size_t i, float& F2) {
  const auto& r = s.refl[i];
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  structure_factors::Calc_SF_Jbt0({1, int(i) + 1, 1, sy.Nsym, tables::Phase_Tables(1).Nat, 0, sy.Cen, h, float(r.s2)},
                                   F2);
}

TEST(SFKernel, BaseAndAVX2LoopsGiveTheSameBits) {
  // Every fixture, both forms, derivatives off and on: F2, ASFA, BSFA and
  // DERIV of the base x86-64 loops equal those of the AVX2 loops bit for bit.
  if (!structure_factors::Use_AVX2_Kernel(true)) GTEST_SKIP() << "no AVX2 here";
  allocate_arrays(250);
  for (const auto& s : structures()) {
    for (const int irf : {0, 4, 100, 104}) {
      load_phase(s);
      tables::Phase_Pattern_Tables(1, 1).Irf = irf % 100;
      std::vector<Param> ps;
      int L = 0;
      for (int k = 1; k <= int(s.atoms.size()); ++k)
        for (int slot = 1; slot <= 5; ++slot) ps.push_back({k, slot, 1.0f, ++L});
      refine(ps);
      if (irf >= 100) tables::Job_Controls.Number_Of_Refined_Parameters = 0;  // no derivatives
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        Bits b[2];
        for (int v = 0; v < 2; ++v) {
          structure_factors::Use_AVX2_Kernel(v == 1);
          b[v] = bits_of(i, L, [&](float& F2) { plain_call(s, i, F2); });
        }
        expect_same_bits(b[0], b[1], s.name + " " + std::to_string(i));
      }
    }
  }
  structure_factors::Use_AVX2_Kernel(true);
}

TEST(SFKernel, ShortPathsOfOrdinaryAtomsGiveTheBitsOfTheGeneralPath) {
  // Phases of ordinary atoms take short paths, with and without
  // derivatives; the same atoms handed in as shifted positions (unmoved)
  // take the general one. F2, ASFA, BSFA and DERIV agree bit for bit, with
  // some multipliers other than 1.
  allocate_arrays(250);
  for (const auto& s : structures()) {
    for (const bool deriv : {false, true}) {
      load_phase(s);
      const int nat = int(s.atoms.size());
      std::vector<Param> ps;
      int L = 0;
      for (int k = 1; k <= nat; ++k)
        for (int slot = 1; slot <= 5; ++slot) ps.push_back({k, slot, slot == 2 ? 0.5f : 1.0f, ++L});
      refine(ps);
      if (!deriv) tables::Job_Controls.Number_Of_Refined_Parameters = 0;
      std::vector<float> xyz;
      for (int k = 1; k <= nat; ++k)
        for (int c = 1; c <= 3; ++c) xyz.push_back(tables::Atom_Tables(k).Value[std::size_t(c)]);
      const std::vector<unsigned char> moved(std::size_t(nat), 0);
      structure_factors::Shifted_Positions sp;
      sp.xyz = xyz.data();
      sp.moved = moved.data();
      const auto& sy = tables::Phase_Symmetry_Tables(1);
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        const auto& r = s.refl[i];
        const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
        const Bits lean = bits_of(i, L, [&](float& F2) { plain_call(s, i, F2); });
        const Bits general = bits_of(i, L, [&](float& F2) {
          structure_factors::Calc_SF_Jbt0_Shifted(sp, {1, int(i) + 1, 1, sy.Nsym, nat, 0, sy.Cen, h, float(r.s2)}, F2);
        });
        expect_same_bits(lean, general, s.name + " " + std::to_string(i) + (deriv ? " with derivatives" : ""));
      }
    }
  }
}

TEST(SFKernel, KeptAtomsGiveTheSameBitsAndSeeChangesAfterAClearOrANewCycle) {
  // Every fixture, derivatives off and on: with the atoms kept between
  // calls F2, ASFA, BSFA and DERIV equal those of fresh calls bit for bit.
  allocate_arrays(250);
  for (const auto& s : structures()) {
    for (const bool deriv : {false, true}) {
      load_phase(s);
      std::vector<Param> ps;
      int L = 0;
      for (int k = 1; k <= int(s.atoms.size()); ++k)
        for (int slot = 1; slot <= 5; ++slot) ps.push_back({k, slot, 1.0f, ++L});
      refine(ps);
      if (!deriv) tables::Job_Controls.Number_Of_Refined_Parameters = 0;
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        Bits b[2];
        for (int v = 0; v < 2; ++v) {
          structure_factors::Keep_Nuclear_Atoms(v == 1);
          b[v] = bits_of(i, L, [&](float& F2) { plain_call(s, i, F2); });
          b[v] = bits_of(i, L, [&](float& F2) { plain_call(s, i, F2); });  // the second call of a kept phase
        }
        structure_factors::Keep_Nuclear_Atoms(false);
        expect_same_bits(b[0], b[1], s.name + " " + std::to_string(i));
      }
    }
  }
  // A moved atom: unseen while the atoms are kept (the promise of the
  // cycle driver), seen after Clear_Nuclear_Prepared, in the next cycle,
  // and at once when nothing is kept.
  const auto& s = structures().front();
  load_phase(s);
  auto f2_now = [&] { return bits_of(1, 0, [&](float& F2) { plain_call(s, 1, F2); }).F2; };
  auto moved = [&](float x) { tables::Atom_Tables(1).Value[1] = x; };
  const float x0 = tables::Atom_Tables(1).Value[1];
  const float fresh0 = f2_now();
  moved(x0 + 0.05f);
  const float fresh1 = f2_now();
  ASSERT_NE(fresh0, fresh1);
  moved(x0);
  tables::Job_Controls.Current_Cycle = 1;
  structure_factors::Keep_Nuclear_Atoms(true);
  EXPECT_EQ(f2_now(), fresh0);
  moved(x0 + 0.05f);
  EXPECT_EQ(f2_now(), fresh0);  // kept
  structure_factors::Clear_Nuclear_Prepared();
  EXPECT_EQ(f2_now(), fresh1);
  moved(x0);
  tables::Job_Controls.Current_Cycle = 2;
  EXPECT_EQ(f2_now(), fresh0);
  moved(x0 + 0.05f);
  structure_factors::Keep_Nuclear_Atoms(false);
  EXPECT_EQ(f2_now(), fresh1);
  structure_factors::Keep_Nuclear_Atoms(true);  // turning it on clears
  EXPECT_EQ(f2_now(), fresh1);
  structure_factors::Keep_Nuclear_Atoms(false);
  tables::Job_Controls.Current_Cycle = 0;
}

TEST(SFKernel, SharedParameterCarriesEachMultiplier) {
  // One parameter moves x of atom 1 by 1 and y of atom 2 by 2: DERIV holds
  // the sum of m dF2/dslot (the sign alone would give a wrong Jacobian).
  allocate_arrays(250);
  const auto& s = structures()[2];
  load_phase(s);
  std::vector<Param> ps{{1, 1, 1.0f, 1}, {2, 2, 2.0f, 1}, {3, 5, 0.5f, 2}, {4, 5, 1.0f, 2}};
  refine(ps);
  check_derivatives(s, ps, 6, "shared");
}

TEST(SFKernel, ZeroOccupancyAndIsotropicAtomsWithRefinedBetas) {
  allocate_arrays(250);
  const auto& s = structures()[2];
  load_phase(s);
  tables::Atom_Tables(2).Value[5] = 0.0f;  // O1
  std::vector<Param> ps{{2, 5, 1.0f, 1}, {2, 1, 1.0f, 2}};
  refine(ps);
  check_derivatives(s, ps, 5, "Occ 0");
  // Atom 1 anisotropic but declared N_t 0: no beta derivatives.
  load_phase(s);
  tables::Atom_Tables(1).N_t = 0;
  std::vector<Param> pb{{1, 13, 1.0f, 1}, {1, 16, 1.0f, 2}};
  refine(pb);
  auto& deriv = dimensions::Refinement_Arrays.DERIV;
  deriv(1) = deriv(2) = 0;
  run(s.refl[3], 4);
  EXPECT_EQ(deriv(1), 0.0f);
  EXPECT_EQ(deriv(2), 0.0f);
}

// An object atom whose factor depends on its slot 19: fo = 0.8 + 0.5i at
// p = 0.4, written with binary fractions so that the differences are exact
// in float (P 1 has one operator).
void object_double(bool, int, int, int, int k, float, const float*, float& fr, float& fi, float* dfr,
                   float* dfi) {
  const float p = tables::Atom_Tables(k).Value[19] - 0.40625f;
  fr = 0.8125f + 0.125f * p;
  fi = 0.5f - 0.25f * p;
  dfr[19] = 0.125f;
  dfi[19] = -0.25f;
}

TEST(SFKernel, ObjectFactorsWithImaginaryPartsInTheFriedelForm) {
  // P 1 with an object atom (fo = 0.8 + 0.5i) and an atom with f'' = 0.3:
  // the cross terms of the Friedel average vary with the parameters.
  allocate_arrays(250);
  Ref_Structure s = structures()[2];
  s.group = "P 1";
  s.atoms.resize(2);
  s.atoms[0].beta = {};
  s.atoms[1].fdp = 0.3;
  load_phase(s);
  tables::Scattering_Tables.Atom_Species(1, 1) = -1;
  tables::Atom_Tables(1).Typ = "SPHS";
  tables::Atom_Tables(1).N_t = 2;
  tables::Atom_Tables(1).Value[19] = 0.40625f;
  structure_factors::Object_Form_Factor = object_double;
  for (const int irf : {0, 4}) {
    tables::Phase_Pattern_Tables(1, 1).Irf = irf;
    std::vector<Param> ps{{1, 1, 1.0f, 1}, {1, 19, 1.0f, 2}, {2, 3, 1.0f, 3}, {1, 5, 1.0f, 4}, {2, 4, 1.0f, 5}};
    refine(ps);
    check_derivatives(s, ps, 8, irf == 0 ? "object Friedel" : "object single crystal");
  }
  structure_factors::Object_Form_Factor = &structure_factors::Object_Form_Factor_Dispatch;
}

}  // namespace

namespace {

// One atom of species 1 at (x, y, z) in P 1 or P -1, f = c (a constant
// form factor: all a_i 0), with f'' = g.
void one_atom_phase(const char* group, float x, float y, float z, float c, float g) {
  Ref_Structure s;
  s.group = group;
  Ref_Atom a{"C1", x, y, z, 1.0, 0.0, {}, 0.0, g, {0, 0, 0, 0, 0, 0, 0, 0, c}};
  s.atoms.push_back(a);
  load_phase(s);
}

float kernel_f2(const float h[3], float s2, int r = 1) {
  const auto& ph = tables::Phase_Tables(1);
  const auto& sy = tables::Phase_Symmetry_Tables(1);
  float F2 = -1;
  structure_factors::Calc_SF_Jbt0({1, r, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, s2}, F2);
  return F2;
}

TEST(SFKernel, EdgeCases) {
  allocate_arrays(10);
  auto& ra = dimensions::Refinement_Arrays;
  const float h[3] = {1, 0, 0};
  // nat 0: F2 = 0, ASFA = BSFA = 0.
  one_atom_phase("P 1", 0.1f, 0, 0, 2.0f, 0);
  tables::Phase_Tables(1).Nat = 0;
  ra.ASFA(1, 1) = ra.BSFA(1, 1) = 7;
  EXPECT_EQ(kernel_f2(h, 0.01f), 0.0f);
  EXPECT_EQ(ra.ASFA(1, 1), 0.0f);
  EXPECT_EQ(ra.BSFA(1, 1), 0.0f);
  // s2 <= 0: 0, also for electrons (no division by zero).
  one_atom_phase("P 1", 0.1f, 0, 0, 2.0f, 0);
  tables::Phase_Pattern_Tables(1, 1).Jtyp = 4;
  EXPECT_EQ(kernel_f2(h, 0.0f), 0.0f);
  EXPECT_EQ(kernel_f2(h, -1.0f), 0.0f);
  // Mott-Bethe: 0.023934 (Z - fx) / s2 with Z = coefficient 11.
  tables::Scattering_Tables(1, 1).Coeff[11] = 6.0f;
  EXPECT_NEAR(kernel_f2(h, 0.04f), std::pow(0.023934f * (6.0f - 2.0f) / 0.04f, 2), 1e-4);
  tables::Phase_Pattern_Tables(1, 1).Jtyp = 0;
  // Species index 0: f = 1, no anomalous part.
  tables::Scattering_Tables.Atom_Species(1, 1) = 0;
  EXPECT_NEAR(kernel_f2(h, 0.04f), 1.0f, 1e-6);
  // A tabulated species is interpolated at R* = 2000 s, then Dfp is added.
  one_atom_phase("P 1", 0.1f, 0, 0, 2.0f, 0);
  tables::Pattern_Tables(1).Nsc = -1;
  auto& e = tables::Scattering_Tables(1, 1);
  e.N_Points = 2;
  e.Table_X[1] = 0, e.Table_X[2] = 1000;
  e.Table_Y[1] = 10, e.Table_Y[2] = 0;
  e.Real1 = 0.5f;
  EXPECT_NEAR(kernel_f2(h, 0.0625f), std::pow(10.0f - 5.0f + 0.5f, 2), 1e-4);  // s = 0.25, R* = 500
  tables::Pattern_Tables(1).Nsc = 0;
}

TEST(SFKernel, OperatorRangesOfAnAtom) {
  // P 2 2 2: operators 1..4; atom at a general position, f = 1 per operator.
  allocate_arrays(10);
  one_atom_phase("P 2 2 2", 0.1f, 0.2f, 0.3f, 1.0f, 0);
  ASSERT_EQ(tables::Phase_Symmetry_Tables(1).Nsym, 4);
  const float h[3] = {1, 2, 3};
  const auto& ops = tables::Phase_Tables(1).Space_Group.Ops;
  auto expect = [&](int from, int to) {
    std::complex<double> F = 0;
    for (int o = from; o <= to; ++o) {
      const auto& op = ops[std::size_t(o - 1)];
      double phi = 0;
      const double x[3] = {0.1f, 0.2f, 0.3f};
      for (int i = 1; i <= 3; ++i) {
        double hp = 0;
        for (int m = 1; m <= 3; ++m) hp += h[m - 1] * op.Rotation(m, i);
        phi += hp * x[i - 1];
      }
      for (int i = 0; i < 3; ++i) phi += h[i] * op.Translation[std::size_t(i)];
      F += std::polar(1.0, 2 * std::numbers::pi * phi);
    }
    return std::norm(F);
  };
  const struct { int In, Fin, from, to; } cases[] = {{2, 4, 2, 4}, {0, 3, 1, 4}, {2, 0, 1, 4}, {4, 2, 1, 0}};
  for (const auto& c : cases) {
    tables::Atom_Tables(1).In = c.In;
    tables::Atom_Tables(1).Fin = c.Fin;
    EXPECT_NEAR(kernel_f2(h, 0.05f), c.from <= c.to ? expect(c.from, c.to) : 0.0, 1e-5) << c.In << " " << c.Fin;
  }
}

TEST(SFKernel, FixedPartAndPhaseAngles) {
  allocate_arrays(10);
  auto& ra = dimensions::Refinement_Arrays;
  const float h[3] = {1, 0, 0};
  // Irf 3: the stored ASFA/BSFA (over the multiplier) join A and B, unchanged.
  one_atom_phase("P -1", 0.0f, 0, 0, 2.0f, 0);  // M = 2: F = 2 * 2 = 4 (real)
  tables::Phase_Pattern_Tables(1, 1).Irf = 3;
  ra.ASFA(2, 1) = 2.0f;
  ra.BSFA(2, 1) = 6.0f;
  EXPECT_NEAR(kernel_f2(h, 0.01f, 2), (4 + 2) * (4 + 2) + 6 * 6, 1e-4);
  EXPECT_EQ(ra.ASFA(2, 1), 2.0f);
  EXPECT_EQ(ra.BSFA(2, 1), 6.0f);
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  // Phase angles: A = 0, B > 0 -> pi/2; A < 0, B = 0 -> pi; A > 0, B < 0 -> (3pi/2, 2pi).
  const struct { float x; float want_lo, want_hi; } cases[] = {
      {0.25f, 1.5707f, 1.5709f}, {0.5f, 3.1415f, 3.1417f}, {-0.1f, 4.7124f, 6.2832f}};
  for (const auto& c : cases) {
    one_atom_phase("P 1", c.x, 0, 0, 2.0f, 0);
    kernel_f2(h, 0.01f, 3);
    EXPECT_GE(ra.FHASEN(3, 1), c.want_lo) << c.x;
    EXPECT_LE(ra.FHASEN(3, 1), c.want_hi) << c.x;
  }
  // Fou 0 and Rpa 0: FHASEN is not written.
  tables::Pattern_Tables(1).Fou = 0;
  ra.FHASEN(3, 1) = -9;
  kernel_f2(h, 0.01f, 3);
  EXPECT_EQ(ra.FHASEN(3, 1), -9.0f);
  tables::Job_Controls.Rpa = -4;
  kernel_f2(h, 0.01f, 3);
  EXPECT_NE(ra.FHASEN(3, 1), -9.0f);
}

TEST(SFKernel, CentricPhaseWithAnomalousScatterer) {
  // P -1, one atom f = 2, f'' = 0.5 at a general position: both forms give
  // A^2 + B^2 with B from f'' alone.
  allocate_arrays(10);
  one_atom_phase("P -1", 0.13f, 0.27f, 0.41f, 2.0f, 0.5f);
  const float h[3] = {1, 2, 3};
  const double c = std::cos(2 * std::numbers::pi * (0.13 + 0.54 + 1.23));
  const double want = 4 * (2 * 2 + 0.5 * 0.5) * c * c;  // M2 = 4, A = f cos, B = g cos
  for (const int irf : {0, 4}) {
    tables::Phase_Pattern_Tables(1, 1).Irf = irf;
    EXPECT_NEAR(kernel_f2(h, 0.05f), want, 1e-4 * want) << irf;
  }
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
}

}  // namespace

namespace {

// Rutile, P 42/m n m: Ti on 2a (0, 0, 0), O on 4f (x, x, 0).
Ref_Structure rutile(double z_o) {
  Ref_Structure s;
  s.group = "P 42/m n m";
  s.atoms.push_back({"Ti1", 0.0, 0.0, 0.0, 0.125, 0.45, {}, 0.0, 0.0, {3.4, 2.0, 1.2, 8.0, 0, 0, 0, 0, 0.4}});
  s.atoms.push_back({"O1", 0.3048, 0.3048, z_o, 0.25, 0.6, {}, 0.0, 0.0, {1.8, 9.0, 1.1, 3.0, 0, 0, 0, 0, 0.2}});
  const double a = 4.5937, c = 2.9587;
  for (const auto& h : std::vector<std::array<int, 3>>{{1, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}, {2, 0, 2}, {3, 0, 5},
                                                        {1, 1, 2}, {3, 2, 3}})
    s.refl.push_back({h, (h[0] * h[0] + h[1] * h[1]) / (4 * a * a) + h[2] * h[2] / (4 * c * c), {}, {}});
  return s;
}

}  // namespace

TEST(SFKernel, SiteHeldCoordinates) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 42/m n m", g);
  struct Case {
    float xyz[3];
    unsigned held;
  };
  const Case cases[] = {
      {{0, 0, 0}, 7u},            // 2a, mmm: every coordinate
      {{0.3f, 0.3f, 0}, 4u},      // 4f, m.mm: z only (x = y moves freely)
      {{0.3f, 0.3f, 0.2f}, 0u},   // (x, x, z): on the diagonal mirror, nothing held
      {{0.1f, 0.2f, 0.3f}, 0u},   // general position
      {{0.5f, 0.5f, 0.5f}, 7u},   // 2a translated by (1/2, 1/2, 1/2)
      {{0.3f, 0.3f, 1.0f}, 4u},   // the mirror at z = 1, a whole cell away
  };
  for (const auto& c : cases)
    EXPECT_EQ(structure_factors::Site_Held_Axes(c.xyz, g), c.held) << c.xyz[0] << " " << c.xyz[1] << " " << c.xyz[2];
  // A group that does not hold all its operators holds nothing.
  g.Ops.resize(4);
  const float origin[3] = {0, 0, 0};
  EXPECT_EQ(structure_factors::Site_Held_Axes(origin, g), 0u);
}

TEST(SFKernel, CoordinateHeldBySymmetryHasAnExactlyZeroDerivative) {
  // O of rutile on the mirror z = 0 with its z refined: F2 is even in z, so
  // dF2/dz is zero in both kernels, exactly (the normal matrix then shows the
  // parameter as singular), while x and B keep their derivatives. Off the
  // mirror the derivative of z is there and equals the differences.
  allocate_arrays(20);
  for (const double z : {0.0, 1.0 / 64}) {
    const Ref_Structure s = rutile(z);
    for (const bool keep : {false, true}) {
      load_phase(s);
      std::vector<Param> ps = {{2, 1, 1.0f, 1}, {2, 2, 1.0f, 1}, {2, 3, 1.0f, 2}, {2, 4, 1.0f, 3}, {1, 3, 1.0f, 4}};
      refine(ps);
      structure_factors::Keep_Nuclear_Atoms(keep);
      auto& deriv = dimensions::Refinement_Arrays.DERIV;
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        const auto& r = s.refl[i];
        const std::string what = "z " + std::to_string(z) + (keep ? " kept" : "") + " hkl " +
                                 std::to_string(r.h[0]) + std::to_string(r.h[1]) + std::to_string(r.h[2]);
        for (int L = 1; L <= 4; ++L) deriv(L) = 0;
        run(r, int(i) + 1);
        const auto& ph = tables::Phase_Tables(1);
        const auto& sy = tables::Phase_Symmetry_Tables(1);
        const double h[3] = {double(r.h[0]), double(r.h[1]), double(r.h[2])};
        double F2 = 0, A = 0, B = 0;
        std::vector<double> dd(201);
        structure_factors::Calc_SF_Jbt0_Double({1, 1, 1, sy.Nsym, ph.Nat, 0, sy.Cen, h, r.s2}, F2, A, B, dd);
        const double scale = std::max(std::fabs(difference(r, ps, 1)), std::fabs(difference(r, ps, 3)));
        const double fz = difference(r, ps, 2);
        if (z == 0.0) {
          EXPECT_LE(std::fabs(fz), 1e-6 * scale) << what;  // the differences agree: zero by symmetry
          EXPECT_EQ(deriv(2), 0.0f) << what;
          EXPECT_EQ(dd[2], 0.0) << what;
          EXPECT_EQ(deriv(4), 0.0f) << what;  // z of Ti at the origin
        } else {
          EXPECT_GT(std::fabs(fz), 1e-4 * scale) << what;
          EXPECT_NEAR(dd[2], fz, 1e-6 * std::max(std::fabs(fz), 1e-2 * scale)) << what;
          EXPECT_NEAR(deriv(2), fz, 1e-3 * std::max(std::fabs(fz), 1e-2 * scale)) << what;
        }
        for (const int L : {1, 3}) {
          const double fd = difference(r, ps, L);
          EXPECT_NEAR(deriv(L), fd, 1e-3 * std::max(std::fabs(fd), 1e-2 * scale)) << what << " L " << L;
        }
      }
      structure_factors::Keep_Nuclear_Atoms(false);
    }
  }
}
