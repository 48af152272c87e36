// Test support: groups by symbol and propagation vectors from fraction texts.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "library/kvectors/propagation_group.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::kv_test {

// Turns short texts into the inputs of the tests. A symbol that Set_SpaceGroup rejects is recorded
// as a non-fatal failure naming it, and the record is still returned, so the calling test runs on.
inline symmetry::SpaceGroup_Type group_of(std::string_view symbol) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << symbol << ": " << symmetry::Symmetry_Error_State.message.trimmed();
  return g;
}

// "1/2 0 3/10" -> (0.5, 0, 0.3), each fraction rounded once to float.
inline kvectors::K_Vector k_of(const std::string& text) {
  std::istringstream in(text);
  kvectors::K_Vector k{};
  // Three words are needed: a missing one leaves w empty and std::stof throws; further words are
  // ignored.
  for (float& x : k) {
    std::string w;
    in >> w;
    const auto slash = w.find('/');
    x = slash == std::string::npos ? std::stof(w)
                                   : static_cast<float>(std::stod(w.substr(0, slash)) / std::stod(w.substr(slash + 1)));
  }
  return k;
}

}  // namespace qv::kv_test
