// Fuzz target: the binary loader of the magnetic-group database, the input
// being the whole of magnetic_data.bin. Checks: a refused copy says why with
// its byte offset and leaves the loaded database as it was; an accepted one
// holds 1651 groups within their capacities. Whatever a count says, nothing
// is sized beyond the capacities (the sanitizer build watches memory).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "library/magnetic/magnetic_database.h"

using namespace qv::magnetic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // magnetic_data.bin is read in the working directory: a scratch one for
  // the load only, so that relative paths of the fuzzer stay valid
  static const std::string& scratch = fuzz::scratch_directory("database_binary");
  std::ofstream(scratch + "/magnetic_data.bin", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  Free_Magnetic_Database();
  Allocate_Magnetic_Database();
  const Magnetic_Group_Database_Type* before = Magnetic_Group_Database();
  Load_Magnetic_Database_Binary();
  std::filesystem::current_path(cwd);
  const auto& err = Magnetic_Database_Error_State;
  if (err.flag) {
    fuzz::require(err.message.trimmed().rfind("magnetic_data.bin: byte ", 0) == 0, "a refused copy names the offset");
    fuzz::require(Magnetic_Group_Database() == before && Operator_Count(1) == 0, "a refused copy changes nothing");
    return 0;
  }
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    fuzz::require(Group_Type(g) >= 1 && Group_Type(g) <= 4, "types 1 to 4");
    fuzz::require(Operator_Count(g) <= Max_Database_Operators, "operators within capacity");
    for (int s = 1; s <= Wyckoff_Site_Count(g); ++s)
      fuzz::require(Wyckoff_Position_Count(s, g) <= Max_Wyckoff_Positions, "positions within capacity");
  }
  return 0;
}
