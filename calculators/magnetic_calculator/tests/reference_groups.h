// The committed references of the magnetic groups (the ISO-MAG decode and
// spglib's operators, see data/gen_group_references.py), read once, with
// the perturbation that shows each comparison failing.
#pragma once
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace moltheo_test {

using Vec24 = std::array<int, 3>;
// An operator: the rotation row by row, the translation in 24ths and the
// time-reversal sign.
using Op_Key = std::tuple<std::array<int, 9>, Vec24, int>;

struct Reference_Group {
  std::string bns_number, bns_symbol, og_number, og_symbol;
  int type = 0, multiplicity = 0;
  std::string centre, lattice;
  std::vector<Vec24> centrings, anticentrings;
  std::string transformation;  // "-" when not type 4
  std::set<Op_Key> ops;
};

inline bool Perturbed() {
  const char* p = std::getenv("MOLTHEO_PERTURB_REFERENCE");
  return p != nullptr && *p == '1';
}

inline std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::string item;
  std::stringstream in(s);
  while (std::getline(in, item, c)) out.push_back(item);
  if (!s.empty() && s.back() == c) out.emplace_back();
  return out;
}

inline Vec24 Vec_Of(const std::string& s) {
  const auto p = Split(s, ',');
  return {std::stoi(p.at(0)), std::stoi(p.at(1)), std::stoi(p.at(2))};
}

inline int To24(float x) { return ((static_cast<int>(std::lround(x * 24.0f)) % 24) + 24) % 24; }

// The groups in the decode's BNS order: entry n - 1 is sequential number n.
// With MOLTHEO_PERTURB_REFERENCE=1 every kind of item is changed in some
// group, so that each comparison has something to catch.
inline const std::vector<Reference_Group>& Reference_Groups() {
  static const std::vector<Reference_Group> groups = [] {
    std::vector<Reference_Group> g;
    std::ifstream in(QV_MOLTHEO_DATA "/magnetic_groups.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = Split(line, '|');
      Reference_Group r;
      r.bns_number = f.at(0);
      r.bns_symbol = f.at(1);
      r.og_number = f.at(2);
      r.og_symbol = f.at(3);
      r.type = std::stoi(f.at(4));
      r.multiplicity = std::stoi(f.at(5));
      r.centre = f.at(6);
      r.lattice = f.at(7);
      if (f.at(8) != "-")
        for (const auto& v : Split(f.at(8), ';')) r.centrings.push_back(Vec_Of(v));
      if (f.at(9) != "-")
        for (const auto& v : Split(f.at(9), ';')) r.anticentrings.push_back(Vec_Of(v));
      r.transformation = f.at(10);
      g.push_back(r);
    }
    std::ifstream ops(QV_MOLTHEO_DATA "/magnetic_operators.txt");
    std::size_t k = 0;
    while (std::getline(ops, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::stringstream s(line);
      std::string bns, op;
      s >> bns;
      if (k >= g.size() || g[k].bns_number != bns) break;
      while (s >> op) {
        const auto p = Split(op, '/');
        const auto r = Split(p.at(0), ',');
        Op_Key key;
        for (int i = 0; i < 9; ++i)
          std::get<0>(key)[static_cast<std::size_t>(i)] = std::stoi(r.at(static_cast<std::size_t>(i)));
        std::get<1>(key) = Vec_Of(p.at(1));
        std::get<2>(key) = std::stoi(p.at(2));
        g[k].ops.insert(key);
      }
      ++k;
    }
    if (Perturbed() && g.size() > 1200) {
      g[10].bns_symbol += "x";
      g[20].og_number = "0.0.0";
      g[30].type = 5 - g[30].type;
      g[40].multiplicity += 1;
      g[50].centre = "wrong";
      g[60].lattice = "Q";
      g[1000].centrings.push_back({1, 2, 3});
      g[1100].anticentrings.push_back({1, 2, 3});
      auto first = *g[1200].ops.begin();
      g[1200].ops.erase(g[1200].ops.begin());
      std::get<1>(first)[0] = (std::get<1>(first)[0] + 1) % 24;
      g[1200].ops.insert(first);
      for (auto& r : g)
        if (r.type == 4) {
          r.transformation = "a,b,c;0,0,0";
          break;
        }
    }
    return g;
  }();
  return groups;
}

}  // namespace moltheo_test
