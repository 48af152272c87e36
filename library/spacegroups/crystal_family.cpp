/*
 * Sorts a set of rotations into a crystal family by tallying their order codes, and looks up
 * Laue-class and point-group names by index. Both family overloads feed the tally one rotation at
 * a time and decide only after the last, so a rotation of code 0 returns with the caller's code
 * and letter untouched. Failures are reported through the shared Symmetry_Error_State.
 */
#include "library/spacegroups/crystal_family.h"

#include <algorithm>
#include <array>

#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"

namespace qv::symmetry {

namespace {

// Counts of the order codes 2, 3, 4, 6 and -2, -3, -4, -6.
struct Order_Counts {
  std::array<int, 4> proper{}, improper{};

  // False for a rotation of code 0.
  bool add(const math3d::Matrix3<int>& r) {
    const int code = Rotation_Order_Code(r);
    if (code == 0) return false;
    const int a = code < 0 ? -code : code;
    // Code -4 gives a = 4 and adds to improper[2]. Codes 1 and -1 get slot -1: accepted but not
    // counted.
    const int slot = a == 2 ? 0 : a == 3 ? 1 : a == 4 ? 2 : a == 6 ? 3 : -1;
    if (slot >= 0) (code > 0 ? proper : improper)[static_cast<std::size_t>(slot)] += 1;
    return true;
  }

  // The order of the tests matters. Point group 6 has two six-folds, two three-folds and one
  // two-fold, so the six-fold test must come before the other two.
  void decide(int& code, runtime::Text_Ref letter) const {
    auto n = [this](int slot) {
      return proper[static_cast<std::size_t>(slot)] + improper[static_cast<std::size_t>(slot)];
    };
    if (n(1) == 8) code = 7;
    else if (n(3) == 2) code = 6;
    else if (n(1) == 2) code = 5;
    else if (n(2) == 2) code = 4;
    else if (n(0) == 3) code = 3;
    else if (n(0) == 1) code = 2;
    else code = 1;
    letter.assign(Crystal_Family_Letters.substr(static_cast<std::size_t>(code - 1), 1));
  }
};

void axes_wrong() { lib::Set_Error(Symmetry_Error_State, " Axes rotation wrong"); }

template <int N, int First>
void get_name(const Name_List<N, First>& list, int index, runtime::Text_Ref name, std::string_view message) {
  lib::Clear_Error(Symmetry_Error_State);
  const std::string_view s = list(index);
  // An empty entry stands for an index outside the table; returning here keeps the caller's name.
  if (s.empty()) return lib::Set_Error(Symmetry_Error_State, message);
  name.assign(s);
}

}  // namespace

void Get_Crystal_Family(int n, std::span<const math3d::Matrix3<int>> rotations, int& code,
                        runtime::Text_Ref letter) {
  n = lib::cut_count(n, rotations.size());
  Order_Counts counts;
  for (int k = 0; k < n; ++k)
    if (!counts.add(rotations[static_cast<std::size_t>(k)])) return axes_wrong();
  counts.decide(code, letter);
}

void Get_Crystal_Family(int n, text::Const_Text_Array op_texts, int& code, runtime::Text_Ref letter) {
  // A negative count becomes 0, and an empty set falls through to code 1.
  n = std::clamp(n, 0, op_texts.size());
  Order_Counts counts;
  // Each read clears the state on entry: keep the first failure, so that a
  // later good text does not hide it.
  lib::Module_Error_State first_failure;
  for (int k = 1; k <= n; ++k) {
    math3d::Matrix3<int> r;
    Read_SymOp_String(op_texts(k), 1, r);
    if (Symmetry_Error_State.flag && !first_failure.flag) first_failure = Symmetry_Error_State;
    if (!counts.add(r)) return axes_wrong();
  }
  // The family is still decided after a failed read, so callers must look at the error flag as
  // well as the code.
  if (first_failure.flag) Symmetry_Error_State = first_failure;
  counts.decide(code, letter);
}

void Get_Laue_Class_Name(int index, runtime::Text_Ref name) {
  get_name(Laue_Class_Names, index, name, " Laue Number Incorrect");
}

void Get_Point_Group_Name(int index, runtime::Text_Ref name) {
  get_name(Point_Group_Names, index, name, " Point Group Number Incorrect");
}

}  // namespace symmetry
