// What a writer puts on one or more units, taken through memory units: the
// units are connected to memory for the call and closed after it. A unit
// that cannot be connected or closed fails the test.
// Uses: the run time's units, GoogleTest.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/units.h"

namespace runtime_test {

// The text `write` puts on each of `units`, in their order.
template <class Write>
std::vector<std::string> Unit_Outputs(std::initializer_list<int> units, Write&& write) {
  std::vector<std::string> out;
  for (int unit : units)
    if (qv::runtime::Connect_Unit_To_Memory(unit) != qv::runtime::Io_Ok) {
      ADD_FAILURE() << "unit " << unit << " could not be connected to memory";
      return std::vector<std::string>(units.size());
    }
  std::forward<Write>(write)();
  for (int unit : units) {
    out.push_back(qv::runtime::Memory_Unit_Output(unit));
    if (qv::runtime::Close_Unit(unit) != qv::runtime::Io_Ok) ADD_FAILURE() << "unit " << unit << " could not be closed";
  }
  return out;
}

// The text `write` puts on `unit`.
template <class Write>
std::string Unit_Output(int unit, Write&& write) {
  return Unit_Outputs({unit}, std::forward<Write>(write)).front();
}

}  // namespace runtime_test
