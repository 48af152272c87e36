// Test support: tests/data/symbol_reference.txt (cctbx and spacegroups.json)
// for the 530 settings, in the order of spacegroups_ref.txt: each operator
// with its intrinsic part and rotation type, and the Wyckoff positions.
#pragma once
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"

namespace sg_test {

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
