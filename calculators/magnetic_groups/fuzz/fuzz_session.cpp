// Fuzz target: a whole Tor_Pelu session driven by an arbitrary answer script
// (huge numbers, long lines, NUL bytes, transformation texts with unknown
// letters, the end of the input anywhere), in a scratch folder of its own
// for the results file, over the database loaded once for the run. The run must end, with one of the program's exit
// statuses, without a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "calculators/magnetic_groups/magnetic_groups.h"
#include "library/magnetic/magnetic_database.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  namespace fs = std::filesystem;
  struct Scratch {
    fs::path dir;
    Scratch() {
      std::string t = (fs::temp_directory_path() / "tor_pelu_fuzz_XXXXXX").string();
      if (::mkdtemp(t.data()) != nullptr) dir = t;
      ::setenv("QUORVANE", QV_DOCS_DIR, 1);
    }
    ~Scratch() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  };
  static const Scratch scratch;
  if (scratch.dir.empty()) return 0;
  // The database once for the whole run: loading its 1651 groups is the
  // start-up, not what a session's answers reach.
  static const bool loaded = [] {
    magnetic::Load_Magnetic_Database_Text();
    return !magnetic::Magnetic_Database_Error_State.flag;
  }();
  if (!loaded) __builtin_trap();
  const fs::path old = fs::current_path();
  fs::current_path(scratch.dir);
  runtime::Connect_Unit_To_Memory(5, std::string_view(reinterpret_cast<const char*>(data), size));
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(0);
  const int status = magnetic_groups::Magnetic_Group_Session();
  runtime::Reset_All_Units();
  fs::current_path(old);
  if (status != 0 && status != magnetic_groups::Input_Ended_Status) __builtin_trap();
  return 0;
}
