// Fuzz target: the space-group step of the reflection generator's settings
// dialog on any text. Checks: it ends; an accepted symbol gives one of the
// seven crystal systems; a refused one gives one of the two messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/hkl_generator/hklgen_window.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string symbol(reinterpret_cast<const char*>(data), size);
  std::string system, hm, message;
  if (hkl_generator::HKLGen_Accept_Group(symbol, system, hm, message)) {
    const std::string_view s = runtime::Trim_Right(system);
    fuzz::require(s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic" || s == "Tetragonal" ||
                      s == "Trigonal" || s == "Hexagonal" || s == "Cubic",
                  "an accepted group names one of the seven systems");
    fuzz::require(!runtime::Trim_Right(hm).empty(), "an accepted group has its symbol");
  } else {
    fuzz::require(message == "Empty SPGR field" || message == "Bad SPGR, unknow CrystalSys",
                  "a refusal gives one of the two messages");
  }
  return 0;
}
