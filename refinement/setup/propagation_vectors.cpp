// The propagation vectors of a phase: the flag of every vector equivalent
// to its opposite (kept for the kernels and the results), the vectors of an
// augmented list that repeat one of the first half, and their listing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "platform/runtime/edit_format.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {

// All the flags are worked out before the first line is written, because the note at the end of a
// vector's line depends on them. A phase without vectors returns early, writes nothing and leaves
// its row of Vector_Equivalence as it was.
void List_Propagation_Vectors(int p) {
  Trace_Entry("List_Propagation_Vectors", p);
  const auto& ph = tables::Phase_Tables(p);
  const auto& pl = tables::Phase_Line_Tables(p);
  const int nvk = std::clamp(ph.Nvk, 0, tables::Max_Vectors_Per_Phase);
  if (nvk == 0) return;
  const std::string lattice(ph.Space_Group.Bravais_Letter.view());
  auto& equiv = tables::Vector_Equivalence[static_cast<std::size_t>(p)];
  // Sized nvk + 1 because vectors count from 1; element 0 is never read.
  std::vector<bool> used(static_cast<std::size_t>(nvk) + 1, true);
  const bool augmented = ph.Nvk_Opposites.view() == "Y";
  for (int k = 1; k <= nvk; ++k) {
    const auto& v = pl.Vk[static_cast<std::size_t>(k)];
    kvectors::K_Vector kv{};
    for (std::size_t i = 0; i < 3; ++i) kv[i] = v[i];
    equiv[static_cast<std::size_t>(k)] = kvectors::Check_K_Equal_Minus_K(kv, lattice) ? 1 : 0;
  }
  // In an augmented list the second half holds the opposites, so an opposite whose vector equals
  // its own negative adds nothing new. With nvk = 4 the loop tests vectors 3 and 4; the first half
  // stays marked as used even when its flag is 1.
  if (augmented)
    for (int j = nvk / 2 + 1; j <= nvk; ++j)
      if (equiv[static_cast<std::size_t>(j)] == 1) used[static_cast<std::size_t>(j)] = false;
  if (!augmented) {
    Write_Out("(/,A,I3)", {" => Number of propagation vectors [K] = ", nvk});
  } else {
    Write_Out("(/,A,/)", {" => The list of [K] vectors has been augmented with [-K]"});
    Write_Out("(/,A,I3,A)", {" => Number of propagation vectors [K]+[-K] = ", nvk,
                             " -> The effective number may be lower if some Ks are equivalent to -K"});
  }
  for (int k = 1; k <= nvk; ++k) {
    const auto& v = pl.Vk[static_cast<std::size_t>(k)];
    const auto& c = pl.Vk_Code[static_cast<std::size_t>(k)];
    const std::string note = used[static_cast<std::size_t>(k)] ? " " : " -> Not used (eq. to a previous k-vector)";
    const std::string line = runtime::Format_Text("(A,I3,3F8.4,A)", {" => Vector [K]: ", k, v[0], v[1], v[2], note});
    // For a used vector the note is a single blank, which the trim removes from the end of the
    // line.
    Write_Out_Line(runtime::Trim_Right(line));
    Write_Out("(A,I3,3F8.2)", {"          Code: ", k, c[0], c[1], c[2]});
  }
}

}  // namespace qv::setup
