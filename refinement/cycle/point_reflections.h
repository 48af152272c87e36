// The reflections contributing to each point of a pattern: the sort of all
// phases' reflections by position, the peak window of every reflection
// turned into point indices, the excluded regions, the listings and the
// stops on too much overlap, no reflection at all, and asymmetry or
// preferred-orientation parameters refined without effect.
// Uses: the run tables and arrays, the reflection sort, the background of a
// point, the run's messages and stop box, the edit formats.
//
// The range of a point is kept as two reflection numbers and an excluded
// mark, each in its own array, so that any number of reflections a pattern
// may hold (MaxREFLX has no upper bound) is stored exactly.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "refinement/tables/run_files_table.h"

namespace qv::cycle {

struct Point_Range {
  enum class Kind : std::uint8_t { None, Excluded, Range };
  Kind kind = Kind::None;
  int first = 0, last = 0;  // reflection numbers in the sorted list (Range only)
};

// Per pattern, points 1..Npts at [i - 1].
struct Point_Range_Table {
  std::vector<std::int32_t> first, last;
  std::vector<std::uint8_t> excluded;
};
inline std::array<Point_Range_Table, tables::Max_Patterns + 1> Point_Ranges;

// What Order_Point_Reflections found for point i of pattern n; None for a
// point it has not seen. Inline: the point loops ask for every point and
// every reflection covering it.
inline Point_Range point_range(int i, int n) {
  const auto& t = Point_Ranges[static_cast<std::size_t>(n)];
  const std::size_t k = static_cast<std::size_t>(i - 1);
  if (i < 1 || k >= t.first.size()) return {};
  if (t.excluded[k]) return {Point_Range::Kind::Excluded, 0, 0};
  if (t.first[k] == 0 || t.last[k] == 0) return {};
  return {Point_Range::Kind::Range, t.first[k], t.last[k]};
}

// Run for pattern n before its point loop (cycle 1, or every cycle when Ias
// is 1). Every failure ends the program through the stop box after its
// explanation on the main listing.
void Order_Point_Reflections(int n, int npts);

}  // namespace qv::cycle
