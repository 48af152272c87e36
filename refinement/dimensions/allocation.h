// Allocating and freeing the run arrays by name, with the running byte total,
// and the allocation-failure exit.
// Uses: the run tables (dimensions), the message routines of the run, the run
// time's stop and edit formats, and the catalogue and arrays of this folder.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::dimensions {

// Allocates the 54 arrays of the catalogue in its order with the extents of
// Run_Dimensions (NPATT included), every extent clamped at 0: Aux_Arr zeroed,
// every WGHT record 0, 0.2, 0, 0, 0, 0, 1/3, every other element 0 (blank
// texts); each array's amount added to Array_Memory_Total; then
// Run_Arrays_Allocated. An array of the last run that has the shape these
// extents give is kept: its elements are set back to those values on the
// storage it holds, with no new allocation, so that the runs of a series
// reuse their pages. An array of another shape is freed (its amount taken
// off) and allocated. An array that cannot be had (its size checked first,
// so an impossible size never reaches the allocator) ends the program
// through Report_Allocation_Failure with its name and the total so far.
void Allocate_Refinement_Arrays();

// The annealing shape of Y: MaxPOINT x 2 whatever NPATT is. The old Y's
// amount comes off the total; nothing is added. On failure writes
// " => Error allocating Y_SimAnneal", "    Already allocated memory: " with
// the total in free format and " bytes", "    Deallocation of memory and stop
// proceeds", frees every array and ends the program (status 1).
void Allocate_SA_Work();

// Frees every allocated array (WGHT last), taking each one's amount off the
// total; then Run_Arrays_Allocated is false. Safe with none, some or all
// allocated; a second call does nothing. Freeing cannot fail here, so the
// " => Error deallocating " lines never occur.
void Free_Refinement_Arrays();

// The allocation-failure exit (Report_Alloc_Error elsewhere): writes
// " => Error allocating " + name, "    Already allocated memory: " + the
// total in I10 + " bytes" and "    Deallocation of memory and stop proceeds"
// through Write_Message, frees every array and ends the program with status 1.
[[noreturn]] void Report_Allocation_Failure(std::string_view name, std::int64_t total);

// Tests only: a check asked before each allocation with the array's name
// ("Y_SimAnneal" for the annealing Y); false makes that allocation fail.
// An empty function removes it.
void Set_Allocation_Check(std::function<bool(std::string_view name)> check);
// The check above for one allocation by name (true when none is set); the
// routines that change the number of patterns ask it too.
bool Allocation_Check_Passes(std::string_view name);

}  // namespace qv::dimensions
