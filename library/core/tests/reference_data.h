// Reader for the committed reference data of the numerics tests (written by
// tests/data/refdata.py): named column-major blocks of numbers.
#pragma once
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test_data {

// A named matrix as read from a file. The reader takes rows and cols from the header line and does
// not compare them with the count of values.
struct Block {
  int rows = 0, cols = 0;
  std::vector<double> v;  // column-major
  // Indices count from 1: with 3 rows, (2, 3) reads v[1 + 2 * 3] = v[7].
  double operator()(int i, int j) const { return v[static_cast<std::size_t>((i - 1) + (j - 1) * rows)]; }
  double scalar() const { return v.at(0); }
  std::vector<float> floats() const { return {v.begin(), v.end()}; }
};

class Reference {
 public:
  // Reads the whole file at once and throws when it cannot be opened. A header line must come
  // before the first numbers, since cur is null until then.
  explicit Reference(const std::string& file) {
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + file;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string line, name;
    Block* cur = nullptr;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ss(line);
      if (line.rfind("block ", 0) == 0) {
        std::string kw;
        Block b;
        ss >> kw >> name >> b.rows >> b.cols;
        // Map elements keep their address when others are added, so cur stays valid. A repeated
        // name replaces the earlier block.
        cur = &blocks_[name];
        *cur = b;
        continue;
      }
      double x;
      while (ss >> x) cur->v.push_back(x);
    }
  }
  const Block& operator[](const std::string& name) const {
    const auto it = blocks_.find(name);
    if (it == blocks_.end()) throw std::runtime_error("no block " + name);
    return it->second;
  }
  bool has(const std::string& name) const { return blocks_.count(name) != 0; }
  // Real and imaginary blocks NAME.re, NAME.im as one complex column-major array.
  std::vector<std::complex<double>> complex(const std::string& name) const {
    const Block& re = (*this)[name + ".re"];
    const Block& im = (*this)[name + ".im"];
    // Sized by the real part, so the imaginary block must hold at least as many values.
    std::vector<std::complex<double>> z(re.v.size());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = {re.v[i], im.v[i]};
    return z;
  }

 private:
  std::map<std::string, Block> blocks_;
};

}  // namespace test_data
