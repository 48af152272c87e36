// The VESTA reader of ziv.set on arbitrary text: one left-adjusted, trimmed
// value of at most 512 characters, taken from a line that begins with VESTA.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "calculators/bond_valence_job/bond_valence_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const std::string v = qv::bond_valence_job::Vesta_Program_From_Settings(in);
  if (v.size() > 512) __builtin_trap();
  if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) __builtin_trap();
  return 0;
}
