// Fuzz target: the control-file reader. The input is a control file on a
// memory unit (unit 1), read up to the phase blocks. Checks: no crash and no
// write past a table (the sanitizer build); a non-zero code comes with at
// least one stored line of at most 132 characters; a resolution-file refusal
// comes with its message.
#include <cstddef>
#include <cstdint>

#include "refinement/control_file/fuzz/fuzz_reader.h"
#include "refinement/tables/run_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_reader_directory("qv_fuzz_read_control_file", false);
  fuzz::read_control_input(data, size, true);
  if (tables::Run_Error_State.Run_Error_Flag)
    fuzz::require(tables::Run_Error_State.Run_Error_Text.trimmed_length() > 0, "a run error has its message");
  return 0;
}
