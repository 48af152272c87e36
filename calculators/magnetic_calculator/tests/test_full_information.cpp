// Full Info + Wyckoff against the ISO-MAG decode: the Wyckoff sites of
// twenty groups (letters, multiplicities, representatives with their moment
// parts), in the BNS description and, for the type-4 groups, the OG one
// (data/gen_wyckoff_references.py).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"
#include "calculators/magnetic_calculator/tests/reference_groups.h"

namespace {

using namespace moltheo_test;

// An affine position text "x,-y+1/2,z;mx,-my,mz" (or with u,v,w) as 12
// position numbers (3 rows of x, y, z coefficients and the offset, offsets
// reduced modulo 1, in 24ths) and 9 moment numbers, or empty when it does
// not read.
using Position_Key = std::vector<int>;

bool parse_component(std::string_view s, std::array<double, 4>& row) {
  row = {0, 0, 0, 0};
  std::size_t i = 0;
  if (s.empty()) return false;
  while (i < s.size()) {
    double sign = 1;
    if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
    double num = 1;
    bool has_num = false;
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
    if (j > i) {
      num = std::stod(std::string(s.substr(i, j - i)));
      has_num = true;
      i = j;
      if (i < s.size() && s[i] == '/') {
        ++i;
        j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j == i) return false;
        num /= std::stod(std::string(s.substr(i, j - i)));
        i = j;
      }
    }
    int axis = -1;
    if (i < s.size() && s[i] == 'm' && i + 1 < s.size()) {
      axis = s[i + 1] - 'x';
      i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'y' || s[i] == 'z')) {
      axis = s[i++] - 'x';
    } else if (i < s.size() && (s[i] == 'u' || s[i] == 'v' || s[i] == 'w')) {
      axis = s[i++] - 'u';
    }
    if (axis < 0 && !has_num) return false;
    if (axis > 2) return false;
    row[static_cast<std::size_t>(axis < 0 ? 3 : axis)] += sign * num;
  }
  return true;
}

Position_Key key_of(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  if (!text.empty() && text.front() == '(') text.erase(0, 1);
  if (!text.empty() && text.back() == ')') text.pop_back();
  const auto halves = Split(text, ';');
  if (halves.size() != 2) return {};
  const auto xyz = Split(halves[0], ',');
  const auto mom = Split(halves[1], ',');
  if (xyz.size() != 3 || mom.size() != 3) return {};
  Position_Key k;
  for (const auto& c : xyz) {
    std::array<double, 4> r;
    if (!parse_component(c, r)) return {};
    for (int i = 0; i < 3; ++i) k.push_back(static_cast<int>(std::lround(r[static_cast<std::size_t>(i)] * 24)));
    k.push_back(To24(static_cast<float>(r[3])));
  }
  for (const auto& c : mom) {
    std::array<double, 4> r;
    if (!parse_component(c, r)) return {};
    for (int i = 0; i < 3; ++i) k.push_back(static_cast<int>(std::lround(r[static_cast<std::size_t>(i)])));
  }
  return k;
}

struct Site_Ref {
  std::string label;  // multiplicity and letter, "2e"
  std::vector<Position_Key> positions;  // sorted
};

using Site_Table = std::map<std::pair<int, std::string>, std::vector<Site_Ref>>;

Site_Table reference() {
  Site_Table t;
  std::ifstream in(QV_MOLTHEO_DATA "/wyckoff_sites.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    int n = 0;
    std::string desc, p;
    Site_Ref site;
    s >> n >> desc >> site.label;
    while (s >> p) site.positions.push_back(key_of(p));
    std::sort(site.positions.begin(), site.positions.end());
    t[{n, desc}].push_back(site);
  }
  if (Perturbed() && !t.empty()) t.begin()->second.front().label += "x";
  return t;
}

// The sites of a full-information listing: "Wyckoff site #  1:    2   2e"
// and its "#  1: (x,y,z;u,v,w)" lines.
std::vector<Site_Ref> listed_sites(const std::string& text) {
  std::vector<Site_Ref> out;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t w = line.find("Wyckoff site #");
    if (w != std::string::npos) {
      std::stringstream s(line.substr(line.find(':', w) + 1));
      int count = 0;
      Site_Ref site;
      s >> count >> site.label;
      out.push_back(site);
      continue;
    }
    // "   #  1: (x,y,z;u,v,w)", the OG positions right-justified after the colon.
    const std::size_t hash = line.find('#');
    const std::size_t colon = line.find(':');
    const std::size_t open = line.find('(');
    if (!out.empty() && hash != std::string::npos && colon != std::string::npos && open != std::string::npos &&
        hash < colon && colon < open && line.find_first_not_of(' ', colon + 1) == open) {
      // Operator and translation lines of a later block do not read as
      // positions.
      Position_Key k = key_of(line.substr(open));
      if (!k.empty()) out.back().positions.push_back(k);
    }
  }
  for (auto& s : out) std::sort(s.positions.begin(), s.positions.end());
  return out;
}

TEST_F(Moltheo, WyckoffSitesOfTheFullEntryAgreeWithTheDecode) {
  const Site_Table ref = reference();
  ASSERT_GE(ref.size(), 20u);
  put(mc::F_Setting, "a,b,c;0,0,0");
  for (const auto& [key, sites] : ref) {
    ASSERT_TRUE(gk::field_put_int(mc::F_Number, key.first));
    ASSERT_TRUE(gk::field_put_check(mc::F_Full_Info_OG, key.second == "OG"));
    mc::Magnetic_Symmetry_Dialog(mc::F_Full_Info);
    const auto got = listed_sites(mc::Output_Text);
    ASSERT_EQ(got.size(), sites.size()) << key.first << " " << key.second << "\n" << mc::Output_Text;
    // The sites in the table's order; the representatives as sets.
    for (std::size_t k = 0; k < sites.size(); ++k) {
      EXPECT_EQ(got[k].label, sites[k].label) << key.first << " " << key.second << " site " << k + 1;
      EXPECT_EQ(got[k].positions, sites[k].positions) << key.first << " " << key.second << " site " << sites[k].label;
    }
  }
}

}  // namespace
