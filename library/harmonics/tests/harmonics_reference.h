// The scipy reference values of the harmonics tests
// (tests/data/harmonics_reference.txt), read once per test program.
#pragma once
#include "library/core/tests/reference_data.h"

namespace qv::harmonics_test {

inline const test_data::Reference& reference() {
  static const test_data::Reference r("harmonics_reference.txt");
  return r;
}

}  // namespace qv::harmonics_test
