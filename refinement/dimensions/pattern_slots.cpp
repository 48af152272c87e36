/*
 * Removes, adds or copies one pattern of the job by rebuilding the run arrays whose last extent is
 * the pattern. Each change is staged first: new arrays are allocated and filled beside the old
 * ones, and only when all of them succeed does a commit move them in and adjust the byte counts. A
 * failure therefore leaves the old arrays untouched, at the price of holding both sets for a
 * while. Copying a pattern also copies its entries in the fixed tables, through a list of raw byte
 * slices and two lists of copy functions. Run_Dimensions.NPATT is read but not written here.
 */
#include "refinement/dimensions/pattern_slots.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/array_catalogue.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/run_arrays_access.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::dimensions {

namespace {
// WGHT has the pattern as its only extent and is not flagged per_pattern in the catalogue, so the
// loops below have to name it explicitly.
constexpr int WGHT_Index = 23;
constexpr std::string_view Allocation_Failure = " => Error Allocating the incremented Pattern Arrays";

enum class Change { Remove, Add, Copy };

// The old slot each new slot takes its entries from (0: a new slot).
int source_slot(Change c, int j, int n, int i, bool wght) {
  switch (c) {
    // Slots after the removed one close up: with 4 patterns and i = 2, new slots 1, 2, 3 take old
    // slots 1, 3, 4.
    case Change::Remove: return j < i ? j : j + 1;
    case Change::Add: return j <= n ? j : 0;
    // The extra slot n + 1 repeats pattern i, except in WGHT, where nothing is copied into it.
    case Change::Copy: return j <= n ? j : (wght ? 0 : i);
  }
  return 0;
}

// Resolves the catalogue extents of one array into n and returns false when an extent, the element
// count or the byte size would not fit its type. On false, n may be only partly filled and must
// not be used.
template <class A>
bool new_extents(int index, const tables::Run_Dimensions_Type& dims, std::array<int, A::rank>& n) {
  const Catalogue_Entry& e = Run_Array_Catalogue[static_cast<std::size_t>(index)];
  std::size_t elements = 1;
  for (int r = 0; r < A::rank; ++r) {
    const std::int64_t x = Catalogue_Extent(e.extents[static_cast<std::size_t>(r)], dims);
    if (x > INT_MAX) return false;
    n[static_cast<std::size_t>(r)] = static_cast<int>(x);
    if (__builtin_mul_overflow(elements, static_cast<std::size_t>(x), &elements)) return false;
  }
  return elements <= SIZE_MAX / sizeof(typename A::value_type);
}

// The re-sized per-pattern arrays and WGHT, built and filled beside the old
// ones; commit() puts them in their place.
struct Staged_Arrays {
  // Each entry owns its new array through a shared_ptr, because std::function needs a copyable
  // callable, and refers to the old array in Refinement_Arrays. Dropping the list without a commit
  // frees the new arrays.
  std::vector<std::function<void()>> swaps;
  // Net change in counted bytes over all staged arrays; negative when a pattern is removed.
  std::int64_t total_change = 0;
  // Filled only for the arrays staged; the other entries stay 0, which is why commit() has to skip
  // them.
  std::array<std::int64_t, Run_Array_Count> counted{};
  // Call once, and only after stage() returned true. A second call would move from emptied arrays
  // and add the change to the total again.
  void commit() {
    for (auto& s : swaps) s();
    for (int idx = 0; idx < Run_Array_Count; ++idx) {
      const auto k = static_cast<std::size_t>(idx);
      if (Run_Array_Catalogue[k].per_pattern || idx == WGHT_Index) Array_Counted_Bytes[k] = counted[k];
    }
    Array_Memory_Total += total_change;
  }
};

// Builds the arrays for one pattern more or fewer without altering any global state. The first
// failure ends the loop, and the caller then discards what was staged so far.
bool stage(Change c, int i, Staged_Arrays& staged) {
  const tables::Run_Dimensions_Type dims = tables::Run_Dimensions;
  const int n = dims.NPATT;
  tables::Run_Dimensions_Type next = dims;
  next.NPATT = c == Change::Remove ? n - 1 : n + 1;
  bool ok = true;
  for (int idx = 0; idx < Run_Array_Count && ok; ++idx) {
    const Catalogue_Entry& e = Run_Array_Catalogue[static_cast<std::size_t>(idx)];
    if (!e.per_pattern && idx != WGHT_Index) continue;
    With_Run_Array(Refinement_Arrays, idx, [&](auto& old) {
      using A = std::remove_reference_t<decltype(old)>;
      auto fresh = std::make_shared<A>();
      std::array<int, A::rank> ext{};
      // The order matters: ext is passed to allocate() only once the sizes are known to fit.
      if (!new_extents<A>(idx, next, ext) || !Allocation_Check_Passes(e.name) || !fresh->allocate(ext, e.lower)) {
        ok = false;
        return;
      }
      // One pattern's entries: the product of every extent but the last.
      std::size_t slice = 1;
      // For REFS with MaxREFLX = 20000 this gives 20000 x 6 = 120000 entries. For WGHT the loop
      // does not run and a slice is one record.
      for (int r = 0; r + 1 < A::rank; ++r) slice *= static_cast<std::size_t>(ext[static_cast<std::size_t>(r)]);
      const int old_slots = old.allocated() ? old.extent(A::rank) : 0;
      const std::size_t old_slice = old_slots > 0 ? old.size() / static_cast<std::size_t>(old_slots) : 0;
      // VAR keeps at least two columns, so its last extent can exceed the pattern count; with one
      // pattern left, ext is 2 but only one slot is filled.
      const int kept = std::min(ext[A::rank - 1], next.NPATT);
      for (int j = 1; j <= kept; ++j) {
        const int from = source_slot(c, j, n, i, idx == WGHT_Index);
        // Skips the new slot, slots the old array never had, and arrays whose slice size differs
        // because other dimensions have changed since they were allocated; copying those would mix
        // up entries.
        if (from < 1 || from > old_slots || old_slice != slice) continue;
        // Relies on the last extent varying slowest, so that a pattern's entries are contiguous.
        std::copy_n(old.data() + static_cast<std::size_t>(from - 1) * slice, slice,
                    fresh->data() + static_cast<std::size_t>(j - 1) * slice);
      }
      staged.swaps.push_back([fresh, &old] { old = std::move(*fresh); });
      const std::int64_t amount = Catalogue_Amount(idx, next);
      staged.counted[static_cast<std::size_t>(idx)] = amount;
      // Subtracts what was really counted for the old array rather than a recomputed amount, so
      // the total stays consistent. MLT with 20000 reflections going from 2 to 3 patterns gives
      // 240000 - 160000 = 80000 bytes; VAR going from 1 to 2 gives 0, as two columns were counted
      // already.
      staged.total_change += amount - Array_Counted_Bytes[static_cast<std::size_t>(idx)];
    });
  }
  return ok;
}

bool arrays_ready(std::string_view head) {
  if (Run_Arrays_Allocated) return true;
  run_services::Write_Message(std::string(head) + " The run arrays are not allocated");
  return false;
}

// Patterns are numbered from 1, so 0 is refused along with anything above NPATT.
bool pattern_of_job(int i, std::string_view head) {
  const int n = tables::Run_Dimensions.NPATT;
  if (i >= 1 && i <= n) return true;
  run_services::Write_Message(
      runtime::Format_Text("(a,a,i6,a,i3,a)", {head, " Pattern", i, " is not one of the", n, " patterns"}));
  return false;
}

// The spans are copied byte by byte, so the assertion stops a type that owns memory from being
// listed; such a table needs a copier function instead.
template <class T>
std::span<std::byte> bytes_of(T& x) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {reinterpret_cast<std::byte*>(&x), sizeof(T)};
}
// The count elements must follow each other in memory from first on, so this suits only tables
// whose pattern index is not the fastest varying one.
template <class T>
std::span<std::byte> bytes_of(T* first, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {reinterpret_cast<std::byte*>(first), sizeof(T) * count};
}
std::size_t at(int n) { return static_cast<std::size_t>(n); }
}  // namespace

// Lists the table items that can be copied as plain bytes. The accessors look up the address at
// each call; their second argument is the phase for items with Max_Phases parts and is ignored for
// items with one part. A new per-pattern item has to be entered here or among the copiers, or
// Copy_Pattern leaves it behind.
const std::vector<Pattern_Slice>& Per_Pattern_Slices() {
  using namespace tables;
  static const std::vector<Pattern_Slice> slices = {
      {"Run_File_Names", "Data_File_Name", 1, [](int n, int) { return bytes_of(Run_File_Names.Data_File_Name[at(n)]); }},
      {"Run_File_Names", "IRF_File_Name", 1, [](int n, int) { return bytes_of(Run_File_Names.IRF_File_Name[at(n)]); }},
      {"Run_File_Names", "Data_File_Ext", 1, [](int n, int) { return bytes_of(Run_File_Names.Data_File_Ext[at(n)]); }},
      {"Control_File_Head", "W_PAT", 1, [](int n, int) { return bytes_of(Control_File_Head.W_PAT[at(n)]); }},
      {"Control_File_Head", "Pattern_Use_Flags", 1,
       [](int n, int) { return bytes_of(Control_File_Head.Pattern_Use_Flags[at(n)]); }},
      {"Pattern_Tables", "every item", 1, [](int n, int) { return bytes_of(Pattern_Tables(n)); }},
      {"Phase_Pattern_Tables", "every item", Max_Phases,
       [](int n, int ph) { return bytes_of(Phase_Pattern_Tables(ph, n)); }},
      {"Phase_Line_Tables", "items of a phase in a pattern", Max_Phases,
       [](int n, int ph) { return bytes_of(Phase_Line_Tables(ph, n)); }},
      {"Scattering_Tables", "additional scattering factors", 1,
       [](int n, int) { return bytes_of(&Scattering_Tables(1, n), Max_Scattering_Entries); }},
      {"Scattering_Tables", "Species_Count", 1, [](int n, int) { return bytes_of(Scattering_Tables.Species_Count[at(n)]); }},
      {"Scattering_Tables", "Atom_Species", 1,
       [](int n, int) { return bytes_of(&Scattering_Tables.Atom_Species(1, n), Max_Atoms); }},
      {"Scattering_Tables", "Atom_Mag_Species", 1,
       [](int n, int) { return bytes_of(&Scattering_Tables.Atom_Mag_Species(1, n), Max_Atoms); }},
      {"Global_Parameters", "values", 1, [](int n, int) { return bytes_of(&Global_Parameters.Value(1, n), N_Global_Slots); }},
      {"Global_Parameters", "codewords", 1,
       [](int n, int) { return bytes_of(&Global_Parameters.Code(1, n), N_Global_Slots); }},
      {"Global_Parameters", "parameter numbers", 1,
       [](int n, int) { return bytes_of(&Global_Parameters.Number(1, n), N_Global_Slots); }},
      {"Phase_Parameters", "values", Max_Phases,
       [](int n, int ph) { return bytes_of(&Phase_Parameters.Value(ph, 1, n), N_Phase_Slots); }},
      {"Phase_Parameters", "codewords", Max_Phases,
       [](int n, int ph) { return bytes_of(&Phase_Parameters.Code(ph, 1, n), N_Phase_Slots); }},
      {"Phase_Parameters", "parameter numbers", Max_Phases,
       [](int n, int ph) { return bytes_of(&Phase_Parameters.Number(ph, 1, n), N_Phase_Slots); }},
  };
  return slices;
}

// The tables copied by assignment or by steps of their own instead of as raw bytes. Each function
// takes the source and the target pattern, both counted from 1.
const std::vector<Pattern_Copier>& Per_Pattern_Copiers() {
  using namespace tables;
  static const std::vector<Pattern_Copier> copiers = {
      {"Special_Reflection_Indices",
       [](int from, int to) {
         auto& S = Special_Reflection_Indices;
         // No table, or none reaching the source pattern, means there is nothing to copy.
         if (!S.allocated() || from > S.NPATT) return;
         const std::size_t block = static_cast<std::size_t>(S.Nph) * static_cast<std::size_t>(S.E) * 4;
         if (to > S.NPATT) {
           // Growing appends zeros and leaves existing blocks in place, since the pattern varies
           // slowest. It must precede the copy, because a resize can invalidate iterators. With
           // Nph = 2 and E = 10 a block is 80 entries; copying 1 to 3 grows the data to 240 and
           // fills entries 160 to 239.
           S.data_.resize(block * static_cast<std::size_t>(to), 0);
           S.NPATT = to;
         }
         std::copy_n(S.data_.begin() + static_cast<std::ptrdiff_t>(block * static_cast<std::size_t>(from - 1)), block,
                     S.data_.begin() + static_cast<std::ptrdiff_t>(block * static_cast<std::size_t>(to - 1)));
       }},
      {"Bkg_Profiles", [](int from, int to) { Bkg_Profiles[at(to)] = Bkg_Profiles[at(from)]; }},
      {"Histogram_Wavelengths", [](int from, int to) { Histogram_Wavelengths[at(to)] = Histogram_Wavelengths[at(from)]; }},
      {"Laue_File_Names", [](int from, int to) { Laue_File_Names[at(to)] = Laue_File_Names[at(from)]; }},
      {"Numerical_Shapes", [](int from, int to) { Numerical_Shapes[at(to)] = Numerical_Shapes[at(from)]; }},
      {"Integrated_Intensity_Tables",
       [](int from, int to) {
         for (int p = 1; p <= Max_Phases; ++p) Integrated_Intensity_Tables(p, to) = Integrated_Intensity_Tables(p, from);
       }},
      {"Pattern_Statistics", [](int from, int to) { Pattern_Statistics[at(to)] = Pattern_Statistics[at(from)]; }},
  };
  return copiers;
}

namespace {
// A function-local static is built on first use, so a copier can be registered during static
// initialisation of another source file, whatever the order.
std::vector<Pattern_Copier>& registered() {
  static std::vector<Pattern_Copier> r;
  return r;
}
}  // namespace

// Registering a table name again replaces its function, so no table is copied twice. Copiers run
// in the order in which their names were first registered.
void Register_Pattern_Copier(std::string_view table, void (*copy)(int from, int to)) {
  auto& r = registered();
  for (auto& c : r)
    if (c.table == table) {
      c.copy = copy;
      return;
    }
  r.push_back({table, copy});
}

const std::vector<Pattern_Copier>& Registered_Pattern_Copiers() { return registered(); }

// Drops pattern i from the run arrays and closes the gap. The last remaining pattern cannot be
// removed, and that test comes before the range check on i.
bool Decrease_Patterns(int i) {
  constexpr std::string_view head = " => Error decreasing the number of Patterns.";
  if (tables::Run_Dimensions.NPATT <= 1) {
    run_services::Write_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (!pattern_of_job(i, head) || !arrays_ready(head)) return false;
  Staged_Arrays staged;
  if (!stage(Change::Remove, i, staged)) {
    run_services::Write_Message(Allocation_Failure);
    return false;
  }
  staged.commit();
  return true;
}

bool Increase_Patterns() {
  constexpr std::string_view head = " => Error increasing the number of Patterns.";
  if (tables::Run_Dimensions.NPATT > tables::Max_Patterns - 1) {
    run_services::Write_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  if (!arrays_ready(head)) return false;
  Staged_Arrays staged;
  // The 0 is a placeholder: source_slot does not use i when adding.
  if (!stage(Change::Add, 0, staged)) {
    run_services::Write_Message(Allocation_Failure);
    return false;
  }
  staged.commit();
  return true;
}

// Appends a copy of pattern i as pattern n + 1, in the run arrays and in the per-pattern tables.
bool Copy_Pattern(int i) {
  constexpr std::string_view head = " => Error copying the Pattern.";
  const int n = tables::Run_Dimensions.NPATT;
  if (n > tables::Max_Patterns - 1) {
    run_services::Write_Message(
        " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (!pattern_of_job(i, head) || !arrays_ready(head)) return false;
  Staged_Arrays staged;
  // Staging is the last step that can be refused, so it comes before the table writes; a failed
  // allocation then leaves the tables unchanged.
  if (!stage(Change::Copy, i, staged)) {
    run_services::Write_Message(Allocation_Failure);
    return false;
  }
  for (const Pattern_Slice& s : Per_Pattern_Slices()) {
    for (int part = 1; part <= s.parts; ++part) {
      // Source and target come from the same accessor and so have equal length. Slot n + 1 is
      // within the tables because n is below Max_Patterns here.
      const std::span<std::byte> from = s.bytes(i, part), to = s.bytes(n + 1, part);
      std::memmove(to.data(), from.data(), from.size());
    }
  }
  for (const Pattern_Copier& c : Per_Pattern_Copiers()) c.copy(i, n + 1);
  // The copiers return nothing, so they have no way to refuse the copy at this point.
  for (const Pattern_Copier& c : Registered_Pattern_Copiers()) c.copy(i, n + 1);
  staged.commit();
  return true;
}

}  // namespace qv::dimensions
