// Allocating and releasing the model's 53 arrays by name, with the running
// byte total; the simulated-annealing shape of Y; the allocation-failure
// report.
// Uses: the arrays, their catalogue, the run dimensions, the error state and
// the message routine of this folder; the run time's edit formats.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::editor_model {

// Allocates the 53 arrays in catalogue order with the extents of
// Run_Dimensions and NPATT (each clamped at 0), contents value-initialised
// (WGHT records false and 0.2, 0, 0, 0, 0, 1/3); each success adds its
// counted bytes to Allocated_Memory; then Model_Arrays_Allocated. An array
// that cannot be had (already allocated, a size that does not fit the
// machine, checked before the allocator is asked, or memory short) goes to
// Editor_Report_Alloc_Error with its name and the total so far, and the
// call returns false with every array released.
bool Editor_Allocate_Refinement_Arrays();

// True when every array is allocated with the extents and lower bound that
// Editor_Allocate_Refinement_Arrays would give them now: the arrays are then
// kept as they are (WGHT's records put back to their first values, the
// others cleared by the next Editor_Reset_Job_Data), nothing is added to
// Allocated_Memory, and a reading need not release and allocate them again.
// False, with nothing changed, otherwise.
bool Editor_Reuse_Refinement_Arrays();

// Releases every allocated array (release order, WGHT last); then
// Model_Arrays_Allocated is false. Allocated_Memory is not changed. Safe at
// any time.
void Editor_Free_Refinement_Arrays();

// Hands " => Error allocating " + name, "    Already allocated memory: " +
// total (I10) + " bytes" and "    Deallocation of memory and stop proceeds"
// to Editor_Write_Message (80-character lines), releases every array and
// sets Editor_Error_State to the three lines (joined by new lines), so that
// the caller can show them; then returns.
void Editor_Report_Alloc_Error(std::string_view name, std::int64_t total);

// Y anew as MaxPOINT x 2, whatever NPATT is: an allocated Y is released first
// and 4 x MaxPOINT x NPATT taken off the total; nothing is added for the new
// one, whose contents are zero. A failure goes to Editor_Report_Alloc_Error
// with the name "Y_SimAnneal"; the call then returns false.
bool Editor_Allocate_SA_Work();

// Tests only: a check asked before each allocation with the array's name
// ("Y_SimAnneal" for the annealing Y); false makes that allocation fail.
// The resizing of the per-pattern arrays asks it too. An empty function
// removes it.
void Set_Editor_Allocation_Check(std::function<bool(std::string_view name)> check);
bool Editor_Allocation_Allowed(std::string_view name);

// Allocated_Memory + bytes, held at the 64-bit limits rather than wrapped.
void Add_To_Allocated_Memory(std::int64_t bytes);

// False when an array of `elements` elements of `element_bytes` bytes
// cannot be had on this machine (an overflow, or more than its memory).
bool Request_Fits(std::int64_t elements, std::size_t element_bytes);

}  // namespace qv::editor_model
