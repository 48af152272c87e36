// Fuzz target: the MAP text file converted into a binary file and read
// back. Checks: a conversion that succeeded left a binary file that reads
// back with the same grid; a failed one left none.
#include "cmake/fuzz_support.h"
#include "fourier/fuzz/fuzz_support_files.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fourier_fuzz::reset();
  const auto dir = fourier_fuzz::scratch();
  std::error_code ec;
  std::filesystem::remove(dir / "m.bin", ec);
  fourier_fuzz::put(dir / "m.map", fuzz::text_of(data, size));
  fourier::Ascii_File = "m.map";
  fourier::Model.Binary_File = "m.bin";
  fourier::Convert_Map_To_Binary();
  const bool made = std::filesystem::exists(dir / "m.bin");
  fuzz::require(made == !fourier::Input_Error, "a binary file exactly when the conversion succeeded");
  if (made) {
    const auto n = fourier::Model.Grid_Dims;
    fuzz::require(static_cast<std::size_t>(n[0]) * n[1] * n[2] <= size, "no more values than the file holds");
    fourier::Input_Kind = 1;
    fourier::Read_Density_Binary();
    fuzz::require(!fourier::Input_Error, "the converted file reads back");
    fuzz::require(fourier::Model.Grid_Dims == n, "with its grid");
  }
  return 0;
}
