// Arbitrary text as the lines of an input file: Set_Anneal_Conditions either
// fills the conditions or sets the error state, and the listing of whatever
// it filled is written; nothing reads past a line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "optimiser/annealing/anneal_conditions.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  structure_files::File_Lines_Type lines;
  std::size_t start = 0;
  while (start < text.size() && lines.Lines.size() < 5000) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.Lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  lib::Clear_Error(annealing::Anneal_Error_State);
  annealing::Anneal_Conditions_Type conditions;
  annealing::Set_Anneal_Conditions(lines, conditions);
  if (annealing::Anneal_Error_State.flag && annealing::Anneal_Error_State.message.is_blank()) __builtin_trap();
  runtime::Connect_Unit_To_Memory(77);
  annealing::Write_Anneal_Conditions(77, conditions);
  runtime::Close_Unit(77);
  return 0;
}
