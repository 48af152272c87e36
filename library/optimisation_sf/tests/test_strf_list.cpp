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

static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

void* operator new(std::size_t n) {
  if (counting) ++allocations;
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

std::optional<std::string_view> code_of(const Fixture& f) { return std::string_view(f.radiation); }

struct Agreement {
  double worst = 0, rms = 0, phase = 0, ab = 0;
};

// |F| relative where |F| >= 10 % of the largest (worst) and over >= 1 %
// (rms); phases where >= 10 %; A and B against the largest |F|.
Agreement agreement(const Fixture& f, const reflections::Hkl_Reflection_List_Type& got) {
  double max_f = 0;
  for (const auto& F : f.F) max_f = std::max(max_f, std::abs(F));
  Agreement a;
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < f.F.size(); ++i) {
    const auto& r = got.Ref[i];
    const double want = std::abs(f.F[i]);
    a.ab = std::max({a.ab, std::fabs(r.F_Real - f.F[i].real()) / max_f, std::fabs(r.F_Imag - f.F[i].imag()) / max_f});
    if (want < 0.01 * max_f) continue;
    const double rel = std::fabs(r.Fc - want) / want;
    sum += rel * rel;
    ++n;
    if (want < 0.1 * max_f) continue;
    a.worst = std::max(a.worst, rel);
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
    if (std::getenv("QV_SHOW") || ::testing::Test::HasFailure()) {
      std::printf("%-20s worst %.2e rms %.2e phase %.2e ab %.2e\n", f.name.c_str(), a.worst, a.rms, a.phase, a.ab);
    }
  }
}

}  // namespace
