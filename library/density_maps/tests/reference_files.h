// Reading the committed reference data of the density-map tests: raw
// little-endian float32 and uint32 files, and the structures, statistics and
// peaks of map_references.txt.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qv::density_maps::testing {

inline std::string data_path(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

// A file that cannot be opened yields an empty vector, the same as an empty file.
inline std::vector<unsigned char> read_bytes(const std::string& name) {
  std::ifstream f(data_path(name), std::ios::binary);
  // Stream-buffer iterators take each byte as it is; formatted extraction would skip those that
  // look like white space.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint32_t> read_u32(const std::string& name) {
  const std::vector<unsigned char> b = read_bytes(name);
  // Integer division drops a trailing partial word: 10 bytes give 2 values.
  std::vector<std::uint32_t> out(b.size() / 4);
  // Shifts make the result independent of the host's byte order: bytes 00 00 80 3F give
  // 0x3F800000.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = std::uint32_t{b[4 * i]} | std::uint32_t{b[4 * i + 1]} << 8 | std::uint32_t{b[4 * i + 2]} << 16 |
             std::uint32_t{b[4 * i + 3]} << 24;
  return out;
}

inline std::vector<float> read_f32(const std::string& name) {
  const std::vector<std::uint32_t> u = read_u32(name);
  std::vector<float> out(u.size());
  // Copies the bit pattern, so 0x3F800000 becomes 1.0f; an assignment would convert the integer's
  // numeric value instead.
  for (std::size_t i = 0; i < u.size(); ++i) std::memcpy(&out[i], &u[i], 4);
  return out;
}

struct Reference_Structure {
  std::string name;
  std::array<float, 3> lengths{}, angles{};
  std::string symbol;
  std::vector<std::array<double, 3>> atoms;
  std::array<int, 3> grid{};
  std::array<double, 4> numpy{};   // max, min, mean, standard deviation
  std::array<double, 4> maptbx{};  // max, min, mean, sigma
  // x, y, z, height and the 0-based grid point of the maximum, highest first
  std::vector<std::array<double, 7>> peaks;
  std::vector<float> map;          // first index fastest
};

inline std::vector<Reference_Structure> read_reference_structures() {
  std::ifstream f(data_path("map_references.txt"));
  std::vector<Reference_Structure> out;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "structure") {
      Reference_Structure s;
      in >> s.name >> s.lengths[0] >> s.lengths[1] >> s.lengths[2] >> s.angles[0] >> s.angles[1] >> s.angles[2];
      std::string bar;
      in >> bar;
      // The symbol may contain blanks, so it is the whole rest of the line after the separator
      // token. The blank left in front is erased next; a symbol of blanks alone ends up empty.
      std::getline(in, s.symbol);
      s.symbol.erase(0, s.symbol.find_first_not_of(' '));
      s.map = read_f32(s.name + ".f32");
      out.push_back(std::move(s));
      continue;
    }
    // The other keys add to the latest structure, so a structure line must come before them:
    // back() needs a non-empty vector. The reference is taken afresh for each line because
    // push_back may move the elements.
    Reference_Structure& s = out.back();
    if (key == "atom") {
      // Read only to step past it to the coordinates.
      std::string label;
      std::array<double, 3> x{};
      in >> label >> x[0] >> x[1] >> x[2];
      s.atoms.push_back(x);
    } else if (key == "grid") {
      in >> s.grid[0] >> s.grid[1] >> s.grid[2];
    } else if (key == "numpy") {
      for (double& v : s.numpy) in >> v;
    } else if (key == "maptbx") {
      for (double& v : s.maptbx) in >> v;
    } else if (key == "peak") {
      std::array<double, 7> p{};
      for (double& v : p) in >> v;
      // Peaks stay in file order, nothing is sorted here. Their 0-based grid point needs 1 added
      // before it can index a Map_View.
      s.peaks.push_back(p);
    }
  }
  return out;
}

}  // namespace qv::density_maps::testing
