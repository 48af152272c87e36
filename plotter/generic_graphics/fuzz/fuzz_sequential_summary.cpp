// Fuzz target of the sequential summary (.seq): any bytes as a file; a
// script picks quantities 2, 3 and 6 in the selection dialog when it comes
// and presses OK, so that the values of every kind of quantity are read
// too (steps left over when the file is refused earlier are not played).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "platform/guikit_session/harness.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/generic_graphics/sequential_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::generic_graphics;
  qv::guikit_session::test::Harness h(generic_graphics_resources());
  h.script()
      .check_cell(Dialog_Selection, Grid_Y, 1, 2, true)
      .check_cell(Dialog_Selection, Grid_Y, 1, 6, true)
      .check_cell(Dialog_Selection, Grid_X, 1, 3, true)
      .press(Dialog_Selection, 1);
  const std::string path = fuzz::scratch_directory("sequential-summary") + "/input.seq";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int error = 0;
  Read_Sequential_Summary(path, true, error);
  if (error != 0 && error != 1) __builtin_trap();
  if (Seq_Selection.kept && Seq_Selection.nnames != static_cast<int>(Seq_Selection.names.size())) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
