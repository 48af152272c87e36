/*
 * Allocates, checks, reuses and releases the model arrays by walking the catalogue, so that
 * extents, lower bounds and byte counts come from one table. Each request passes a size check and
 * a replaceable test check before the allocator is asked. Success adds the counted bytes to a
 * running total; a failure is reported, releases all the arrays and leaves the text in the error
 * state. The annealing shape of Y follows the same path with the pattern count replaced by 2.
 */
#include "editor/editor_model/allocation.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <string>
#include <type_traits>
#include <utility>

#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_model {

namespace {
// Held inside a function so that it is constructed on first use, whatever order static objects are
// initialised in.
std::function<bool(std::string_view)>& allocation_check() {
  static std::function<bool(std::string_view)> f;
  return f;
}

// The most one array may ask for: the machine's memory.
std::size_t largest_request() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // When the system gives no usable figure, the limit falls back to the largest object size, so
  // requests are not refused for that reason.
  if (pages <= 0 || page <= 0) return static_cast<std::size_t>(PTRDIFF_MAX);
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(pages), static_cast<std::size_t>(page), &bytes)) {
    return static_cast<std::size_t>(PTRDIFF_MAX);
  }
  return bytes;
}

// I10 for any 64-bit total: the edit layer for 4-byte values, the same
// right-justified digits (or asterisks) beyond.
std::string total_field(std::int64_t v) {
  // Ten characters is the limit: 9999999999 still fits, 10000000000 becomes ten asterisks.
  if (v >= INT32_MIN && v <= INT32_MAX) return runtime::Format_Text("(i10)", {static_cast<int>(v)});
  const std::string digits = std::to_string(v);
  if (digits.size() > 10) return std::string(10, '*');
  return std::string(10 - digits.size(), ' ') + digits;
}

// Longer lines are cut at 80 as well as shorter ones filled.
std::string padded_80(std::string line) {
  line.resize(80, ' ');
  return line;
}

// The extents of catalogue entry `index` as element counts (0:P holds P+1),
// or false when they cannot be had.
template <class A>
bool extents_for(int index, const Run_Dimensions_Type& dims, std::array<int, A::rank>& n) {
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
  std::int64_t elements = 1;
  for (int r = 0; r < A::rank; ++r) {
    std::int64_t x = Array_Extent(e.extents[static_cast<std::size_t>(r)], dims, true);
    // With MaxPARAM 100, VALX runs from 0 to 100 and needs 101 elements; the byte count still
    // multiplies by 100.
    if (r == 0 && e.lower == 0) ++x;
    // Extents are stored as int, so the extra element could push one past the limit; it is refused
    // before the cast can change its value.
    if (x > INT_MAX) return false;
    n[static_cast<std::size_t>(r)] = static_cast<int>(x);
    if (__builtin_mul_overflow(elements, x, &elements)) return false;
  }
  return Request_Fits(elements, sizeof(typename A::value_type));
}

// The order of the conditions matters: an array that is already allocated fails at once, and the
// test check and the allocator are reached only with a size that fits.
bool allocate_one(int index, const Run_Dimensions_Type& dims) {
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
  return With_Model_Array(index, [&](auto& a) {
    using A = std::remove_reference_t<decltype(a)>;
    std::array<int, A::rank> n{};
    return !a.allocated() && extents_for<A>(index, dims, n) && Editor_Allocation_Allowed(e.name) &&
           a.allocate(n, e.lower);
  });
}
}  // namespace

void Add_To_Allocated_Memory(std::int64_t bytes) {
  // On overflow the sign of the addend tells which limit was passed.
  if (__builtin_add_overflow(Allocated_Memory, bytes, &Allocated_Memory)) {
    Allocated_Memory = bytes > 0 ? INT64_MAX : INT64_MIN;
  }
}

bool Request_Fits(std::int64_t elements, std::size_t element_bytes) {
  if (elements < 0) return false;
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(elements), element_bytes, &bytes)) return false;
  return bytes <= largest_request();
}

void Set_Editor_Allocation_Check(std::function<bool(std::string_view)> check) {
  allocation_check() = std::move(check);
}

bool Editor_Allocation_Allowed(std::string_view name) { return !allocation_check() || allocation_check()(name); }

bool Editor_Allocate_Refinement_Arrays() {
  const Run_Dimensions_Type dims = Run_Dimensions;
  for (int i = 0; i < N_Model_Arrays; ++i) {
    if (!allocate_one(i, dims)) {
      // The total handed over covers the arrays before this one, since bytes are added only after
      // a success.
      Editor_Report_Alloc_Error(Array_Catalogue[static_cast<std::size_t>(i)].name, Allocated_Memory);
      return false;
    }
    Add_To_Allocated_Memory(Array_Bytes_Counted(i, dims));
  }
  Model_Arrays_Allocated = true;
  return true;
}

// Nothing is written until every array has matched, so a false result leaves the contents alone.
// After the annealing call Y has 2 columns and matches again only when NPATT is 2.
bool Editor_Reuse_Refinement_Arrays() {
  if (!Model_Arrays_Allocated) return false;
  const Run_Dimensions_Type dims = Run_Dimensions;
  for (int i = 0; i < N_Model_Arrays; ++i) {
    const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(i)];
    const bool same = With_Model_Array(i, [&](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      std::array<int, A::rank> n{};
      return a.allocated() && extents_for<A>(i, dims, n) && n == a.extents() && a.lower() == e.lower;
    });
    if (!same) return false;
  }
  auto& w = Refinement_Arrays.WGHT;
  for (int p = 1; p <= w.extent(1); ++p) w(p) = WGHT_Record{};
  return true;
}

void Editor_Free_Refinement_Arrays() {
  // Releasing storage cannot fail here, so " => Error deallocating <name>"
  // is never handed over.
  for (int i : Release_Order) With_Model_Array(i, [](auto& a) { a.free(); });
  Model_Arrays_Allocated = false;
}

void Editor_Report_Alloc_Error(std::string_view name, std::int64_t total) {
  const std::string l1 = padded_80(" => Error allocating " + std::string(runtime::Trim_Right(name)));
  const std::string l2 = padded_80("    Already allocated memory: " + total_field(total) + " bytes");
  const std::string l3 = padded_80("    Deallocation of memory and stop proceeds");
  for (const std::string* l : {&l1, &l2, &l3}) Editor_Write_Message(*l);
  Editor_Free_Refinement_Arrays();
  // The messages keep their 80 characters, while the stored text is trimmed line by line.
  Set_Editor_Error(std::string(runtime::Trim_Right(l1)) + "\n" + std::string(runtime::Trim_Right(l2)) + "\n" +
                   std::string(runtime::Trim_Right(l3)));
}

bool Editor_Allocate_SA_Work() {
  auto& y = Refinement_Arrays.Y;
  const Run_Dimensions_Type dims = Run_Dimensions;
  if (y.allocated()) {
    y.free();
    // The product starts from a 64-bit factor, so large dimensions do not overflow int: 100000
    // points and 3 patterns take off 1200000 bytes.
    Add_To_Allocated_Memory(-4 * static_cast<std::int64_t>(dims.MaxPOINT) * dims.NPATT);
  }
  // Only this copy gets 2 patterns; Run_Dimensions keeps the real count.
  Run_Dimensions_Type two = dims;
  two.NPATT = 2;
  std::array<int, 2> n{};
  const bool ok =
      extents_for<Editor_Array<float, 2>>(Y_Index, two, n) && Editor_Allocation_Allowed("Y_SimAnneal") && y.allocate(n);
  if (!ok) {
    Editor_Report_Alloc_Error("Y_SimAnneal", Allocated_Memory);
    return false;
  }
  return true;
}

}  // namespace qv::editor_model
