// The pairs whose peaks take a phase's sharpening factor: chosen by the
// distance restraints, the distances within the asymmetric unit or every
// distance, recorded per phase and optionally listed in the file
// code + "_dist_sharp.out".
// Uses: the run data, the restraint lists, geometry, the run time's units.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// (cell atom, asymmetric-unit atom, phase), all 1-based; extents the largest
// cell-atom and asymmetric-unit counts over the phases and the number of
// phases. True: the pair's peak is sharpened when both atoms lie in the same
// cell.
struct Sharpened_Pair_Table_Type {
  int ncell = 0, nasym = 0, nphase = 0;
  std::vector<char> v;
  bool holds(int j, int i, int f) const {
    return j >= 1 && j <= ncell && i >= 1 && i <= nasym && f >= 1 && f <= nphase;
  }
  std::size_t at(int j, int i, int f) const {
    return (static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(nasym) + static_cast<std::size_t>(i - 1)) *
               static_cast<std::size_t>(ncell) +
           static_cast<std::size_t>(j - 1);
  }
  bool operator()(int j, int i, int f) const { return holds(j, i, f) && v[at(j, i, f)] != 0; }
  void set(int j, int i, int f, bool value) { v[at(j, i, f)] = value ? 1 : 0; }
};
inline thread_local Sharpened_Pair_Table_Type Sharpened_Pair_Table;

// Indexed by mode - 1: modes 1 to 3.
inline const std::array<runtime::Fixed_Text<10>, 3> Sharpening_Mode_Names{"Restr_Dist", "Intra_Dist", "All_Dist"};

// Rebuilds Sharpened_Pair_Table; per phase v by modes[v - 1] (a missing
// entry counts as mode 4):
// 1: the pairs (asymmetric-unit atom K, cell atom L of operator 1) whose
//    labels are the first and second atom of one of the phase's own
//    distance restraints, with |target - r| < 0.5; the phase's restraints
//    are its dist_restraint_counts entries of the restraint list, after
//    those of the phases before it, and their atom numbers are positions in
//    its own asymmetric unit;
// 2: the pairs whose labels and distance (within 0.5) match an entry of the
//    intramolecular list of List_Intra_Distances;
// 3: every pair of the phase; 4: none of the phase.
// Each mode writes only its own phase's column. With write_file the choices
// are listed in code + "_dist_sharp.out" (replacing such a file); a file
// that cannot be opened stops the program through Stop_With_Message.
void Write_Sharpened_Distances(const std::vector<int>& modes, std::string_view code, bool write_file);
// The driver's form: the code, the switch and the modes.
void Write_Sharpened_Distances(std::string_view code, bool write_file, const std::vector<int>& modes);

// The n (n - 1) / 2 distances between the n atoms of the asymmetric unit of
// phase iph, (1,2), (1,3), ..., (n-1,n), with the two labels cut to
// label_length characters.
void List_Intra_Distances(int iph, std::vector<float>& dist, int& npairs, std::vector<std::string>& labels1,
                          std::vector<std::string>& labels2, int label_length = 10);

}  // namespace qv::pdf_engine
