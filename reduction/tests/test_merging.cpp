// The merging of equivalents against cctbx's merge_equivalents (gaussian)
// and a numpy evaluation of the sigma formulas (tests/data/gen_merging.py),
// and the window cases of the candidate scan.
#include <cmath>
#include <sstream>

#include "library/structure/reflections.h"
#include "platform/runtime/units.h"
#include "reduction/merging.h"
#include "reduction/tests/reduction_checks.h"

using namespace reduction_checks;
using qv::reduction::Merge_Work;

namespace {

// One group line of the reference: an index triple, the number of observations, the mean, the
// sigma of a run without STATI (sigma_exp) and with it (sigma_stat), and the dubious mark. Since
// both sigmas are held, one reference serves both modes.
struct Expected_Group {
  int h[3];
  int n;
  double mean, sigma_exp, sigma_stat;
  int dubious;
};

struct Expected {
  std::vector<Expected_Group> groups;
  int absent = 0;
  double r_int = 0, r_weighted = 0;
};

// Lines are told apart by their start: rfind(prefix, 0) == 0 holds just when the line begins with
// the prefix. Whatever is not blank, not a # remark and not one of the three keywords is read as a
// group of eight numbers.
Expected read_expected(const std::string& text) {
  Expected e;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    if (line.rfind("absent", 0) == 0) {
      std::string k;
      l >> k >> e.absent;
    } else if (line.rfind("r_int", 0) == 0) {
      std::string k;
      l >> k >> e.r_int;
    } else if (line.rfind("r_weighted", 0) == 0) {
      std::string k;
      l >> k >> e.r_weighted;
    } else {
      Expected_Group g;
      l >> g.h[0] >> g.h[1] >> g.h[2] >> g.n >> g.mean >> g.sigma_exp >> g.sigma_stat >> g.dubious;
      e.groups.push_back(g);
    }
  }
  return e;
}

// The tolerance is relative for references above 1 in size and absolute below. With tol 1e-5 a
// reference of 200 allows 0.002 and one of 0.05 allows 0.00001. A NaN in a makes the comparison
// false and so counts as a mismatch.
bool close_rel(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

// Mismatches between a run and the reference, one text each.
std::vector<std::string> compare(const Program_Run& r, const Expected& e, bool stats) {
  std::vector<std::string> bad;
  const auto& w = *r.run->work;
  const auto& t = *r.run->table;
  const auto& g = r.run->sym->group;
  if (w.n_indep != int(e.groups.size()))
    bad.push_back("groups " + std::to_string(w.n_indep) + " against " + std::to_string(e.groups.size()));
  if (w.n_absent != e.absent) bad.push_back("absences " + std::to_string(w.n_absent));
  std::vector<int> used(w.n_indep + 1, 0);
  for (const auto& x : e.groups) {
    const qv::reflections::Hkl_R h{float(x.h[0]), float(x.h[1]), float(x.h[2])};
    int found = 0, m_found = 0;
    // Groups count from 1, and group_first gives the table row that stands for the group. The loop
    // does not stop at the first match, so a family split over two groups shows up as found == 2.
    // Friedel mates count as equivalent only if the run itself took them so.
    for (int m = 1; m <= w.n_indep; ++m) {
      const auto& f = t.hkl[w.group_first[m]];
      if (qv::reflections::Check_Hkl_Equivalent_R(h, {f[0], f[1], f[2]}, g, r.run->s.friedel)) {
        ++found;
        m_found = m;
      }
    }
    std::ostringstream id;
    id << x.h[0] << " " << x.h[1] << " " << x.h[2];
    // With no match m_found is still 0, and with several it names just the last one, so the values
    // below would be compared with the wrong group.
    if (found != 1) {
      bad.push_back(id.str() + ": " + std::to_string(found) + " groups");
      continue;
    }
    ++used[m_found];
    if (w.group_count[m_found] != x.n) bad.push_back(id.str() + ": count");
    if (!close_rel(w.group_inten[m_found], x.mean, 1e-5)) bad.push_back(id.str() + ": mean");
    if (!close_rel(w.group_sigma[m_found], stats ? x.sigma_stat : x.sigma_exp, 1e-5)) bad.push_back(id.str() + ": sigma");
    if (w.group_dubious[m_found] != x.dubious) bad.push_back(id.str() + ": mark");
  }
  // The listed average intensity is the mean of the merged intensities.
  double mean = 0;
  for (const auto& x : e.groups) mean += x.mean;
  // The plain mean over the groups, without weights; the test for an empty list avoids dividing by
  // zero.
  if (!e.groups.empty() && !close_rel(w.average_inten, mean / double(e.groups.size()), 1e-5))
    bad.push_back("average intensity " + std::to_string(w.average_inten));
  if (!close_rel(w.r_internal, e.r_int, 1e-6)) bad.push_back("R-internal " + std::to_string(w.r_internal));
  if (!close_rel(w.r_weighted, e.r_weighted, 1e-6)) bad.push_back("R-weighted " + std::to_string(w.r_weighted));
  return bad;
}

Program_Run run_case(const std::string& name, bool stats) {
  // STATI goes on a line of its own only because the stored control file ends with a line feed.
  // The run name gets a suffix to keep the two modes apart, while the code, and with it the output
  // names, stays the same.
  std::string red = data_file(name + ".red");
  if (stats) red += "STATI\n";
  return run_program(name + (stats ? "_stati" : ""), {{name + ".red", red}, {name + ".hkl", data_file(name + ".hkl")}}, name);
}

}  // namespace

TEST(Merging, EqualsCctbxInEveryGroupAndBothSigmaModes) {
  for (const char* name : {"merge_p21c", "merge_p4mmm", "merge_p4", "merge_p4_nfrdl", "merge_fm3m"}) {
    const Expected e = read_expected(data_file(std::string(name) + ".expect"));
    for (bool stats : {false, true}) {
      SCOPED_TRACE(std::string(name) + (stats ? " STATI" : ""));
      const Program_Run r = run_case(name, stats);
      // A stopped run ends the test here, before compare looks into its work arrays.
      ASSERT_EQ(r.status, 0) << r.console;
      const auto bad = compare(r, e, stats);
      // The message is built only when the expectation fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(bad.empty()) << bad.size() << " mismatches, first: " << bad.front();
      // code.rej holds exactly the absent rows.
      EXPECT_EQ(int(r.lines(std::string(name) + ".rej").size()), e.absent);
    }
  }
}

TEST(Merging, ComparisonFailsOnAPerturbedReference) {
  Expected e = read_expected(data_file("merge_p21c.expect"));
  const Program_Run r = run_case("merge_p21c", false);
  ASSERT_TRUE(compare(r, e, false).empty());
  // 3e-5 is three times the tolerance for a group's mean, so this group must be reported. The
  // average intensity moves by that change divided by the number of groups and stays within its
  // own tolerance, which is why two mismatches are expected below and not three.
  e.groups[3].mean *= 1 + 3e-5;
  e.r_int += 1e-4;
  EXPECT_EQ(compare(r, e, false).size(), 2u);
}

TEST(Merging, FriedelOffKeepsMatesApartInAnAcentricGroup) {
  const Expected with = read_expected(data_file("merge_p4.expect"));
  const Expected without = read_expected(data_file("merge_p4_nfrdl.expect"));
  const Program_Run r = run_case("merge_p4_nfrdl", false);
  EXPECT_FALSE(r.run->s.friedel);
  // Checks the two references against each other first: if they had the same number of groups, the
  // count below would not show that the switch had an effect.
  EXPECT_GT(without.groups.size(), with.groups.size());
  EXPECT_EQ(r.run->work->n_indep, int(without.groups.size()));
}

// Rows ordered by two-theta: the window is measured from the reference row.
TEST(Merging, CandidateWindowIsMeasuredFromTheReference) {
  // Layout 4 keeps the read two-theta (no cell): 1 1 0 and its equivalents.
  auto row = [](int numor, int h, int k, int l, double tt) {
    char b[100];
    std::snprintf(b, sizeof b, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, h, k, l, 100.0, 5.0, tt, 0.0,
                  0.0, 0.0);
    return std::string(b);
  };
  const std::string red = "window\nFile: w.col\nCode: w\nHKL_T 4\nSPGR P 4/m m m\n";
  // The window lies between 0.15 and 0.25 degrees. In the first case 10.25 is 0.25 from 10.00, so
  // the equivalents stay apart and 2 0 0 makes the third group. In the second, 10.15 joins 10.00,
  // but 10.30 is 0.30 from that reference and opens a group of its own; measured from the row
  // before it, at 0.15, it would have joined and left one group.
  struct Case {
    const char* name;
    std::string rows;
    int groups;
  } cases[] = {
      {"apart_025", row(1, 1, 1, 0, 10.00) + row(2, -1, 1, 0, 10.25) + row(3, 2, 0, 0, 30.0), 3},
      {"three_015", row(1, 1, 1, 0, 10.00) + row(2, -1, 1, 0, 10.15) + row(3, 1, -1, 0, 10.30), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Run r = run_program(std::string("window_") + c.name, {{"w.red", red}, {"w.col", c.rows}}, "w");
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.run->work->n_indep, c.groups);
  }
}

// The scan that passes over rows of other families forms exactly the groups
// of the plain scan.
TEST(Merging, FamilyScanFormsThePlainScansGroups) {
  for (const char* name : {"merge_p21c", "merge_p4mmm", "merge_p4", "merge_p4_nfrdl", "merge_fm3m"}) {
    SCOPED_TRACE(name);
    const Program_Run r = run_case(name, false);
    ASSERT_EQ(r.status, 0);
    // Without this the loop below could compare the plain scan with itself.
    EXPECT_TRUE(r.run->work->family_scan);
    auto plain = std::make_unique<Merge_Work>();
    // The merging is called directly here and not through run_program, so the test has to connect
    // the console unit to memory itself and reset the units before going on.
    qv::runtime::Connect_Unit_To_Memory(6);
    qv::reduction::Merge_Equivalents(r.run->s, *r.run->table, *r.run->sym, *plain, false);
    qv::runtime::Reset_All_Units();
    EXPECT_FALSE(plain->family_scan);
    ASSERT_EQ(plain->n_indep, r.run->work->n_indep);
    // The group numbers themselves are compared, so both scans must also form the groups in the
    // same order, not just put the same rows together.
    for (int i = 1; i <= r.run->s.n_refl; ++i) ASSERT_EQ(plain->row_group[i], r.run->work->row_group[i]) << i;
  }
}

// The same observations in layout 1 (free format) and layout 4 (numors and
// angles, two-theta recomputed from CELL and WAVE) merge to the same values.
TEST(Merging, LayoutsOneAndFourGiveTheSameMerge) {
  const std::string name = "merge_p21c";
  const Expected e = read_expected(data_file(name + ".expect"));
  std::istringstream in(data_file(name + ".hkl"));
  std::string free_text, col;
  int numor = 0;
  for (std::string line; std::getline(in, line);) {
    int h, k, l;
    float i, s;
    // The copy stops at the first line without five values or at the 0 0 0 end line, so neither
    // text carries an end record.
    if (std::sscanf(line.c_str(), "%4d%4d%4d%8f%8f", &h, &k, &l, &i, &s) != 5 || (h == 0 && k == 0 && l == 0)) break;
    char b[160];
    std::snprintf(b, sizeof b, "%d %d %d %.2f %.2f\n", h, k, l, i, s);
    free_text += b;
    // The numors start at 1 because a numor of 0 ends the data in layout 4. Both texts round to
    // two decimals and so carry the same values.
    std::snprintf(b, sizeof b, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", ++numor, h, k, l, i, s, 0.0, 0.0, 0.0, 0.0);
    col += b;
  }
  std::string red = data_file(name + ".red");
  for (const auto& [code, data] : {std::pair{std::string("1"), free_text}, std::pair{std::string("4"), col}}) {
    SCOPED_TRACE("layout " + code);
    std::string r_text = red;
    // Swaps the layout number in place, "HKL_T 0" becoming "HKL_T 4" for instance. The control
    // file must contain exactly that text: otherwise find gives npos and replace throws.
    r_text.replace(r_text.find("HKL_T 0"), 7, "HKL_T " + code);
    const Program_Run r = run_program(name + "_layout" + code, {{name + ".red", r_text}, {name + ".hkl", data}}, name);
    ASSERT_EQ(r.status, 0) << r.console;
    const auto bad = compare(r, e, false);
    EXPECT_TRUE(bad.empty()) << bad.size() << " mismatches, first: " << bad.front();
  }
}
