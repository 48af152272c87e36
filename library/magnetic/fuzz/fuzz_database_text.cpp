// Fuzz target: the text loader of the magnetic-group database, the input
// being the whole of magnetic_data.txt. Checks: a refused file says why,
// naming the file (or with one of the loader's own messages), and leaves
// the database as it was (here: allocated and empty); an accepted one holds
// 1651 groups within their capacities.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "library/magnetic/magnetic_database.h"

using namespace qv::magnetic;

namespace {

// A private installation directory, made once.
const std::string& install() {
  static const std::string dir = [] {
    const std::string d = fuzz::scratch_directory("database_text");
    fuzz::require(::mkdir((d + "/Docs").c_str(), 0700) == 0, "its Docs folder");
    ::setenv("QUORVANE", d.c_str(), 1);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = install() + "/Docs/magnetic_data.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  Free_Magnetic_Database();
  Load_Magnetic_Database_Text();
  const auto& err = Magnetic_Database_Error_State;
  fuzz::require(Magnetic_Database_Allocated, "the database is allocated once the file is open");
  if (err.flag) {
    const std::string m(err.message.trimmed());
    fuzz::require(m.rfind(path + ":", 0) == 0 || m.rfind("Error in numbering of ", 0) == 0,
                  "a refused file names the file and the line, or the numbering");
    fuzz::require(BNS_Number(1).is_blank() && Operator_Count(1) == 0 && Wyckoff_Site_Count(1651) == 0,
                  "a refused file leaves the database as it was");
    return 0;
  }
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    fuzz::require(Group_Type(g) >= 1 && Group_Type(g) <= 4, "types 1 to 4");
    fuzz::require(Operator_Count(g) >= 0 && Operator_Count(g) <= Max_Database_Operators, "operators within capacity");
    fuzz::require(Wyckoff_Site_Count(g) <= Max_Wyckoff_Sites, "sites within capacity");
    for (int k = 1; k <= Operator_Count(g); ++k)
      fuzz::require(BNS_Op_Translation_Denominator(k, g) > 0, "positive denominators");
  }
  return 0;
}
