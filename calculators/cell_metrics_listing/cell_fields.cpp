/*
 * Turns the text of the axes and angles fields into a cell record, stopping at the first step that
 * fails. Both fields go through the same reader, and the cell library then judges the six values
 * together.
 */
#include "calculators/cell_metrics_listing/cell_fields.h"

#include <cmath>

#include "library/messages/message_windows.h"
#include "platform/runtime/edit_format.h"

namespace qv::cell_metrics_listing {

bool Read_Three_Reals(std::string_view text, float (&values)[3]) {
  // Reading into a local array leaves the caller's values untouched when the text does not read or
  // holds an infinity or NaN.
  float v[3] = {};
  if (runtime::List_Read_Text(text, {v[0], v[1], v[2]}) != runtime::Io_Ok) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  for (int i = 0; i < 3; ++i) values[i] = v[i];
  return true;
}

namespace {
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

bool Read_Cell_Fields(std::string_view axes, std::string_view angles, cell::Cell_Type& c) {
  float a[3] = {};
  if (!Read_Three_Reals(axes, a)) {
    messages::Show_Error("Bad unit cell parameters!");
    return false;
  }
  // Tested after the axes, so bad axes are reported even while the angles are still blank.
  if (blank(angles)) return false;
  float al[3] = {};
  if (!Read_Three_Reals(angles, al)) {
    messages::Show_Error("Bad unit cell angles!");
    return false;
  }
  cell::Set_Cell_Params(cell::Vector3{a[0], a[1], a[2]}, cell::Vector3{al[0], al[1], al[2]}, c);
  // By now c has been handed to Set_Cell_Params, so after this failure callers must not count on
  // its earlier contents.
  if (cell::Cell_Error_State.flag) {
    messages::Show_Error(cell::Cell_Error_State.message.trimmed());
    return false;
  }
  return true;
}

}  // namespace qv::cell_metrics_listing
