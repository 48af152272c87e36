// Fuzz target: any bytes as Zandilo's input file, read and converted whole
// into a scratch folder of its own; nothing may crash, hang or write a
// value that is not finite into the blocks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "converters/rigid_bodies/rigid_bodies.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("rigid_bodies_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "input.cfl";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qv::runtime::Connect_Unit_To_Memory(6);
  auto run = std::make_unique<qv::rigid_bodies::Rigid_Body_Run>();
  run->Input_File_Name = input.string();
  run->Output_File_Name = (dir / "input.tpcr").string();
  if (qv::rigid_bodies::Read_Input_File(*run) && run->Molecule_Count > 0 && run->Cell_Given &&
      qv::rigid_bodies::Open_Output_File(*run)) {
    qv::rigid_bodies::Convert_Molecule(*run);
    qv::rigid_bodies::Close_Files(*run, true);
    // A label or a title may be the word itself: only a word the input
    // does not hold is a value the conversion made.
    const std::string given(reinterpret_cast<const char*>(data), size);
    std::ifstream in(dir / "input.tpcr");
    for (std::string line; std::getline(in, line);)
      for (const char* word : {"NaN", "Infinity"})
        if (line.find(word) != std::string::npos && given.find(word) == std::string::npos) __builtin_trap();
  }
  qv::runtime::Close_Unit(6);
  return 0;
}
