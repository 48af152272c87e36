// Fuzz target: a directives file run by the program in a scratch working
// directory. Checks: every run ends through the program's stop with a known
// status (0 to 4).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_options.h"
#include "retrieval/retrieval_run.h"

using namespace qv::retrieval;

namespace {
struct Stopped {
  int status;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The lambda runs once per process, so later inputs reuse the same directory. mkdtemp replaces
  // the six X characters in place, which is why it gets the writable buffer of d.
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string d = std::string(t && *t ? t : "/tmp") + "/qv-fuzz-directives-XXXXXX";
    fuzz::require(mkdtemp(d.data()) != nullptr, "a scratch directory can be made");
    // A static object's destructor runs at normal process exit, and the error_code overload
    // reports a failed removal without throwing out of that destructor.
    static struct Remove {
      std::string n;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
      }
    } remove{d};
    return d;
  }();
  std::filesystem::current_path(dir);
  std::FILE* f = std::fopen("run.inp", "wb");
  fuzz::require(f != nullptr, "the directives file opens");
  if (size > 0) fuzz::require(std::fwrite(data, 1, size, f) == size, "the input is written");
  std::fclose(f);
  const char* argv[] = {"Pul_Varo", "-fil", "run.inp"};
  qv::runtime::Set_Command_Arguments(3, argv);
  qv::runtime::Connect_Unit_To_Memory(6);
  qv::runtime::Connect_Unit_To_Memory(5);
  // Throwing from the handler unwinds the run back to the catch below, so a stop ends this input
  // and not the fuzzing process.
  qv::runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  Reset_Retrieval_Options();
  // -1 lies outside 0 to 4, so a run that returns without passing through the handler fails the
  // last check.
  int status = -1;
  try {
    Numor_Retrieval_Main();
  } catch (const Stopped& s) {
    status = s.status;
  }
  qv::runtime::Reset_All_Units();
  qv::runtime::Set_Exit_Handler({});
  fuzz::require(status >= 0 && status <= 4, "the program stops with 0 to 4");
  return 0;
}
