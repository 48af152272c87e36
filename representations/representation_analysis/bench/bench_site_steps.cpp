// The per-site steps (site representations, decomposition, basis functions
// and their block of lines) on 1, 25 and 250 sites of general positions of
// F m -3 m: 48 atoms a site at Gamma, 16 at X = (0,0,1) (there G_k has 16
// operators; 83 positions give 249 sites). The listing and the block file
// go to memory units, emptied after every site.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/irreps_input.h"
#include "representations/representation_analysis/site_analysis.h"

using namespace qv;
using namespace qv::representation_analysis;

namespace {

// The positions of the sites: a fixed sequence away from special positions.
std::string input(const char* k, int positions) {
  std::string text = std::string("SPGR  F m -3 m\nKVEC  ") + k + "\nBASIR AXIAL\n";
  for (int i = 0; i < positions; ++i) {
    const double x = 0.013 + 0.0037 * i, y = 0.271 + 0.0011 * i, z = 0.409 - 0.0013 * i;
    text += "ATOM  A" + std::to_string(i) + "  Fe  " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(z) + "\n";
  }
  return text;
}

std::unique_ptr<Irreps_Run_State> read(const std::string& text) {
  auto st = std::make_unique<Irreps_Run_State>();
  st->input_file = "bench.cfl";
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  runtime::Connect_Unit_To_Memory(Console_Unit);
  runtime::Connect_Unit_To_Memory(Input_Unit, text);
  int n = 0;
  for (char c : text) n += c == '\n';
  Read_Irreps_Input(*st, n);
  runtime::Close_Unit(Input_Unit);
  return st;
}

void run_sites(benchmark::State& state, const char* k, int per_position) {
  const int sites = static_cast<int>(state.range(0));
  auto st = read(input(k, (sites + per_position - 1) / per_position));
  const int n = std::min(sites, st->n_sites);
  auto w = std::make_unique<Site_Work>();
  for (auto _ : state) {
    for (int site = 1; site <= n; ++site) {
      runtime::Connect_Unit_To_Memory(Listing_Unit);
      runtime::Connect_Unit_To_Memory(Block_Unit);
      math::Set_Math_Tolerance(Site_Tolerance);
      Analyse_Sites(*st, site, *w);
      Decompose_Gamma(*st, *w);
      Calc_Basis_Functions(*st, site, *w);
    }
  }
  state.counters["sites"] = n;
  state.counters["atoms"] = st->n_sub(1);
  state.counters["per_site"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Gamma(benchmark::State& state) { run_sites(state, "0 0 0  GM", 1); }
void BM_X(benchmark::State& state) { run_sites(state, "0 0 1  X", 3); }

}  // namespace

BENCHMARK(BM_Gamma)->Arg(1)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X)->Arg(1)->Arg(25)->Arg(249)->Unit(benchmark::kMillisecond);
