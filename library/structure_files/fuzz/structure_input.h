// Fuzz support shared by the structure-file targets: the input as a number
// on its first line (a phase or block number; 1 when it is not one) and the
// file's lines after it, and the checks every reader's atoms must pass.
#pragma once
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/atoms/atom_records.h"
#include "library/structure_files/file_lines.h"

namespace fuzz {

struct Structure_Input {
  int number = 1;
  qv::structure_files::File_Lines_Type record;
};

inline Structure_Input structure_input(const std::uint8_t* data, std::size_t size) {
  const Split_Text input = split_first_line(text_of(data, size));
  Structure_Input s;
  if (std::from_chars(input.first.data(), input.first.data() + input.first.size(), s.number).ec != std::errc())
    s.number = 1;
  for (std::string_view rest = input.rest; !rest.empty();) {
    const std::size_t k = rest.find('\n');
    s.record.Lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  s.record.N_Lines = static_cast<int>(s.record.Lines.size());
  return s;
}

// The atom count within the list's room, and finite coordinates for every
// atom stored.
inline void require_atoms_in_room(const qv::atoms::Atom_Site_List_Type& atoms) {
  require(atoms.N_Atoms >= 0 && atoms.N_Atoms <= static_cast<int>(atoms.Atoms.size()),
          "the atom count within the list's room");
  for (int k = 0; k < atoms.N_Atoms; ++k)
    for (float x : atoms.Atoms[static_cast<std::size_t>(k)].X) require(std::isfinite(x), "finite coordinates");
}

}  // namespace fuzz
