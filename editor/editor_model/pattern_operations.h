// Deleting and copying a pattern of the editor's model: every item of the
// pattern slot (the per-pattern tables, the 16 phase rows of the tables per
// phase and pattern, its special reflections and Laue file names, its
// columns of the allocatable arrays and its WGHT record) travels together.
// NPATT is never changed: the caller counts the pattern.
// Uses: the tables, arrays, item registry and message routine of this folder.
#pragma once

namespace qv::editor_model {

// Patterns i + 1 to NPATT move one slot down, bit for bit, in every item;
// slot NPATT keeps its old entries (the caller then lowers NPATT); pattern
// i's columns leave the allocatable arrays (Editor_Decrease_Patterns). With
// i equal to NPATT nothing moves but the arrays lose their last column.
// Refused, with nothing changed and false returned: i outside 1 to NPATT
// (" => Error deleting the Pattern. Pattern number out of range!"), and the
// refusals and failures of Editor_Decrease_Patterns.
bool Editor_Delete_Pattern(int i);

// Pattern ip is copied into slot NPATT + 1 in every item, the arrays gaining
// that column as a copy of column ip (Editor_Increase_Patterns_Copying) and
// WGHT its record; file names, codewords and parameter numbers are copied as
// they are. Refused,
// with nothing changed and false returned:
//   NPATT + 1 > 7: " => Error copying the Pattern. You already have the maximum number of patterns allowed!"
//   ip outside 1 to NPATT: " => Error copying the Pattern. Pattern number out of range!"
//   the arrays could not gain their column (its own message).
bool Editor_Copy_Pattern(int ip);

}  // namespace qv::editor_model
