// What the annealing tests share: the console and a listing on memory units,
// states built from plain arrays, the standard test functions and the
// committed reference values.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "optimiser/annealing/annealing.h"
#include "platform/runtime/units.h"

namespace qv::annealing::testing {

// Puts the console and a listing unit on memory for as long as a Captured_Output lives, and builds
// annealing records from plain parameter lists through the module's own setters. The two cost
// functions can be handed to an annealing run as they are, and reference() supplies the expected
// numbers from a text file read once. The builders do not look at Anneal_Error_State, so a test
// that expects a refusal has to check it.
constexpr int listing_unit = 41;

// The console (unit 6) and a listing unit on memory while a test runs.
class Captured_Output {
 public:
  Captured_Output() {
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(listing_unit);
  }
  // The text has to be fetched through console() or listing() before this runs, since both units
  // are closed here.
  ~Captured_Output() {
    runtime::Close_Unit(listing_unit);
    runtime::Close_Unit(6);
  }
  std::string console() const { return runtime::Memory_Unit_Output(6); }
  std::string listing() const { return runtime::Memory_Unit_Output(listing_unit); }
};

// Tests fill this by position, so the order of the members matters: {"Occ", -20, 1, 0.05f, -12.5f}
// leaves bcond at 0 (clamp to the limits), and a sixth value of 1 asks for wrapping.
struct Parameter {
  const char* name;
  float low, high, step, value;
  int bcond = 0;
};

inline Anneal_State_Type make_state(const std::vector<Parameter>& ps) {
  const int n = static_cast<int>(ps.size());
  std::vector<int> bcond;
  std::vector<float> bounds, values;
  std::vector<Vector_Name_Text> names;
  for (const Parameter& p : ps) {
    bcond.push_back(p.bcond);
    // One column of the 3 by n matrix per parameter: limits {0, 1} with step 0.1, then {-2, 3}
    // with step 0.25, lie as 0, 1, 0.1, -2, 3, 0.25.
    bounds.insert(bounds.end(), {p.low, p.high, p.step});
    names.emplace_back(p.name);
    values.push_back(p.value);
  }
  Anneal_State_Type s;
  Set_Anneal_State(n, bcond, lib::Matrix_View<const float>(bounds.data(), 3, n), names, values, s);
  return s;
}

// All nconf configurations start from the same values and steps; a test that needs them to differ
// changes state[k] afterwards.
inline Anneal_Multi_State_Type make_multi_state(const std::vector<Parameter>& ps, int nconf) {
  const int n = static_cast<int>(ps.size());
  std::vector<int> bcond;
  std::vector<float> bounds, values;
  std::vector<Vector_Name_Text> names;
  for (const Parameter& p : ps) {
    bcond.push_back(p.bcond);
    bounds.insert(bounds.end(), {p.low, p.high, p.step});
    names.emplace_back(p.name);
    values.push_back(p.value);
  }
  Anneal_Multi_State_Type s;
  Set_Anneal_Multi_State(n, nconf, bcond, lib::Matrix_View<const float>(bounds.data(), 3, n), names, values, s);
  return s;
}

// Nothing is checked here, so tests can pass impossible values on purpose; num_therm, accept and
// initconfig keep the record's defaults.
inline Anneal_Conditions_Type make_conditions(float t_ini, float anneal, int num_temps, int nm_cycl, int nalgor,
                                              float threshold, int seed, int num_conf = 1) {
  Anneal_Conditions_Type c;
  c.T_ini = t_ini;
  c.anneal = anneal;
  c.num_temps = num_temps;
  c.nm_cycl = nm_cycl;
  c.nalgor = nalgor;
  c.threshold = threshold;
  c.seed = seed;
  c.num_conf = num_conf;
  c.cost_function_name = "Test cost";
  return c;
}

// The six-hump camel function, on [-3, 3] x [-2, 2].
inline float camel(std::span<const float> v) {
  // Worked in double and rounded once on return. The function is unchanged when both signs flip,
  // so its lowest value, about -1.0316, is reached at two opposite points.
  const double x = v[0], y = v[1];
  return static_cast<float>((4 - 2.1 * x * x + x * x * x * x / 3) * x * x + x * y + (-4 + 4 * y * y) * y * y);
}

// Branin's function, on [-5, 10] x [0, 15].
inline float branin(std::span<const float> v) {
  // At x = pi the square vanishes for y = 2.275 (1.275 - 5 + 6), which leaves 10 * t, about
  // 0.3979, the global minimum; two other points share it.
  const double x = v[0], y = v[1], pi = std::numbers::pi;
  const double b = 5.1 / (4 * pi * pi), c = 5 / pi, t = 1 / (8 * pi);
  const double u = y - b * x * x + c * x - 6;
  return static_cast<float>(u * u + 10 * (1 - t) * std::cos(x) + 10);
}

// The committed reference values (tests/data/reference.txt: "name value" lines).
inline double reference(const std::string& name) {
  // Filled on the first call only. If the file cannot be opened the map stays empty, and the
  // lookups below then report the missing names.
  static const std::map<std::string, double> values = [] {
    std::map<std::string, double> m;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string key;
      double v = 0;
      // A line without a readable number is skipped, and a repeated name keeps its last value.
      if (words >> key >> v) m[key] = v;
    }
    return m;
  }();
  const auto it = values.find(name);
  EXPECT_NE(it, values.end()) << name << " missing from reference.txt";
  // EXPECT_NE does not stop the test; the NaN makes a later comparison with this value fail as
  // well.
  return it == values.end() ? std::nan("") : it->second;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace qv::annealing::testing
