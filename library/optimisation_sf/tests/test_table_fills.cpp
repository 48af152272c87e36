// The stand-alone fills of the work tables: each rewrites its tables with
// the values Alloc_Strf_Tables and Calc_Strf_List gave, bit for bit; the
// operator sums zeroed over their whole extent first; tables that do not
// fit the arguments left untouched and reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/strf_fixture.h"

using namespace qv;
using namespace qv::optimisation_sf;

namespace {

// The file is read at the first call and kept for the whole run, so the fixture references the
// tests hold stay valid.
const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}

// Compares bytes, not values: a NaN equals the same NaN, and -0.0 differs from 0.0, which == would
// let pass. The sizes are compared first, so memcmp cannot read past the shorter vector.
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Overwrites the elements but keeps the size, so the tables still fit the arguments and a fill has
// no reason to refuse them.
template <class T>
void scribble(std::vector<T>& v, T x) {
  for (auto& e : v) e = x;
}

TEST(TableFills, RefillTheValuesOfTheListCalculation) {
  for (const char* name : {"aniso_P212121_Cu", "bench_P21c_50", "origin1_Pnnn", "GaAs_F-43m_Cu"}) {
    SCOPED_TRACE(name);
    const auto& f = reference().fixture(name);
    const auto g = strf_test::group_of(f.group);
    auto refl = f.refl;
    Alloc_Strf_Tables(refl, f.atoms, g, std::string_view(f.radiation), f.wavelength);
    // The sums Aj_h and Bj_h hold zeros after allocation alone; this calculation gives them the
    // values that are copied next.
    Calc_Strf_List(f.atoms, g, refl, std::string_view(f.radiation), f.wavelength);
    ASSERT_FALSE(Strf_Error_State.flag);
    // A full copy, while t refers to the live tables: scribbling through t leaves the expected
    // values alone.
    const Strf_Work_Tables_Type want = Strf_Work_Tables;
    Strf_Work_Tables_Type& t = Strf_Work_Tables;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    scribble(t.HR, reflections::Hkl{9, 9, 9});
    scribble(t.HTR, nan);
    // Planes start N_Ref8 entries apart, and the comparison below covers the first N_Ref of each;
    // the padding may keep this pattern.
    scribble(t.Op_Planes, 0x5a5a5a5au);
    Fill_HR_HTR_Tables(refl, g);
    EXPECT_FALSE(Strf_Error_State.flag);
    EXPECT_TRUE(same_bits(t.HR, want.HR));
    EXPECT_TRUE(same_bits(t.HTR, want.HTR));
    // The lane copies, past the padding of each plane.
    for (std::size_t p = 0; p < t.Op_Planes.size(); p += std::size_t(t.N_Ref8))
      EXPECT_EQ(std::memcmp(&t.Op_Planes[p], &want.Op_Planes[p], std::size_t(t.N_Ref) * 4), 0) << p;
    // The first operator is the identity: HR = h and HTR = 0.
    for (int r = 1; r <= t.N_Ref; ++r) {
      // op_at counts operators and reflections from 1, the Ref vector from 0.
      EXPECT_EQ(t.HR[t.op_at(1, r)], refl.Ref[std::size_t(r - 1)].H);
      EXPECT_EQ(t.HTR[t.op_at(1, r)], 0.0f);
    }

    scribble(t.TOCC, nan);
    Fill_TOCC_Table(refl, f.atoms);
    EXPECT_FALSE(Strf_Error_State.flag);
    EXPECT_TRUE(same_bits(t.TOCC, want.TOCC));

    // A fill that added to the old contents without zeroing them would keep the NaN, since NaN
    // plus a number is NaN.
    scribble(t.Aj_h, nan);
    scribble(t.Bj_h, nan);
    Fill_Aj_Bj_Tables(refl.NRef, f.atoms, g);
    EXPECT_FALSE(Strf_Error_State.flag);
    EXPECT_TRUE(same_bits(t.Aj_h, want.Aj_h));
    EXPECT_TRUE(same_bits(t.Bj_h, want.Bj_h));
    if (g.Centrosymmetry == 2) {
      for (float b : t.Bj_h) ASSERT_EQ(b, 0.0f);
    }

    // Fewer reflections: those filled, the rest zero.
    for (const int n : {0, 5, -3}) {
      scribble(t.Aj_h, nan);
      scribble(t.Bj_h, nan);
      // The count passed here may be smaller than the tables' own, and a negative one acts as 0; a
      // larger one is refused, as the next test shows.
      Fill_Aj_Bj_Tables(n, f.atoms, g);
      EXPECT_FALSE(Strf_Error_State.flag);
      // The atoms of one reflection lie together, so the filled part is a leading block: 5
      // reflections of 4 atoms fill entries 0 to 19. The maximum is taken before the cast, as -3
      // would turn into a huge unsigned count.
      const std::size_t filled = static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(t.N_At);
      for (std::size_t e = 0; e < t.Aj_h.size(); ++e) {
        ASSERT_EQ(std::memcmp(&t.Aj_h[e], e < filled ? &want.Aj_h[e] : &(const float&)0.0f, 4), 0) << n << " " << e;
        ASSERT_EQ(std::memcmp(&t.Bj_h[e], e < filled ? &want.Bj_h[e] : &(const float&)0.0f, 4), 0) << n << " " << e;
      }
    }
  }
}

TEST(TableFills, RefuseTablesThatDoNotFit) {
  const auto& f = reference().fixture("aniso_P212121_Cu");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  Calc_Strf_List(f.atoms, g, refl, "XRA", f.wavelength);
  const Strf_Work_Tables_Type before = Strf_Work_Tables;
  auto fewer_atoms = f.atoms;
  // Only the count changes, the atom records stay; the refusal therefore has to come from
  // comparing N_Atoms with the tables. The same holds for NRef below.
  fewer_atoms.N_Atoms -= 1;
  auto fewer_refl = refl;
  fewer_refl.NRef -= 1;
  const auto other_group = strf_test::group_of("P 1 21 1");
  // Compares with the one snapshot taken after the calculation, so a refused fill that wrote
  // anything also fails the checks that follow it.
  const auto check = [&](const char* what) {
    EXPECT_TRUE(Strf_Error_State.flag) << what;
    EXPECT_EQ(Strf_Error_State.message.trimmed(), "Structure-factor tables do not match the lists") << what;
    const Strf_Work_Tables_Type& t = Strf_Work_Tables;
    EXPECT_TRUE(same_bits(t.HR, before.HR) && same_bits(t.HTR, before.HTR) && same_bits(t.TOCC, before.TOCC) &&
                same_bits(t.Aj_h, before.Aj_h) && same_bits(t.Bj_h, before.Bj_h))
        << what;
  };
  Fill_HR_HTR_Tables(fewer_refl, g);
  check("HR, HTR: fewer reflections");
  Fill_HR_HTR_Tables(refl, other_group);
  check("HR, HTR: another operator count");
  Fill_TOCC_Table(refl, fewer_atoms);
  check("TOCC: fewer atoms");
  Fill_TOCC_Table(fewer_refl, f.atoms);
  check("TOCC: fewer reflections");
  // One reflection too many is enough for a refusal, because the fill would need N_At entries
  // beyond the end of the sums.
  Fill_Aj_Bj_Tables(refl.NRef + 1, f.atoms, g);
  check("Aj, Bj: more reflections than the tables");
  Fill_Aj_Bj_Tables(refl.NRef, fewer_atoms, g);
  check("Aj, Bj: fewer atoms");
  Fill_Aj_Bj_Tables(refl.NRef, f.atoms, other_group);
  check("Aj, Bj: another operator count");
}

}  // namespace
