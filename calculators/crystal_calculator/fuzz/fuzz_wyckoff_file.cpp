// Fuzz target: an arbitrary "itgen.spg" read by the Wyckoff check of every
// group it names (lines of any length, NUL bytes, symbols that name no
// group). The run must end without a crash or a sanitizer report; the file
// is written into a scratch folder made for the run, and the console and
// the log are memory units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/wyckoff_info.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  namespace fs = std::filesystem;
  // One scratch folder for the whole run, removed when the run ends.
  struct Scratch {
    fs::path dir;
    Scratch() {
      std::string t = (fs::temp_directory_path() / "wyckoff_fuzz_XXXXXX").string();
      if (::mkdtemp(t.data()) != nullptr) dir = t;
    }
    ~Scratch() {
      std::error_code ec;
      if (!dir.empty()) fs::remove_all(dir, ec);
    }
  };
  static const Scratch scratch;
  if (scratch.dir.empty()) return 0;
  const fs::path& dir = scratch.dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::ofstream(std::string(crystal_calculator::Wyckoff_Groups_File), std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  runtime::Connect_Unit_To_Memory(5, "\n");
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(crystal_calculator::Log_Unit);
  crystal_calculator::Reset_Calculator_State();
  crystal_calculator::Calculator.log_open = true;
  crystal_calculator::Show_Wyckoff_Info_File();
  runtime::Reset_All_Units();
  fs::current_path(old);
  return 0;
}
