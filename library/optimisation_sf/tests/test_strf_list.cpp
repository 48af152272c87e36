// Structure factors of reflection lists against cctbx's direct summation and
// numpy's Mott-Bethe sum; the edge cases of the sums; the refresh of a few
// atoms against a fresh calculation, bit for bit; the refusals; no heap
// allocation per call; the two builds of the loops; the error state per
// thread.

// This program replaces operator new and delete (malloc and free underneath)
// to count allocations; GCC takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/strf_fixture.h"

using namespace qv;
using namespace qv::optimisation_sf;
using strf_test::Fixture;

// Checks calculated structure factors against reference values, and refreshed ones against a
// second, full calculation. A typical test copies a fixture's reflection list, lets Calc_Strf_List
// fill the copy and the shared Strf_Work_Tables, then passes both to Refresh_Strf_List with a few
// changed atoms. The order matters: a refresh works from the tables of the last calculation and is
// refused if they do not fit its lists. Strf_Error_State tells after a call whether it was
// refused. The counter below is fed by the replaced operator new and read by a single test.
static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

// Counts only while `counting` is set, so the set-up of a test stays out of the total. malloc(0)
// may return null, which would look like exhausted memory here, hence at least 1 byte is
// requested. The default array form of new calls this one, so vectors and arrays are counted as
// well.
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The blocks come from malloc above, so both forms of delete have to hand them to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Loaded at the first call and shared by the tests after that. It is const, so a test copies a
// fixture's list before anything writes to it.
const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}

// The view points into the fixture's own string, so the fixture must outlive it. The optional is
// always filled: an empty string would be passed as a code, not as an absent one.
std::optional<std::string_view> code_of(const Fixture& f) { return std::string_view(f.radiation); }

// `worst` and `rms` are relative errors, `phase` is in degrees, and `ab` is a fraction of the
// largest reference |F|.
struct Agreement {
  double worst = 0, rms = 0, phase = 0, ab = 0;
};

// |F| relative where |F| >= 10 % of the largest (worst) and over >= 1 %
// (rms); phases where >= 10 %; A and B against the largest |F|.
Agreement agreement(const Fixture& f, const reflections::Hkl_Reflection_List_Type& got) {
  // The scale comes from the reference values, not from the results under test; at least one of
  // them must be nonzero, as it is a divisor below.
  double max_f = 0;
  for (const auto& F : f.F) max_f = std::max(max_f, std::abs(F));
  Agreement a;
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < f.F.size(); ++i) {
    const auto& r = got.Ref[i];
    const double want = std::abs(f.F[i]);
    // Taken before the cut-offs, so even the weakest reflections are held to an absolute limit.
    a.ab = std::max({a.ab, std::fabs(r.F_Real - f.F[i].real()) / max_f, std::fabs(r.F_Imag - f.F[i].imag()) / max_f});
    // Relative errors of very weak reflections say little, as a tiny absolute error makes them
    // large. With a largest |F| of 200, those below 2 stop here, those from 2 to 20 enter only the
    // rms, and those from 20 up also enter `worst` and `phase`.
    if (want < 0.01 * max_f) continue;
    const double rel = std::fabs(r.Fc - want) / want;
    sum += rel * rel;
    ++n;
    if (want < 0.1 * max_f) continue;
    a.worst = std::max(a.worst, rel);
    // Brings arg from radians to degrees and compares on the circle. A phase of 359.9 against 0.1
    // differs by 359.8, which the next line turns into 0.2; 350 against -10 gives 360, which fmod
    // takes to 0.
    double dp = std::fmod(std::fabs(r.Phase - std::arg(f.F[i]) * 57.29577951308232), 360.0);
    a.phase = std::max(a.phase, std::min(dp, 360.0 - dp));
  }
  a.rms = std::sqrt(sum / std::max(n, 1));
  return a;
}

// The fixture's tables and structure factors, into `refl`.
void calculate(const Fixture& f, const symmetry::SpaceGroup_Type& g, reflections::Hkl_Reflection_List_Type& refl) {
  Alloc_Strf_Tables(refl, f.atoms, g, code_of(f), f.wavelength);
  ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
  Calc_Strf_List(f.atoms, g, refl, code_of(f), f.wavelength);
  ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
}

TEST(StrfList, AgreesWithCctbxDirectSummationAndTheMottBetheSum) {
  for (const Fixture& f : reference().fixtures) {
    const auto g = strf_test::group_of(f.group);
    auto refl = f.refl;
    calculate(f, g, refl);
    const Agreement a = agreement(f, refl);
    EXPECT_LT(a.worst, 1e-5) << f.name;
    EXPECT_LT(a.rms, 1e-5) << f.name;
    EXPECT_LT(a.phase, 0.01) << f.name;
    EXPECT_LT(a.ab, 1e-5) << f.name;
    // HasFailure covers the whole test so far: after the first failing fixture, the figures of the
    // later ones are printed too, for comparison.
    if (::testing::Test::HasFailure()) {
      std::printf("%-20s worst %.2e rms %.2e phase %.2e ab %.2e\n", f.name.c_str(), a.worst, a.rms, a.phase, a.ab);
    }
  }
}

// ---- Edge cases of the sums -------------------------------------------------------

TEST(StrfList, EdgeCases) {
  const Fixture& mono = reference().fixture("neutron_P21c");
  const auto p21c = strf_test::group_of("P 1 21/c 1");
  {  // No atoms: every reflection 0 with phase 0.
    atoms::Atom_Site_List_Type none;
    auto refl = mono.refl;
    // The 7s show that the zeros below are written by the call and not left over from the input.
    for (auto& r : refl.Ref) r.Fc = r.Phase = r.F_Real = r.F_Imag = 7.0f;
    Calc_Strf_List(none, p21c, refl, "XRA");
    EXPECT_FALSE(Strf_Error_State.flag);
    for (const auto& r : refl.Ref) {
      EXPECT_EQ(r.Fc, 0.0f);
      EXPECT_EQ(r.Phase, 0.0f);
      EXPECT_EQ(r.F_Real, 0.0f);
      EXPECT_EQ(r.F_Imag, 0.0f);
    }
  }
  {  // No reflections: nothing to write, no error.
    reflections::Hkl_Reflection_List_Type empty;
    Calc_Strf_List(mono.atoms, p21c, empty, "NUC");
    EXPECT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
    // The tables are set up for the empty list as well: no reflections, but still the five atoms.
    EXPECT_EQ(Strf_Work_Tables.N_Ref, 0);
    EXPECT_EQ(Strf_Work_Tables.N_At, 5);
  }
  {  // Neutrons, centre at the origin: phases 0 or 180, B = 0; F = 0 has phase 0.
    auto refl = mono.refl;
    Calc_Strf_List(mono.atoms, p21c, refl, "NUC");
    int signs[2] = {0, 0};
    for (const auto& r : refl.Ref) {
      EXPECT_TRUE(r.Phase == 0.0f || r.Phase == 180.0f) << r.Phase;
      EXPECT_EQ(r.F_Imag, 0.0f);
      EXPECT_EQ(r.Fc, std::fabs(r.F_Real));
      // The comparison serves as index: 0 counts phase 0, and 1 counts phase 180. Both must occur,
      // or the checks above would pass without ever meeting a negative sum.
      ++signs[r.Phase == 180.0f];
    }
    EXPECT_GT(signs[0], 0);
    EXPECT_GT(signs[1], 0);
    // With no occupancy each sum vanishes, and a zero of either sign must not be given phase 180.
    auto empty_site = mono.atoms;
    for (auto& a : empty_site.Atoms) a.Occ = 0.0f;
    Calc_Strf_List(empty_site, p21c, refl, "NUC");
    for (const auto& r : refl.Ref) {
      EXPECT_EQ(r.Fc, 0.0f);
      EXPECT_EQ(r.Phase, 0.0f);
    }
  }
  {  // Only the thermal type "aniso" takes the betas: "ANISO" and "isotr" do not.
    auto plain = mono.atoms;
    // The comma puts both assignments into the loop body. Clearing U makes this the result without
    // any betas, against which the three types are measured.
    for (auto& a : plain.Atoms) a.Thermal_Type = "isotr", a.U = {};
    auto want = mono.refl;
    Calc_Strf_List(plain, p21c, want, "NUC");
    for (const char* type : {"ANISO", "isotr", "aniso"}) {
      auto typed = plain;
      for (auto& a : typed.Atoms) a.Thermal_Type = type, a.U = {0.004f, 0.003f, 0.002f, 0.0005f, 0.0f, 0.0f};
      auto got = mono.refl;
      Calc_Strf_List(typed, p21c, got, "NUC");
      bool same = true;
      for (std::size_t i = 0; i < got.Ref.size(); ++i) same = same && got.Ref[i].F_Real == want.Ref[i].F_Real;
      // Checks both directions: "ANISO" and "isotr" must leave the sums as they were in spite of
      // the U values, while "aniso" must change them. F_Real is enough, since F_Imag is 0 for this
      // fixture.
      EXPECT_EQ(same, std::string(type) != "aniso") << type;
    }
  }
  {  // A group without operators sums nothing.
    auto bare = p21c;
    bare.Num_Reduced_Ops = 0;
    auto refl = mono.refl;
    Calc_Strf_List(mono.atoms, bare, refl, "NUC");
    EXPECT_EQ(Strf_Work_Tables.N_Op, 0);
    for (const auto& r : refl.Ref) EXPECT_EQ(r.Fc, 0.0f);
    const int one[] = {1};
    // The tables now belong to the group without operators, so the refresh is accepted and has to
    // give zeros again.
    Refresh_Strf_List(refl, mono.atoms, bare, one, 1, "CO", "NUC");
    EXPECT_FALSE(Strf_Error_State.flag);
    for (const auto& r : refl.Ref) EXPECT_EQ(r.Fc, 0.0f);
  }
}

// Non-finite and huge coordinates give finite sums (their turns are 0),
// never a trap or a read outside the tables.
TEST(StrfList, NonFiniteCoordinatesGiveFiniteSums) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto g = strf_test::group_of(f.group);
  auto wild = f.atoms;
  wild.Atoms[0].X = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -std::numeric_limits<float>::infinity()};
  // Finite, but above 2147483647, the largest 32-bit integer, so converting it directly to such an
  // integer would be undefined.
  wild.Atoms[1].X[2] = 3e9f;
  auto refl = f.refl;
  Calc_Strf_List(wild, g, refl, "XRA", f.wavelength);
  for (const auto& r : refl.Ref) EXPECT_TRUE(std::isfinite(r.Fc) && std::isfinite(r.Phase));
  const int moved[] = {1, 2};
  // Atoms 1 and 2 are the two with wild coordinates, so the refresh has to cope with the same
  // values as the full sum.
  Refresh_Strf_List(refl, wild, g, moved, 2);
  for (const auto& r : refl.Ref) EXPECT_TRUE(std::isfinite(r.Fc) && std::isfinite(r.Phase));
}

// ---- Refresh ----------------------------------------------------------------------

bool same_results(const reflections::Hkl_Reflection_List_Type& a, const reflections::Hkl_Reflection_List_Type& b) {
  for (std::size_t i = 0; i < a.Ref.size(); ++i) {
    const auto &x = a.Ref[i], &y = b.Ref[i];
    // Gathers just the four results into plain arrays, so neither padding nor the other fields of
    // a reflection enter the comparison.
    const float u[4] = {x.Fc, x.Phase, x.F_Real, x.F_Imag}, v[4] = {y.Fc, y.Phase, y.F_Real, y.F_Imag};
    // Compares bits, not values: 0.0 and -0.0 count as different here, though == would take them
    // as equal.
    if (std::memcmp(u, v, sizeof u) != 0) return false;
  }
  return true;
}

// Every fourth atom anisotropic, so that both kinds move.
atoms::Atom_Site_List_Type with_betas(atoms::Atom_Site_List_Type atoms) {
  // The list is passed by value, so the fixture itself keeps its thermal types.
  for (std::size_t i = 0; i < atoms.Atoms.size(); i += 4) {
    atoms.Atoms[i].Thermal_Type = "aniso";
    atoms.Atoms[i].U = {0.004f, 0.003f, 0.002f, 0.0007f, -0.0004f, 0.0002f};
  }
  return atoms;
}

TEST(StrfRefresh, EqualsAFreshCalculationBitForBit) {
  struct Case {
    const char* fixture;
    bool betas;
  };
  const Case cases[] = {{"bench_P21c_50", true},      {"bench_Fm-3m_50", true}, {"aniso_P212121_Cu", false},
                        {"origin1_Pnnn", false},      {"neutron_P21c", false},  {"electron_P21c", true}};
  for (const Case& c : cases) {
    const Fixture& f = reference().fixture(c.fixture);
    const auto g = strf_test::group_of(f.group);
    const auto start = c.betas ? with_betas(f.atoms) : f.atoms;
    const int n_at = start.N_Atoms;
    Alloc_Strf_Tables(f.refl, start, g, code_of(f), f.wavelength);
    ASSERT_FALSE(Strf_Error_State.flag) << c.fixture;
    for (int count : {1, 2, 10}) {
      for (const char* mode : {"CO", "th", "Coord"}) {
        std::vector<int> moved;
        // Numbers count from 1. With 50 atoms the list runs 2, 5, 8 and so on, and atom 5, at
        // index 4, is anisotropic in the lists with betas. With 5 atoms it runs 2, 5, 3, 1, 4 and
        // then repeats, so ten entries name each atom twice.
        for (int k = 0; k < count; ++k) moved.push_back((3 * k + 1) % n_at + 1);  // may repeat in small lists
        auto refl = f.refl;
        Calc_Strf_List(start, g, refl, code_of(f), f.wavelength);
        auto changed = start;
        for (int o : moved) {
          auto& a = changed.Atoms[std::size_t(o - 1)];
          // Only "th" begins with a small t; "CO" and "Coord" take the other branch. Each branch
          // changes just what its mode has to pick up, since the fresh calculation sees every
          // change.
          if (mode[0] == 't') {
            a.Biso = a.Biso * 1.7f + 0.3f;
            a.Occ *= 0.75f;
          } else {
            a.X = {a.X[0] + 0.0137f, a.X[1] - 0.211f, a.X[2] + 0.05f};
            // Counts only for "aniso" atoms; for those a coordinate refresh has to follow the new
            // betas too, or the comparison below fails.
            a.U[0] *= 1.5f;
          }
        }
        Refresh_Strf_List(refl, changed, g, moved, count, mode, code_of(f));
        ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
        // Starts from the fixture's list, so nothing of the refreshed one can carry over.
        auto fresh = f.refl;
        Calc_Strf_List(changed, g, fresh, code_of(f), f.wavelength);
        EXPECT_TRUE(same_results(refl, fresh)) << c.fixture << " " << count << " atoms, mode " << mode;
      }
    }
  }
}

TEST(StrfRefresh, ModesCountsAndRepeats) {
  const Fixture& f = reference().fixture("bench_P21c_50");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  Calc_Strf_List(f.atoms, g, refl);
  // A copy, as the calls below work on the shared tables themselves.
  const Strf_Work_Tables_Type before = Strf_Work_Tables;
  const auto first = refl;
  auto moved = f.atoms;
  moved.Atoms[6].X[0] += 0.1f;
  // Both position and Biso differ, so a mode wrongly accepted would show up in the tables.
  moved.Atoms[6].Biso += 1.0f;
  const int seven[] = {7, 7};
  // No atom, or a mode that is neither "CO" nor "TH": no table changes, the
  // same final sums.
  for (const auto& [count, mode] : {std::pair{0, "CO"}, std::pair{2, "XX"}, std::pair{2, "C"}}) {
    Refresh_Strf_List(refl, moved, g, seven, count, mode);
    EXPECT_EQ(Strf_Work_Tables.Aj_h, before.Aj_h) << mode;
    EXPECT_EQ(Strf_Work_Tables.Bj_h, before.Bj_h) << mode;
    EXPECT_EQ(Strf_Work_Tables.TOCC, before.TOCC) << mode;
    EXPECT_TRUE(same_results(refl, first)) << mode;
  }
  // An atom listed twice: as listed once.
  auto once = first, twice = first;
  // Needs no new calculation first: the ignored calls above have left the tables in their starting
  // state.
  Refresh_Strf_List(once, moved, g, seven, 1);
  const auto sums_once = Strf_Work_Tables.Aj_h;
  // Puts the tables back to the starting atoms, so that the double listing sets out from the same
  // state as the single one.
  Calc_Strf_List(f.atoms, g, twice);
  Refresh_Strf_List(twice, moved, g, seven, 2);
  EXPECT_EQ(Strf_Work_Tables.Aj_h, sums_once);
  EXPECT_TRUE(same_results(once, twice));
  // Without this, a refresh that did nothing would pass the comparison above.
  EXPECT_FALSE(same_results(once, first));
  // The same position again: the structure factors of the start.
  Refresh_Strf_List(twice, f.atoms, g, seven, 1, std::nullopt);
  // The moved atom is back, which also shows that an absent mode does refresh.
  EXPECT_TRUE(same_results(twice, first));
}

// ---- Refusals ----------------------------------------------------------------------

TEST(StrfList, RefusesUnknownCodesForeignListsAndAtomsOutside) {
  const Fixture& f = reference().fixture("bench_P21c_5");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  // Leaves X-ray tables for this list and group; the refresh and sum cases below are refused
  // against them.
  Calc_Strf_List(f.atoms, g, refl);
  const auto good = refl;
  const int one[] = {1};
  struct Case {
    const char* what;
    std::function<void(reflections::Hkl_Reflection_List_Type&)> call;
    const char* message;
  };
  auto shorter = f.refl;
  // Only the count drops while Ref keeps its length, so the mismatch has to be found from NRef.
  shorter.NRef -= 1;
  const Case cases[] = {
      {"calc, X-rays", [&](auto& r) { Calc_Strf_List(f.atoms, g, r, " X-rays"); }, "Unknown radiation code: X-rays"},
      {"refresh, blank code", [&](auto& r) { Refresh_Strf_List(r, f.atoms, g, one, 1, "CO", "  "); },
       "Unknown radiation code: "},
      {"refresh, a shorter list", [&](auto&) { Refresh_Strf_List(shorter, f.atoms, g, one, 1); },
       "Structure-factor tables do not match the lists"},
      {"refresh, another group", [&](auto& r) { Refresh_Strf_List(r, f.atoms, strf_test::group_of("P 21 21 21"), one, 1); },
       "Structure-factor tables do not match the lists"},
      {"sum, a shorter list", [&](auto&) { Sum_Strf_Xray(shorter, f.atoms, 2); },
       "Structure-factor tables do not match the lists"},
      {"refresh, X-ray tables read as neutrons", [&](auto& r) { Refresh_Strf_List(r, f.atoms, g, one, 1, "CO", "NUC"); },
       "Structure-factor tables do not match the lists"},
  };
  for (const Case& c : cases) {
    c.call(refl);
    EXPECT_TRUE(Strf_Error_State.flag) << c.what;
    // The expected text loses its trailing blanks just as the message does: for the blank code,
    // "Unknown radiation code: " is compared without its last space.
    EXPECT_EQ(Strf_Error_State.message.trimmed(), std::string_view(c.message).substr(0, std::string_view(c.message).find_last_not_of(' ') + 1)) << c.what;
    EXPECT_TRUE(same_results(refl, good)) << c.what;
  }
  // Atom numbers outside 1..n_at are skipped and named; the others are refreshed.
  auto moved = f.atoms;
  moved.Atoms[1].X[1] += 0.2f;
  const int listed[] = {0, 2, 6, -3};
  // Still builds on the tables of the first calculation, so it also shows that the refused calls
  // left them intact. Atom 2 is refreshed although the flag is set, and the message names the
  // first bad number, 0.
  Refresh_Strf_List(refl, moved, g, listed, 4);
  EXPECT_TRUE(Strf_Error_State.flag);
  EXPECT_EQ(Strf_Error_State.message.trimmed(), "Atom number outside the list in Refresh_Strf_List: 0");
  auto fresh = f.refl;
  Calc_Strf_List(moved, g, fresh);
  // A call that succeeds clears the flag left by the one before.
  EXPECT_FALSE(Strf_Error_State.flag);
  EXPECT_TRUE(same_results(refl, fresh));
}

// Tables built for another radiation are made anew by Calc_Strf_List: the
// neutron sums never read X-ray terms.
TEST(StrfList, ReallocatesForAnotherRadiation) {
  const Fixture& f = reference().fixture("neutron_P212121");
  const auto g = strf_test::group_of(f.group);
  for (const char* first : {"XRA", "ELE"}) {
    Alloc_Strf_Tables(f.refl, f.atoms, g, first);
    ASSERT_FALSE(Strf_Error_State.flag) << first;
    auto refl = f.refl;
    Calc_Strf_List(f.atoms, g, refl, "NUC");
    EXPECT_FALSE(Strf_Error_State.flag) << first;
    EXPECT_LT(agreement(f, refl).worst, 1e-5) << first;
  }
}

// Tables of another list are made anew by Calc_Strf_List, not read past their ends.
TEST(StrfList, ReallocatesForListsOfAnotherSize) {
  const Fixture& big = reference().fixture("scale_P21c_200");
  const Fixture& small = reference().fixture("bench_P21c_200");
  const auto g = strf_test::group_of(big.group);
  auto refl = small.refl;
  calculate(small, g, refl);
  ASSERT_EQ(Strf_Work_Tables.N_Ref, 500);
  auto longer = big.refl;
  Calc_Strf_List(big.atoms, g, longer);
  EXPECT_EQ(Strf_Work_Tables.N_Ref, 1250);
  const Agreement a = agreement(big, longer);
  EXPECT_LT(a.worst, 1e-5);
  auto fewer = big.atoms;
  // The vector keeps its length; the size of the tables must follow N_Atoms.
  fewer.N_Atoms = 150;
  Calc_Strf_List(fewer, g, longer);
  EXPECT_EQ(Strf_Work_Tables.N_At, 150);
}

// ---- What a call costs --------------------------------------------------------------

TEST(StrfList, NoHeapAllocationPerCall) {
  const Fixture& f = reference().fixture("aniso_P212121_Cu");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  // Builds the tables before counting starts; the calls below must then find them fitting and
  // reuse them.
  calculate(f, g, refl);
  const int listed[] = {2, 3};
  allocations = 0;
  counting = true;
  Calc_Strf_List(f.atoms, g, refl, "XRA", f.wavelength);
  Refresh_Strf_List(refl, f.atoms, g, listed, 2, "CO", "XRA");
  Refresh_Strf_List(refl, f.atoms, g, listed, 2, "TH", "XRA");
  // Switched off before the check, as the test library may allocate for itself.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

TEST(StrfList, BaseAndAvx2BuildsGiveTheSameBits) {
  if (!Use_AVX2_Sums(true)) GTEST_SKIP() << "no AVX2 on this processor";
  for (const char* name : {"aniso_P212121_Cu", "bench_Fm-3m_50", "neutron_P21c"}) {
    const Fixture& f = reference().fixture(name);
    const auto g = strf_test::group_of(f.group);
    reflections::Hkl_Reflection_List_Type out[2] = {f.refl, f.refl};
    const int listed[] = {1, 2};
    for (int wide = 0; wide < 2; ++wide) {
      Use_AVX2_Sums(wide == 1);
      // Made anew after each switch, so the second build does not inherit the refreshed tables of
      // the first.
      Alloc_Strf_Tables(f.refl, f.atoms, g, code_of(f), f.wavelength);
      Calc_Strf_List(f.atoms, g, out[wide], code_of(f));
      auto moved = f.atoms;
      moved.Atoms[0].X[2] += 0.3f;
      Refresh_Strf_List(out[wide], moved, g, listed, 2, "CO", code_of(f));
    }
    EXPECT_TRUE(same_results(out[0], out[1])) << name;
  }
  // The choice outlasts this test, so the wide loops are turned on again for those that follow.
  Use_AVX2_Sums(true);
}

TEST(StrfList, ErrorStateIsPerThread) {
  const Fixture& f = reference().fixture("bench_P21c_5");
  const auto g = strf_test::group_of(f.group);
  auto refl = f.refl;
  Calc_Strf_List(f.atoms, g, refl);
  ASSERT_FALSE(Strf_Error_State.flag);
  std::thread([&] {
    auto mine = f.refl;
    Calc_Strf_List(f.atoms, g, mine, "neutrons?");  // "NEU": a valid code
    EXPECT_FALSE(Strf_Error_State.flag);
    Calc_Strf_List(f.atoms, g, mine, "gamma");
    EXPECT_TRUE(Strf_Error_State.flag);
  }).join();
  // The last call in the other thread was refused, yet the flag here must still be that of this
  // thread's own calculation.
  EXPECT_FALSE(Strf_Error_State.flag);
}

}  // namespace
