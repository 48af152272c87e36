// One least-squares cycle of a constant-wavelength pattern in the general
// mode (and, side by side, in the optimised and pseudo-Voigt modes), on a
// job built in memory: 20 000 points (5 to 125 degrees, step
// 0.006), about 2 000 reflections of an orthorhombic phase, profile 7 with
// the asymmetry below 40 degrees (and a profile 5 variant), a polynomial
// background, 100 and 300 refined parameters. A stand-in kernel gives each
// reflection a deterministic F^2 and dense fixed structure derivatives.
// Benchmarks: the whole cycle, and its parts (reflection preparation, the
// point pass without and with the normal equations, the inversion), and the
// accumulation of VX and the RJAC triangle alone from 20 000 x NPAR
// derivatives (for compare_profile_numpy.py). The cycle's results are
// hashed (YC, VX, the RJAC triangle before the solution, the shifts): a hash
// other than the committed one fails the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "refinement/cycle/background.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/normal_equations.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int Npts = 20000, Stand_In_Jbt = 7;
constexpr int First_Structure = 20;  // parameters 20.. are the stand-in's
int structure_params = 0;

// F^2 and dense structure derivatives that depend on hkl only.
void stand_in_kernel(int, int i, int, const float h[3], float, float& F2, float& magnetic) {
  magnetic = 0.0f;
  const int hk = static_cast<int>(h[0]) * 31 + static_cast<int>(h[1]) * 17 + static_cast<int>(h[2]) * 7;
  F2 = 100.0f + static_cast<float>((hk % 97 + 97) % 97);
  auto& D = dimensions::Refinement_Arrays.DERIV;
  (void)i;
  for (int q = 0; q < structure_params; ++q) {
    std::uint32_t x = static_cast<std::uint32_t>(hk) * 2654435761u ^ static_cast<std::uint32_t>(q + 1) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    D(First_Structure + q) += F2 * 1.0e-3f * (static_cast<float>(x & 1023u) / 512.0f - 1.0f);
  }
}

struct Job {
  int npar = 0, nref = 0, npr = 7;
  std::vector<float> truth;
};

void build(Job& job, int npar, int npr) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  // The reflections of an orthorhombic cell with 2 theta below 125.
  const float a = 11.2f, b = 13.7f, c = 16.1f, lambda = 1.5406f;
  std::vector<std::array<int, 3>> hkl;
  const float smax = 2.0f * std::sin(62.5f * 0.017453292f) / lambda;
  for (int h = 0; h <= 20; ++h)
    for (int k = 0; k <= 25; ++k)
      for (int l = 0; l <= 30; ++l) {
        if (h + k + l == 0) continue;
        const float s = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
        if (s < smax && 2.0f * std::asin(lambda * s / 2) * 57.29578f > 5.5f) hkl.push_back({h, k, l});
      }
  hkl.resize(std::min<std::size_t>(hkl.size(), 2000));
  job.nref = static_cast<int>(hkl.size());
  job.npar = npar;
  job.npr = npr;
  tables::Run_Dimensions = {Npts, job.nref, npar, 2024, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& J = tables::Job_Controls;
  J.Nph = 1;
  J.Number_Of_Refined_Parameters = npar;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 0;
  P.Job = 0;
  P.Lambda1 = P.Lambda2 = lambda;
  P.Thmin = 5.0f;
  P.Step = 0.006f;
  P.Thmax = 5.0f + 0.006f * (Npts - 1);
  P.Npts = Npts;
  P.Step_Const = true;
  P.Wdt = 8.0f;
  P.AsyLim = 40.0f;
  P.Nba = 0;
  P.Bkpos = 60.0f;
  P.Bkg_Analytic = true;
  P.Yobs_Max = 1e12f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  tables::Phase_Tables(1).Jbt = Stand_In_Jbt;
  cycle::Register_Structure_Kernel(Stand_In_Jbt, stand_in_kernel);
  structure_params = npar - First_Structure + 1;
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Npr = npr;
  pp.Nref = job.nref;
  auto& PP = tables::Phase_Parameters;
  for (int s = 1; s <= 100; ++s) PP.Value(1, s, 1) = 0.0f;
  auto set = [&](int slot, float v, int number) {
    PP.Value(1, slot, 1) = v;
    PP.Number(1, slot, 1) = number;
    PP.Code(1, slot, 1) = 1.0f;
  };
  set(1, 1.0e-3f, 1);
  set(3, 0.004f, 2);
  set(4, -0.002f, 3);
  set(5, 0.003f, 4);
  set(15, 0.01f, 5);
  set(16, 0.005f, npr == 7 ? 6 : 0);
  if (npr != 7) set(33, 0.001f, 6);  // LorStr: eta grows with H
  set(6, 1 / (a * a), 7);
  set(7, 1 / (b * b), 8);
  set(8, 1 / (c * c), 9);
  set(17, 0.4f, npr == 7 ? 0 : 10);
  set(41, 0.02f, npr == 7 ? 11 : 0);  // axial asymmetry of profile 7
  set(42, 0.01f, npr == 7 ? 12 : 0);
  set(14, 0.01f, npr == 7 ? 0 : 11);  // the asymmetry factor of profile 5
  set(35, 0.005f, npr == 7 ? 0 : 12);
  auto& G = tables::Global_Parameters;
  auto gset = [&](int slot, float v, int number) {
    G.Value(slot, 1) = v;
    G.Number(slot, 1) = number;
    G.Code(slot, 1) = 1.0f;
  };
  gset(1, 0.01f, 13);
  if (npr == 7) gset(3, 0.0f, 10);  // SySin
  for (int k = 0; k < 6; ++k) gset(14 + k, k == 0 ? 200.0f : 10.0f / (k + 1), 14 + k);
  auto& R = dimensions::Refinement_Arrays;
  for (int k = 1; k <= job.nref; ++k) {
    const auto& r = hkl[static_cast<std::size_t>(k - 1)];
    R.IREFS(k, 1) = ((9 * 256 + (r[0] + 128)) * 256 + (r[1] + 128)) * 256 + (r[2] + 128);
    R.REFS(k, 3, 1) = 8.0f;
  }
  for (int i = 1; i <= Npts; ++i) {
    R.TXV(i, 1) = P.Thmin + P.Step * static_cast<float>(i - 1);
    R.IWW(i, 1) = 1;
  }
  // Positions and widths, the point ranges, and an observed pattern from
  // the model itself.
  J.Number_Of_Refined_Parameters = 0;
  bool g = false, l = false;
  for (int k = 1; k <= job.nref; ++k) cycle::Calc_Reflections_General(k, 1, g, l);
  reflections::Sort_Reflections(1, job.nref, 1);
  cycle::Order_Point_Reflections(1, Npts);
  P.Job = 2;
  cycle::Calc_Background(1);
  cycle::Calc_CW_Pattern(1, g, l);
  for (int i = 1; i <= Npts; ++i) {
    R.Y(i, 1) = 1.02f * R.YC(i, 1) + R.BK(i, 1) + 3.0f * std::sin(0.37f * static_cast<float>(i));
    R.VAR(i, 1) = std::max(R.Y(i, 1), 1.0f);
  }
  P.Job = 0;
  J.Number_Of_Refined_Parameters = npar;
}

void clear_equations(int npar) {
  auto& R = dimensions::Refinement_Arrays;
  for (int q = 1; q <= npar; ++q) {
    R.VX(q) = 0.0f;
    for (int l = 1; l <= npar; ++l) R.RJAC(q, l) = 0.0f;
  }
}

void pass() {
  bool g = false, l = false;
  tables::Job_Controls.Current_Cycle += 1;
  cycle::Calc_Background(1);
  cycle::Calc_CW_Pattern(1, g, l);
}

std::uint64_t fnv(std::uint64_t h, const float* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t u;
    std::memcpy(&u, p + i, 4);
    for (int b = 0; b < 4; ++b) {
      h ^= (u >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// One cycle; returns the hash of YC, VX, the RJAC triangle before the
// solution and the shifts.
std::uint64_t cycle_once(int npar) {
  auto& R = dimensions::Refinement_Arrays;
  clear_equations(npar);
  pass();
  std::uint64_t h = 1469598103934665603ull;
  h = fnv(h, &R.YC(1, 1), Npts);
  h = fnv(h, &R.VX(1), static_cast<std::size_t>(npar));
  const int lda = R.RJAC.extent(1);
  for (int l = 1; l <= npar; ++l) h = fnv(h, &R.RJAC(1, l), static_cast<std::size_t>(l));
  cycle::Complete_Symmetric_Matrix(&R.RJAC(1, 1), lda, npar);
  float cond = 0;
  cycle::Invert_LSQ_Matrix(&R.RJAC(1, 1), lda, &R.VX(1), npar, cond);
  return fnv(h, &R.VX(1), static_cast<std::size_t>(npar));
}

// Committed hashes by (profile, NPAR): the results must not change. Those
// of profile 7 moved with its asymmetry derivatives (see expected_mode_hash).
std::uint64_t expected_hash(int npr, int npar) {
  if (npr == 7 && npar == 100) return 0x818b2cde3a03aa1bull;
  if (npr == 7 && npar == 300) return 0x255e9d82b2f27318ull;
  if (npr == 5 && npar == 100) return 0x6603c0b599a3873full;
  if (npr == 5 && npar == 300) return 0xe852503299fb5f88ull;
  return 0;
}

void BM_Cycle(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0)), npr = static_cast<int>(state.range(1));
  Job job;
  build(job, npar, npr);
  std::uint64_t h = 0;
  for (auto _ : state) h = cycle_once(npar);
  const std::uint64_t want = expected_hash(npr, npar);
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  state.SetLabel(text);
  state.counters["reflections"] = job.nref;
  if (want != 0 && h != want) state.SkipWithError((std::string("the cycle's results changed (hash ") + text + ")").c_str());
}

void BM_Parts(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0)), part = static_cast<int>(state.range(1));
  Job job;
  build(job, npar, 7);
  auto& P = tables::Pattern_Tables(1);
  auto& R = dimensions::Refinement_Arrays;
  bool g = false, l = false;
  // The inversion starts each time from the same normal equations.
  std::vector<float> rjac0, vx0;
  if (part == 3) {
    clear_equations(npar);
    pass();
    cycle::Complete_Symmetric_Matrix(&R.RJAC(1, 1), R.RJAC.extent(1), npar);
    rjac0.assign(&R.RJAC(1, 1), &R.RJAC(1, 1) + static_cast<std::size_t>(R.RJAC.extent(1)) * npar);
    vx0.assign(&R.VX(1), &R.VX(1) + npar);
  }
  for (auto _ : state) {
    switch (part) {
      case 0:  // reflection preparation
        for (int k = 1; k <= job.nref; ++k) cycle::Calc_Reflections_General(k, 1, g, l);
        break;
      case 1:  // point pass without derivatives (Job 2), preparation included
        P.Job = 2;
        pass();
        P.Job = 0;
        break;
      case 2:  // point pass with derivatives and the normal equations
        clear_equations(npar);
        pass();
        break;
      default: {  // the inversion
        state.PauseTiming();
        std::copy(rjac0.begin(), rjac0.end(), &R.RJAC(1, 1));
        std::copy(vx0.begin(), vx0.end(), &R.VX(1));
        state.ResumeTiming();
        float cond = 0;
        cycle::Invert_LSQ_Matrix(&R.RJAC(1, 1), R.RJAC.extent(1), &R.VX(1), npar, cond);
      }
    }
  }
}

// VX and the RJAC triangle from Npts rows of npar float32 derivatives.
void BM_Accumulate(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0));
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> d(static_cast<std::size_t>(Npts) * npar), w(Npts), r(Npts), g(npar);
  for (auto& v : d) v = u(rng);
  for (auto& v : w) v = 0.5f + 0.5f * u(rng);
  for (auto& v : r) v = u(rng);
  std::vector<float> vx(npar), rjac(static_cast<std::size_t>(npar) * npar);
  for (auto _ : state) {
    std::fill(vx.begin(), vx.end(), 0.0f);
    std::fill(rjac.begin(), rjac.end(), 0.0f);
    for (int i = 0; i < Npts; ++i)
      cycle::Accumulate_Normal_Equations(d.data() + static_cast<std::size_t>(i) * npar, npar, r[i], w[i], vx.data(),
                                         rjac.data(), static_cast<std::size_t>(npar), g.data());
    benchmark::DoNotOptimize(rjac.data());
  }
}

// The same cycle for a time-of-flight bank (profiles 9 and 10) and an
// energy-dispersive pattern (profile 7): 20 000 points, 2 000 reflections
// of the orthorhombic cell with d from 1.0 to 2.6 A, the stand-in kernel,
// side by side with the constant-wavelength cycles above.
void build_kind(Job& job, int npar, int kind) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  const bool tof = kind != 207;
  const int npr = tof ? kind : 7;
  const float a = 11.2f, b = 13.7f, c = 16.1f;
  std::vector<std::pair<float, std::array<int, 3>>> hkl;
  for (int h = 0; h <= 20; ++h)
    for (int k = 0; k <= 25; ++k)
      for (int l = 0; l <= 30; ++l) {
        const float s = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
        if (s > 0.0f && 1.0f / s >= 1.0f && 1.0f / s <= 2.6f) hkl.push_back({1.0f / s, {h, k, l}});
      }
  std::sort(hkl.begin(), hkl.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  hkl.resize(std::min<std::size_t>(hkl.size(), 2000));
  const float dmin = hkl.back().first, dmax = hkl.front().first;
  job.nref = static_cast<int>(hkl.size());
  job.npar = npar;
  job.npr = npr;
  tables::Run_Dimensions = {Npts, job.nref, npar, 2024, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& J = tables::Job_Controls;
  J.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = tof ? 1 : 2;
  P.Job = 0;
  const float dtt1 = tof ? 5000.0f : 30.0f;
  P.Dtt1eff = dtt1;
  P.Dtt2eff = 0.0f;
  const float x0 = tof ? dtt1 * dmin - 40.0f : dtt1 / dmax - 0.5f, x1 = tof ? dtt1 * dmax + 60.0f : dtt1 / dmin + 0.5f;
  P.Thmin = x0;
  P.Step = (x1 - x0) / (Npts - 1);
  P.Thmax = x1;
  P.Npts = Npts;
  P.Step_Const = true;
  P.Wdt = tof ? 12.0f : 8.0f;
  P.Nba = 0;
  P.Bkpos = 0.5f * (x0 + x1);
  P.Bkg_Analytic = true;
  P.Yobs_Max = 1e12f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  tables::Phase_Tables(1).Jbt = Stand_In_Jbt;
  cycle::Register_Structure_Kernel(Stand_In_Jbt, stand_in_kernel);
  structure_params = npar - First_Structure + 1;
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Npr = npr;
  pp.Nref = job.nref;
  auto& PP = tables::Phase_Parameters;
  for (int s = 1; s <= 100; ++s) PP.Value(1, s, 1) = 0.0f;
  auto set = [&](int slot, float v, int number) {
    PP.Value(1, slot, 1) = v;
    PP.Number(1, slot, 1) = number;
    PP.Code(1, slot, 1) = 1.0f;
  };
  set(1, 1.0e-3f, 1);
  set(6, 1 / (a * a), 7);
  set(7, 1 / (b * b), 8);
  set(8, 1 / (c * c), 9);
  if (tof) {
    set(3, 0.4f, 2);   // Sig-2
    set(4, 9.0f, 3);   // Sig-1
    set(5, 1.5f, 4);   // Sig-0
    set(47, 1.2f, 5);  // Gam-1
    set(48, 0.4f, 6);
    if (npr == 9) {
      set(14, 0.02f, 10);
      set(36, 0.2f, 11);
      set(35, 0.03f, 12);
      set(37, 0.01f, 0);
    } else {
      set(14, 4.0f, 10);
      set(36, 1.0f, 11);
      set(35, 20.0f, 12);
      set(37, 5.0f, 0);
      set(60, 6.0f, 0);
      set(62, 0.5f, 0);
      set(61, 25.0f, 0);
      set(63, 1.0f, 0);
    }
  } else {
    set(3, 2.0e-4f, 2);
    set(4, 1.0e-3f, 3);
    set(5, 0.02f, 4);
    set(15, 0.002f, 5);  // X
    set(16, 0.05f, 6);   // Y
    set(34, 0.004f, 0);  // Z1 (one column with Sig-0)
  }
  auto& G = tables::Global_Parameters;
  auto gset = [&](int slot, float v, int number) {
    G.Value(slot, 1) = v;
    G.Number(slot, 1) = number;
    G.Code(slot, 1) = 1.0f;
  };
  gset(1, tof ? 3.0f : 0.05f, 13);
  G.Value(2, 1) = dtt1;
  G.Number(2, 1) = 0;
  if (!tof) {
    gset(2, dtt1, 11);
    gset(3, 0.0f, 12);
    gset(20, 0.1f, 10);
  }
  if (npr == 10) {
    G.Value(4, 1) = 5.0f;
    G.Value(5, 1) = 4990.0f;
    G.Value(6, 1) = 1.5f;
    G.Value(7, 1) = 0.55f;
    G.Value(8, 1) = 12.0f;
  }
  for (int k = 0; k < 6; ++k) gset(14 + k, k == 0 ? 200.0f : 10.0f / (k + 1), 14 + k);
  auto& R = dimensions::Refinement_Arrays;
  for (int k = 1; k <= job.nref; ++k) {
    const auto& r = hkl[static_cast<std::size_t>(k - 1)].second;
    R.IREFS(k, 1) = ((9 * 256 + (r[0] + 128)) * 256 + (r[1] + 128)) * 256 + (r[2] + 128);
    R.REFS(k, 3, 1) = 8.0f;
  }
  for (int i = 1; i <= Npts; ++i) {
    R.TXV(i, 1) = P.Thmin + P.Step * static_cast<float>(i - 1);
    R.IWW(i, 1) = 1;
  }
  J.Number_Of_Refined_Parameters = 0;
  bool g = false, l = false;
  const auto routines = cycle::Routines_For_Pattern(1);
  for (int k = 1; k <= job.nref; ++k) routines.reflection(k, 1, g, l);
  reflections::Sort_Reflections(1, job.nref, 1);
  cycle::Order_Point_Reflections(1, Npts);
  P.Job = 2;
  cycle::Calc_Background(1);
  cycle::Calc_CW_Pattern(1, g, l);
  for (int i = 1; i <= Npts; ++i) {
    R.Y(i, 1) = 1.02f * R.YC(i, 1) + R.BK(i, 1) + 3.0f * std::sin(0.37f * static_cast<float>(i));
    R.VAR(i, 1) = std::max(R.Y(i, 1), 1.0f);
  }
  P.Job = 0;
  J.Number_Of_Refined_Parameters = npar;
}

// Committed hashes by (kind, NPAR); a run of kind_cycle checks them (the
// CTest entry runs the constant-wavelength cycles only: a time-of-flight
// cycle takes seconds).
std::uint64_t expected_kind_hash(int kind, int npar) {
  if (kind == 9 && npar == 100) return 0xeada934825ac744full;
  if (kind == 9 && npar == 300) return 0xecc537748253c173ull;
  if (kind == 10 && npar == 100) return 0x06e5eb9d62f1638aull;
  if (kind == 10 && npar == 300) return 0x26261b30183e6887ull;
  if (kind == 207 && npar == 100) return 0x38b4830c272182b0ull;
  if (kind == 207 && npar == 300) return 0xf59e976fea2da42eull;
  return 0;
}

void BM_Cycle_Kind(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  Job job;
  build_kind(job, npar, kind);
  std::uint64_t h = 0;
  for (auto _ : state) h = cycle_once(npar);
  const std::uint64_t want = expected_kind_hash(kind, npar);
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  state.SetLabel(text);
  state.counters["reflections"] = job.nref;
  if (want != 0 && h != want) state.SkipWithError((std::string("the cycle's results changed (hash ") + text + ")").c_str());
}

// The constant-wavelength job of BM_Cycle through the pair of a calculation
// mode: 0 the general pair, 5 the optimised pair (profiles 5 and 7), 10 the
// pseudo-Voigt pair (profile 7).
std::uint64_t expected_mode_hash(int npr, int mode, int npar) {
  // Profile 5: the optimised pair gives the general pair's bits.
  if (npr == 5 && npar == 100 && (mode == 0 || mode == 5)) return 0xb784562a879e7867ull;
  if (npr == 5 && npar == 300 && (mode == 0 || mode == 5)) return 0x35b912741530a2baull;
  // Profile 7 moved three times, each on purpose: its asymmetry derivatives
  // follow the quadrature nodes as they move with 2theta0, S and D (the exact
  // derivative by 2theta0), its set-up then took the node sines from angle
  // sums and folded the rigid shift into the position weights (other
  // roundings of the same sums; the cycle's reference data moved with it),
  // and the quadrature's pseudo-Voigt and sums then went to double (the
  // asymmetry derivatives near 90 degrees; the reference data moved again).
  if (npr == 7 && npar == 100 && mode == 0) return 0x818b2cde3a03aa1bull;
  if (npr == 7 && npar == 100 && mode == 5) return 0x28ae444fd0422339ull;
  if (npr == 7 && npar == 100 && mode == 10) return 0x9b4721f8134ff203ull;
  if (npr == 7 && npar == 300 && mode == 0) return 0x255e9d82b2f27318ull;
  if (npr == 7 && npar == 300 && mode == 5) return 0x9350303c25082c0cull;
  if (npr == 7 && npar == 300 && mode == 10) return 0xea680ed6339666feull;
  return 0;
}

// The optimised modes have no LorStr term in the mixing: profile 5 refines
// the third asymmetry parameter in its place, in every mode.
void same_model(int npr) {
  if (npr != 5) return;
  auto& PP = tables::Phase_Parameters;
  PP.Value(1, 33, 1) = 0.0f;
  PP.Number(1, 33, 1) = 0;
  PP.Value(1, 36, 1) = 0.002f;
  PP.Number(1, 36, 1) = 6;
  PP.Code(1, 36, 1) = 1.0f;
}

void BM_Cycle_Mode(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0)), npr = static_cast<int>(state.range(1));
  const int mode = static_cast<int>(state.range(2));
  Job job;
  build(job, npar, npr);
  same_model(npr);
  tables::Pattern_Tables(1).Calculation_Mode = mode;
  std::uint64_t h = 0;
  for (auto _ : state) h = cycle_once(npar);
  tables::Pattern_Tables(1).Calculation_Mode = 0;
  const std::uint64_t want = expected_mode_hash(npr, mode, npar);
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  state.SetLabel(text);
  state.counters["reflections"] = job.nref;
  if (want != 0 && h != want) state.SkipWithError((std::string("the cycle's results changed (hash ") + text + ")").c_str());
}

// The parts of one cycle through the pair of a mode: 0 the reflections
// alone, 1 the point pass without derivatives, 2 the pass with the normal
// equations.
void BM_Parts_Mode(benchmark::State& state) {
  const int npar = static_cast<int>(state.range(0)), npr = static_cast<int>(state.range(1));
  const int mode = static_cast<int>(state.range(2)), part = static_cast<int>(state.range(3));
  Job job;
  build(job, npar, npr);
  same_model(npr);
  auto& P = tables::Pattern_Tables(1);
  P.Calculation_Mode = mode;
  const auto r = cycle::Routines_For_Pattern(1);
  bool g = false, l = false;
  for (auto _ : state) {
    if (part == 0) {
      for (int k = 1; k <= job.nref; ++k) r.reflection(k, 1, g, l);
    } else {
      if (part == 1) P.Job = 2;
      clear_equations(npar);
      pass();
      P.Job = 0;
    }
  }
  P.Calculation_Mode = 0;
}

}  // namespace

BENCHMARK(BM_Cycle_Mode)->Name("cycle_mode")->Args({100, 5, 0})->Args({100, 5, 5})->Args({100, 7, 0})->Args({100, 7, 5})
    ->Args({100, 7, 10})->Args({300, 5, 0})->Args({300, 5, 5})->Args({300, 7, 0})->Args({300, 7, 5})->Args({300, 7, 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parts_Mode)->Name("parts_mode")->ArgsProduct({{100, 300}, {7}, {0, 5, 10}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle)->Name("cycle")->ArgsProduct({{100, 300}, {7, 5}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parts)->Name("parts")->ArgsProduct({{100, 300}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Accumulate)->Name("accumulate")->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Kind)->Name("kind_cycle")->ArgsProduct({{100, 300}, {9, 10, 207}})->Unit(benchmark::kMillisecond);
