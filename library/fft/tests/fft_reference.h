// Reader for the committed numpy reference data of the Fourier-transform
// tests (written by tests/data/gen_fft_reference.py): the input pool and the
// outputs listed in fft_reference.txt.
#pragma once
#include <algorithm>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/units.h"

namespace qv::fft_test {

using Complex = std::complex<float>;

inline std::vector<float> read_f32(const std::string& file) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + file;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> v(bytes.size() / 4);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = qv::runtime::Get_Float32_LE(reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i));
  return v;
}

// The first n values of the input pool.
inline std::vector<Complex> inputs(std::size_t n) {
  static const std::vector<float> pool = read_f32("fft_input_pool.f32");
  if (2 * n > pool.size()) throw std::runtime_error("the input pool is too short");
  std::vector<Complex> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = {pool[2 * i], pool[2 * i + 1]};
  return x;
}

// One reference output: the bins it holds (all of them, or a sample) and
// the largest magnitude over all bins.
struct Expected {
  std::vector<std::size_t> bins;
  std::vector<std::complex<double>> values;
  double max_abs = 0;
};

inline const Expected& expected(const std::string& name) {
  static const std::map<std::string, Expected> all = [] {
    const std::vector<float> data = read_f32("fft_reference.f32");
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/fft_reference.txt");
    if (!in) throw std::runtime_error("cannot open fft_reference.txt");
    std::map<std::string, Expected> m;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ss(line);
      std::string key, kind;
      std::size_t offset = 0, count = 0;
      Expected e;
      ss >> key >> kind >> offset >> count >> e.max_abs;
      const bool full = kind == "full";
      const std::size_t width = full ? 2 : 3;
      if (offset + width * count > data.size()) throw std::runtime_error("fft_reference.f32 is too short");
      for (std::size_t i = 0; i < count; ++i) {
        const float* p = data.data() + offset + width * i;
        e.bins.push_back(full ? i : static_cast<std::size_t>(p[0]));
        e.values.emplace_back(p[width - 2], p[width - 1]);
      }
      m[key] = std::move(e);
    }
    return m;
  }();
  const auto it = all.find(name);
  if (it == all.end()) throw std::runtime_error("no reference output " + name);
  return it->second;
}

// The largest distance between `got` and the reference at its bins,
// relative to the reference's largest magnitude.
inline double relative_error(const std::vector<Complex>& got, const Expected& e) {
  double worst = 0;
  for (std::size_t i = 0; i < e.bins.size(); ++i) {
    if (e.bins[i] >= got.size()) return 1e30;
    worst = std::max(worst, std::abs(std::complex<double>(got[e.bins[i]]) - e.values[i]));
  }
  return worst / e.max_abs;
}

}  // namespace qv::fft_test
