// Merging of equivalent reflections of integrated-intensity data: the
// reflections sorted by sin θ/λ, grouped (equivalent under the phase's group,
// or by equal s and Fcalc for the merged file of a magnetic phase), averaged
// with weights 1/σ², the internal agreement of the equivalents, the
// data-reduction listing (.mrg) and the rewritten files.
// Uses: the run tables and arrays, the run services, the space groups and
// reflections of the library, the edit formats and units, and the file made
// beside another of platform/os.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_types.h"

namespace qv::integrated_intensities {

// One record to merge.
struct Merge_Record {
  std::array<int, 3> hkl{};
  float Fcalc = 0.0f, Phase = 0.0f, Fobs = 0.0f, Sigma = 0.0f, s = 0.0f;
  int ivk = 0, cod = 0;
};

struct Merge_Group {
  int Ini = 0, Fin = 0, NEqv = 0;  // sorted indices, 1-based
  float Mean = 0.0f, Sigma = 0.0f;
};

struct Merge_Result {
  std::vector<Merge_Record> sorted;  // the records in order of s
  std::vector<int> marker;           // per sorted record: the first index of its group
  std::vector<Merge_Group> groups;
  int Equivalent_Count = 0;          // members of groups of two or more
  int Sigma_Replaced = 0;            // σ <= 0 given the smallest positive σ (1 when none)
  float R_Internal = 0.0f, R_Weighted = 0.0f, Average_Sigma = 0.0f;
};

// k joins the group opened by i (both sorted records).
using Merge_Test = std::function<bool(const Merge_Record& i, const Merge_Record& k)>;

// The whole reduction of `records`: sort by s, group, weighted means,
// σ_g = max(mean σ of the members, weighted spread), the agreement factors.
Merge_Result Merge_Equivalent_Records(std::vector<Merge_Record> records, const Merge_Test& same);

// The test of Merge_Reflections: equal s within 1e-5 and equivalent under
// the group (with Friedel pairs when `friedel`).
Merge_Test Equivalence_Test(const symmetry::SpaceGroup_Type& group, bool friedel);

// Reads the reflection file open on `unit` ((3I4,5F14.6): h k l Fcalc Phase
// Fobs σ s), merges it with the group and cell of `phase`, lists the
// reduction in the job's .mrg file and replaces the file by one record per
// unique reflection (3I4,2F14.8,F12.4): written to a new file first, so that
// a failed write keeps the old one (a message names the file). Friedel pairs
// are merged unless pattern 1 is an X-ray pattern (Job 0). A record that
// does not match the layout leaves the file as it is, with a message naming
// the file and the line.
void Merge_Reflections(int unit, int phase);

// The merged integrated-intensity file of magnetic phase c in pattern n:
// the phase's reflections grouped by s and Fcalc, the data-reduction file
// <code>_<c>_<n>.mrg and <code>_<c>_<n>_merged.int; rf receives the
// RF-factor after averaging. The merged file stays open on its unit until
// the next call.
void Write_Merged_Int(int n, int c, float& rf);

}  // namespace qv::integrated_intensities
