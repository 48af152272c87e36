// Fuzz target: the reflection reader, the layout code taken from the first
// byte (-1 to 10), with cell and wavelength given. Checks: the reading ends
// within the capacities; every stored row has finite indices, positive
// intensity and sigma and a finite two-theta; a stop names the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_io.h"
#include "reduction/reflection_input.h"

using namespace qv;
using namespace qv::reduction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static auto table = std::make_unique<Reflection_Table>();
  auto s = std::make_unique<Reduction_Settings>();
  s->hkl_type = int(data[0] % 12) - 1;
  s->input_file = "r.dat";
  s->cell_given = s->wave_given = true;
  s->wavelength = 1.0f;
  cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, s->cell);
  s->kvec_given = (data[0] & 0x40) != 0;
  s->trans_given = (data[0] & 0x80) != 0;
  s->trans = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  math::Set_Math_Tolerance(0.01f);
  runtime::Connect_Unit_To_Memory(Reflection_Unit, fuzz::text_of(data + 1, size - 1));
  runtime::Connect_Unit_To_Memory(Int_Unit);
  runtime::Connect_Unit_To_Memory(Console_Unit);
  lib::Clear_Error(Reduction_Error_State);
  const bool ok = Read_Reflections(*s, *table);
  if (!ok) {
    const std::string m(Reduction_Error_State.message.trimmed());
    fuzz::require(m.starts_with(" => Input error: r.dat, line ") || m.find("not GIVEN") != std::string::npos,
                  "a stop names the file and the line");
  }
  fuzz::require(s->n_refl >= 0 && s->n_refl <= MAX_REFL, "rows within the table");
  fuzz::require(s->n_kvec_list >= 0 && s->n_kvec_list <= MAX_KVEC_LIST, "vectors within the list");
  fuzz::require(s->run_format.size() <= 50, "format of 50 characters");
  for (int i = 1; i <= s->n_refl; ++i) {
    for (float x : table->hkl[i]) fuzz::require(std::isfinite(x), "finite indices");
    fuzz::require(table->inten[i] > 0 && std::isfinite(table->inten[i]), "positive intensity");
    fuzz::require(table->sigma[i] > 0 && std::isfinite(table->sigma[i]), "positive sigma");
    fuzz::require(std::isfinite(table->angle1[i]), "finite two-theta");
  }
  runtime::Reset_All_Units();
  return 0;
}
