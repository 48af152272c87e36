// The class codes of a phase taken as runs: the sum of every parameter's
// stored entry times its class factor gives the bits of the loop over the
// codes, whatever the layout of the codes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "refinement/cycle/class_tables.h"

using namespace qv;

TEST(ClassRuns, GiveTheBitsOfTheLoopOverTheCodes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  // Code layouts (npar + 1 entries, the first unused): none, one, one long
  // run, every parameter its own, runs of every length about the shortest
  // vector run, and random codes.
  std::vector<std::vector<std::uint8_t>> layouts = {{0}, {0, 2}, std::vector<std::uint8_t>(101, 0)};
  std::vector<std::uint8_t> alt(60), mixed = {0}, random(301);
  for (std::size_t q = 1; q < alt.size(); ++q) alt[q] = static_cast<std::uint8_t>(q % 2);
  for (int len = 1; len <= 2 * cycle::Min_Class_Run + 1; ++len)
    for (int j = 0; j < len; ++j) mixed.push_back(static_cast<std::uint8_t>(len % 4));
  for (std::size_t q = 1; q < random.size(); ++q) random[q] = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 4 : 0);
  layouts.push_back(alt);
  layouts.push_back(mixed);
  layouts.push_back(random);
  const std::array<float, 4> g = {1.0f, -0.37f, 2.5e-3f, 7.0f};
  for (const auto& c : layouts) {
    const std::size_t npar = c.size() - 1;
    cycle::Class_Runs runs;
    cycle::Make_Class_Runs(c, runs);
    std::vector<float> ds(npar + 1), want(npar + 1), got;
    for (auto& v : ds) v = u(rng);
    for (auto& v : want) v = u(rng);
    got = want;
    for (int rep = 0; rep < 3; ++rep) {  // sums over several reflections
      for (std::size_t q = 0; q < npar; ++q) want[q] += ds[q] * g[c[q + 1]];
      cycle::Add_Class_Runs(got.data(), ds.data(), runs, g);
    }
    for (std::size_t q = 0; q <= npar; ++q) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[q]), std::bit_cast<std::uint32_t>(want[q])) << npar << " " << q;
    }
  }
}

// Blocks of whole lanes: every position of every block takes its product
// and sum; positions outside the blocks are left alone.
TEST(ClassRuns, BlocksAddEveryLaneOfTheirRange) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  const std::vector<cycle::Class_Block> blocks = {{0, 8, 2}, {16, 40, 0}, {40, 48, 3}};
  const std::array<float, 4> g = {0.5f, -1.0f, 3.0e-3f, 9.0f};
  std::vector<float> x(56), want(56), got;
  for (auto& v : x) v = u(rng);
  for (auto& v : want) v = u(rng);
  got = want;
  for (const auto& b : blocks)
    for (int j = b.begin; j < b.end; ++j) want[static_cast<std::size_t>(j)] += x[static_cast<std::size_t>(j)] * g[b.cls];
  cycle::Add_Class_Blocks(got.data(), x.data(), blocks.data(), static_cast<int>(blocks.size()), g.data());
  for (std::size_t j = 0; j < got.size(); ++j) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got[j]), std::bit_cast<std::uint32_t>(want[j])) << j;
  }
}
