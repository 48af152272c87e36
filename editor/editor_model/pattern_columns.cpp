#include "editor/editor_model/pattern_columns.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"

namespace qv::editor_model {

namespace {
enum class Change { Add, Remove };

// The old column that new column k takes (0: none, the column is new).
int source_column(Change c, int k, int n, int i, bool y) {
  if (c == Change::Add) return k <= n ? k : 0;
  if (y && n == 2) return k;  // Y keeps its two columns whichever pattern goes
  return k < i ? k : k + 1;
}

// Builds array `index` anew beside the old one in `staged`, with the pattern
// extent `columns` and its columns taken as source_column says. False when
// it cannot be had.
template <class A>
bool restage(A& fresh, const A& old, int index, const Run_Dimensions_Type& dims, int columns, Change c, int i) {
  using T = typename A::value_type;
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
  std::array<int, A::rank> n{};
  std::int64_t leading = 1;
  for (int r = 0; r + 1 < A::rank; ++r) {
    const std::int64_t x = Array_Extent(e.extents[static_cast<std::size_t>(r)], dims, true);
    if (x > INT_MAX) return false;
    n[static_cast<std::size_t>(r)] = static_cast<int>(x);
    leading *= x;
  }
  n[A::rank - 1] = columns;
  std::int64_t elements = 0;
  if (__builtin_mul_overflow(leading, static_cast<std::int64_t>(columns), &elements)) return false;
  if (!Request_Fits(elements, sizeof(T)) || !Editor_Allocation_Allowed(e.name)) return false;
  if (!fresh.allocate(n, 1, false)) return false;
  const auto slice = static_cast<std::size_t>(leading);
  // An old array of other leading extents has no column to give.
  const int old_columns = old.allocated() && old.size() == slice * static_cast<std::size_t>(old.extent(A::rank))
                              ? old.extent(A::rank)
                              : 0;
  const int kept = Run_Dimensions.NPATT;
  for (int k = 1; k <= columns; ++k) {
    const int from = source_column(c, k, kept, i, index == Y_Index);
    T* to = fresh.data() + static_cast<std::size_t>(k - 1) * slice;
    if (from >= 1 && from <= old_columns) {
      std::memcpy(static_cast<void*>(to), old.data() + static_cast<std::size_t>(from - 1) * slice, slice * sizeof(T));
    } else {
      std::fill(to, to + slice, T{});
    }
  }
  return true;
}

bool resize(Change c, int i) {
  const Run_Dimensions_Type dims = Run_Dimensions;
  const int columns = c == Change::Add ? dims.NPATT + 1 : dims.NPATT - 1;
  Refinement_Arrays_Type staged;
  bool ok = true;
  auto one = [&](int index) {
    if (!ok) return;
    With_Model_Array(
        index,
        [&](auto& fresh, auto& old) {
          const int cols = index == Y_Index ? std::max(2, columns) : std::max(0, columns);
          ok = restage(fresh, old, index, dims, cols, c, i);
        },
        staged, Refinement_Arrays);
  };
  for (int index : Pattern_Array_Indices) one(index);
  one(WGHT_Index);
  if (!ok) {
    Editor_Write_Message(" => Error Allocating the incremented Pattern Arrays");
    return false;  // `staged` releases what was made
  }
  for (int index : Pattern_Array_Indices) {
    With_Model_Array(index, [](auto& fresh, auto& old) { std::swap(fresh, old); }, staged, Refinement_Arrays);
  }
  std::swap(staged.WGHT, Refinement_Arrays.WGHT);
  // The counter's own terms: 121 per reflection for the per-reflection
  // arrays (not the 168 bytes they hold), 24 per point for the six per-point
  // arrays besides Y, and Y's 4 when it gains or loses a column above two.
  std::int64_t change = 121 * static_cast<std::int64_t>(dims.MaxREFLX) + 24 * static_cast<std::int64_t>(dims.MaxPOINT);
  if ((c == Change::Add && dims.NPATT > 1) || (c == Change::Remove && dims.NPATT > 2)) {
    change += 4 * static_cast<std::int64_t>(dims.MaxPOINT);
  }
  Add_To_Allocated_Memory(c == Change::Add ? change : -change);
  return true;
}
}  // namespace

bool Editor_Increase_Patterns() {
  if (Run_Dimensions.NPATT + 1 > Max_Patterns) {
    Editor_Write_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  return resize(Change::Add, 0);
}

bool Editor_Decrease_Patterns(int i) {
  if (Run_Dimensions.NPATT - 1 <= 0) {
    Editor_Write_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (i < 1 || i > Run_Dimensions.NPATT) {
    Editor_Write_Message(" => Error decreasing the number of Patterns. Pattern number out of range!");
    return false;
  }
  return resize(Change::Remove, i);
}

}  // namespace qv::editor_model
