// Fuzz target: the loader of the irreps database on any text. Checks: the
// text is loaded whole or refused with a message, and a refused text leaves
// the tables loaded before it as they were; every loaded record stays within
// the tables and its matrices can be taken out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "representations/irreps_database/irreps_database.h"
#include "representations/irreps_database/irreps_matrices.h"

using namespace qv;
using namespace qv::irreps_database;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = "fuzz_pir_" + std::to_string(::getpid()) + ".txt";
  {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const Pir_Tables* before = &pir_tables();
  Reset_Irreps_Database_Error();
  const bool ok = pir_data_read_file(name);
  std::remove(name.c_str());
  if (!ok) {
    if (!Irreps_Database_Error_State().flag || &pir_tables() != before) std::abort();
    return 0;
  }
  const Pir_Tables& t = pir_tables();
  std::vector<double> D(Max_Dim * Max_Dim);
  const std::array<double, 3> p = {0.1, 0.2, 0.3};
  for (int n = 1; n <= Max_Records; ++n) {
    if (t.pir_nops[n] == 0) continue;
    if (t.pir_dim[n] < 1 || t.pir_dim[n] > Max_Dim || t.pir_nops[n] > Max_Ops) std::abort();
    for (int op = 1; op <= t.pir_nops[n]; ++op) {
      Op_Matrix M;
      if (!pir_data_unpack_operatormatrix(n, op, M)) std::abort();
      if (!irr_data_unpack_irmatrix_pointoperator(n, op, D, Max_Dim)) std::abort();
      pir_data_get_irmatrix(n, p, M, D, Max_Dim);  // may refuse (a bad centring letter)
    }
  }
  return 0;
}
