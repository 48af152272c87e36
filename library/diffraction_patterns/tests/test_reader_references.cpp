// The readers on the committed reference files: against the points the
// generating script computed from each format's rules, and against xylib
// (xyconv) where it reads the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/multi_patterns.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

struct Case {
  std::string file, mode, xylib;
};

std::vector<Case> cases() {
  std::ifstream in(data_file("readers/cases.txt"));
  std::vector<Case> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Case c;
    s >> c.file >> c.mode >> c.xylib;
    out.push_back(c);
  }
  return out;
}

struct Point {
  int bank;
  double x, y, v;
};

std::vector<Point> expected(const std::string& file) {
  std::ifstream in(data_file("readers/" + file + ".expected"));
  std::vector<Point> out;
  Point p{};
  while (in >> p.bank >> p.x >> p.y >> p.v) out.push_back(p);
  return out;
}

// xyconv's points, block by block (a file of one block has one).
std::vector<std::vector<std::pair<double, double>>> xylib_blocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::pair<double, double>>> blocks(1);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("### block", 0) == 0 && !blocks.back().empty()) blocks.emplace_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double x = 0, y = 0;
    s >> x >> y;
    blocks.back().emplace_back(x, y);
  }
  return blocks;
}

// The patterns a case gives: one, or the banks of an ISIS file.
std::vector<Diffraction_Pattern_Type> read_case(const Case& c, std::string path = "") {
  if (path.empty()) path = data_file("readers/" + c.file);
  if (c.mode == "ISIS") {
    std::vector<Diffraction_Pattern_Type> recs(7);
    int n = 7;
    Read_Multi_Patterns(path, recs, n, "ISIS");
    recs.resize(static_cast<std::size_t>(n));
    return recs;
  }
  std::vector<Diffraction_Pattern_Type> one(1);
  Read_Pattern_File(path, one[0], c.mode);
  return one;
}

bool close(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b)); }

}  // namespace

TEST(ReaderReferences, PointsAsTheFormatRulesGiveThem) {
  const auto all = cases();
  ASSERT_GE(all.size(), 20u);
  for (const Case& c : all) {
    const auto patterns = read_case(c);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.file << ": " << message();
    const auto want = expected(c.file);
    std::size_t k = 0;
    for (std::size_t b = 0; b < patterns.size(); ++b) {
      const Diffraction_Pattern_Type& p = patterns[b];
      for (int i = 0; i < p.npts; ++i, ++k) {
        ASSERT_LT(k, want.size()) << c.file;
        const auto j = static_cast<std::size_t>(i);
        const Point& w = want[k];
        const std::string at = c.file + " bank " + std::to_string(b + 1) + " point " + std::to_string(i + 1);
        EXPECT_EQ(w.bank, static_cast<int>(b) + 1) << at;
        EXPECT_TRUE(close(p.x[j], w.x, 1e-6)) << at << ": x " << p.x[j] << " against " << w.x;
        EXPECT_TRUE(close(p.y[j], w.y, 1e-6)) << at << ": y " << p.y[j] << " against " << w.y;
        EXPECT_TRUE(close(p.sigma[j], w.v, 2e-6)) << at << ": variance " << p.sigma[j] << " against " << w.v;
      }
    }
    EXPECT_EQ(k, want.size()) << c.file;
  }
}

TEST(ReaderReferences, AgainstXylib) {
  // x within 1e-5 and the integer counts exactly; several scans of an XRDML
  // file are several blocks to xylib and one sum to us. xylib reads a ";"
  // line of one count as that count, as the one-separator rule does.
  for (const Case& c : cases()) {
    if (c.xylib == "-") continue;
    const auto patterns = read_case(c);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.file << ": " << message();
    const Diffraction_Pattern_Type& p = patterns[0];
    const auto blocks = xylib_blocks(data_file("readers/" + c.file + "." + c.xylib + ".txt"));
    for (const auto& block : blocks) ASSERT_EQ(static_cast<int>(block.size()), p.npts) << c.file;
    for (int i = 0; i < p.npts; ++i) {
      const auto j = static_cast<std::size_t>(i);
      double sum = 0;
      for (const auto& block : blocks) sum += block[j].second;
      EXPECT_NEAR(p.x[j], blocks[0][j].first, 1e-5) << c.file << " point " << i + 1;
      EXPECT_EQ(p.y[j], sum) << c.file << " point " << i + 1;
    }
  }
}

TEST(ReaderReferences, TruncatedAtEveryLine) {
  // Each reference file cut after every line, and in the middle of it: the
  // reader either fails with a message that names the line, or gives a
  // sound pattern of fewer points (the formats that end at the end of the
  // file); never a crash, and never more points than the whole file has.
  const std::string cut = scratch("cut");
  std::filesystem::create_directories(cut);
  for (const Case& c : cases()) {
    const std::string text = file_text(data_file("readers/" + c.file));
    const std::size_t whole = expected(c.file).size();
    std::vector<std::size_t> ends;
    for (std::size_t k = text.find('\n'); k != std::string::npos; k = text.find('\n', k + 1)) {
      ends.push_back(k + 1);
      ends.push_back(k / 2);
    }
    for (std::size_t end : ends) {
      if (end >= text.size()) continue;
      write_file(cut + "/" + c.file, text.substr(0, end));
      const auto patterns = read_case(c, cut + "/" + c.file);
      const std::string what = c.file + " cut at " + std::to_string(end);
      if (Pattern_Error_State.flag) {
        EXPECT_FALSE(Pattern_Error_State.message.is_blank()) << what;
        continue;
      }
      std::size_t points = 0;
      for (const auto& p : patterns) {
        points += static_cast<std::size_t>(std::max(p.npts, 0));
        for (int i = 0; i < p.npts; ++i) {
          const auto k = static_cast<std::size_t>(i);
          EXPECT_TRUE(std::isfinite(p.x[k]) && std::isfinite(p.y[k]) && p.sigma[k] >= 0.0f) << what;
        }
      }
      EXPECT_LE(points, whole) << what;
    }
  }
}

TEST(ReaderReferences, WhereXylibDiffersWeFollowTheFormat) {
  // "_2THETA" gives the start of the scan; xylib takes only "_START" and
  // begins its abscissae at 0. The counts agree.
  const Case key{"uxd_2theta_key.uxd", "SOCABIM", "-"};
  Diffraction_Pattern_Type p = read_case(key)[0];
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  auto theirs = xylib_blocks(data_file("readers/uxd_2theta_key.uxd.uxd.txt"))[0];
  ASSERT_EQ(static_cast<int>(theirs.size()), p.npts);
  EXPECT_EQ(theirs[0].first, 0.0);
  EXPECT_FLOAT_EQ(p.x[0], 10.0f);
  for (int i = 0; i < p.npts; ++i) EXPECT_EQ(p.y[static_cast<std::size_t>(i)], theirs[static_cast<std::size_t>(i)].second);
  // Three counts a line separated by ";": xylib keeps the first of each
  // line, the separator rule takes all three.
  const Case semi{"uxd_counts_semicolons.uxd", "SOCABIM", "-"};
  p = read_case(semi)[0];
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  theirs = xylib_blocks(data_file("readers/uxd_counts_semicolons.uxd.uxd.txt"))[0];
  ASSERT_EQ(p.npts, 30);
  ASSERT_EQ(theirs.size(), 10u);
  for (std::size_t k = 0; k < theirs.size(); ++k) EXPECT_EQ(p.y[3 * k], theirs[k].second);
}

TEST(ReaderReferences, LineOfAMillionCharacters) {
  // A line of 10^6 characters after the first line of each reference file:
  // a message, or a sound pattern; never a crash or a hang.
  const std::string dir = scratch("long");
  std::filesystem::create_directories(dir);
  const std::string long_line(1000000, '7');
  for (const Case& c : cases()) {
    const std::string text = file_text(data_file("readers/" + c.file));
    const std::size_t k = text.find('\n') + 1;
    write_file(dir + "/" + c.file, text.substr(0, k) + long_line + "\n" + text.substr(k));
    const auto patterns = read_case(c, dir + "/" + c.file);
    if (Pattern_Error_State.flag) {
      EXPECT_FALSE(Pattern_Error_State.message.is_blank()) << c.file;
      continue;
    }
    for (const auto& p : patterns)
      for (int i = 0; i < p.npts; ++i)
        EXPECT_TRUE(std::isfinite(p.y[static_cast<std::size_t>(i)]) && p.sigma[static_cast<std::size_t>(i)] >= 0.0f)
            << c.file;
  }
}
