/*
 * Turns an (l, j) pair into a value by finding its table row and summing the row's terms, each a
 * coefficient times a real harmonic that shares the row's l and p. The vector and angle evaluators
 * differ only in which real harmonic they call and in the angle form's cut-off, and neither
 * touches shared state. The point-group routine is separate: it matches a symbol against a
 * constant list, copies the pairs out, and is the one place here that writes
 * Harmonics_Error_State.
 */
#include "library/harmonics/cubic_harmonics.h"

#include <string>

#include "library/harmonics/cubic_harmonics_table.h"
#include "library/harmonics/harmonics_error.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::harmonics {

namespace {

// The row of (l, j): j = 1 the first of an order, any other j the second
// when there is one. nullptr for orders without a cubic harmonic.
const Cubic_Row* find_row(int l, int j) {
  const Cubic_Row* first = nullptr;
  for (const Cubic_Row& row : Cubic_Rows) {
    if (row.l != l) continue;
    // The first match is only remembered when j is not 1, because a second row may follow. For (6,
    // 2) the next l = 6 row is returned; for (4, 2) the loop runs out and the remembered row
    // serves.
    if (first == nullptr) {
      first = &row;
      if (j == 1) return first;
    } else {
      return &row;
    }
  }
  return first;
}

// Only the first count entries of pairs are meaningful; the rest are zero-filled. The number
// spelled out in count_line has to be kept in step with count by hand.
struct Point_Group_Pairs {
  std::string_view symbol;
  std::string_view heading;
  std::string_view count_line;
  int count;
  Cubic_Pairs pairs;
};

constexpr Point_Group_Pairs Cubic_Groups[] = {
    {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients", 11,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}}},
    {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients", 7,
     {{{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}}},
    {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients", 6,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}}},
    {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients", 8,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}}},
    {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients", 5,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}}},
};

}  // namespace

float Calc_Cubic_Harmonic(int l, int j, const Vector3& v) {
  const Cubic_Row* row = find_row(l, j);
  if (row == nullptr) return 0.0f;
  float sum = 0.0f;
  for (int t = 0; t < row->n_terms; ++t) {
    const Cubic_Term& term = row->terms[static_cast<std::size_t>(t)];
    sum += term.c * Calc_Real_Harmonic(l, term.m, row->p, v);
  }
  return sum;
}

float Calc_Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
  // Tested before the lookup because the table does hold higher orders: (12, 1) has a row, yet
  // gives 0 here.
  if (l > 10) return 0.0f;
  const Cubic_Row* row = find_row(l, j);
  if (row == nullptr) return 0.0f;
  float sum = 0.0f;
  for (int t = 0; t < row->n_terms; ++t) {
    const Cubic_Term& term = row->terms[static_cast<std::size_t>(t)];
    sum += term.c * Calc_Real_Harmonic_Angles(l, term.m, row->p, theta, phi);
  }
  return sum;
}

void pikout_lj_cubic(std::string_view group, Cubic_Pairs& pairs, int& count, std::optional<int> unit) {
  // Cleared before matching, so a failure from an earlier call cannot show after a successful one.
  lib::Clear_Error(Harmonics_Error_State);
  const std::string_view name = runtime::Trim_Right(group);
  for (const Point_Group_Pairs& g : Cubic_Groups) {
    if (name != g.symbol) continue;
    // Copies count entries rather than the whole array, so the caller's later entries keep their
    // values.
    for (int c = 0; c < g.count; ++c) pairs[static_cast<std::size_t>(c)] = g.pairs[static_cast<std::size_t>(c)];
    count = g.count;
    if (unit && *unit > 0) {
      runtime::Write_Formatted(*unit, "(a)", {g.heading});
      runtime::Write_Formatted(*unit, "(a)", {g.count_line});
      std::string line;
      // Each pair takes ten characters, so the eleven pairs of "23" make one line of 110.
      for (int c = 0; c < g.count; ++c) {
        const auto& pair = g.pairs[static_cast<std::size_t>(c)];
        line += runtime::Format_Text("(a,2i3,a)", {"  (", pair[0], pair[1], ")"});
      }
      runtime::Write_Formatted(*unit, "(a)", {line});
    }
    return;
  }
  lib::Set_Error(Harmonics_Error_State, " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

}  // namespace qv::harmonics
