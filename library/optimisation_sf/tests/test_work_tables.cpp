// The work tables: rotated indices and translation phases against numpy's
// products of cctbx's operators, the symmetry multipliers, the radiation
// codes, electrons at s = 0, the two sets of per-atom terms, and the
// allocation with its refusals.

// This program replaces operator new and delete (malloc and free underneath)
// to refuse one chosen allocation; GCC takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/strf_fixture.h"

using namespace qv;
using namespace qv::optimisation_sf;
using strf_test::Fixture;

// The allocation that `refuse_at` counts down to throws.
static long refuse_at = 0;

void* operator new(std::size_t n) {
  if (refuse_at > 0 && --refuse_at == 0) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}

atoms::Atom_Site_List_Type two_atoms() {
  atoms::Atom_Site_List_Type a;
  atoms::Allocate_Atom_List(2, a);
  a.Atoms[0].Species = "Fe+3", a.Atoms[0].Chem_Symbol = "Fe", a.Atoms[0].Occ = 1, a.Atoms[0].X = {0.1f, 0.2f, 0.3f};
  a.Atoms[1].Species = "O", a.Atoms[1].Chem_Symbol = "O", a.Atoms[1].Occ = 1, a.Atoms[1].X = {0.4f, 0.1f, 0.7f};
  return a;
}

reflections::Hkl_Reflection_List_Type list_of(const std::vector<reflections::Hkl>& h) {
  reflections::Hkl_Reflection_List_Type l;
  reflections::Init_Reflection_List(l, static_cast<int>(h.size()));
  for (std::size_t i = 0; i < h.size(); ++i) {
    l.Ref[i].H = h[i];
    l.Ref[i].S = 0.05f * float(std::abs(h[i][0]) + std::abs(h[i][1]) + std::abs(h[i][2]));
  }
  return l;
}

TEST(WorkTables, RotatedIndicesAndPhasesAreNumpysProductsOfCctbxOperators) {
  for (const char* symbol : {"P 1 21/c 1", "F m -3 m", "R -3 c"}) {
    const strf_test::Ops_Table& ref = reference().ops_of(symbol);
    const auto g = strf_test::group_of(symbol);
    const auto refl = list_of(ref.h);
    Alloc_Strf_Tables(refl, two_atoms(), g);
    ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
    const Strf_Work_Tables_Type& t = Strf_Work_Tables;
    ASSERT_EQ(t.N_Op, g.Num_Reduced_Ops) << symbol;
    for (int q = 1; q <= t.N_Op; ++q) {
      // cctbx's operator with our rotation and translation (modulo 1).
      const auto& op = g.Ops[std::size_t(q - 1)];
      int match = -1;
      for (std::size_t o = 0; o < ref.ops.size() && match < 0; ++o) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) same = same && ref.ops[o].r[std::size_t(3 * i + j)] == op.Rotation(i + 1, j + 1);
        for (int i = 0; i < 3; ++i) {
          const double d = ref.ops[o].t[std::size_t(i)] - op.Translation[std::size_t(i)];
          same = same && std::fabs(d - std::round(d)) < 1e-6;
        }
        if (same) match = static_cast<int>(o);
      }
      ASSERT_GE(match, 0) << symbol << " operator " << q;
      for (int r = 1; r <= t.N_Ref; ++r) {
        const auto& p = ref.products[std::size_t(r - 1)][std::size_t(match)];
        const reflections::Hkl want{int(p[0]), int(p[1]), int(p[2])};
        EXPECT_EQ(t.HR[t.op_at(q, r)], want) << symbol << " op " << q << " refl " << r;
        const double d = t.HTR[t.op_at(q, r)] - p[3];
        EXPECT_LT(std::fabs(d - std::round(d)), 1e-5) << symbol << " op " << q << " refl " << r;
      }
    }
  }
}

// The symmetry multiplier: 2 for a centre at the origin, times the lattice
// points; f' inside AF0 and not multiplied on its own.
TEST(WorkTables, SymmetryMultipliers) {
  const auto refl = list_of({{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {0, 2, 2}});
  const auto atoms = two_atoms();
  const struct {
    const char* group;
    float m;
  } cases[] = {{"P 1", 1}, {"P -1", 2}, {"C 1 2/m 1", 4}, {"P 21 21 21", 1}, {"F m -3 m", 8}, {"R -3 c", 6}};
  std::vector<float> af0, afp, afpp;
  for (const auto& c : cases) {
    Alloc_Strf_Tables(refl, atoms, strf_test::group_of(c.group), "XRA", 1.5406f);
    ASSERT_FALSE(Strf_Error_State.flag);
    const Strf_Work_Tables_Type& t = Strf_Work_Tables;
    if (c.m == 1 && af0.empty()) af0 = t.AF0, afp = t.AFP, afpp = t.AFPP;
    for (std::size_t i = 0; i < af0.size(); ++i) EXPECT_EQ(t.AF0[i], c.m * af0[i]) << c.group;
    for (std::size_t i = 0; i < afpp.size(); ++i) EXPECT_EQ(t.AFPP[i], c.m * afpp[i]) << c.group;
    EXPECT_EQ(t.AFP, afp) << c.group;
    Alloc_Strf_Tables(refl, atoms, strf_test::group_of(c.group), "nuc");
    const std::vector<float> b = Strf_Work_Tables.AFP;
    Alloc_Strf_Tables(refl, atoms, strf_test::group_of("P 1"), "NUC");
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], c.m * Strf_Work_Tables.AFP[i]) << c.group;
  }
  EXPECT_NE(afp[0], 0.0f);
  EXPECT_NE(afpp[0], 0.0f);
}

TEST(WorkTables, RadiationCodes) {
  const Fixture& f = reference().fixture("neutron_P21c");
  const auto g = strf_test::group_of(f.group);
  // "NEU" is neutrons, as "NUC": the same tables and structure factors.
  auto nuc = f.refl, neu = f.refl;
  Alloc_Strf_Tables(f.refl, f.atoms, g, "NUC");
  const auto afp = Strf_Work_Tables.AFP;
  Calc_Strf_List(f.atoms, g, nuc, "NUC");
  Alloc_Strf_Tables(f.refl, f.atoms, g, "neutrons");
  EXPECT_EQ(Strf_Work_Tables.AFP, afp);
  Calc_Strf_List(f.atoms, g, neu, "NEU");
  for (std::size_t i = 0; i < nuc.Ref.size(); ++i) EXPECT_EQ(neu.Ref[i].F_Real, nuc.Ref[i].F_Real);
  // An unknown code touches no table.
  const auto before = Strf_Work_Tables.AF0;
  Alloc_Strf_Tables(list_of({{1, 0, 0}}), f.atoms, g, "X-RAY");
  EXPECT_TRUE(Strf_Error_State.flag);
  EXPECT_EQ(Strf_Error_State.message.trimmed(), "Unknown radiation code: X-RAY");
  EXPECT_EQ(Strf_Work_Tables.N_Ref, static_cast<int>(f.refl.Ref.size()));
  EXPECT_EQ(Strf_Work_Tables.AF0, before);
  // Electrons have no f'' left, in any group: a build starts from zero.
  for (const char* group : {"C 1 2/m 1", "P -1", "C 1 2/c 1", "P 1"}) {
    const auto gg = strf_test::group_of(group);
    Alloc_Strf_Tables(f.refl, f.atoms, gg, "ELE");
    std::fill(Strf_Work_Tables.AFPP.begin(), Strf_Work_Tables.AFPP.end(), 0.5f);
    Build_Reflection_Tables(f.refl, f.atoms, gg, "ELE");
    EXPECT_EQ(Strf_Work_Tables.AFPP[0], 0.0f) << group;
  }
}

// A second build of the same lists gives the same tables, whatever came
// before: f'' is not multiplied again by 2 and the lattice points, and no
// radiation reads the terms another left (Fermi lengths as f').
TEST(WorkTables, ARebuildGivesTheSameTables) {
  const Fixture& f = reference().fixture("neutron_P21c");
  for (const char* group : {"C 1 2/c 1", "P 1"})
    for (std::optional<float> lambda : {std::optional<float>(), std::optional<float>(1.5406f)}) {
      const auto g = strf_test::group_of(group);
      Alloc_Strf_Tables(f.refl, f.atoms, g, "XRA", lambda);
      const Strf_Work_Tables_Type first = Strf_Work_Tables;
      for (const char* before : {"XRA", "NUC", "ELE"}) {
        Build_Reflection_Tables(f.refl, f.atoms, g, before, 1.5406f);
        Build_Reflection_Tables(f.refl, f.atoms, g, "XRA", lambda);
        EXPECT_EQ(Strf_Work_Tables.AF0, first.AF0) << group << " after " << before;
        EXPECT_EQ(Strf_Work_Tables.AFP, first.AFP) << group << " after " << before;
        EXPECT_EQ(Strf_Work_Tables.AFPP, first.AFPP) << group << " after " << before;
      }
      if (lambda) EXPECT_NE(first.AFPP[0], 0.0f) << group;
    }
}

TEST(WorkTables, ElectronsAtSZeroAreRefused) {
  auto refl = list_of({{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  refl.Ref[1].H = {2, -1, 0};  // a record whose s was never set
  refl.Ref[1].S = 0.0f;
  const auto atoms = two_atoms();
  const auto g = strf_test::group_of("P 1");
  Strf_Tables_Ready = false;
  Alloc_Strf_Tables(refl, atoms, g, "ELE");
  EXPECT_TRUE(Strf_Error_State.flag);
  EXPECT_EQ(Strf_Error_State.message.trimmed(), "Electron scattering factor undefined at s = 0 for reflection 2 -1 0");
  EXPECT_FALSE(Strf_Tables_Ready);
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(t.AF0[t.at(i, 2)], 0.0f);
    EXPECT_EQ(t.AF0[t.at(i, 4)], 0.0f);
    EXPECT_GT(t.AF0[t.at(i, 1)], 0.0f);
  }
  Calc_Strf_List(atoms, g, refl, "ELE");
  EXPECT_TRUE(Strf_Error_State.flag);
  for (const auto& r : refl.Ref) EXPECT_TRUE(std::isfinite(r.Fc)) << r.H[0];
  EXPECT_EQ(refl.Ref[1].Fc, 0.0f);
  EXPECT_GT(refl.Ref[0].Fc, 0.0f);
}

// Set_Scattering_Tables and Alloc_Strf_Tables keep their per-atom terms
// apart: neither changes what the other left.
TEST(WorkTables, DirectAndTablePathsKeepTheirOwnTerms) {
  const auto atoms = two_atoms();
  const auto refl = list_of({{1, 0, 0}, {1, 1, 1}});
  Set_Scattering_Tables(atoms, "XRA", 1.5406f);
  const auto fp = Atom_AFP, fpp = Atom_AFPP;
  Alloc_Strf_Tables(refl, atoms, strf_test::group_of("C 1 2/m 1"), "XRA", 1.5406f);
  EXPECT_EQ(Atom_AFP, fp);
  EXPECT_EQ(Atom_AFPP, fpp);
  EXPECT_EQ(Strf_Work_Tables.AFP, fp);
  EXPECT_EQ(Strf_Work_Tables.AFPP[0], 4 * fpp[0]);
  const auto tables = Strf_Work_Tables.AFPP;
  Set_Scattering_Tables(atoms, "XRA");
  EXPECT_EQ(Strf_Work_Tables.AFPP, tables);
  EXPECT_EQ(Atom_AFPP, std::vector<float>(2, 0.0f));
}

TEST(WorkTables, AllocationExtentsAndTheThermalVariant) {
  const auto atoms = two_atoms();
  const auto g = strf_test::group_of("P 21 21 21");
  // An empty reflection list: tables of no reflection, one f' per atom.
  Alloc_Strf_Tables({}, atoms, g, "XRA", 1.5406f);
  EXPECT_FALSE(Strf_Error_State.flag);
  const Strf_Work_Tables_Type& t = Strf_Work_Tables;
  EXPECT_TRUE(t.AF0.empty() && t.HR.empty() && t.HTR.empty() && t.TOCC.empty() && t.Aj_h.empty() && t.Bj_h.empty());
  EXPECT_EQ(t.AFP.size(), 2u);
  EXPECT_NE(t.AFP[0], 0.0f);
  // Another size: tables of the new size, the sums zero until computed.
  auto refl = list_of({{1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
  Calc_Strf_List(atoms, g, refl);
  Alloc_Strf_Tables(list_of({{1, 0, 0}, {0, 1, 1}, {2, 1, 1}, {1, 2, 3}, {3, 0, 1}}), atoms, g);
  EXPECT_EQ(t.N_Ref, 5);
  EXPECT_EQ(t.AF0.size(), 10u);
  EXPECT_EQ(t.HR.size(), 20u);
  for (const auto* v : {&t.TOCC, &t.Aj_h, &t.Bj_h}) EXPECT_EQ(*v, std::vector<float>(10, 0.0f));
  // The thermal variant fills TOCC, unless the set-up failed.
  auto warm = atoms;
  warm.Atoms[0].Biso = 1.2f;
  warm.Atoms[1].Occ = 0.5f;
  Alloc_Strf_Tables_Thermal(refl, warm, g);
  ASSERT_FALSE(Strf_Error_State.flag);
  const float s = refl.Ref[2].S;
  EXPECT_NEAR(t.TOCC[t.at(1, 3)], std::exp(-1.2 * s * s), 1e-7);
  EXPECT_EQ(t.TOCC[t.at(2, 3)], 0.5f);
  warm.Atoms[1].Species = "Xx";
  Alloc_Strf_Tables_Thermal(refl, warm, g);
  EXPECT_EQ(Strf_Error_State.message.trimmed(), "The Species xx   was not found");
  EXPECT_EQ(t.TOCC, std::vector<float>(6, 0.0f));
}

// Every table's refusal in the order of the tables; what comes after the
// refused table keeps what it held; nothing is built and no exception leaves.
TEST(WorkTables, RefusedAllocationsNameTheirTable) {
  const Fixture& f = reference().fixture("bench_P21c_5");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  Calc_Strf_List(f.atoms, g, refl);
  const auto sums = Strf_Work_Tables.Aj_h;
  const char* order[] = {"Error on memory for AF0",  "Error on memory for AFP",   "Error on memory for AFPP",
                         "Error on memory for HR",   "Error on memory for HTR",   "Error on memory for TOCC",
                         "Error in Memory for Aj(h)", "Error in Memory for Bj(h)"};
  std::vector<std::string> seen;
  for (long k = 1; k < 100 && (seen.empty() || seen.back() != order[7]); ++k) {
    Strf_Tables_Ready = false;
    refuse_at = k;
    Alloc_Strf_Tables(f.refl, f.atoms, g);
    refuse_at = 0;
    ASSERT_TRUE(Strf_Error_State.flag) << k;
    const std::string m(Strf_Error_State.message.trimmed());
    EXPECT_FALSE(Strf_Tables_Ready);
    EXPECT_FALSE(Strf_Work_Tables.Allocated);
    if (m == "Error on memory for TOCC") {
      EXPECT_EQ(Strf_Work_Tables.Aj_h, sums);
    }
    if (seen.empty() || seen.back() != m) seen.push_back(m);
  }
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(order), std::end(order)));
  // Calc_Strf_List computes nothing on refused tables, and allocates anew.
  auto untouched = f.refl;
  refuse_at = 1;
  Calc_Strf_List(f.atoms, g, untouched);
  refuse_at = 0;
  EXPECT_EQ(Strf_Error_State.message.trimmed(), "Error on memory for AF0");
  EXPECT_EQ(untouched.Ref[0].Fc, 0.0f);
  Calc_Strf_List(f.atoms, g, untouched);
  EXPECT_FALSE(Strf_Error_State.flag);
  EXPECT_EQ(untouched.Ref[0].Fc, refl.Ref[0].Fc);
}

}  // namespace
