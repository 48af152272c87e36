/*
 * Gives the columns of the reflection table and the merge arrays their full length once, MAX_REFL
 * + 1 entries, since rows and groups count from 1.
 */
#include "reduction/reduction_data.h"

namespace qv::reduction {

Reflection_Table::Reflection_Table()
    : numor(MAX_REFL + 1, 0), hkl(MAX_REFL + 1, Vec3{}), inten(MAX_REFL + 1, 0.0f), sigma(MAX_REFL + 1, 0.0f),
      angle1(MAX_REFL + 1, 0.0f), angle2(MAX_REFL + 1, 0.0f), angle3(MAX_REFL + 1, 0.0f), angle4(MAX_REFL + 1, 0.0f),
      ivk(MAX_REFL + 1, 0), cod(MAX_REFL + 1, 0), lambda(MAX_REFL + 1, 0.0f), twotheta(MAX_REFL + 1, 0.0f),
      absorpt(MAX_REFL + 1, 0.0f), tbar(MAX_REFL + 1, 0.0f) {}

// Per-group arrays have the row capacity because, without equivalents, each row may form its own
// group. The weights vector is not sized here and starts empty.
Merge_Work::Merge_Work()
    : sort_order(MAX_REFL + 1, 0), row_group(MAX_REFL + 1, 0), group_first(MAX_REFL + 1, 0),
      group_last(MAX_REFL + 1, 0), group_count(MAX_REFL + 1, 0), group_inten(MAX_REFL + 1, 0.0f),
      group_sigma(MAX_REFL + 1, 0.0f), group_dubious(MAX_REFL + 1, 0), group_ivk(MAX_REFL + 1, 0),
      group_hkl(MAX_REFL + 1, std::array<int, 3>{}), row_family(MAX_REFL + 1, std::array<int, 3>{}),
      next_in_family(MAX_REFL + 1, 0) {}

}  // namespace qv::reduction
