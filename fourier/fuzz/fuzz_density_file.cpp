// Fuzz target: the binary density file read block by block. Checks: no
// array larger than the file can fill, a failed read always said so, and a
// map read in full is finite and has its displayed grid.
#include <algorithm>
#include <cmath>

#include "cmake/fuzz_support.h"
#include "fourier/fuzz/fuzz_support_files.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fourier_fuzz::reset();
  fourier_fuzz::put(fourier_fuzz::scratch() / "f.bin", fuzz::text_of(data, size));
  fourier::Model.Binary_File = "f.bin";
  fourier::Input_Kind = 1;
  fourier::Read_Density_Binary();
  const auto& d = fourier::Density;
  fuzz::require(d.Rho.size() * 4 <= size, "no more densities than the file holds");
  const auto& l = fourier::Model.Atom_List;
  fuzz::require(l.Atoms.size() <= std::max<std::size_t>(4096, 2 * (size / 599 + 1)), "no more atoms than the file holds");
  fuzz::require(l.N_Atoms <= static_cast<int>(l.Atoms.size()), "the atom count within the list");
  if (!fourier::Input_Error) {
    const auto& n = fourier::Model.Grid_Dims;
    fuzz::require(d.Rho.size() == static_cast<std::size_t>(n[0]) * n[1] * n[2], "Rho has the grid's size");
    fuzz::require(d.Rho_Ext.size() == static_cast<std::size_t>(n[0] + 1) * (n[1] + 1) * (n[2] + 1),
                  "Rho_Ext has the displayed grid's size");
    for (float v : d.Rho) fuzz::require(std::isfinite(v), "every density finite");
  }
  return 0;
}
