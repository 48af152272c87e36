// Removing, adding and copying a pattern slot: small dimensions, every
// element of every per-pattern array holding a value that encodes array,
// slot and row; the memory totals at the standard dimensions; a failure
// injected at each allocation in turn.
#include "refinement/dimensions/pattern_slots.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/array_catalogue.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/run_arrays_access.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::dimensions;
using run_services_test::Recording_Sink;

namespace {

// Catalogue index of the one array that changes size with the patterns without being marked
// per_pattern; a copy gives it a fresh record and not the source's.
constexpr int WGHT = 23;

bool in_change(int idx) { return Run_Array_Catalogue[static_cast<std::size_t>(idx)].per_pattern || idx == WGHT; }

// The value of row r (1-based within a pattern's slice) of slot s of array idx.
int code(int idx, int slot, int row) { return idx * 8192 + slot * 64 + row; }

// Number of elements belonging to one pattern. The pattern is the last dimension, so the elements
// of a slot lie together and slot j starts at (j - 1) * slice.
template <class A>
std::size_t slice_of(const A& a) {
  std::size_t s = 1;
  // The last extent is left out; an array of rank 1 therefore has a slice of one element.
  for (int r = 1; r < A::rank; ++r) s *= static_cast<std::size_t>(a.extent(r));
  return s;
}

template <class T>
void put(T& x, int v) {
  if constexpr (std::is_same_v<T, WGHT_Record>) {
    // The 0.5 and 0.25 differ from the 0.2 and 1/3 of a default record, so a kept record cannot be
    // mistaken for a fresh one.
    x.field = {static_cast<float>(v), 0.5f, 0, 0, 0, 0, 0.25f};
  } else if constexpr (std::is_arithmetic_v<T>) {
    x = static_cast<T>(v);
  } else if constexpr (std::is_same_v<T, std::complex<float>>) {
    x = {static_cast<float>(v), 0.0f};
  } else {
    // What remains is fixed-length text: the word followed by the code right-justified in eight
    // columns, so 180359 gives "entry  180359".
    x = runtime::Format_Text("(a,i8)", {"entry", v});
  }
}

template <class T>
bool holds(const T& x, int v) {
  T want{};
  put(want, v);
  // Compares bytes and not values, so that even a change of representation such as 0 to -0 is
  // noticed.
  return std::memcmp(&x, &want, sizeof(T)) == 0;
}

// Every element of slot s gets code(idx, s, row).
void fill_arrays() {
  for (int idx = 0; idx < Run_Array_Count; ++idx) {
    if (!in_change(idx)) continue;
    With_Run_Array(Refinement_Arrays, idx, [&](auto& a) {
      const std::size_t slice = slice_of(a);
      for (std::size_t k = 0; k < a.size(); ++k) {
        // The division gives the slot and the remainder the row. With a slice of 42, element k =
        // 83 is row 42 of slot 2.
        put(a.data()[k], code(idx, static_cast<int>(k / slice) + 1, static_cast<int>(k % slice) + 1));
      }
    });
  }
}

// Each array has `slots` slots (VAR at least two), slot j holding the former
// slot source(j) (0: a new slot, cleared or WGHT's initial record).
template <class F>
void expect_slots(int slots, F source) {
  for (int idx = 0; idx < Run_Array_Count; ++idx) {
    if (!in_change(idx)) continue;
    const auto& e = Run_Array_Catalogue[static_cast<std::size_t>(idx)];
    With_Run_Array(Refinement_Arrays, idx, [&](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      using T = typename A::value_type;
      // VAR is never narrower than two columns; the loop below still looks at the requested slots
      // alone, so a caller must check the spare column itself.
      const int want_slots = e.name == "VAR" ? std::max(slots, 2) : slots;
      // A failed ASSERT leaves the lambda and not the surrounding loop, so the remaining arrays
      // are still examined.
      ASSERT_EQ(a.extent(A::rank), want_slots) << e.name;
      const std::size_t slice = slice_of(a);
      for (int j = 1; j <= slots; ++j) {
        const int from = source(j);
        for (std::size_t r = 0; r < slice; ++r) {
          const T& x = a.data()[static_cast<std::size_t>(j - 1) * slice + r];
          if (from > 0) {
            ASSERT_TRUE(holds(x, code(idx, from, static_cast<int>(r) + 1))) << e.name << " slot " << j << " row " << r + 1;
          } else {
            // T{} is zero for the numeric types and, for WGHT, the record with its default
            // members, so one comparison serves both kinds of new slot.
            ASSERT_EQ(std::memcmp(&x, &static_cast<const T&>(T{}), sizeof(T)), 0) << e.name << " new slot " << j;
          }
        }
      }
    });
  }
}

// The raw bytes and extents of the 31 arrays.
std::string array_snapshot() {
  std::string s;
  for (int idx = 0; idx < Run_Array_Count; ++idx) {
    if (!in_change(idx)) continue;
    With_Run_Array(Refinement_Arrays, idx, [&](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      // The extents go into the text too, since two shapes can hold the same bytes: 2 x 3 and 3 x
      // 2 would otherwise compare equal.
      for (int r = 1; r <= A::rank; ++r) s += std::to_string(a.extent(r)) + ",";
      s.append(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(typename A::value_type));
    });
  }
  return s;
}

// Joins the bytes of one pattern's entries in all listed tables, part by part, so that a whole
// pattern can be compared as one string.
std::string slice_snapshot(int pattern) {
  std::string s;
  for (const Pattern_Slice& sl : Per_Pattern_Slices()) {
    for (int p = 1; p <= sl.parts; ++p) {
      const auto b = sl.bytes(pattern, p);
      s.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
  }
  return s;
}

class PatternSlots : public ::testing::Test {
 protected:
  // The five dimensions are MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL and NPATT. They all differ, so
  // exchanged extents change the shape of an array.
  void SetUp() override { allocate({11, 7, 3, 2, 4}); }
  void TearDown() override {
    // The check is a global hook. Removing it first keeps a refusal injected by a failed test from
    // reaching the allocations of the next one.
    Set_Allocation_Check({});
    Free_Refinement_Arrays();
    tables::Reset_Job_Data();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
  }
  static void allocate(tables::Run_Dimensions_Type dims) {
    Free_Refinement_Arrays();
    // The allocation takes no arguments and works from these dimensions, so they must be set
    // before it; the arrays of the former sizes are freed beforehand.
    tables::Run_Dimensions = dims;
    Allocate_Refinement_Arrays();
    fill_arrays();
  }
};

TEST_F(PatternSlots, DecreaseKeepsTheOtherColumnsBitForBit) {
  for (int i : {2, 1, 4}) {
    SCOPED_TRACE(i);
    // Needed in each round: the call before left three slots in the arrays while NPATT still says
    // 4.
    allocate({11, 7, 3, 2, 4});
    Recording_Sink sink;
    ASSERT_TRUE(Decrease_Patterns(i));
    EXPECT_EQ(tables::Run_Dimensions.NPATT, 4);  // the caller's to change
    // Slots behind the removed one move down by one: without pattern 2, slots 1, 2, 3 hold the
    // former 1, 3, 4.
    expect_slots(3, [&](int j) { return j < i ? j : j + 1; });
    EXPECT_TRUE(sink.window.empty());
  }
  // Two patterns: VAR keeps two columns, the second one cleared.
  allocate({11, 7, 3, 2, 2});
  ASSERT_TRUE(Decrease_Patterns(1));
  expect_slots(1, [](int) { return 2; });
  // expect_slots was asked for one slot and so did not look at this second column.
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(Refinement_Arrays.VAR(r, 2), 0.0f);
}

TEST_F(PatternSlots, IncreaseUpToEightySlots) {
  allocate({11, 7, 3, 2, 79});
  Recording_Sink sink;
  ASSERT_TRUE(Increase_Patterns());
  // Slot 80 has source 0, which stands for a newly added slot; the other 79 must keep their
  // contents.
  expect_slots(80, [](int j) { return j <= 79 ? j : 0; });
  const WGHT_Record fresh{};
  EXPECT_EQ(std::memcmp(&Refinement_Arrays.WGHT(80), &fresh, sizeof fresh), 0);
  EXPECT_EQ(fresh.field[1], 0.2f);
  EXPECT_EQ(fresh.field[6], 1.0f / 3.0f);
  // A fresh allocation is needed because Increase_Patterns leaves NPATT to its caller, which here
  // would still be 79 and allow another slot.
  allocate({11, 7, 3, 2, 80});
  const std::string before = array_snapshot();
  EXPECT_FALSE(Increase_Patterns());
  EXPECT_EQ(sink.window, " => Error increasing the number of Patterns. You have the maximum possible!\r\n");
  EXPECT_EQ(array_snapshot(), before);
}

TEST_F(PatternSlots, RefusalsChangeNothing) {
  struct Case {
    int npatt;
    std::function<bool()> call;
    std::string message;
  };
  // The first and last cases pass a pattern number that does exist, so it is the count of
  // patterns, at its lower or upper limit, that refuses them.
  const std::vector<Case> cases = {
      {1, [] { return Decrease_Patterns(1); },
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {4, [] { return Decrease_Patterns(0); },
       " => Error decreasing the number of Patterns. Pattern     0 is not one of the  4 patterns"},
      {4, [] { return Decrease_Patterns(5); },
       " => Error decreasing the number of Patterns. Pattern     5 is not one of the  4 patterns"},
      {4, [] { return Copy_Pattern(5); },
       " => Error copying the Pattern. Pattern     5 is not one of the  4 patterns"},
      {80, [] { return Copy_Pattern(1); },
       " => Error copying the Pattern. You already have the maximum number of patterns allowed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    allocate({11, 7, 3, 2, c.npatt});
    const std::string arrays = array_snapshot();
    const std::int64_t total = Array_Memory_Total;
    Recording_Sink sink;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(sink.window, c.message + "\r\n");
    EXPECT_EQ(array_snapshot(), arrays);
    EXPECT_EQ(Array_Memory_Total, total);
    EXPECT_EQ(tables::Run_Dimensions.NPATT, c.npatt);
  }
}

TEST_F(PatternSlots, CopyFillsTheNewSlotFromItsSource) {
  allocate({11, 7, 3, 2, 3});
  // Distinct bytes in every entry of every slot of every listed table.
  const auto& slices = Per_Pattern_Slices();
  for (std::size_t s = 0; s < slices.size(); ++s) {
    for (int n = 1; n <= tables::Max_Patterns; ++n) {
      for (int p = 1; p <= slices[s].parts; ++p) {
        const auto b = slices[s].bytes(n, p);
        // The sum modulo 251 always fits a byte and shifts with pattern, part and table. The first
        // byte of table 0, part 1 is 69 for pattern 2 and 131 for pattern 4, so an omitted copy
        // shows.
        for (std::size_t k = 0; k < b.size(); ++k) b[k] = std::byte((n * 31 + p * 7 + static_cast<int>(s) * 13 + k) % 251);
      }
    }
  }
  std::vector<std::string> before;
  for (int n = 1; n <= tables::Max_Patterns; ++n) before.push_back(slice_snapshot(n));
  // Set after the snapshots. These two values of the source are outside the copied slices and must
  // not appear in the new pattern.
  tables::Run_File_Names.Intensity_Pattern[2] = true;
  tables::IRF_Tables(2).Sig0_i = 7.0f;
  Recording_Sink sink;
  ASSERT_TRUE(Copy_Pattern(2));
  EXPECT_TRUE(sink.window.empty()) << sink.window;
  for (int n = 1; n <= tables::Max_Patterns; ++n) {
    // before counts from 0, so before[1] is pattern 2, the source. Going through all Max_Patterns
    // also catches a write into a slot beyond the new one.
    EXPECT_EQ(slice_snapshot(n), n == 4 ? before[1] : before[static_cast<std::size_t>(n - 1)]) << "pattern " << n;
  }
  EXPECT_FALSE(tables::Run_File_Names.Intensity_Pattern[4]);
  EXPECT_EQ(tables::IRF_Tables(4).Sig0_i, 0.0f);
  // The copy goes into slot NPATT + 1 but the count stays; raising it is left to the caller, as
  // with the other two operations.
  EXPECT_EQ(tables::Run_Dimensions.NPATT, 3);
  // The arrays: slot 4 holds slot 2's columns, WGHT its initial record.
  const WGHT_Record fresh{};
  EXPECT_EQ(std::memcmp(&Refinement_Arrays.WGHT(4), &fresh, sizeof fresh), 0);
  // Array 48, slot 2, row 11 gives 48 * 8192 + 2 * 64 + 11 = 393355, which a float holds exactly.
  // In the next line, element (7, 6) of a 7 x 6 slice is row 5 * 7 + 7 = 42.
  EXPECT_EQ(Refinement_Arrays.Y(11, 4), static_cast<float>(code(48, 2, 11)));
  EXPECT_EQ(Refinement_Arrays.REFS(7, 6, 4), static_cast<float>(code(45, 2, 42)));
  EXPECT_EQ(Refinement_Arrays.extraSXinfo(7, 4).trimmed(), runtime::Format_Text("(a,i8)", {"entry", code(22, 2, 7)}));
  // Every listed per-pattern array holds slot 2 in slot 4 (WGHT apart).
  for (int idx = 0; idx < Run_Array_Count; ++idx) {
    if (!Run_Array_Catalogue[static_cast<std::size_t>(idx)].per_pattern) continue;
    With_Run_Array(Refinement_Arrays, idx, [&](auto& a) {
      const std::size_t slice = slice_of(a);
      // Slot 4 starts three slices into the data and slot 2 one slice in.
      EXPECT_EQ(std::memcmp(a.data() + 3 * slice, a.data() + slice, slice * sizeof(a.data()[0])), 0)
          << Run_Array_Catalogue[static_cast<std::size_t>(idx)].name;
    });
  }
}

// The per-pattern tables that are no plain records and those of the later
// stages: each copied into the new slot, the special reflections' table
// given one more pattern, the source and the other patterns untouched.
TEST_F(PatternSlots, CopyCarriesEveryOtherPerPatternTable) {
  allocate({11, 7, 3, 2, 2});
  auto& S = tables::Special_Reflection_Indices;
  S.E = 2, S.Nph = 3, S.NPATT = 2;
  // Four items for each of 2 x 3 x 2 entries, 48 numbers; a third pattern needs 72. The values
  // spell their indices: item 4, entry 1, phase 3, pattern 2 is 2314.
  S.data_.assign(static_cast<std::size_t>(S.E * S.Nph * S.NPATT * 4), 0);
  for (int n = 1; n <= 2; ++n)
    for (int p = 1; p <= 3; ++p)
      for (int i = 1; i <= 2; ++i)
        for (int item = 1; item <= 4; ++item) S(item, i, p, n) = 1000 * n + 100 * p + 10 * i + item;
  tables::Bkg_Profiles[2] = {1.5f, 2.5f};
  tables::Histogram_Wavelengths[2] = {0.8f, 0.9f, 1.0f};
  tables::Laue_File_Names[2] = {runtime::Fixed_Text<80>("laue.int")};
  tables::Numerical_Shapes[2].Numerical_Shape_Count = 4;
  tables::Numerical_Shapes[2].Numerical_Shape_Values(3, 2) = 7.0f;
  // The pattern is the second index of this table; the 5 stays the same in the check of the copy.
  tables::Integrated_Intensity_Tables(5, 2).Int_Refl_Count = 17;
  tables::Pattern_Statistics[2].Scor = 1.25f;
  // Static, because the registered copier can be called after this test has returned, when
  // ordinary locals would be gone.
  static int registered_from = 0, registered_to = 0;
  Register_Pattern_Copier("a later stage's table", [](int from, int to) {
    registered_from = from;
    registered_to = to;
  });
  ASSERT_TRUE(Copy_Pattern(2));
  EXPECT_EQ(S.NPATT, 3);
  for (int p = 1; p <= 3; ++p)
    for (int i = 1; i <= 2; ++i)
      for (int item = 1; item <= 4; ++item) {
        EXPECT_EQ(S(item, i, p, 3), S(item, i, p, 2)) << p << " " << i << " " << item;
        // Making room for the third pattern must not move the data of the first.
        EXPECT_EQ(S(item, i, p, 1), 1000 + 100 * p + 10 * i + item);
      }
  EXPECT_EQ(tables::Bkg_Profiles[3], tables::Bkg_Profiles[2]);
  EXPECT_EQ(tables::Histogram_Wavelengths[3], tables::Histogram_Wavelengths[2]);
  ASSERT_EQ(tables::Laue_File_Names[3].size(), 1u);
  EXPECT_EQ(tables::Laue_File_Names[3][0].trimmed(), "laue.int");
  EXPECT_EQ(tables::Numerical_Shapes[3].Numerical_Shape_Count, 4);
  EXPECT_EQ(tables::Numerical_Shapes[3].Numerical_Shape_Values(3, 2), 7.0f);
  EXPECT_EQ(tables::Integrated_Intensity_Tables(5, 3).Int_Refl_Count, 17);
  EXPECT_EQ(tables::Pattern_Statistics[3].Scor, 1.25f);
  EXPECT_EQ(registered_from, 2);
  EXPECT_EQ(registered_to, 3);
  Register_Pattern_Copier("a later stage's table", [](int, int) {});
  // S is a reference, so this empties the global table itself; the tables filled by hand are
  // emptied below in the same way.
  S = {};
  for (int n : {2, 3}) {
    tables::Bkg_Profiles[static_cast<std::size_t>(n)].clear();
    tables::Histogram_Wavelengths[static_cast<std::size_t>(n)].clear();
    tables::Laue_File_Names[static_cast<std::size_t>(n)].clear();
    tables::Numerical_Shapes[static_cast<std::size_t>(n)] = {};
    tables::Integrated_Intensity_Tables(5, n) = {};
    tables::Pattern_Statistics[static_cast<std::size_t>(n)] = {};
  }
}

// A field added to a listed table must be placed among the slices (or said
// not to be per pattern): these sizes change with every such field.
TEST_F(PatternSlots, SlicesCoverTheTablesAsTheyStand) {
  struct Table_Size {
    const char* name;
    std::size_t size, recorded;
  };
  // The numbers are plain sizeof results. They depend on the layout of the types on the platform
  // and not on what a container holds at run time.
  const Table_Size tables_now[] = {
      {"Run_File_Names_Type", sizeof(tables::Run_File_Names_Type), 84024},
      {"Control_File_Head_Type", sizeof(tables::Control_File_Head_Type), 808},
      {"Scattering_Tables_Type", sizeof(tables::Scattering_Tables_Type), 400},
      {"Global_Parameters_Type", sizeof(tables::Global_Parameters_Type), 72},
      // With the highest phase and pattern the job reset clears to, which
      // are no per-pattern data.
      {"Phase_Parameters_Type", sizeof(tables::Phase_Parameters_Type), 80},
      {"Phase_Pattern_Tables_Type", sizeof(tables::Phase_Pattern_Tables_Type), 32},
      {"Phase_Line_Tables_Type", sizeof(tables::Phase_Line_Tables_Type), 48},
  };
  for (const auto& t : tables_now) EXPECT_EQ(t.size, t.recorded) << t.name << ": check Per_Pattern_Slices";
}

TEST_F(PatternSlots, TotalsFollowFreshAllocations) {
  struct Case {
    int npatt;
    std::int64_t drop;
  };
  // The drops differ by 280000 bytes, one VAR column of 70000 four-byte values: going from 2
  // patterns to 1 keeps both columns of VAR, going from 4 to 3 gives one up.
  for (const Case& c : {Case{2, 4980025}, Case{4, 5260025}}) {
    SCOPED_TRACE(c.npatt);
    allocate({70000, 20000, 500, 2024, c.npatt});
    const std::int64_t total = Array_Memory_Total;
    ASSERT_TRUE(Decrease_Patterns(1));
    EXPECT_EQ(total - Array_Memory_Total, c.drop);
    // Fixed_Tables_Bytes is part of the running total but not of the catalogue's, so it is taken
    // off before comparing with a fresh allocation for one pattern fewer.
    EXPECT_EQ(Array_Memory_Total - Fixed_Tables_Bytes,
              Catalogue_Total({70000, 20000, 500, 2024, c.npatt - 1}));
    // Decrease_Patterns left the count unchanged. Increase_Patterns starts from it, so it must be
    // lowered before the total can return to its first value.
    tables::Run_Dimensions.NPATT -= 1;
    ASSERT_TRUE(Increase_Patterns());
    EXPECT_EQ(Array_Memory_Total, total);
  }
}

TEST_F(PatternSlots, InjectedFailureLeavesEverythingAsItWas) {
  std::vector<std::string> names;
  for (int idx = 0; idx < Run_Array_Count; ++idx) {
    if (in_change(idx)) names.emplace_back(Run_Array_Catalogue[static_cast<std::size_t>(idx)].name);
  }
  // Guards the loop below: with a shorter list some allocation would go without its injected
  // failure.
  ASSERT_EQ(names.size(), 31u);
  const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
      {"decrease", [] { return Decrease_Patterns(2); }},
      {"increase", [] { return Increase_Patterns(); }},
      {"copy", [] { return Copy_Pattern(1); }}};
  for (const auto& [what, call] : calls) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(what) + " failing at " + name);
      allocate({11, 7, 3, 2, 3});
      // Marks the source of the copy, so that table data copied before the allocation failed could
      // be seen in slot 4.
      tables::Run_File_Names.Data_File_Name[1] = "source";
      const std::string arrays = array_snapshot(), slot4 = slice_snapshot(4);
      const std::int64_t total = Array_Memory_Total;
      // Installed after allocate, whose own allocations must succeed. Refusing one name at a time
      // makes the operation fail at different depths, with the arrays allocated before that point
      // to be given back.
      Set_Allocation_Check([&](std::string_view n) { return n != name; });
      Recording_Sink sink;
      EXPECT_FALSE(call());
      Set_Allocation_Check({});
      EXPECT_EQ(sink.window, " => Error Allocating the incremented Pattern Arrays\r\n");
      EXPECT_EQ(array_snapshot(), arrays);
      EXPECT_EQ(slice_snapshot(4), slot4);
      EXPECT_EQ(Array_Memory_Total, total);
    }
  }
}

}  // namespace
