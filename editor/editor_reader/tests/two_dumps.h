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

// Keys of a phase in a magnetic space group that the two readers hold in
// forms of their own for one reading:
// - "group.Hall" and "sym.Nsym" of a phase whose group lines build its
//   magnetic group (Isy not 0): the editor fills the space group's symbols
//   with the BNS symbol and keeps no operator count, the refinement program
//   leaves the Hall symbol blank (it takes the parent's symbol) and counts
//   the group's reduced operators; the magnetic groups themselves are
//   compared under "magnetic_group.";
// - "Magnetic_Group_Lines" of a Jbt -6 phase with Isy 0: the refinement
//   program keeps the space-group line as the group's line 1 and writes it
//   back from there, the editor writes the line from its symbol and counts
//   no stored line; such a phase reads neither a symmetry block nor a
//   magnetic group, so that its "sym.Cen" and multiplicity factors keep
//   each model's starting values (0 in the editor, 1 in the refinement's).
inline bool held_in_other_forms(const std::string& key, const Dump& ed) {
  int n = 0;
  char rest[64] = {};
  if (std::sscanf(key.c_str(), "phase%d.%63s", &n, rest) != 2) return false;
  const std::string field(rest), p = "phase" + std::to_string(n) + ".";
  const auto integer = [&](const char* name) {
    const auto it = ed.find(p + name);
    const long* v = it == ed.end() ? nullptr : std::get_if<long>(&it->second);
    return v ? *v : 0L;
  };
  const long jbt = integer("Jbt"), isy = integer("Isy");
  const bool magnetic_group = (std::labs(jbt) == 10 && isy == 2) || jbt == -6;
  if (field == "group.Hall" || field == "sym.Nsym") return magnetic_group && isy != 0;
  if (field == "Magnetic_Group_Lines" || field == "sym.Cen" || field == "sym.Multiplicity_Int" ||
      field == "sym.Multiplicity_Real")
    return jbt == -6 && isy == 0;
  return false;
}

// Whether the two readings of `key` agree; `derived_ulps` the rounding a
// derived value may differ by.
inline bool same_value(const std::string& key, const Value& e, const Value& r, const Dump& ed, std::int64_t derived_ulps) {
  if (held_in_other_forms(key, ed)) return true;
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
