// Fuzz target: the binary atom-list reader on any byte stream. Checks: a
// successful read holds every atom it counts; a failed one allocates no more
// than the atoms the stream could hold plus one block; a list that reads
// back is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/atoms/atom_binary.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr int unit = 77;
  runtime::Connect_Unit_To_Memory(unit, bytes);
  atoms::Atom_Site_List_Type list;
  bool ok = false;
  atoms::Read_Atom_List_Binary(list, unit, ok);
  runtime::Close_Unit(unit);
  const std::size_t held = list.Atoms.size();
  fuzz::require(held <= size / atoms::Atom_Binary_Size + 4096, "no allocation beyond what the stream can hold");
  if (ok && list.N_Atoms > 0) {
    fuzz::require(held == static_cast<std::size_t>(list.N_Atoms), "every counted atom is held");
    runtime::Connect_Unit_To_Memory(unit);
    fuzz::require(atoms::Write_Atom_List_Binary(list, unit) == runtime::Io_Ok, "the list writes");
    const std::string out = runtime::Memory_Unit_Output(unit);
    runtime::Close_Unit(unit);
    const std::size_t n = 4 + held * atoms::Atom_Binary_Size;
    fuzz::require(out.size() == n, "the written list has its size");
    // Logicals are normalised to all bits set; compare the rest.
    for (std::size_t i = 0; i < held; ++i) {
      const std::size_t b = 4 + i * atoms::Atom_Binary_Size;
      fuzz::require(out.compare(b, 26, bytes.substr(b, 26)) == 0 && out.compare(b + 30, 569, bytes.substr(b + 30, 569)) == 0,
                    "the atom block writes back");
    }
  }
  return 0;
}
