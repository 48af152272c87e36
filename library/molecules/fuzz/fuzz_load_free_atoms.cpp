// Fuzz target: a free-atom block read by Load_Free_Atoms from a unit.
// Checks: no crash or hang; the array never longer than the atom lines
// read (so a large count costs nothing ahead of its lines) and exactly the
// announced count on success; a message only with the flag; finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/molecules/free_atoms.h"
#include "library/molecules/molecule_records.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int Unit = 42;
  const std::string_view text = fuzz::text_of(data, size);
  runtime::Connect_Unit_To_Memory(Unit, text);
  std::vector<atoms::Atom_Site_Type> atoms;
  int n = 0;
  molecules::Load_Free_Atoms(Unit, atoms, n);
  runtime::Close_Unit(Unit);
  const auto& state = molecules::Molecules_Error_State;
  fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
  std::size_t records = 1;
  for (char c : text) records += c == '\n';
  fuzz::require(atoms.size() <= records, "no atom ahead of its line");
  if (!state.flag) fuzz::require(atoms.size() == static_cast<std::size_t>(n > 0 ? n : 0), "n atoms on success");
  for (const auto& a : atoms) {
    for (float v : a.X) fuzz::require(std::isfinite(v), "finite coordinates");
    fuzz::require(std::isfinite(a.Biso) && std::isfinite(a.Occ), "finite Biso and Occ");
  }
  return 0;
}
