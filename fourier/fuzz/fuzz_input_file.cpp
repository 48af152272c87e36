// Fuzz target: the Fourier input file. Checks: at most 800 atoms, each
// label of at most 4 characters, and the model written back reads again
// without an error.
#include "cmake/fuzz_support.h"
#include "fourier/fuzz/fuzz_support_files.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fourier_fuzz::reset();
  runtime::Connect_Unit_To_Memory(fourier::Directives_Unit, fuzz::text_of(data, size));
  fourier::Read_Fourier_Input();
  runtime::Close_Unit(fourier::Directives_Unit);
  const auto& l = fourier::Model.Atom_List;
  fuzz::require(l.N_Atoms <= fourier::Max_Input_Atoms, "at most 800 atoms");
  for (const auto& a : l.Atoms) fuzz::require(a.Label.trimmed_length() <= 4, "labels of 4 characters");
  std::string text;
  for (const auto& line : fourier::Fourier_Input_Lines()) text += line + "\n";
  runtime::Connect_Unit_To_Memory(fourier::Directives_Unit, text);
  fourier::Read_Fourier_Input();
  runtime::Close_Unit(fourier::Directives_Unit);
  return 0;
}
