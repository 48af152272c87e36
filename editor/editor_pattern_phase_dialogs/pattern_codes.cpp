#include "editor/editor_pattern_phase_dialogs/pattern_codes.h"

#include <iterator>

namespace qv::editor_pattern_phase_dialogs::detail {

namespace {

struct Ins_Radio {
  int radio;
  int ins;
};
// In the group's order, the order in which the choice is read back.
constexpr Ins_Radio Ins_Radios[] = {{1100, 1},  {1101, 6},  {1102, 2},  {1142, 3},  {1143, 7},  {1144, 8},
                                    {1145, 0},  {1146, 5},  {1147, 12}, {1148, 9},  {1149, 4},  {1150, -4},
                                    {1151, 11}, {1152, 10}, {1170, 13}, {1171, 14}};

// Entry k of the profile lists stands for Npr_Of_Entry[k - 1].
constexpr int Npr_Of_Entry[] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};

}  // namespace

int ins_radio(int ins) {
  for (const Ins_Radio& r : Ins_Radios)
    if (r.ins == ins) return r.radio;
  return 0;
}

int ins_of_position(int position) {
  return position >= 1 && position <= static_cast<int>(std::size(Ins_Radios)) ? Ins_Radios[position - 1].ins : 0;
}

int npr_entry(int npr) {
  for (int k = 1; k <= static_cast<int>(std::size(Npr_Of_Entry)); ++k)
    if (Npr_Of_Entry[k - 1] == npr) return k;
  return 0;
}

int npr_of_entry(int entry) {
  return entry >= 1 && entry <= static_cast<int>(std::size(Npr_Of_Entry)) ? Npr_Of_Entry[entry - 1] : 0;
}

}  // namespace qv::editor_pattern_phase_dialogs::detail
