// Seed_Random_Numbers lives apart from the deviates: it alone needs the
// units and the edit formats.
#include "library/random/random_deviates.h"

#include <cstdint>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

namespace qv::deviates {

int Seed_Random_Numbers(int in_unit, int out_unit) {
  constexpr int k = 2;  // 32-bit words in the uniform source's seed
  // The prompt is for the person at the console; a failure to show it does
  // not stop the read.
  runtime::Write_Formatted(6, "(a,i2,a)", {" Enter ", k, " integers for random no. seeds: "});
  std::int32_t s1, s2;
  runtime::Get_Random_Seed(s1, s2);
  int a = s1, b = s2;
  const int st = runtime::Read_List(in_unit, {a, b});
  if (st != runtime::Io_Ok) return st;
  runtime::Set_Random_Seed(a, b);
  return runtime::Write_Formatted(out_unit, "(a,(7i10))", {" Random no. seeds: ", a, b});
}

}  // namespace deviates
