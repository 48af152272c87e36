// The calculator's screens run on an answer script: the console (units 5
// and 6), standard error (unit 0) and the log on memory units.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator::test {

struct Session {
  std::string console, log, error;
};

// One call of a screen on the answers; the calculator's state is reset
// first unless `fresh` is false (it is then kept from the call before).
inline Session Run_Screen(void (*screen)(), const std::string& answers, bool fresh = true) {
  if (fresh) Reset_Calculator_State();
  runtime::Connect_Unit_To_Memory(5, answers);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(0);
  runtime::Connect_Unit_To_Memory(Log_Unit);
  Calculator.log_open = true;
  screen();
  Session s{runtime::Memory_Unit_Output(6), runtime::Memory_Unit_Output(Log_Unit), runtime::Memory_Unit_Output(0)};
  runtime::Reset_All_Units();
  Calculator.log_open = false;
  return s;
}

inline std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

}  // namespace qv::crystal_calculator::test
