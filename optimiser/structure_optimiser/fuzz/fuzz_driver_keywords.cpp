// Arbitrary text as lines of a job that Trevalon runs from end to end: the
// structure and a short annealing block are fixed, the lines in between
// (keyword values, cost commands, codes, file names) come from the input.
// The run ends through the stop path with status 0 or 1, never with a crash
// or a hang; the job file is never written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "optimiser/structure_optimiser/optimiser_driver.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace {
struct Stopped {
  int status;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  static bool ready = false;
  if (!ready) {
    std::filesystem::create_directories("scratch_fuzz_driver");
    std::filesystem::current_path("scratch_fuzz_driver");
    std::ofstream("obs.hkl") << "   0   1   1  64.5  1.3\n   1   0   1  10.4  0.2\n   0   0   2  15.6  0.3\n"
                                "   1   1   1  20.0  0.4\n";
    std::ofstream("obs.spr") << " t\n 2 4 x\n 3\n 4\n 1 1 1 2 10 1 0 0 20\n                            1.0000      1.0000\n"
                                " 2 2 3 4 12 1 0 0 21\n                            1.0000      2.0000\n";
    ready = true;
  }
  // The lines of the input, without any that would open a second SIM_ANN block.
  std::string middle;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  int n = 0;
  while (std::getline(in, line) && n++ < 200) {
    if (line.find("SIM_ANN") != std::string::npos) continue;
    middle += line + "\n";
  }
  const std::string job = "Cell 5.6 7.3 8.9 90 90 90\nSpgr P 21 21 21\n"
                          "Atom Zn1 Zn 0.12 0.31 0.07 0.5 1.0 0.0 2.0\nAtom S1 S 0.41 0.18 0.33 0.5 1.0 0.0 6.0\n"
                          "Atom O1 O 0.27 0.62 0.21 0.5 1.0 0.0 -2.0\n" +
                          middle + "SIM_ANN\nTEMPARM 1 0.9 1\nALGOR_T 0 1 2 0 0.01\nSEEDVAL 3\n";
  std::ofstream("fuzzjob.cfl") << job;
  const char* argv[] = {"Trevalon", "fuzzjob"};
  runtime::Set_Command_Arguments(2, argv);
  runtime::Connect_Unit_To_Memory(5, "\n");
  runtime::Connect_Unit_To_Memory(6);
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  int status = -1;
  try {
    structure_optimiser::Structure_Optimiser_Main();
  } catch (const Stopped& s) {
    status = s.status;
  }
  runtime::Set_Exit_Handler({});
  runtime::Close_Unit(6);
  runtime::Close_Unit(5);
  if (status != 0 && status != 1) __builtin_trap();
  std::ifstream back("fuzzjob.cfl");
  std::stringstream s;
  s << back.rdbuf();
  if (s.str() != job) __builtin_trap();
  return 0;
}
