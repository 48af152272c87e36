// Fuzz target: the efficiency-file reader on any bytes, for a table of 1 to
// 64 points chosen by the first byte. Checks: it ends; an accepted file
// gives a table of exactly that many finite entries; a refused one names
// the file and leaves the table as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/pattern_operations/efficiency_correction.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int npmax = size > 0 ? 1 + data[0] % 64 : 1;
  const std::string path = "fuzz_efficiency_" + std::to_string(static_cast<long>(::getpid())) + ".eff";
  {
    std::ofstream out(path, std::ios::binary);
    if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  pattern_operations::Efficiency_Table table;
  table.add.assign(3, 7.0f);
  std::string message;
  if (pattern_operations::Read_Efficiency_File(path, npmax, table, message)) {
    fuzz::require(table.add.size() == static_cast<std::size_t>(npmax) && table.eff.size() == table.add.size(),
                  "an accepted file fills a table of npmax points");
    for (std::size_t j = 0; j < table.add.size(); ++j)
      fuzz::require(std::isfinite(table.add[j]) && std::isfinite(table.eff[j]), "every entry is finite");
  } else {
    fuzz::require(message.find(path) != std::string::npos, "a refusal names the file");
    fuzz::require(table.add.size() == 3 && table.eff.empty(), "a refused file leaves the table alone");
  }
  std::remove(path.c_str());
  return 0;
}
