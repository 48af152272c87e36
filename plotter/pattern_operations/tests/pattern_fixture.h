// What the tests of the commands share: the headless kit with this folder's
// dialogs and a main window, an empty plotter state, and profiles put into
// the list directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/pattern_operations/resources.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/state_reset.h"

namespace pattern_test {

namespace ps = qv::plot_state;

// The runs that show each check able to fail set PATTERN_OPS_PERTURB: every
// expected value passed through want() is then moved (a number by one, a
// flag turned over, a text lengthened, the last element of a list moved),
// and none of the tests of such a run may pass.
inline bool Perturbed_Expectations() {
  static const bool on = std::getenv("PATTERN_OPS_PERTURB") != nullptr;
  return on;
}

template <class T>
T moved(T v) {
  if constexpr (std::is_same_v<T, bool>) {
    return !v;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(v + 1);
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return std::string(v) + "~";
  } else if constexpr (requires { v.first; v.second; }) {
    v.second = moved(v.second);
    return v;
  } else {
    if (v.empty()) v.resize(1);
    else v.back() = moved(v.back());
    return v;
  }
}

template <class T>
T want(T v) {
  return Perturbed_Expectations() ? moved(std::move(v)) : v;
}
inline std::string want(const char* v) { return want(std::string(v)); }

// Each test works in a scratch folder of its own (the commands write
// "serapont-2006.eff" in the working directory, and the tests of one
// program may run at the same time).
struct Commands : ::testing::Test {
  qv::guikit_session::test::Harness h{pattern_operations_resources()};
  std::filesystem::path home, scratch;
  void SetUp() override {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    home = std::filesystem::current_path();
    scratch = home / ("scratch_" + std::string(t->test_suite_name()) + "_" + t->name());
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directory(scratch);
    std::filesystem::current_path(scratch);
    ps::Reset_Plot_State();
    qv::guikit::open_main_window("Serapont-2006", 800, 600);
    ps::Plot_Mode = "multi";
  }
  void TearDown() override {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
  }
};

// Appends a profile of the given type and file name with x and y; the
// variances, when given, as the pattern readers store them.
inline int add_profile(std::string_view name, std::string_view type, std::vector<float> x, std::vector<float> y,
                       std::vector<float> var = {}) {
  const int k = ++ps::nperfiles;
  auto& p = ps::Profile_Pattern(k);
  auto& info = ps::Profile_Info(k);
  p = ps::Diffraction_Pattern_Type{};
  info = ps::Profile_Info_Type{};
  p.npts = static_cast<int>(x.size());
  p.x = std::move(x);
  p.y = std::move(y);
  p.has_x = p.has_y = true;
  if (!var.empty()) {
    p.sigma = std::move(var);
    p.has_sigma = true;
  }
  p.title = "title of " + std::string(name);
  p.scat_var = "2theta";
  info.profile_file = name;
  info.origin = type;
  return k;
}

inline std::vector<float> grid(int n, float x0 = 10.0f, float step = 0.05f) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = x0 + step * static_cast<float>(i);
  return x;
}

}  // namespace pattern_test
