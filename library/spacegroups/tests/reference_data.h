// Test support: the cctbx reference files of tests/data, a small exact
// algebra of operators (integer rotation, translation in 24ths), and table
// texts read with the library's operator reader.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

namespace qv::sg_test {

// x' = R x + t; R row by row, t in 24ths reduced to 0..23.
struct Op {
  std::array<int, 9> r{};
  std::array<int, 3> t{};
  friend bool operator==(const Op&, const Op&) = default;
  friend auto operator<=>(const Op&, const Op&) = default;
};

inline int mod24(int v) { return ((v % 24) + 24) % 24; }

inline Op multiply(const Op& a, const Op& b) {  // a after b
  Op c;
  for (int i = 0; i < 3; ++i) {
    int t = a.t[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.r[3 * k + j];
      c.r[3 * i + j] = s;
      t += a.r[3 * i + j] * b.t[j];
    }
    c.t[i] = mod24(t);
  }
  return c;
}

inline int det(const std::array<int, 9>& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

inline Op identity_op() { return Op{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}}; }

// The sorted set of operators (translations mod 1).
using Op_Set = std::vector<Op>;
inline Op_Set canonical(std::vector<Op> ops) {
  for (Op& op : ops)
    for (int& t : op.t) t = mod24(t);
  std::sort(ops.begin(), ops.end());
  ops.erase(std::unique(ops.begin(), ops.end()), ops.end());
  return ops;
}

// Closure of the generators under composition, translations mod 1; stops
// (returning what it has) past 1000 operators, which no space group reaches.
inline Op_Set closure(const std::vector<Op>& gens) {
  std::vector<Op> all = {identity_op()};
  for (std::size_t i = 0; i < all.size() && all.size() <= 1000; ++i)
    for (const Op& g : gens) {
      const Op p = multiply(g, all[i]);
      if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
    }
  return canonical(all);
}

// ---- coordinate texts ------------------------------------------------------

// A coordinate text as the library reads it ("x-y+1/4,2x,-z-15/8",
// " -x,y+1/2,-z+1/2"): the rotation row by row and the translation, or
// nothing when Read_SymOp_String reports an error (its message is then in
// symmetry::Symmetry_Error_State). The determinant check is off unless asked
// for, so positions and changes of basis read as well as operators.
struct Read_Text {
  std::array<int, 9> r{};
  math3d::Vector3<float> t{};
};

inline std::optional<Read_Text> read_text(std::string_view text, bool check_determinant = false) {
  math3d::Matrix3<int> rot;
  math3d::Vector3<float> tr{};
  symmetry::Read_SymOp_String(text, 1, rot, &tr, check_determinant);
  if (symmetry::Symmetry_Error_State.flag) return std::nullopt;
  Read_Text out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.r[static_cast<std::size_t>(3 * i + j)] = rot(i + 1, j + 1);
  out.t = tr;
  return out;
}

// A generator triplet as an operator: read with the determinant check, as
// group construction reads it; nothing when it cannot be read, when a
// translation is not a multiple of 1/24 or when the rotation is not
// unimodular.
inline std::optional<Op> read_op(std::string_view text) {
  const auto a = read_text(text, true);
  if (!a) return std::nullopt;
  Op op;
  op.r = a->r;
  for (int i = 0; i < 3; ++i) {
    const double t24 = 24.0 * static_cast<double>(a->t[static_cast<std::size_t>(i)]);
    const double whole = std::round(t24);
    if (!(std::fabs(t24 - whole) < 1e-3) || std::fabs(whole) > 1e6) return std::nullopt;
    op.t[static_cast<std::size_t>(i)] = mod24(static_cast<int>(whole));
  }
  if (std::abs(det(op.r)) != 1) return std::nullopt;
  return op;
}

// ---- reference files -------------------------------------------------------

struct Ref_Setting {  // one setting of spacegroups_ref.txt
  int index = 0, number = 0, order = 0, n_ltr = 0;
  bool centric = false;
  std::string laue, point_group, system, hall, hm;
  Op_Set ops;
};

struct Ref_Row {  // one row of settings_reference.txt
  int row = 0, number = 0, order = 0, n_ltr = 0;
  bool centric = false;
  std::string hall, system, laue, point_group;
  int setting = 0;  // index into spacegroups_ref.txt; 0 for "added"
  std::vector<Op> ops;  // as cctbx lists them
  Op_Set op_set;
};

// Every field between the separators, the empty ones included:
// "a<tab><tab>b<tab>" gives "a", "", "b", "".
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string::size_type from = 0;
  for (;;) {
    const auto at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

inline std::vector<std::string> split_tabs(const std::string& line) { return split(line, '\t'); }

// The lines of a file without its comment lines ("#...") and blank lines;
// a file that cannot be opened is a test failure.
inline std::vector<std::string> data_lines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

inline Op parse_op_line(const std::string& line) {
  std::istringstream in(line);
  Op op;
  for (int& v : op.r) in >> v;
  for (int& v : op.t) in >> v;
  return op;
}

// Blocks of a header line ("S" or "R") followed by operator lines.
template <class Make>
void read_blocks(const std::string& name, char tag, Make make) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::string line;
  std::vector<std::string> head;
  std::vector<Op> ops;
  auto flush = [&] {
    if (!head.empty()) make(head, ops);
    ops.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == tag && line.size() > 1 && line[1] == '\t') {
      flush();
      head = split_tabs(line);
    } else {
      ops.push_back(parse_op_line(line));
    }
  }
  flush();
}

inline const std::vector<Ref_Setting>& reference_settings() {
  static const std::vector<Ref_Setting> all = [] {
    std::vector<Ref_Setting> v;
    read_blocks("spacegroups_ref.txt", 'S', [&](const std::vector<std::string>& h, const std::vector<Op>& ops) {
      Ref_Setting s;
      s.index = std::stoi(h.at(1));
      s.number = std::stoi(h.at(2));
      s.order = std::stoi(h.at(3));
      s.n_ltr = std::stoi(h.at(4));
      s.centric = h.at(5) == "1";
      s.laue = h.at(6);
      s.point_group = h.at(7);
      s.system = h.at(8);
      s.hall = h.at(9);
      s.hm = h.at(10);
      s.ops = canonical(ops);
      v.push_back(std::move(s));
    });
    return v;
  }();
  return all;
}

inline const std::vector<Ref_Row>& reference_rows() {
  static const std::vector<Ref_Row> all = [] {
    std::vector<Ref_Row> v;
    read_blocks("settings_reference.txt", 'R', [&](const std::vector<std::string>& h, const std::vector<Op>& ops) {
      Ref_Row r;
      r.row = std::stoi(h.at(1));
      r.hall = h.at(2);
      r.number = std::stoi(h.at(3));
      r.order = std::stoi(h.at(4));
      r.n_ltr = std::stoi(h.at(5));
      r.centric = h.at(6) == "1";
      r.system = h.at(7);
      r.laue = h.at(8);
      r.point_group = h.at(9);
      r.setting = h.at(10) == "added" ? 0 : std::stoi(h.at(10));
      r.ops = ops;
      r.op_set = canonical(ops);
      v.push_back(std::move(r));
    });
    return v;
  }();
  return all;
}

// Order of each crystallographic point group, by its unoriented name.
inline int point_group_order(const std::string& pg) {
  static const std::map<std::string, int> order = {
      {"1", 1},     {"-1", 2},    {"2", 2},     {"m", 2},     {"2/m", 4},   {"222", 4},   {"mm2", 4},
      {"mmm", 8},   {"4", 4},     {"-4", 4},    {"4/m", 8},   {"422", 8},   {"4mm", 8},   {"-42m", 8},
      {"4/mmm", 16}, {"3", 3},    {"-3", 6},    {"32", 6},    {"3m", 6},    {"-3m", 12},  {"6", 6},
      {"-6", 6},    {"6/m", 12},  {"622", 12},  {"6mm", 12},  {"-62m", 12}, {"6/mmm", 24}, {"23", 12},
      {"m-3", 24},  {"432", 24},  {"-43m", 24}, {"m-3m", 48},
  };
  const auto it = order.find(pg);
  return it == order.end() ? 0 : it->second;
}

}  // namespace sg_test
