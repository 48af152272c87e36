// The comparison of the editor's dump with the refinement program's dump of
// one control file, shared by the two-reader test and the differential fuzz
// target: every key both hold has one value, apart from the keys of the
// committed list of differences and the coordinates along the layer axis of
// a layered phase, which the editor holds as fractions (the file and the
// refinement's reading hold them in angstrom, until the refinement's set-up
// divides them). Header-only, test side.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "editor/editor_reader/tests/editor_dump.h"
#include "refinement/control_file/tests/table_dump.h"

namespace editor_reader_test {

// The generic keys of the list of differences (tests/data/head_differences.txt).
inline std::set<std::string> allowed_keys(const std::string& source_dir) {
  std::set<std::string> keys;
  std::ifstream in(source_dir + "/editor/editor_reader/tests/data/head_differences.txt");
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') keys.insert(l.substr(0, l.find('\t')));
  return keys;
}

// "pattern3.Ls2" -> "pattern.Ls2", "phase2.pattern1.Irf" -> "phase.pattern.Irf",
// "phase1.op3.mag1" -> "phase.op.mag1"; a job key stays.
inline std::string generic(const std::string& key) {
  std::string out;
  std::size_t k = 0;
  while (k < key.size()) {
    std::size_t dot = key.find('.', k);
    if (dot == std::string::npos) dot = key.size();
    std::string part = key.substr(k, dot - k);
    for (const char* word : {"pattern", "phase", "op"}) {
      const std::size_t w = std::string(word).size();
      if (part.size() > w && part.rfind(word, 0) == 0 && part.find_first_not_of("0123456789", w) == std::string::npos)
        part = word;
    }
    out += (out.empty() ? "" : ".") + part;
    k = dot + 1;
  }
  return out;
}

inline std::int64_t ulps(double a, double b) {
  const auto fa = std::bit_cast<std::int32_t>(static_cast<float>(a));
  const auto fb = std::bit_cast<std::int32_t>(static_cast<float>(b));
  return std::abs(static_cast<std::int64_t>(fa) - static_cast<std::int64_t>(fb));
}

// For "phaseN.atomM.vK" of a layered phase whose coordinates the editor
// holds as fractions, with K its layer axis: the cell length along it, else 0.
inline double layer_cell_length(const std::string& key, const Dump& ed) {
  int n = 0, m = 0, k = 0;
  if (std::sscanf(key.c_str(), "phase%d.atom%d.v%d", &n, &m, &k) != 3) return 0.0;
  if (key != "phase" + std::to_string(n) + ".atom" + std::to_string(m) + ".v" + std::to_string(k)) return 0.0;
  const std::string p = "phase" + std::to_string(n) + ".";
  const auto flag = ed.find("editor." + p + "Layer_Coordinates_Fractional");
  const auto axis = ed.find(p + "Layer_Axis");
  if (flag == ed.end() || axis == ed.end() || flag->second != Value(1L) || axis->second != Value(static_cast<long>(k)))
    return 0.0;
  const auto cell = ed.find(p + "pattern1.Pattern_Cell" + std::to_string(k));
  const double* c = cell == ed.end() ? nullptr : std::get_if<double>(&cell->second);
  return c ? *c : 0.0;
}

// Whether the two readings of `key` agree; `derived_ulps` the rounding a
// derived value may differ by.
inline bool same_value(const std::string& key, const Value& e, const Value& r, const Dump& ed, std::int64_t derived_ulps) {
  if (const double* x = std::get_if<double>(&e)) {
    const double* y = std::get_if<double>(&r);
    if (y == nullptr) return false;
    if (ulps(*x, *y) <= derived_ulps) return true;
    // The layer coordinate: the fraction times the cell length is the
    // length read (a group member of a rigid body keeps its value).
    const double c = layer_cell_length(key, ed);
    return c > 0.0 && std::fabs(static_cast<float>(*x) * static_cast<float>(c) - *y) <= 1.0e-6 * std::max(1.0, std::fabs(*y));
  }
  return e == r;
}

}  // namespace editor_reader_test
