// One pattern column more or fewer in the thirty allocatable per-pattern
// arrays (SPEC_REF to IWW without Code_ph, the table of Pattern_Array_Indices)
// and in WGHT, every kept column bit for bit in its place. NPATT is read,
// never changed.
// Uses: the arrays, their catalogue, the run dimensions and the message
// routine of this folder.
#pragma once

namespace qv::editor_model {

// Every array gets NPATT + 1 pattern columns (Y at least two), columns 1 to
// NPATT as they were; the new column is zero (blank texts), and WGHT gains a
// new record (false and 0.2, 0, 0, 0, 0, 1/3). Allocated_Memory rises by
// 121 x MaxREFLX + 24 x MaxPOINT, and by 4 x MaxPOINT more when NPATT is above
// 1. The enlarged arrays are built beside the old ones and put in their
// place only when all are made (at most two copies exist at once), so a
// failure changes nothing. Refusals and failures, each with its line to
// Editor_Write_Message, return false:
//   NPATT + 1 > 7: " => Error increasing the number of Patterns. You have the maximum possible!"
//   an array that cannot be had: " => Error Allocating the incremented Pattern Arrays"
// A column an array did not have (NPATT raised without growing the arrays)
// is made zero.
bool Editor_Increase_Patterns();

// Editor_Increase_Patterns with the new column of every array a copy of
// column ip (WGHT's new record a copy of record ip), written once. Refused
// as well, with nothing changed, for ip outside 1 to NPATT:
//   " => Error increasing the number of Patterns. Pattern number out of range!"
bool Editor_Increase_Patterns_Copying(int ip);

// Takes pattern i out: every array gets NPATT - 1 columns (Y at least two),
// new column k the old column k for k < i and the old column k + 1 from i on
// (with NPATT 2, Y keeps both columns as they were); WGHT loses record i.
// Allocated_Memory falls by 121 x MaxREFLX + 24 x MaxPOINT, and by 4 x
// MaxPOINT more when NPATT is above 2. An array with the new leading
// extents and enough columns is changed in its own storage (the later
// columns move down one; nothing is allocated), any other is built anew
// beside it; every array is checked before any is changed, so it is all or
// nothing as above. Refusals:
//   NPATT - 1 <= 0: " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"
//   i outside 1 to NPATT: " => Error decreasing the number of Patterns. Pattern number out of range!"
//   an array that cannot be had: " => Error Allocating the incremented Pattern Arrays"
// Columns beyond NPATT that an array holds are dropped.
bool Editor_Decrease_Patterns(int i);

}  // namespace qv::editor_model
