/*
 * Moves the domain populations of one phase, closes their sum to 1 and lists them. All populations
 * pass through the shift rule first, and only then is the last one replaced by 1 minus the rest,
 * so it follows the new values of the others. Shifts and sigmas are kept in local arrays for the
 * two listings, which print the populations as they stand after the closure.
 */
#include "refinement/results/magnetic_results/domain_populations.h"

#include <algorithm>
#include <array>

#include "platform/runtime/edit_format.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_results {
namespace {
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
}  // namespace

void Update_Domain_Populations(int p, bool main_switch, bool summary_switch) {
  const int index = tables::Phase_Tables(p).Domain_Set_Index;
  if (index < 1 || index > tables::N_Domain_Sets) return;
  auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(index)];
  const int nd = std::clamp(set.nd, 0, tables::Max_Domains);
  if (nd < 1) return;
  // Entry 0 is unused; nd was clamped to Max_Domains, so index nd stays inside.
  std::array<std::array<float, 2>, tables::Max_Domains + 1> shift{}, sigma{};
  const float relax = tables::Job_Controls.R_pr;
  for (int i = 1; i <= nd; ++i) {
    const auto d = static_cast<std::size_t>(i);
    // Both columns are moved whether or not Chirality is set; the second one is listed only with
    // it.
    for (std::size_t c = 0; c < 2; ++c) {
      const int k = set.Population_Number[d][c];
      const float m = set.Population_Code[d][c];
      const results::Slot_Move mv = results::Apply_Shift_Rule(set.Population[d][c], m, k, relax);
      shift[d][c] = mv.shift;
      sigma[d][c] = m < 0.0f ? -mv.sigma : mv.sigma;
    }
  }
  const auto N = static_cast<std::size_t>(nd);
  // With Chirality the populations of both columns add up to 1 and the second one of the last
  // domain is derived: 0.4 and 0.3 in the first column with 0.2 for domain 1 in the second leave
  // 0.1. Without it only the first column counts, and a single domain gets 1. The listed shift and
  // sigma of the derived one remain those of its own move.
  float total = 0.0f;
  if (set.Chirality) {
    for (std::size_t i = 1; i <= N; ++i) total += set.Population[i][0];
    for (std::size_t i = 1; i < N; ++i) total += set.Population[i][1];
    set.Population[N][1] = 1.0f - total;
  } else {
    for (std::size_t i = 1; i < N; ++i) total += set.Population[i][0];
    set.Population[N][0] = 1.0f - total;
  }
  if (main_switch) results::Write_Items(Out, "(/,/,A,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "});
  if (summary_switch) results::Write_Items(Sum, "(/,/,A,/)", {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "});
  if (main_switch) {
    for (int i = 1; i <= nd; ++i) {
      const auto d = static_cast<std::size_t>(i);
      results::Write_Items(Out, "(A,I2,A,3F12.5)",
                           {"      Domain #", i, " Pop:", set.Population[d][0], shift[d][0], sigma[d][0]});
      if (set.Chirality)
        results::Write_Items(Out, "(A,I2,A,3F12.5)",
                             {" Chir-Domain #", i, " Pop:", set.Population[d][1], shift[d][1], sigma[d][1]});
    }
    results::Write_Items(Out, "(A)", {" "});
  }
  if (summary_switch) {
    for (int i = 1; i <= nd; ++i) {
      const auto d = static_cast<std::size_t>(i);
      results::Write_Items(Sum, "(A,I2,A,2F12.5)", {"      Domain #", i, " Pop:", set.Population[d][0], sigma[d][0]});
      if (set.Chirality)
        results::Write_Items(Sum, "(A,I2,A,2F12.5)",
                             {" Chir-Domain #", i, " Pop:", set.Population[d][1], sigma[d][1]});
    }
    results::Write_Items(Sum, "(A)", {" "});
  }
}

}  // namespace qv::magnetic_results
