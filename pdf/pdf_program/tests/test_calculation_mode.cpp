// Kelmora's calculation mode with the real engine: the grid it builds, the
// files it writes, and the pair list against the distance groups that
// tests/data/gen_pairs_reference.py finds without the program's code (numpy
// brute force for fcc nickel, cctbx's pair generator for rutile).
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "pdf/pdf_program/pdf_driver.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;

struct Group {
  float rij = 0;
  int mult = 0;
};
using Pair_List = std::map<std::string, std::vector<Group>>;

// The kinds of a pairs list by their full labels (the block of counts at the
// top), with their groups.
Pair_List read_pairs_list(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> labels;
  while (std::getline(in, line) && line.rfind("# Number of distances", 0) != 0) {
  }
  std::vector<int> counts;
  while (std::getline(in, line) && line.rfind("# Label", 0) != 0) {
    std::istringstream f(line);
    int n = 0;
    std::string label;
    f >> n >> label;
    counts.push_back(n);
    labels.push_back(label);
  }
  Pair_List list;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (k > 0) std::getline(in, line);  // "# Label ..."
    std::getline(in, line);             // the kind's label and amplitudes
    std::getline(in, line);             // "#   Num   Rij ..."
    for (int g = 0; g < counts[k]; ++g) {
      std::getline(in, line);
      std::istringstream f(line);
      int num = 0;
      Group e;
      float fwhm = 0;
      f >> num >> e.rij >> fwhm >> e.mult;
      list[labels[k]].push_back(e);
    }
  }
  return list;
}

// The reference groups of one case, below rmax - 0.01 A (beyond rmax the
// program's list may lack pairs: its translations reach rmax + the cell's
// longest diagonal only).
Pair_List reference(const std::string& which) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/pairs_reference.txt");
  Pair_List list;
  std::string c, label;
  Group g;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    f >> c >> label >> g.rij >> g.mult;
    if (c == which) list[label].push_back(g);
  }
  return list;
}

void expect_same_groups(const Pair_List& got, const Pair_List& want, float rmax) {
  ASSERT_FALSE(want.empty());
  for (const auto& [label, groups] : want) {
    ASSERT_TRUE(got.count(label)) << label;
    std::vector<Group> mine;
    for (const Group& g : got.at(label))
      if (g.rij < rmax - 0.01f) mine.push_back(g);
    ASSERT_EQ(mine.size(), groups.size()) << label;
    for (std::size_t k = 0; k < groups.size(); ++k) {
      EXPECT_NEAR(mine[k].rij, groups[k].rij, 1.5e-4) << label << " group " << k + 1;
      EXPECT_EQ(mine[k].mult, groups[k].mult) << label << " group " << k + 1 << " at " << groups[k].rij;
    }
  }
}

class CalculationMode : public Pdf_Test {
 protected:
  int kelmora(std::vector<std::string> args) {
    args.insert(args.begin(), "Kelmora");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    runtime::Connect_Unit_To_Memory(5, "\n");
    return run([] { Pdf_Refinement_Main(); });
  }
};

TEST_F(CalculationMode, NickelShellsAndFiles) {
  write("ni.cfl",
        "PATTERN_1\nRADIATION  N\nPDF_RANGE  0.0 0.001 0.5\n"
        "PHASE_1\nTITLE  fcc Ni\nCell  3.524 3.524 3.524 90 90 90\nSpgr  F m -3 m\n"
        "Atom  Ni1  Ni  0.0 0.0 0.0 0.4 1.0\n");
  ASSERT_EQ(kelmora({"ni", "calcp"}), 0) << console;
  const auto& p = prd::Pdf_Run_Data.patterns[0];
  EXPECT_EQ(p.npts, 1991);
  EXPECT_FLOAT_EQ(p.r.front(), 0.1f);
  EXPECT_NEAR(p.r.back(), 20.0f, 1e-4);
  for (const char* f : {"ni_pairs.lst", "ni_cmp_gr.dat", "ni.prf"}) EXPECT_TRUE(exists(f)) << f;
  EXPECT_FALSE(exists("ni_new.cfl"));

  const Pair_List got = read_pairs_list(read("ni_pairs.lst"));
  ASSERT_TRUE(got.count("Ni1-Ni1"));
  // The first five shells of fcc by hand: a/sqrt2, a, a sqrt(3/2), a sqrt2,
  // a sqrt(5/2) with 12, 6, 24, 12 and 24 neighbours, each pair counted with
  // the multiplicity 4 of its first atom.
  const float a = 3.524f;
  const struct {
    float d;
    int n;
  } shells[] = {{a / std::sqrt(2.0f), 12}, {a, 6}, {a * std::sqrt(1.5f), 24}, {a * std::sqrt(2.0f), 12},
                {a * std::sqrt(2.5f), 24}};
  const auto& g = got.at("Ni1-Ni1");
  ASSERT_GE(g.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(g[k].rij, shells[k].d, 1.5e-4) << k;
    EXPECT_EQ(g[k].mult, 4 * shells[k].n) << k;
  }
  expect_same_groups(got, reference("nickel"), 20.0f);
}

TEST_F(CalculationMode, RutileKindsAgainstCctbx) {
  write("tio2.cfl",
        "PATTERN_1\nRADIATION  N\nPDF_RANGE  1.0 0.01 10.0\n"
        "PHASE_1\nTITLE  rutile\nCell  4.5937 4.5937 2.9587 90 90 90\nSpgr  P 42/m n m\n"
        "Atom  Ti  Ti  0.0 0.0 0.0 0.4 1.0\nAtom  O  O  0.3048 0.3048 0.0 0.6 1.0\n");
  ASSERT_EQ(kelmora({"tio2", "calc"}), 0) << console;
  EXPECT_FALSE(exists("tio2_cmp_gr.dat"));  // "calc" alone
  const Pair_List got = read_pairs_list(read("tio2_pairs.lst"));
  EXPECT_EQ(got.size(), 3u);
  expect_same_groups(got, reference("rutile"), 10.0f);
}

}  // namespace
}  // namespace qv::pdf_program::testing
