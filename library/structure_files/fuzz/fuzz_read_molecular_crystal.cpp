// Fuzz target: a keyword structure file read into a molecular crystal by
// Read_Molecular_Crystal_File from a file-lines record. The first line of
// the input is the phase number (1 when it is not one), the rest the file.
// Checks: no crash or hang; the counts equal to the arrays; every
// molecule's arrays consistent; a message only with the flag, within 150
// characters; no free atoms after a failure.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/structure_files/fuzz/structure_input.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Structure_Input input = fuzz::structure_input(data, size);
  molecules::Molecular_Crystal_Record_Type crystal;
  structure_files::Read_Molecular_Crystal_File("fuzz-input.cfl", crystal, "cfl", input.number, nullptr,
                                               &input.record);
  const auto& state = structure_files::Structure_Files_Error_State;
  fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
  fuzz::require(state.message.view().size() == 150, "messages within 150 characters");
  fuzz::require(crystal.N_Free_Atoms == static_cast<int>(crystal.Free_Atoms.size()), "one record per free atom");
  fuzz::require(crystal.N_Molecules == static_cast<int>(crystal.Molecules.size()), "one record per molecule");
  if (state.flag) fuzz::require(crystal.N_Free_Atoms == 0, "no free atoms after a failure");
  for (const auto& m : crystal.Molecules) {
    fuzz::require(molecules::Arrays_Consistent(m), "the per-atom arrays all of one size");
    for (const auto& x : m.Atom_Coords)
      for (float v : x) fuzz::require(std::isfinite(v), "finite coordinates");
  }
  return 0;
}
