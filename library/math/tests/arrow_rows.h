// Reader for the reference files of the 3-D vector and geometric-fit tests
// (math3d.txt, geometric_fits.txt: written by gen_math3d.py and
// gen_geometric_fits.py): one case a line, "name in... -> out...", '#'
// lines and blank lines skipped.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test_data {

struct Ref_Row {
  std::string name;
  std::vector<double> in, out;
};

// The rows of tests/data/<file> in file order; with a name, only its rows.
inline std::vector<Ref_Row> arrow_rows(const std::string& file, std::string_view name = {}) {
  std::vector<Ref_Row> rows;
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/" + file);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Ref_Row r;
    s >> r.name;
    if (!name.empty() && r.name != name) continue;
    std::string w;
    bool out = false;
    while (s >> w) {
      if (w == "->")
        out = true;
      else
        (out ? r.out : r.in).push_back(std::stod(w));
    }
    rows.push_back(r);
  }
  return rows;
}

}  // namespace test_data
