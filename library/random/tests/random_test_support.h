// Shared by the random-deviate tests: the scipy reference bins of
// tests/data/random_reference.txt, chi-square statistics against them, and
// seeds whose first uniform is 0 or the largest value below 1.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/uniform_random.h"

namespace qv::random_test {

constexpr int draws = 100000;

struct Count_Bin {
  long long lo, hi;  // hi = -1: lo and above
  double p;
};

struct Reference {
  std::map<int, double> crit;  // chi-square at p = 1e-3, by degrees of freedom
  std::map<std::string, std::vector<double>> edges;
  std::map<std::string, std::vector<Count_Bin>> bins;
  std::map<std::string, double> bins_crit;
};

inline const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(QV_TEST_DATA_DIR "/random_reference.txt");
    EXPECT_TRUE(in.good()) << "random_reference.txt not found";
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string tag, name;
      ls >> tag;
      if (tag == "crit") {
        int dof;
        double c;
        ls >> dof >> c;
        r.crit[dof] = c;
      } else if (tag == "edges") {
        ls >> name;
        std::getline(in, line);
        std::istringstream vs(line);
        double e;
        while (vs >> e) r.edges[name].push_back(e);
      } else if (tag == "bins") {
        int n;
        ls >> name >> n >> r.bins_crit[name];
        for (int i = 0; i < n && std::getline(in, line); ++i) {
          std::istringstream vs(line);
          Count_Bin b;
          vs >> b.lo >> b.hi >> b.p;
          r.bins[name].push_back(b);
        }
      }
    }
    return r;
  }();
  return ref;
}

// Chi-square of `draws` values of `draw` over the 20 equal-probability bins of
// the named scipy distribution.
inline double chi_square_continuous(const std::string& name, const std::function<float()>& draw) {
  const auto& edges = reference().edges.at(name);
  EXPECT_EQ(edges.size(), 19u) << name;
  std::vector<long long> count(edges.size() + 1, 0);
  for (int i = 0; i < draws; ++i) {
    const double x = draw();
    count[std::upper_bound(edges.begin(), edges.end(), x) - edges.begin()]++;
  }
  const double expected = draws / 20.0;
  double chi2 = 0;
  for (long long c : count) chi2 += (c - expected) * (c - expected) / expected;
  return chi2;
}

// Chi-square of `draws` counts over the named scipy pmf bins; a count outside
// every bin makes the statistic infinite.
inline double chi_square_discrete(const std::string& name, const std::function<int()>& draw) {
  const auto& bins = reference().bins.at(name);
  std::vector<long long> count(bins.size(), 0);
  for (int i = 0; i < draws; ++i) {
    const long long k = draw();
    std::size_t j = 0;
    while (j < bins.size() && !(k >= bins[j].lo && (bins[j].hi < 0 || k <= bins[j].hi))) ++j;
    if (j == bins.size()) {
      ADD_FAILURE() << name << ": count " << k << " outside the support";
      return 1e300;
    }
    count[j]++;
  }
  double chi2 = 0;
  for (std::size_t j = 0; j < bins.size(); ++j) {
    const double e = draws * bins[j].p;
    chi2 += (count[j] - e) * (count[j] - e) / e;
  }
  return chi2;
}

// The next n values of `draw`, in order: for comparing two routines' sequences
// from the same seed.
template <class Draw>
auto sequence(const Draw& draw, int n) {
  std::vector<decltype(draw())> v;
  for (int i = 0; i < n; ++i) v.push_back(draw());
  return v;
}

// A message as the error state holds it: blank-padded to 150 characters.
inline std::string padded(std::string m) {
  m.resize(150, ' ');
  return m;
}

// Seeds built by inverting the generator: their first uniform is exactly 0,
// or 1 - 2^-24, the largest value the source gives.
inline void seed_first_uniform_zero() { runtime::Set_Random_Seed(-701540533, 340686442); }
inline void seed_first_uniform_max() { runtime::Set_Random_Seed(2063699939, 1986262057); }

}  // namespace random_test
