/*
 * Turns table entries into parameter numbers, taking a vector component's stored integer while the
 * codes are split and decoding its codeword otherwise.
 */
#include "refinement/setup/names/param_numbers.h"

#include <cmath>

#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"

namespace qv::names {

int Codeword_Number(float codeword) {
  const float x = std::fabs(codeword) / 10.0f;
  // The negated comparison also catches NaN; 2147483520 is the largest float below 2^31, so the
  // cast cannot overflow.
  if (!(x < 2147483520.0f)) return 0;
  return static_cast<int>(x);
}

int Vector_Number(int p, int v, int component) {
  const auto& e = tables::Phase_Line_Tables(p);
  const auto vv = static_cast<std::size_t>(v), c = static_cast<std::size_t>(component - 1);
  return tables::Job_Controls.Codes_Split ? e.Vk_Number[vv][c] : Codeword_Number(e.Vk_Code[vv][c]);
}

}  // namespace qv::names
