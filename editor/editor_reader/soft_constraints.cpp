// The soft distance, angle and moment restraints of a phase, and the atom
// numbers of the labels they name.
#include <algorithm>
#include <array>
#include <vector>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Phase_Tables;

namespace {

// Equal after padding the shorter with blanks; case counts.
bool same_label(std::string_view a, std::string_view b) {
  return runtime::Trim_Right(a) == runtime::Trim_Right(b);
}

// Checked before the first line is read, because the count is also the upper index into the
// restraint table. A count equal to Max_Restraints still passes.
bool count_fits(int count, const char* kind, int i) {
  if (count <= editor_model::Max_Restraints) return true;
  store_error({format_line("(a,a,a,i3,a,i8,a)", {" Too many soft ", kind, " restraints of phase", i, ":", count,
                                                 " (at most 500)"})});
  return false;
}

// Atom numbers of phase i's labels: an entry takes part while one of its
// ends is not found; the last match before completion wins.
template <int N, class Entry, class Ends>
void find_atoms(int i, int count, Entry entry, Ends ends) {
  // Atoms are numbered through the phases, so the phase begins after the atoms of the earlier
  // ones: with 10 and 5 atoms in phases 1 and 2, phase 3 starts at atom 16.
  int first = 0;
  for (int k = 1; k < i; ++k) first += Phase_Tables.Nat(k);
  std::vector<std::array<bool, N>> found(static_cast<std::size_t>(count));
  const int last = std::min(first + Phase_Tables.Nat(i), editor_model::Max_Atoms);
  for (int g = first + 1; g <= last; ++g) {
    const std::string_view label = editor_model::Atom_Tables.Atom_Label(g).view();
    for (int d = 1; d <= count; ++d) {
      auto& f = found[static_cast<std::size_t>(d - 1)];
      // With label A on atoms 3 and 5 and B on atom 7, the entry A-B gets 5 and 7. With B on atom
      // 4 it is complete there and keeps 3 and 4.
      if (std::all_of(f.begin(), f.end(), [](bool b) { return b; })) continue;
      auto& e = entry(d);
      // No stop after a match: an entry that names the same label at two ends gets this atom for
      // both.
      for (int k = 0; k < N; ++k) {
        auto [name, index] = ends(e, k);
        if (same_label(label, name->view())) {
          *index = g;
          f[static_cast<std::size_t>(k)] = true;
        }
      }
    }
  }
}

}  // namespace

void Editor_Read_Soft_Constraints(int i) {
  auto& ph = Phase_Tables;
  // The three groups stand in the file in the order distance, angle, moment, and a count of zero
  // or less means that the group has no lines. A failure returns at once, so the groups after it
  // are not read.
  if (ph.Dis(i) > 0) {
    if (!count_fits(ph.Dis(i), "distance", i)) return;
    for (int d = 1; d <= ph.Dis(i); ++d) {
      auto& r = ph.Distance_Restraints(d, i);
      if (!read_data_line("66ifffff", {r.Atom1, r.Atom2, r.Rotation2, r.Translation2[0], r.Translation2[1],
                                       r.Translation2[2], r.Distance, r.Sigma}))
        return;
      // A zero or negative sigma is caught here too and becomes 1.0e-5.
      if (r.Sigma < 1.0e-8f) r.Sigma = 1.0e-5f;
    }
    // The search waits until the whole group is read, so one pass over the atoms serves every
    // entry. The second lambda pairs each label with the index to fill.
    find_atoms<2>(i, ph.Dis(i), [&](int d) -> auto& { return ph.Distance_Restraints(d, i); },
                  [](auto& e, int k) { return k == 0 ? std::pair{&e.Atom1, &e.Atom1_Index} : std::pair{&e.Atom2, &e.Atom2_Index}; });
  }
  if (ph.Ang(i) > 0) {
    if (!count_fits(ph.Ang(i), "angle", i)) return;
    for (int d = 1; d <= ph.Ang(i); ++d) {
      auto& r = ph.Angle_Restraints(d, i);
      if (!read_data_line("666iiffffffff",
                          {r.Atom1, r.Atom2, r.Atom3, r.Rotation2, r.Rotation3, r.Translation2[0], r.Translation2[1],
                           r.Translation2[2], r.Translation3[0], r.Translation3[1], r.Translation3[2], r.Angle, r.Sigma}))
        return;
      // Angles have their own floor: below 1.0e-7 the sigma becomes 1.0e-4.
      if (r.Sigma < 1.0e-7f) r.Sigma = 1.0e-4f;
    }
    find_atoms<3>(i, ph.Ang(i), [&](int d) -> auto& { return ph.Angle_Restraints(d, i); }, [](auto& e, int k) {
      return k == 0 ? std::pair{&e.Atom1, &e.Atom1_Index}
                    : k == 1 ? std::pair{&e.Atom2, &e.Atom2_Index} : std::pair{&e.Atom3, &e.Atom3_Index};
    });
  }
  if (ph.Mom(i) > 0) {
    if (!count_fits(ph.Mom(i), "moment", i)) return;
    // Moment restraints are only read; no atom number search follows.
    for (int m = 1; m <= ph.Mom(i); ++m) {
      auto& r = ph.Moment_Restraints(m, i);
      if (!read_data_line("6ff", {r.Atom, r.Moment, r.Sigma})) return;
    }
  }
}

}  // namespace qv::editor_reader
