// The check against cctbx: accepted settings, absence counts, good marks,
// distinct-peak counts and merits of single-crystal and powder files made
// from random structures (tests/data/gen_references.py).
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "check_fixture.h"
#include "library/spacegroups/settings_table.h"

namespace check_test {
namespace {

struct Expected {
  std::string kind, tag;
  char system = 'M';
  int true_number = 0;
  std::array<float, 6> cell{};
  int n = 0;
  std::string good;
  std::vector<std::array<int, 4>> accepted;  // record, A, D, cell compatible
  std::vector<float> merits;
  std::vector<int> best;  // IT numbers with the highest merit
};

std::vector<Expected> expected() {
  std::vector<Expected> out;
  std::istringstream in(read_file(data_path("refs/expected.txt")));
  std::string line;
  const char* perturb = std::getenv("SGCHECK_PERTURB_REFERENCE");
  const std::string p = perturb ? perturb : "";
  while (std::getline(in, line)) {
    std::istringstream w(line);
    Expected e;
    std::string sys;
    w >> e.kind >> e.tag >> sys >> e.true_number;
    if (e.kind != "single" && e.kind != "powder") continue;
    e.system = sys[0];
    std::string item;
    if (e.kind == "single") {
      while (w >> item) {
        std::array<int, 4> a{};
        std::sscanf(item.c_str(), "%d:%d", &a[0], &a[1]);
        e.accepted.push_back(a);
      }
      if (p == "single" && out.empty() && !e.accepted.empty()) e.accepted.back()[1] += 1;
    } else {
      for (auto& c : e.cell) w >> c;
      w >> e.n >> e.good >> item;
      while (w >> item && item != "|") {
        std::array<int, 4> a{};
        std::sscanf(item.c_str(), "%d:%d:%d:%d", &a[0], &a[1], &a[2], &a[3]);
        e.accepted.push_back(a);
      }
      while (w >> item && item != "|") e.merits.push_back(std::stof(item));
      while (w >> item) e.best.push_back(std::stoi(item));
      if (p == "good" && !e.good.empty()) e.good[e.good.size() / 2] = e.good[e.good.size() / 2] == '1' ? '0' : '1';
      if (p == "peaks" && !e.accepted.empty()) e.accepted.front()[2] += 1;
      if (p == "merit" && !e.merits.empty()) e.merits.front() += 0.5f;
    }
    out.push_back(e);
  }
  return out;
}

// The IT numbers of the group lines of a listing, in order.
std::vector<std::string> group_lines(const std::string& listing) {
  std::vector<std::string> out;
  std::istringstream in(listing);
  std::string l;
  int rules = 0;
  while (std::getline(in, l)) {
    if (l.rfind("     -----", 0) == 0) {
      ++rules;
      continue;
    }
    if (rules == 2 && l.empty()) break;  // the note on other settings follows
    if (rules == 2) out.push_back(l);
  }
  return out;
}

class References : public Checker {
 protected:
  void run(const Expected& e) {
    auto& s = sc::Check_Settings;
    s = {};
    s.code = "ref_" + e.tag;
    s.crystal_system = e.system;
    s.centred_letter = 'Y';
    if (e.kind == "single") {
      s.reflection_file = data_path("refs/" + e.tag + ".hkl");
    } else {
      s.reflection_file = data_path("refs/" + e.tag + "_pow.dat");
      s.powder = true;
      s.wavelength = 1.5406f;
      s.max_angle = 60.0f;
      s.fwhm_factor = 1.5f;
      s.cell = e.cell;
    }
    sc::Check_Space_Groups();
  }
};

TEST_F(References, SingleCrystalSettingsAgreeWithCctbx) {
  int files = 0;
  for (const auto& e : expected()) {
    if (e.kind != "single") continue;
    ++files;
    SCOPED_TRACE(e.tag);
    run(e);
    ASSERT_EQ(sc::Accepted_Group_List.size(), e.accepted.size());
    for (std::size_t i = 0; i < e.accepted.size(); ++i) {
      EXPECT_EQ(sc::Accepted_Group_List[i].record, e.accepted[i][0]) << "entry " << i;
      EXPECT_EQ(sc::Accepted_Group_List[i].absences, e.accepted[i][1]) << "entry " << i;
    }
    // The true group ranks first, or shares the first place by absences.
    const auto lines = group_lines(read_file("ref_" + e.tag + ".spg"));
    ASSERT_FALSE(lines.empty());
    const int top_a = std::stoi(lines.front().substr(lines.front().size() - 8));
    bool true_on_top = false;
    for (const auto& l : lines)
      if (std::stoi(l.substr(l.size() - 8)) == top_a && std::stoi(l.substr(0, 10)) == e.true_number)
        true_on_top = true;
    EXPECT_TRUE(true_on_top) << lines.front();
  }
  EXPECT_EQ(files, 12);
}

TEST_F(References, PowderMarksPeaksAndMeritsAgreeWithCctbxAndNumpy) {
  int files = 0;
  for (const auto& e : expected()) {
    if (e.kind != "powder") continue;
    ++files;
    SCOPED_TRACE(e.tag);
    run(e);
    const std::string spg = read_file("ref_" + e.tag + ".spg");
    // The good marks are in the last column of the reflection lines.
    std::string good;
    std::istringstream in(spg);
    std::string l;
    bool in_list = false;
    while (std::getline(in, l)) {
      if (l.rfind("       h   k   l", 0) == 0) {
        in_list = true;
        continue;
      }
      if (in_list && l.empty()) break;
      if (in_list) good += l.substr(l.size() - 1);
    }
    // Reflection N is not listed; it is never good.
    EXPECT_EQ(good + "0", e.good);
    ASSERT_EQ(sc::Accepted_Group_List.size(), e.accepted.size());
    bool all_compatible = true;
    for (std::size_t i = 0; i < e.accepted.size(); ++i) {
      EXPECT_EQ(sc::Accepted_Group_List[i].record, e.accepted[i][0]) << "entry " << i;
      EXPECT_EQ(sc::Accepted_Group_List[i].absences, e.accepted[i][1]) << "entry " << i;
      // Equivalent reflections share one s only where the metric fits the group.
      if (e.accepted[i][3] == 1) {
        EXPECT_EQ(sc::Accepted_Group_List[i].peaks, e.accepted[i][2]) << "entry " << i;
      } else {
        all_compatible = false;
      }
    }
    int dmax = 0;
    for (const auto& g : sc::Accepted_Group_List) dmax = std::max(dmax, g.peaks);
    if (all_compatible) {
      for (std::size_t i = 0; i < e.accepted.size(); ++i)
        EXPECT_NEAR(float(dmax) / float(sc::Accepted_Group_List[i].peaks), e.merits[i], 0.006f) << "entry " << i;
    }
    // Of the settings whose metric fits the cell, the one of highest merit
    // is among the script's best, and so is the true group.
    EXPECT_NE(std::find(e.best.begin(), e.best.end(), e.true_number), e.best.end());
    float top = -1;
    int top_number = 0;
    for (std::size_t i = 0; i < e.accepted.size(); ++i) {
      if (e.accepted[i][3] != 1) continue;
      const float m = float(dmax) / float(sc::Accepted_Group_List[i].peaks);
      if (m > top) {
        top = m;
        top_number = qv::sg_tables::setting_row(sc::Accepted_Group_List[i].record)->Spg_Number;
      }
    }
    EXPECT_NE(std::find(e.best.begin(), e.best.end(), top_number), e.best.end());
    // The listing opens with the highest merit.
    const auto lines = group_lines(spg);
    ASSERT_EQ(lines.size(), e.accepted.size());
    EXPECT_NEAR(std::stof(lines.front().substr(lines.front().size() - 8)),
                float(dmax) / float(std::min_element(sc::Accepted_Group_List.begin(), sc::Accepted_Group_List.end(),
                                                     [](auto& a, auto& b) { return a.peaks < b.peaks; })->peaks),
                0.006f);
  }
  EXPECT_EQ(files, 12);
}

}  // namespace
}  // namespace check_test
