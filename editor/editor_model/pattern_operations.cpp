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
  // The new column of every array is written once, as the copy.
  if (!Editor_Increase_Patterns_Copying(ip)) return false;
  Move_Slots(Slot_Kind::Pattern, npatt + 1, ip, 1);
  return true;
}

}  // namespace qv::editor_model
