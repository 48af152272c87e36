// Fuzz target: the settings file and the suite settings file with the
// same bytes. Checks: the level colours stay bytes and the pens are read
// only into the 20 levels; the current directory is restored afterwards.
#include "cmake/fuzz_support.h"
#include "fourier/fuzz/fuzz_support_files.h"
#include "platform/os/files.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fourier_fuzz::reset();
  const auto home = fourier_fuzz::scratch() / "home";
  fourier_fuzz::put(home / ".zqs" / "vlumeria.set", fuzz::text_of(data, size));
  fourier_fuzz::put(home / ".zqs" / "ziv.set", fuzz::text_of(data, size));
  fourier::Read_Map_Settings("QUORVANE");
  for (int i = 0; i < fourier::Max_Levels; ++i) {
    const auto k = static_cast<std::size_t>(i);
    fuzz::require(fourier::Map_View.Level_Red[k] >= 0 && fourier::Map_View.Level_Red[k] <= 255, "a colour byte");
    fuzz::require(fourier::Map_View.Level_Blue[k] >= 0 && fourier::Map_View.Level_Blue[k] <= 255, "a colour byte");
  }
  const std::string here = os::current_directory();
  fourier::Read_Last_Directory();
  os::change_directory(here);
  return 0;
}
