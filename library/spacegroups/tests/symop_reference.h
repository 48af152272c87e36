// Test support: the cctbx operator texts of tests/data/symop_reference.txt
// (530 settings, 7388 texts, each with its exact rotation and translation in
// 24ths as written), the 64 rotations of rotation_types.txt, and the library's
// matrix and translation of a rotation given row by row and a translation in
// 24ths.
#pragma once
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math3d.h"

namespace qv::symop_test {

struct Ref_Op {
  std::string text;           // as cctbx writes it: "-x+y+1/3,-x+2/3,z+2/3"
  std::array<int, 9> r{};     // row by row
  std::array<int, 3> t24{};   // translation x 24, not reduced
};

struct Ref_Setting {
  int index = 0;
  char hall_letter = ' ';     // P, A, B, C, I, R or F ("P 3*" gives P)
  int n_ltr = 0;              // lattice points, the null vector included
  std::string crystal_system, hall, hm;
  std::vector<std::array<int, 3>> ltr24;  // the non-null lattice translations, 24ths
  std::vector<Ref_Op> ops;
};

inline std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  std::string x;
  while (std::getline(ss, x, sep)) f.push_back(x);
  return f;
}

template <std::size_t N>
inline std::array<int, N> ints(const std::string& s) {
  std::array<int, N> a{};
  std::istringstream in(s);
  for (int& v : a) in >> v;
  return a;
}

inline std::string data_path(const char* name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

inline const std::vector<Ref_Setting>& settings() {
  static const std::vector<Ref_Setting> all = [] {
    std::vector<Ref_Setting> v;
    std::ifstream in(data_path("symop_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, '\t');
      if (f[0] == "S") {
        Ref_Setting s;
        s.index = std::stoi(f.at(1));
        s.hall_letter = f.at(2).at(0);
        s.n_ltr = std::stoi(f.at(3));
        s.crystal_system = f.at(4);
        s.hall = f.at(5);
        s.hm = f.at(6);
        v.push_back(std::move(s));
      } else if (f[0] == "L") {
        if (f.size() > 1)
          for (const std::string& t : split(f[1], ';')) v.back().ltr24.push_back(ints<3>(t));
      } else {
        v.back().ops.push_back({f.at(0), ints<9>(f.at(1)), ints<3>(f.at(2))});
      }
    }
    return v;
  }();
  return all;
}

struct Ref_Rotation {
  std::array<int, 9> r{};  // row by row
  int type = 0;            // cctbx rot_mx_info().type()
};

inline const std::vector<Ref_Rotation>& rotations() {
  static const std::vector<Ref_Rotation> all = [] {
    std::vector<Ref_Rotation> v;
    std::ifstream in(data_path("rotation_types.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, '\t');
      v.push_back({ints<9>(f.at(0)), std::stoi(f.at(1))});
    }
    return v;
  }();
  return all;
}

inline math3d::Matrix3<int> from_rows(const std::array<int, 9>& r) {
  math3d::Matrix3<int> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = r[static_cast<std::size_t>(3 * i + j)];
  return m;
}

inline std::array<float, 3> from_24ths(const std::array<int, 3>& t) {
  return {static_cast<float>(t[0]) / 24.0f, static_cast<float>(t[1]) / 24.0f,
          static_cast<float>(t[2]) / 24.0f};
}

}  // namespace symop_test
