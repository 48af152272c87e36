// Removing, adding and copying a pattern slot of the run: the 30 per-pattern
// arrays and WGHT re-sized, and for a copy every per-pattern entry of the
// run tables. Each change is all or nothing: the new arrays are built and
// filled first and then take the old ones' place, so a failure leaves the
// arrays, the tables and Array_Memory_Total as they were. NPATT is the
// caller's to change afterwards.
// Uses: the run tables, the run messages, the run arrays and their
// catalogue and allocation check.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace qv::dimensions {

// Removes pattern i (1..NPATT) from the per-pattern arrays and WGHT: the
// later patterns move down one place; VAR keeps max(NPATT - 1, 2) columns.
// Refused, changing nothing, when NPATT is 1 or less (" => Error decreasing
// the number of Patterns. You have 0 Patterns to delete!") or i is not a
// pattern of the job; " => Error Allocating the incremented Pattern Arrays"
// when the new arrays cannot be had. Returns true when the change was made.
bool Decrease_Patterns(int i);

// Gives the per-pattern arrays and WGHT one more pattern slot at the end:
// the slot's arrays cleared, its WGHT record 0, 0.2, 0, 0, 0, 0, 1/3; VAR
// gets max(NPATT + 1, 2) columns. The total then equals that of a fresh
// allocation for NPATT + 1 patterns. Refused when NPATT is 80 or more
// (" => Error increasing the number of Patterns. You have the maximum
// possible!"); the allocation failure as above.
bool Increase_Patterns();

// Copies pattern i (1..NPATT) into slot NPATT + 1: every per-pattern entry of
// the run tables (Per_Pattern_Slices and Per_Pattern_Copiers, the special
// reflections' table given the slot), the tables of the later stages
// registered with Register_Pattern_Copier, and the pattern's column of each
// per-pattern array; not Intensity_Pattern, the resolution data or the WGHT
// record (the new record takes its initial values). Refused when NPATT is 80
// or more (" => Error copying the Pattern. You already have the maximum number
// of patterns allowed!") or i is not a pattern of the job; when the arrays
// cannot be enlarged nothing is copied.
bool Copy_Pattern(int i);

// The per-pattern entries of the run tables, listed once: each slice gives,
// for a pattern and a part (a phase, or 1), the bytes of that entry. Every
// listed table is a plain record, copied byte for byte.
struct Pattern_Slice {
  std::string_view table;
  std::string_view item;
  int parts;  // the entries per pattern (16 for the phase tables)
  std::span<std::byte> (*bytes)(int pattern, int part);
};

const std::vector<Pattern_Slice>& Per_Pattern_Slices();

// The per-pattern tables that are no plain records (vectors, tables sized
// for the job): each copies the entry of pattern `from` into pattern `to`.
struct Pattern_Copier {
  std::string_view table;
  void (*copy)(int from, int to);
};
const std::vector<Pattern_Copier>& Per_Pattern_Copiers();

// The per-pattern tables of the stages above the run tables (the observed
// data, the set-up) are handed to Copy_Pattern by those stages: a copier
// registered again under the same name replaces the first.
void Register_Pattern_Copier(std::string_view table, void (*copy)(int from, int to));
const std::vector<Pattern_Copier>& Registered_Pattern_Copiers();

}  // namespace qv::dimensions
