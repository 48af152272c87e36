// Fuzz target: the whole control-file reader, phases, soft constraints and
// closing blocks included, and the writer of what was read. The input is a
// control file on a memory unit (unit 1) whose data file is fuzz.dat.
// Checks: no crash and no write past a table (the sanitizer build); a
// non-zero code comes with at least one stored line of at most 132
// characters; a file read without error can be composed again.
#include <cstddef>
#include <cstdint>

#include "refinement/control_file/fuzz/fuzz_reader.h"
#include "refinement/control_file/write_control_file.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_reader_directory("qv_fuzz_closing_blocks", true);
  if (!fuzz::read_control_input(data, size, false)) return 0;
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  fuzz::require(!out.records.empty(), "a file read is composed again");
  return 0;
}
