// Fuzz target: the control file (from its second line) with its twin-law
// block. Checks: the reading ends; a stop names the file and line (or the
// propagation vector); what is read is finite, SCALE is above zero, and the
// twin law holds at most 24 domains.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "reduction/control_input.h"
#include "reduction/reduction_io.h"

using namespace qv;
using namespace qv::reduction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  auto s = std::make_unique<Reduction_Settings>();
  auto twin = std::make_unique<Twin_Law>();
  s->control_file = "f.red";
  runtime::Connect_Unit_To_Memory(Control_Unit, text);
  runtime::Connect_Unit_To_Memory(Console_Unit);
  lib::Clear_Error(Reduction_Error_State);
  const Step st = Read_Control_File(*s, *twin);
  if (st == Step::Stop) {
    fuzz::require(std::string(Reduction_Error_State.message.trimmed()).starts_with(" => Input error: f.red, line "),
                  "a stop names the file and the line");
  } else {
    fuzz::require(!s->scale_given || (s->scale > 0 && std::isfinite(s->scale)), "SCALE above zero");
    for (float x : s->kvec) fuzz::require(std::isfinite(x), "finite k");
    for (const auto& r : s->trans)
      for (float x : r) fuzz::require(std::isfinite(x), "finite matrix");
    fuzz::require(std::isfinite(s->wavelength) && std::isfinite(s->epsilon), "finite values");
    fuzz::require(s->spg_symbol.size() <= 20, "symbol of 20 characters");
  }
  fuzz::require(twin->n_domains >= 0 && twin->n_domains <= MAX_DOMAINS, "at most 24 domains");
  runtime::Reset_All_Units();
  return 0;
}
