#include "refinement/dimensions/allocation.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "refinement/dimensions/array_catalogue.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/run_arrays_access.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/run_state.h"

namespace qv::dimensions {

namespace {
std::function<bool(std::string_view)>& allocation_check() {
  static std::function<bool(std::string_view)> f;
  return f;
}

// No single array may ask for more than the machine's memory: the request
// could not be met, and a vector asked for it would touch every page.
std::size_t largest_request() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return static_cast<std::size_t>(PTRDIFF_MAX);
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(pages), static_cast<std::size_t>(page), &bytes)) {
    return static_cast<std::size_t>(PTRDIFF_MAX);
  }
  return bytes;
}

// The total in Iw: the edit layer for every value of 4 bytes; a larger one
// right-justified the same way, asterisks when too wide.
std::string integer_field(std::int64_t v, int width) {
  if (v >= INT32_MIN && v <= INT32_MAX) {
    return runtime::Format_Text("(i" + std::to_string(width) + ")", {static_cast<int>(v)});
  }
  const std::string digits = std::to_string(v);
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// The total as a list-directed write gives it: "   111128961".
std::string free_format(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return runtime::List_Directed_Text(static_cast<int>(v));
  return " " + integer_field(v, 11);
}

void write_failure_lines(std::string_view name, const std::string& total_text) {
  run_services::Write_Message(std::string(" => Error allocating ").append(runtime::Trim_Right(name)));
  run_services::Write_Message("    Already allocated memory: " + total_text + " bytes");
  run_services::Write_Message("    Deallocation of memory and stop proceeds");
}

// Extents of catalogue entry `index` for the dimensions, as element counts
// (0:P holds P+1), or false when one does not fit an int or the whole array
// would pass what can be asked for.
template <class T, int R>
bool extents_for(int index, const tables::Run_Dimensions_Type& dims, std::array<int, R>& n) {
  const Catalogue_Entry& e = Run_Array_Catalogue[static_cast<std::size_t>(index)];
  std::size_t bytes = sizeof(T);
  for (int r = 0; r < R; ++r) {
    std::int64_t x = Catalogue_Extent(e.extents[static_cast<std::size_t>(r)], dims);
    if (r == 0 && e.lower == 0) ++x;
    if (x > INT_MAX) return false;
    n[static_cast<std::size_t>(r)] = static_cast<int>(x);
    if (__builtin_mul_overflow(bytes, static_cast<std::size_t>(x), &bytes)) return false;
  }
  return bytes <= largest_request();
}

bool allowed(std::string_view name) { return !allocation_check() || allocation_check()(name); }

void free_one(int index) {
  With_Run_Array(Refinement_Arrays, index, [&](auto& a) {
    if (!a.allocated()) return;
    a.free();
    Array_Memory_Total -= Array_Counted_Bytes[static_cast<std::size_t>(index)];
    Array_Counted_Bytes[static_cast<std::size_t>(index)] = 0;
  });
}

// An array that already has the shape of these dimensions (the last run's,
// in a series of runs of one job) is kept and its elements set back to their
// starting values on the storage it holds: a new allocation would hand the
// pages of a large array back to the system and take them again page by
// page, as the allocator's thresholds of the moment decide. Any other array
// is freed and allocated.
void allocate_one(int index, const tables::Run_Dimensions_Type& dims) {
  const Catalogue_Entry& e = Run_Array_Catalogue[static_cast<std::size_t>(index)];
  With_Run_Array(Refinement_Arrays, index, [&](auto& a) {
    using A = std::remove_reference_t<decltype(a)>;
    std::array<int, A::rank> n{};
    const bool fits = extents_for<typename A::value_type, A::rank>(index, dims, n);
    if (fits && a.has_shape(n, e.lower)) {
      a.reset();
      Array_Memory_Total -= Array_Counted_Bytes[static_cast<std::size_t>(index)];
      Array_Counted_Bytes[static_cast<std::size_t>(index)] = 0;
      return;
    }
    free_one(index);
    const bool ok = fits && allowed(e.name) && a.allocate(n, e.lower);
    if (!ok) Report_Allocation_Failure(e.name, Array_Memory_Total);
  });
  // Value-initialised storage holds what the arrays start with: zeros
  // (Aux_Arr) and the WGHT records' initial fields.
  const std::int64_t amount = Catalogue_Amount(index, dims);
  Array_Memory_Total += amount;
  Array_Counted_Bytes[static_cast<std::size_t>(index)] = amount;
}
}  // namespace

void Allocate_Refinement_Arrays() {
  const tables::Run_Dimensions_Type dims = tables::Run_Dimensions;
  for (int i = 0; i < Run_Array_Count; ++i) allocate_one(i, dims);
  Run_Arrays_Allocated = true;
}

void Allocate_SA_Work() {
  free_one(Y_Index);
  tables::Run_Dimensions_Type two = tables::Run_Dimensions;
  two.NPATT = 2;
  std::array<int, 2> n{};
  const bool ok = extents_for<float, 2>(Y_Index, two, n) && allowed("Y_SimAnneal") &&
                  Refinement_Arrays.Y.allocate(n);
  if (!ok) {
    write_failure_lines("Y_SimAnneal", free_format(Array_Memory_Total));
    Free_Refinement_Arrays();
    runtime::Program_Stop(1);
  }
}

void Free_Refinement_Arrays() {
  for (int i : Free_Order) free_one(i);
  Run_Arrays_Allocated = false;
}

void Report_Allocation_Failure(std::string_view name, std::int64_t total) {
  write_failure_lines(name, integer_field(total, 10));
  Free_Refinement_Arrays();
  runtime::Program_Stop(1);
}

void Set_Allocation_Check(std::function<bool(std::string_view)> check) { allocation_check() = std::move(check); }

bool Allocation_Check_Passes(std::string_view name) { return allowed(name); }

}  // namespace qv::dimensions
