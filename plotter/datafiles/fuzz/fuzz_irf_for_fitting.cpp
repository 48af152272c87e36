// Fuzz target: the resolution-file reader on any bytes. Checks: it ends;
// the table counts stay within their rows; every stored value is finite;
// a failure leaves the record reset.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/irf_for_fitting.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz_irf_" + std::to_string(static_cast<long>(::getpid())) + ".irf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int status = -1;
  datafiles::Read_IRF_For_Fitting(path, status);
  const auto& R = datafiles::irf_fit_data;
  fuzz::require(status == 0 || status == 1, "status 0 or 1");
  fuzz::require(R.n_six >= 0 && R.n_six <= datafiles::Irf_Max_Six_Rows, "six-number rows within the table");
  fuzz::require(R.n_three >= 0 && R.n_three <= datafiles::Irf_Max_Three_Rows, "three-number rows within the table");
  for (float v : R.wave) fuzz::require(std::isfinite(v), "finite WAVE");
  for (float v : R.alfbt) fuzz::require(std::isfinite(v), "finite ALFBT");
  for (const auto& row : R.six)
    for (float v : row) fuzz::require(std::isfinite(v), "finite rows");
  if (status == 1) fuzz::require(R.n_six == 0 && R.flags[datafiles::Irf_WAVE] == 0, "a failure leaves the record reset");
  std::remove(path.c_str());
  return 0;
}
