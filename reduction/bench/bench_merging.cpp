// Google Benchmark of the ordering, the merging and the statistics for 10^3
// to 4 10^5 reflections in P 21/c and F m -3 m (redundancy 4, two-theta from
// the cell). "bench_merging --dump <group> <n> <file>" writes the same
// reflections in layout 0 for bench_cctbx_merging.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/reflections.h"
#include "platform/runtime/units.h"
#include "reduction/merging.h"

using namespace qv;
using namespace qv::reduction;

namespace {

// Parallel vectors counted from 0: entry i of hkl, inten, sigma and tt describes one observation.
// load() shifts them to the table's rows, which count from 1.
struct Data_Set {
  std::unique_ptr<Reduction_Settings> s = std::make_unique<Reduction_Settings>();
  std::unique_ptr<Run_Symmetry> sym = std::make_unique<Run_Symmetry>();
  std::vector<Vec3> hkl;
  std::vector<float> inten, sigma, tt;
};

// n observations: the unique reflections nearest the origin, each measured
// four times at random equivalents (Friedel mates included).
std::unique_ptr<Data_Set> make_data(const std::string& group, int n) {
  auto d = std::make_unique<Data_Set>();
  const bool cubic = group == "F m -3 m";
  symmetry::Set_SpaceGroup(group, d->sym->group);
  if (cubic)
    cell::Set_Cell_Params({40.0f, 40.0f, 40.0f}, {90, 90, 90}, d->s->cell);
  else
    cell::Set_Cell_Params({21.0f, 23.0f, 25.0f}, {90, 101, 90}, d->s->cell);
  d->s->cell_given = d->s->wave_given = true;
  d->s->wavelength = 0.5f;
  // Rounded up, so that a count not divisible by four is still reached: n = 10 gives 3
  // reflections, measured 4, 4 and 2 times.
  const int unique = (n + 3) / 4;
  std::vector<std::pair<float, reflections::Hkl>> cand;
  // The family of h is its largest image: in m-3m h >= k >= l >= 0.
  const int lim = cubic ? 170 : 50;
  for (int h = cubic ? 0 : -lim; h <= lim; ++h)
    for (int k = cubic ? 0 : -lim; k <= (cubic ? h : lim); ++k)
      for (int l = cubic ? 0 : -lim; l <= (cubic ? k : lim); ++l) {
        const reflections::Hkl x{h, k, l};
        if ((h == 0 && k == 0 && l == 0) || reflections::Check_Hkl_Absent(x, d->sym->group)) continue;
        // A triple passes when it is its own largest image, which leaves one candidate per Laue
        // family and no two that are equivalent.
        if (Laue_Family({float(h), float(k), float(l)}, d->sym->group) != std::array<int, 3>{h, k, l}) continue;
        cand.push_back({reflections::Calc_SinTh_Lda(x, d->s->cell), x});
      }
  // Different reflections can share one sin(theta)/lambda; the index as second key makes their
  // order definite and the data repeatable.
  std::sort(cand.begin(), cand.end(), [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
  // The fixed seed gives the dump and the benchmark the same reflections for the same group and n.
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> op(0, d->sym->group.Multiplicity - 1);
  std::uniform_real_distribution<float> u(0, 1);
  // The loop also ends when the candidates run out, so the set can hold fewer than n rows; n_refl
  // below takes the number really made.
  for (int i = 0; i < unique && i < int(cand.size()); ++i) {
    const auto& h = cand[i].second;
    const float I = 100.0f + 9000.0f * u(rng);
    for (int r = 0; r < 4 && int(d->hkl.size()) < n; ++r) {
      const auto& R = d->sym->group.Ops[op(rng)].Rotation;
      Vec3 img{};
      // Row vector times rotation, as in Laue_Family, so the image stays in the family of h.
      for (int j = 1; j <= 3; ++j) img[j - 1] = float(h[0] * R(1, j) + h[1] * R(2, j) + h[2] * R(3, j));
      // About half of the images change sign and become Friedel mates. Adding 0.0f turns a
      // negative zero into plain zero.
      if (u(rng) < 0.5f) img = {-img[0] + 0.0f, -img[1] + 0.0f, -img[2] + 0.0f};
      // Sigma is 5 % of the intensity, rounded to the two decimals the dump prints. Intensities
      // start at 100, so sigma is at least 5 and the weights 1/sigma^2 stay finite.
      const float s = std::round(0.05f * I * 100) / 100;
      d->hkl.push_back(img);
      d->inten.push_back(std::round((I + s * (u(rng) - 0.5f)) * 100) / 100);
      d->sigma.push_back(s);
      const float sl = reflections::Calc_SinTh_Lda_R({img[0], img[1], img[2]}, d->s->cell);
      d->tt.push_back(2.0f * math::Asin_Degrees(sl * d->s->wavelength));
    }
  }
  std::vector<int> order(d->hkl.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // The rows were made by ascending angle; shuffling gives the sort real work. One order serves
  // the four vectors, which keeps an observation together.
  std::shuffle(order.begin(), order.end(), rng);
  auto perm = [&](auto& v) {
    auto c = v;
    for (std::size_t i = 0; i < order.size(); ++i) v[i] = c[order[i]];
  };
  perm(d->hkl);
  perm(d->inten);
  perm(d->sigma);
  perm(d->tt);
  d->s->n_refl = int(d->hkl.size());
  return d;
}

Reflection_Table& table() {
  static auto t = std::make_unique<Reflection_Table>();
  return *t;
}
Merge_Work& work() {
  static auto w = std::make_unique<Merge_Work>();
  return *w;
}

// Fills the four columns made by make_data and leaves the rest of the shared table as it is.
void load(const Data_Set& d) {
  Reflection_Table& t = table();
  for (int i = 1; i <= d.s->n_refl; ++i) {
    t.hkl[i] = d.hkl[i - 1];
    t.inten[i] = d.inten[i - 1];
    t.sigma[i] = d.sigma[i - 1];
    t.angle1[i] = d.tt[i - 1];
  }
}

void bench_merge(benchmark::State& state, const char* group) {
  math::Set_Math_Tolerance(0.01f);
  const auto d = make_data(group, int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Order_Reflections sorts the table in place, so the shuffled rows are put back before each
    // iteration, outside the timed part.
    load(*d);
    runtime::Connect_Unit_To_Memory(6);
    state.ResumeTiming();
    Order_Reflections(*d->s, table(), work());
    Merge_Equivalents(*d->s, table(), *d->sym, work());
    Merge_Statistics(table(), work());
    benchmark::DoNotOptimize(work().r_internal);
  }
  runtime::Reset_All_Units();
  state.counters["groups"] = work().n_indep;
  // Makes the reported rate one of reflections, comparable between the sizes.
  state.SetItemsProcessed(state.iterations() * d->s->n_refl);
}

}  // namespace

BENCHMARK_CAPTURE(bench_merge, P21c, "P 21/c")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_merge, Fm3m, "F m -3 m")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--dump") == 0) {
    const auto d = make_data(argv[2], std::atoi(argv[3]));
    std::FILE* f = std::fopen(argv[4], "w");
    if (!f) return 1;
    // Fixed columns without separators: intensities stay below 9400 and so fit the width of 8 with
    // two decimals.
    for (int i = 0; i < d->s->n_refl; ++i)
      std::fprintf(f, "%4d%4d%4d%8.2f%8.2f\n", int(d->hkl[i][0]), int(d->hkl[i][1]), int(d->hkl[i][2]), d->inten[i],
                   d->sigma[i]);
    std::fclose(f);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
