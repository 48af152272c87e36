#include "editor/editor_model/pattern_operations.h"

#include <cstring>
#include <type_traits>

#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_columns.h"

namespace qv::editor_model {

namespace {
// Column `from` of the array copied whole into column `to`.
template <class A>
void copy_column(A& a, int from, int to) {
  using T = typename A::value_type;
  const std::size_t slice = a.size() / static_cast<std::size_t>(a.extent(A::rank));
  std::memcpy(static_cast<void*>(a.data() + static_cast<std::size_t>(to - 1) * slice),
              a.data() + static_cast<std::size_t>(from - 1) * slice, slice * sizeof(T));
}
}  // namespace

bool Editor_Delete_Pattern(int i) {
  const int npatt = Run_Dimensions.NPATT;
  if (i < 1 || i > npatt) {
    Editor_Write_Message(" => Error deleting the Pattern. Pattern number out of range!");
    return false;
  }
  // The arrays first: they are the part that can fail, and a failure must
  // leave the fixed items where they are.
  if (!Editor_Decrease_Patterns(i)) return false;
  Move_Slots(Slot_Kind::Pattern, i, i + 1, npatt - i);
  return true;
}

bool Editor_Copy_Pattern(int ip) {
  const int npatt = Run_Dimensions.NPATT;
  if (npatt + 1 > Max_Patterns) {
    Editor_Write_Message(
        " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (ip < 1 || ip > npatt) {
    Editor_Write_Message(" => Error copying the Pattern. Pattern number out of range!");
    return false;
  }
  if (!Editor_Increase_Patterns()) return false;
  const int n = npatt + 1;
  Move_Slots(Slot_Kind::Pattern, n, ip, 1);
  for (int index : Pattern_Array_Indices) {
    With_Model_Array(index, [&](auto& a) { copy_column(a, ip, n); });
  }
  copy_column(Refinement_Arrays.WGHT, ip, n);
  return true;
}

}  // namespace qv::editor_model
