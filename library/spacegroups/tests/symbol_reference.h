// Test support: tests/data/symbol_reference.txt (cctbx and spacegroups.json)
// for the 530 settings, in the order of spacegroups_ref.txt: each operator
// with its intrinsic part and rotation type, and the Wyckoff positions.
#pragma once
#include <array>
#include <cmath>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"

namespace qv::sg_test {

// A position or location text as an exact map x' = m p + num/den, read by
// the operator reader (no determinant check): "x,x+1/6,x-1/6", "2x,x,2z",
// "1/4,1/4,1/8". The constants are taken to 144ths (every constant of these
// texts is a multiple of 1/144); nothing when one is not, or the text does
// not read.
struct Affine {
  std::array<int, 9> m{};
  std::array<long, 3> num{};
  std::array<long, 3> den{1, 1, 1};
};

inline std::optional<Affine> read_affine(std::string_view text) {
  const auto a = read_text(text);
  if (!a) return std::nullopt;
  Affine out;
  out.m = a->r;
  for (std::size_t i = 0; i < 3; ++i) {
    const double v = 144.0 * static_cast<double>(a->t[i]);
    const double n = std::round(v);
    if (!(std::fabs(v - n) < 1e-2) || std::fabs(n) > 1e6) return std::nullopt;
    const long g = std::gcd(static_cast<long>(std::fabs(n)), 144L);
    out.num[i] = static_cast<long>(n) / g;
    out.den[i] = 144 / g;
  }
  return out;
}

struct Ref_Symbol_Op {
  Op op;                        // translation in 24ths, 0..23
  std::array<int, 3> intrinsic;  // twelfths, signed
  int type = 0;                  // cctbx rot_mx_info type: 1, 2, 3, 4, 6, -1, -2, -3, -4, -6
  std::array<int, 3> ev{};       // axis (or mirror normal)
  int sense = 0;                 // 1, -1, or 0
};

struct Ref_Wyckoff {
  char letter = ' ';
  int multiplicity = 0;
  std::string xyz;  // "x,y,z", "1/2,y,1/4"
};

struct Ref_Symbol_Setting {
  int index = 0;
  std::vector<Ref_Symbol_Op> ops;         // in the order of spacegroups.json
  std::vector<Ref_Wyckoff> wyckoff;       // general position first, last letter first
};

inline const std::vector<Ref_Symbol_Setting>& symbol_reference() {
  static const std::vector<Ref_Symbol_Setting> all = [] {
    std::vector<Ref_Symbol_Setting> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/symbol_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == 'S') {
        const auto f = split_tabs(line);
        Ref_Symbol_Setting s;
        s.index = std::stoi(f.at(1));
        v.push_back(std::move(s));
      } else if (line[0] == 'W') {
        const auto f = split_tabs(line);
        v.back().wyckoff.push_back({f.at(1).at(0), std::stoi(f.at(2)), f.at(3)});
      } else {
        std::istringstream is(line);
        Ref_Symbol_Op r;
        for (int& x : r.op.r) is >> x;
        for (int& x : r.op.t) is >> x;
        for (int& x : r.intrinsic) is >> x;
        is >> r.type;
        for (int& x : r.ev) is >> x;
        is >> r.sense;
        v.back().ops.push_back(r);
      }
    }
    return v;
  }();
  return all;
}

}  // namespace sg_test
