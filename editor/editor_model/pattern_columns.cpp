#include "editor/editor_model/pattern_columns.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"

namespace qv::editor_model {

namespace {
enum class Change { Add, Remove };

// The old column that new column k takes (0: none, the column is new). An
// added column is a copy of old column `i` (0: zero).
int source_column(Change c, int k, int n, int i, bool y) {
  if (c == Change::Add) return k <= n ? k : i;
  if (y && n == 2) return k;  // Y keeps its two columns whichever pattern goes
  return k < i ? k : k + 1;
}

// `bytes` from `src` (null: zeros) to `dst`, where the ranges do not
// overlap or `dst` is below `src`.
void move_bytes(std::byte* dst, const std::byte* src, std::size_t bytes) {
  if (bytes == 0 || dst == src) return;
  if (src == nullptr) {
    std::memset(dst, 0, bytes);
  } else {
    std::memmove(dst, src, bytes);
  }
}

// The extents of array `index` with the pattern extent `columns`, and the
// elements of one column; false when they do not fit.
template <class A>
bool extents_of(int index, const Run_Dimensions_Type& dims, int columns, std::array<int, A::rank>& n,
                std::size_t& slice) {
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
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
  slice = static_cast<std::size_t>(leading);
  return true;
}

// extents_of, and false as well when the memory cannot be had.
template <class A>
bool new_extents(int index, const Run_Dimensions_Type& dims, int columns, std::array<int, A::rank>& n,
                 std::size_t& slice) {
  using T = typename A::value_type;
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
  return extents_of<A>(index, dims, columns, n, slice) &&
         Request_Fits(static_cast<std::int64_t>(slice) * n[A::rank - 1], sizeof(T)) &&
         Editor_Allocation_Allowed(e.name);
}

// The columns of the old array, or 0 when its columns are not of `slice`
// elements (other leading extents: it has no column to give).
template <class A>
int old_columns(const A& old, std::size_t slice) {
  return old.allocated() && old.size() == slice * static_cast<std::size_t>(old.extent(A::rank)) ? old.extent(A::rank)
                                                                                                  : 0;
}

// True when a value-initialised T is all zero bytes.
template <class T>
bool zero_bytes() {
  static const bool zero = [] {
    const T v{};
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    return std::all_of(b, b + sizeof(T), [](unsigned char c) { return c == 0; });
  }();
  return zero;
}

// Column k of `to` from column source_column(k) of `from` (zero when it has
// none), k = 1 to columns. With `to` the old array itself (a pattern taken
// out) every source is at or after its target, so the columns are moved in
// increasing order. Consecutive columns from consecutive sources are one
// run, moved at once; every column is written once.
template <class T>
void fill_columns(T* to, const T* from, std::size_t slice, int columns, int have, Change c, int i, bool y) {
  static_assert(std::is_trivially_copyable_v<T>);
  const int kept = Run_Dimensions.NPATT;
  auto source = [&](int k) {
    const int src = source_column(c, k, kept, i, y);
    return src >= 1 && src <= have ? src : 0;
  };
  const std::size_t column_bytes = slice * sizeof(T);
  for (int k = 1; k <= columns;) {
    const int src = source(k);
    int run = 1;
    while (k + run <= columns &&
           (src == 0 ? source(k + run) == 0 : source(k + run) == src + run)) {
      ++run;
    }
    T* dst = to + static_cast<std::size_t>(k - 1) * slice;
    if (src != 0) {
      move_bytes(reinterpret_cast<std::byte*>(dst),
                 reinterpret_cast<const std::byte*>(from + static_cast<std::size_t>(src - 1) * slice),
                 static_cast<std::size_t>(run) * column_bytes);
    } else if (zero_bytes<T>()) {
      move_bytes(reinterpret_cast<std::byte*>(dst), nullptr, static_cast<std::size_t>(run) * column_bytes);
    } else {
      std::fill(dst, dst + static_cast<std::size_t>(run) * slice, T{});  // a new record (WGHT's) is not zeros
    }
    k += run;
  }
}

// Builds array `index` anew beside the old one in `staged`, with the
// extents `n` (from new_extents) and its columns taken as source_column
// says. False when it cannot be had.
template <class A>
bool restage(A& fresh, const A& old, int index, const std::array<int, A::rank>& n, std::size_t slice, Change c,
             int i) {
  if (!fresh.allocate(n, 1, false)) return false;
  fill_columns(fresh.data(), old.data(), slice, n[A::rank - 1], old_columns(old, slice), c, i, index == Y_Index);
  return true;
}

// A pattern taken out of an array that has the new leading extents, lower
// bound 1 and at least the new columns is done in its own storage: the
// columns after it move down one and the array keeps the first ones.
// Nothing is allocated, and no fresh memory is touched.
template <class A>
bool fits_in_place(const A& old, std::size_t slice, int columns) {
  return old.lower() == 1 && slice > 0 && old_columns(old, slice) >= columns;
}

template <class A>
void take_out_in_place(A& old, int index, const std::array<int, A::rank>& n, std::size_t slice, int i) {
  fill_columns(old.data(), old.data(), slice, n[A::rank - 1], old.extent(A::rank), Change::Remove, i,
               index == Y_Index);
  old.narrow(n);  // the extents only: the storage and its first columns stay
}

// Adds a column (a copy of column i, or zero with i = 0) or takes column i
// out.
bool resize(Change c, int i) {
  const Run_Dimensions_Type dims = Run_Dimensions;
  const int columns = c == Change::Add ? dims.NPATT + 1 : dims.NPATT - 1;
  Refinement_Arrays_Type staged;
  // Per array: taken out in place (a pattern removed from an array that
  // holds it), or built anew in `staged`. Every array is checked, and every
  // new one made, before any is changed.
  std::array<bool, N_Model_Arrays> in_place{};
  bool ok = true;
  auto one = [&](int index) {
    if (!ok) return;
    With_Model_Array(
        index,
        [&](auto& fresh, auto& old) {
          using A = std::remove_reference_t<decltype(old)>;
          const int cols = index == Y_Index ? std::max(2, columns) : std::max(0, columns);
          std::array<int, A::rank> n{};
          std::size_t slice = 0;
          ok = new_extents<A>(index, dims, cols, n, slice);
          if (!ok) return;
          bool& here = in_place[static_cast<std::size_t>(index)];
          here = c == Change::Remove && fits_in_place(old, slice, cols);
          if (!here) ok = restage(fresh, old, index, n, slice, c, i);
        },
        staged, Refinement_Arrays);
  };
  for (int index : Pattern_Array_Indices) one(index);
  one(WGHT_Index);
  if (!ok) {
    Editor_Write_Message(" => Error Allocating the incremented Pattern Arrays");
    return false;  // `staged` releases what was made; nothing was moved in place
  }
  auto put = [&](int index) {
    With_Model_Array(
        index,
        [&](auto& fresh, auto& old) {
          using A = std::remove_reference_t<decltype(old)>;
          if (!in_place[static_cast<std::size_t>(index)]) {
            std::swap(fresh, old);
            return;
          }
          const int cols = index == Y_Index ? std::max(2, columns) : std::max(0, columns);
          std::array<int, A::rank> n{};
          std::size_t slice = 0;
          extents_of<A>(index, dims, cols, n, slice);  // it fitted when checked
          take_out_in_place(old, index, n, slice, i);
        },
        staged, Refinement_Arrays);
  };
  for (int index : Pattern_Array_Indices) put(index);
  put(WGHT_Index);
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

// Room for one more pattern; the refusal written when there is none.
bool room_for_a_pattern() {
  if (Run_Dimensions.NPATT + 1 <= Max_Patterns) return true;
  Editor_Write_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
  return false;
}

}  // namespace

bool Editor_Increase_Patterns() {
  if (!room_for_a_pattern()) return false;
  return resize(Change::Add, 0);
}

bool Editor_Increase_Patterns_Copying(int ip) {
  if (!room_for_a_pattern()) return false;
  if (ip < 1 || ip > Run_Dimensions.NPATT) {
    Editor_Write_Message(" => Error increasing the number of Patterns. Pattern number out of range!");
    return false;
  }
  return resize(Change::Add, ip);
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
