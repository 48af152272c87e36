// Fuzz target: molecule blocks read one after the other from a unit by
// read_molecule, as the converter reads its input file. Checks: no crash or
// hang; the arrays all empty or all of N_Atoms entries, never above the
// reader's bound; a message only with the flag; finite coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/molecules/molecule_readers.h"
#include "platform/runtime/units.h"

using namespace qv;

void check_molecule(const molecules::Molecule_Record_Type& m) {
  const auto& state = molecules::Molecules_Error_State;
  fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
  fuzz::require(molecules::Arrays_Consistent(m), "the per-atom arrays all of one size");
  fuzz::require(m.N_Atoms >= 0 && m.N_Atoms <= molecules::Max_Molecule_Atoms, "the atom count within its bound");
  for (const auto& x : m.Atom_Coords)
    for (float v : x) fuzz::require(std::isfinite(v), "finite coordinates");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int Unit = 41;
  runtime::Connect_Unit_To_Memory(Unit, fuzz::text_of(data, size));
  molecules::Molecule_Record_Type m;
  // Each call takes at least one line, so the loop ends with the text.
  for (int k = 0; k < 64; ++k) {
    molecules::read_molecule(Unit, m);
    check_molecule(m);
    if (molecules::Molecules_Error_State.flag) break;
  }
  runtime::Close_Unit(Unit);
  return 0;
}
