/*
 * Applies least-squares shifts to single values while holding them between limits, and reports
 * those that were stopped. The first value of a parameter settles the move and leaves it in SHF
 * with IANA as the flag; later values of the same parameter repeat that move, and the signed
 * numbers gathered in JPOUT are turned back into limits when the warnings are written.
 */
#include "refinement/structure_exports/parameter_limits.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"

namespace qv::structure_exports {
namespace {

bool in_arrays(int n) {
  const auto& R = dimensions::Refinement_Arrays;
  return n >= 1 && R.NUMPAR.allocated() && n <= R.NUMPAR.extent(1) && R.IANA.allocated() &&
         n <= R.IANA.extent(1) && R.SHF.allocated() && n <= R.SHF.extent(1) && R.VLIM1.allocated() &&
         n <= R.VLIM1.extent(1) && R.VLIM2.allocated() && n <= R.VLIM2.extent(1);
}

// The sign of entry names the limit met, negative for the lower and positive for the upper.
void record(int& count, int entry) {
  auto& R = dimensions::Refinement_Arrays;
  ++count;
  if (R.JPOUT.allocated() && count <= R.JPOUT.extent(1)) R.JPOUT(count) = entry;
}

}  // namespace

void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int n, int& count) {
  auto& R = dimensions::Refinement_Arrays;
  if (!in_arrays(n) || R.NUMPAR(n) == 0) {
    value = value + shift;
    return;
  }
  if (R.IANA(n) == 1) {
    value = value + R.SHF(n) * multiplier;
    return;
  }
  R.IANA(n) = 1;
  const float old = value;
  const float t = shift + old;
  if (R.VLIM1(n) > t) {
    value = R.VLIM1(n);
    record(count, -n);
    // With value 0.2, shift -0.5 and VLIM1 0 the value stops at 0 and SHF becomes -0.2, so a later
    // value with multiplier 2 moves by -0.4 and keeps its ratio to the first.
    R.SHF(n) = R.VLIM1(n) - old;
  } else if (t > R.VLIM2(n)) {
    value = R.VLIM2(n);
    record(count, n);
    R.SHF(n) = R.VLIM2(n) - old;
  } else {
    value = t;
    R.SHF(n) = shift;
  }
}

void Write_Limit_Warnings(bool final, int count) {
  const auto& R = dimensions::Refinement_Arrays;
  static constexpr const char* header = " => WARNING!! the following parameters have gone out of limits!";
  runtime::Write_Formatted(Listing_Unit, "(/,A,/)", {header});
  if (final) runtime::Write_Formatted(Summary_Unit, "(/,A,/)", {header});
  const int stored = R.JPOUT.allocated() ? std::min(count, R.JPOUT.extent(1)) : 0;
  for (int j = 1; j <= stored; ++j) {
    const int entry = R.JPOUT(j);
    const int m = std::abs(entry);
    if (!in_arrays(m)) continue;
    const float limit = entry <= 0 ? R.VLIM1(m) : R.VLIM2(m);
    const std::string line =
        runtime::Format_Text("(A,I3,A,F10.4)", {"  -> Parameter no.: ", m, " Fixed to: ", limit});
    if (final) runtime::Write_Formatted(Summary_Unit, "(A)", {line});
    runtime::Write_Formatted(Listing_Unit, "(A)", {line});
  }
  runtime::Write_Formatted(Listing_Unit, "(A)", {" "});
  if (final) runtime::Write_Formatted(Summary_Unit, "(A)", {" "});
}

}  // namespace qv::structure_exports
