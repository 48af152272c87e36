// Fuzz target: the pattern-file reader with every mode word. The input is
// written to a scratch file of the process, under the extensions that choose the readers
// of the PANALYTICAL and XYSIGMA rows, and read in each mode. Checks: a
// failure leaves a message; a success leaves a sound record (check_read);
// the sigma request leaves standard deviations that square back to the
// variances; the file is closed after every read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const modes[] = {"Y5R", "NLS", "H71", "Y5K", "Y5KOLD", "DMC", "HRPT", "SOCABIM", "XYSIGMA",
                                      "GSAS", "GSASTOF", "GSASTOF2", "PANALYTICAL", "TIMEVARIABLE", "FreeFormat",
                                      "ISIS"};
  for (const char* ext : {".dat", ".csv", ".udf", ".jcp", ".xrdml", ".gr"}) {
    // One name a process: the replays of the corpora run side by side.
    const std::string name = "fuzz_pattern_file_" + std::to_string(::getpid()) + ext;
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const char* mode : modes) {
      const std::string m = mode;
      if (std::string(ext) != ".dat" && m != "PANALYTICAL" && !(m == "XYSIGMA" && std::string(ext) == ".gr")) continue;
      Diffraction_Pattern_Type p;
      Read_Pattern_File(name, p, m);
      check_read(p, {});
      fuzz::require(runtime::Unit_Of_File(name) == -1, "the file is closed");
      if (Pattern_Error_State.flag || p.npts < 1) continue;
      Diffraction_Pattern_Type q;
      Read_Pattern_File(name, q, m, std::nullopt, true);
      fuzz::require(!q.sigma_is_variance, "standard deviations");
      for (int i = 0; i < q.npts; ++i) {
        const auto k = static_cast<std::size_t>(i);
        fuzz::require(std::fabs(q.sigma[k] * q.sigma[k] - p.sigma[k]) <= 1e-5f * (1.0f + p.sigma[k]),
                      "the deviations square back to the variances");
      }
    }
    std::remove(name.c_str());
  }
  return 0;
}
