// The displacement rule's marks, multipliers and codewords at every Wyckoff
// position of the site reference and at the orbit positions that reach the
// other cases, against the case table evaluated with numpy
// (tests/data/gen_beta_cases.py), which also records that the table's
// relations are those of the site there.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/pcr_rules/site_constraints.h"
#include "library/spacegroups/set_spacegroup.h"

namespace qv {
namespace {

struct Beta_Case_Row {
  std::string hall, letter, image;
  std::array<float, 3> x{};
  std::array<long, 6> pattern{};
  std::string marks;
  std::array<float, 6> q{};
  bool invariant = false;
};

std::vector<Beta_Case_Row> beta_case_rows() {
  std::ifstream in(QV_TEST_DATA_DIR "/beta_cases.txt");
  std::vector<Beta_Case_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, '|')) f.push_back(item);
    if (f.size() != 8) continue;
    Beta_Case_Row r;
    r.hall = f[0];
    r.letter = f[1];
    r.image = f[2];
    std::istringstream xs(f[3]), ts(f[4]), qs(f[6]);
    for (auto& v : r.x) xs >> v;
    for (auto& v : r.pattern) ts >> v;
    r.marks = f[5];
    for (auto& v : r.q) qs >> v;
    r.invariant = f[7] == "1";
    rows.push_back(r);
  }
  return rows;
}

const symmetry::SpaceGroup_Type& group(const std::string& hall) {
  static std::map<std::string, symmetry::SpaceGroup_Type> groups;
  auto it = groups.find(hall);
  if (it == groups.end()) {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    it = groups.emplace(hall, std::move(g)).first;
  }
  return it->second;
}

// The codewords that the table's marks and multipliers give from codeword
// 1.0 on every beta with no number in use: numbers 1..6 handed out in
// order, a dependent component taking the number of the one it follows,
// sign(q) (10 n + |q|), 0 for a component the site sets to zero.
std::array<float, 6> table_codewords(const std::string& marks, const std::array<float, 6>& q) {
  std::array<float, 6> c{};
  for (std::size_t k = 0; k < 6; ++k) {
    if (marks[k] == '0') continue;
    const float n = static_cast<float>(marks[k] - 'a' + 1);
    c[k] = (q[k] < 0 ? -1.0f : 1.0f) * (10.0f * n + std::fabs(q[k]));
  }
  return c;
}

// The rows where the shared routine's pattern, marks, multipliers or
// codewords differ from the table's, one text each.
std::vector<std::string> differences(const std::vector<Beta_Case_Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    std::array<float, 6> codes{1, 1, 1, 1, 1, 1}, betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
    int lcode = 0;
    pcr_rules::get_atombet_ctr(r.x, betas, group(r.hall), lcode, codes);
    const auto& rel = pcr_rules::Last_Beta_Relations();
    if (rel.ib != r.pattern || rel.letters != r.marks || rel.multipliers != r.q ||
        codes != table_codewords(r.marks, r.q) || lcode != 6)
      out.push_back(r.hall + " " + r.letter + " image " + r.image + ": table " + r.marks + ", routine " + rel.letters);
  }
  return out;
}

TEST(BetaCases, TheCaseTableAndTheSharedRoutineAgreeEverywhere) {
  const auto rows = beta_case_rows();
  ASSERT_EQ(rows.size(), 4526u);
  // Every row of the table is reached, and its relations are the site's.
  std::set<std::string> cases;
  for (const auto& r : rows) {
    std::ostringstream s;
    s << r.marks;
    for (float v : r.q) s << ' ' << v;
    cases.insert(s.str());
    EXPECT_TRUE(r.invariant) << r.hall << " " << r.letter << " image " << r.image;
  }
  EXPECT_EQ(cases.size(), 29u);  // the 28 rows and no match
  const auto diff = differences(rows);
  std::string text;
  for (const auto& d : diff) text += d + "\n";
  EXPECT_TRUE(diff.empty()) << diff.size() << " positions differ:\n" << text;
}

// The same comparison fails on a reference with one mark and one
// multiplier changed, at those two rows only.
TEST(BetaCases, PerturbedReferenceIsCaught) {
  auto rows = beta_case_rows();
  ASSERT_GT(rows.size(), 2000u);
  std::vector<Beta_Case_Row> picked;
  for (const std::size_t k : {std::size_t{150}, std::size_t{1500}, std::size_t{2000}}) picked.push_back(rows[k]);
  picked[0].marks[1] = picked[0].marks[1] == 'a' ? 'b' : 'a';
  picked[1].q[3] = picked[1].q[3] == 1.0f ? 0.5f : 1.0f;
  const auto diff = differences(picked);
  ASSERT_EQ(diff.size(), 2u);
  EXPECT_NE(diff[0].find(picked[0].hall + " " + picked[0].letter), std::string::npos) << diff[0];
  EXPECT_NE(diff[1].find(picked[1].hall + " " + picked[1].letter), std::string::npos) << diff[1];
}

}  // namespace
}  // namespace qv
