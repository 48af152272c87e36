// Fuzz target: a whole calculator session driven by an arbitrary answer
// script on the console input (lines of any length, NUL bytes, numbers out
// of range, the end of the input anywhere). The run must end, without a
// crash or a sanitizer report; the log goes to a memory unit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/crystal_calculator.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  runtime::Connect_Unit_To_Memory(5, std::string_view(reinterpret_cast<const char*>(data), size));
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(0);
  runtime::Connect_Unit_To_Memory(crystal_calculator::Log_Unit);
  crystal_calculator::Reset_Calculator_State();
  crystal_calculator::Calculator.log_open = true;
  const int status = crystal_calculator::Run_Calculator_Session();
  if (status != 0 && status != crystal_calculator::Input_Ended_Status) __builtin_trap();
  runtime::Reset_All_Units();
  return 0;
}
