// Fuzz target: the input's lines as a structure file with a mag_structure
// block, read with a domain set, a Shubnikov group (first byte 'S') and a
// cell. Checks: a refused input says why in Magnetic_Error_State; the
// counts of an accepted one stay within the records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/magnetic_structures/model_block.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::text_of(data, size);
  const bool shubnikov = !text.empty() && text[0] == 'S';
  if (shubnikov) text.remove_prefix(1);
  structure_files::File_Lines_Type lines;
  std::size_t start = 0;
  while (start <= text.size() && lines.Lines.size() < 5000) {
    const std::size_t end = text.find('\n', start);
    lines.Lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  static const cell::Cell_Type cell = [] {
    cell::Cell_Type c;
    cell::Set_Cell_Params({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, c);
    return c;
  }();
  magnetic::Magnetic_Model_Type model;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic::Magnetic_Domain_Set_Type domains;
  magnetic::Shubnikov_Group_Type group;
  int first = 0, last = 0;
  magnetic_structures::Read_Magnetic_Model_Block(lines, first, last, model, atoms, shubnikov ? &group : nullptr,
                                                 &domains, size % 2 ? &cell : nullptr);
  if (magnetic::Magnetic_Error_State.flag)
    fuzz::require(!magnetic::Magnetic_Error_State.message.is_blank(), "a message with every refusal");
  fuzz::require(model.Propagation_Vector_Count <= magnetic::Max_Model_Kvectors &&
                    model.Irrep_Count <= magnetic::Max_Model_Irreps && domains.Domain_Count <= magnetic::Max_Domains,
                "counts within the records");
  for (const auto& a : atoms.Atoms) fuzz::require(a.N_Coef_Sets <= atoms::Max_Coef_Sets, "at most 12 coefficients");
  return 0;
}
