// Test support: the cctbx operator table of library/math/tests/data/operators.txt
// (see gen_operators.py there for its columns); the text tests read it too.
#pragma once
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test_data {

struct Fraction {
  long num = 0, den = 1;
  float value() const { return static_cast<float>(num) / static_cast<float>(den); }
};

struct Operator_Row {
  std::string text;        // "-x+1/2,-y,z+1/4"
  int count = 0;           // how many of the 7388 texts are this one
  int w[3][3] = {};        // rotation, w[i][j] = row i+1, column j+1
  Fraction t[3], loc[3];   // translation, and translation less its screw or glide part
  int rank = 0;            // rank of W - I
  std::string solvable;    // per lattice translation L (bits i,j,k of 0..7): '1' when solvable
};

inline Fraction parse_fraction(const std::string& s) {
  Fraction f;
  const auto slash = s.find('/');
  f.num = std::strtol(s.substr(0, slash).c_str(), nullptr, 10);
  f.den = std::strtol(s.substr(slash + 1).c_str(), nullptr, 10);
  return f;
}

inline std::string data_path(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

inline const std::vector<Operator_Row>& operator_rows() {
  static const std::vector<Operator_Row> rows = [] {
    std::vector<Operator_Row> out;
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/math/tests/data/operators.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      Operator_Row r;
      s >> r.text >> r.count;
      for (auto& row : r.w)
        for (int& x : row) s >> x;
      std::string f;
      for (auto& x : r.t) {
        s >> f;
        x = parse_fraction(f);
      }
      for (auto& x : r.loc) {
        s >> f;
        x = parse_fraction(f);
      }
      s >> r.rank >> r.solvable;
      out.push_back(r);
    }
    return out;
  }();
  return rows;
}

}  // namespace test_data
