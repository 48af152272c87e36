/*
 * Finishes the extra slots of one phase after a cycle: it clamps mode amplitudes in the phase
 * parameter table and prints each value with the shift and sigma held in the cycle results. Values
 * change in place, so whatever reads the table afterwards sees the bounded amplitude. Shifts and
 * sigmas are only read here, so they must already belong to this phase when the function is
 * called.
 */
#include "refinement/results/further_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {

namespace {

constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(unit, fmt, items);
}

// The note of the summary: an amplitude below 0.07 whose standard deviation
// is more than half of it.
std::string note(float a, float s) {
  const float m = std::fabs(a);
  // Doubling the deviation turns the half-amplitude test into q > 1: 0.05 with sigma 0.03 gives
  // 1.2 and is marked, with sigma 0.02 it gives 0.8 and is not. The floor on m also keeps the
  // division away from zero.
  const float q = m > 1.0e-4f && m < 0.07f && s > 1.0e-4f ? 2.0f * s / m : 0.0f;
  return q > 1.0f ? " => Amplitude candidate to be nullified" : "";
}

}  // namespace

void Bound_And_List_Further_Parameters(int n, int i, bool main_switch, bool summary_switch) {
  if (i < 1 || i > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(i);
  const int furth = std::min(ph.Furth, tables::Max_Mode_Amplitudes);
  if (furth < 1) return;
  const int j = std::abs(ph.Jbt);
  const bool modes = j == 6;
  // Mode amplitudes are read under pattern 1 whatever n is; for other phases n is held within the
  // table's range.
  const int pattern = modes ? 1 : std::clamp(n, 1, tables::Max_Patterns);
  const auto& m = tables::Mode_Tables(i);
  const auto& S = Cycle_Results_State;
  if (j == 4) {
    if (main_switch)
      put(Out, "(/,/,A,/,A)", {" => TLS parameters ==>", "     Name            Value         Shift         Sigma"});
    if (summary_switch) put(Sum, "(/,A,/,A)", {" => TLS parameters  ==>", "        Name               Value         Sigma"});
  } else if (modes) {
    if (main_switch)
      put(Out, "(/,/,A,/,A)",
          {" => Amplitudes of symmetry modes ==>", "        Name             Value         Shift         Sigma"});
    if (summary_switch)
      put(Sum, "(/,A,/,A)", {" => Amplitudes of symmetry modes  ==>", "          Name            Value         Sigma"});
  }
  const auto& tls = tables::Phase_Line_Tables(i).TLS_Names;
  for (int e = 1; e <= furth; ++e) {
    const int slot = tables::Further_Slot_Base + e;
    float& A = tables::Phase_Parameters.Value(i, slot, pattern);
    if (modes) {
      const bool nuclear = e <= m.Mode_Count;
      const bool given = nuclear ? m.max_amplitude_given : m.max_magnetic_amplitude_given;
      const float L = nuclear ? m.max_amplitude : m.max_magnetic_amplitude;
      // With a given limit of 0.5 an amplitude of -0.8 becomes -0.5. The shift printed below is
      // not adjusted to match.
      if (given) A = std::min(L, std::max(-L, A));
      // Nuclear amplitudes come first, so this heading appears once, before the first magnetic
      // one, and not at all when furth equals Mode_Count.
      if (e == m.Mode_Count + 1) {
        if (main_switch) put(Out, "(/,A,/)", {" => Amplitudes of magnetic symmetry modes ==>"});
        if (summary_switch) put(Sum, "(/,A,/)", {" => Amplitudes of magnetic symmetry modes ==>"});
      }
    }
    // Fourteen blanks stand in for the name of an entry beyond the end of the TLS name list.
    std::string name(14, ' ');
    if (modes)
      name = m.Mode_Amplitude_Names[static_cast<std::size_t>(e)].str();
    else if (static_cast<std::size_t>(e) < tls.size())
      name = tls[static_cast<std::size_t>(e)].str();
    const float shift = S.Profile_Shift[static_cast<std::size_t>(slot)];
    const float sigma = S.Profile_Sigma[static_cast<std::size_t>(slot)];
    if (main_switch) put(Out, "(1(4X,A,3F14.6))", {name, A, shift, sigma});
    if (summary_switch) {
      const std::string line = runtime::Format_Text("(1(5X,A,2F14.6,A))", {name, A, sigma, note(A, sigma)});
      put(Sum, "(A)", {runtime::Trim_Right(line)});
    }
  }
  if (summary_switch) put(Sum, "(/,A)", {" "});
}

}  // namespace qv::results
