#include "editor/editor_model/pattern_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/array_catalogue.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/tests/model_fill.h"

namespace em = qv::editor_model;
using editor_model_test::expect_pattern_array;
using editor_model_test::fill_pattern_arrays;

namespace {

constexpr int T = 7, R = 3;  // MaxPOINT, MaxREFLX

class PatternColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    em::Set_Editor_Message_Recorder([this](std::string_view t) { messages_.emplace_back(t); });
  }
  void TearDown() override {
    em::Set_Editor_Allocation_Check({});
    em::Set_Editor_Message_Recorder({});
    em::Editor_Free_Refinement_Arrays();
    em::Allocated_Memory = em::Initial_Allocated_Memory;
    em::Run_Dimensions = em::Run_Dimensions_Type{};
  }
  // The arrays allocated for `npatt` patterns and filled by the rule.
  void start(int npatt) {
    em::Editor_Free_Refinement_Arrays();
    em::Run_Dimensions = {T, R, 2, 5, npatt};
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    fill_pattern_arrays();
    messages_.clear();
  }
  std::vector<std::string> messages_;
};

// The columns of array `index` as allocated for n patterns.
int allocated_columns(int index, int n) {
  return index == em::Array_Index("VAR") ? std::max(n, 2) : n;
}

// Every array and WGHT with its expected column count, each column from the
// old column map(k).
void expect_all(int columns, int y_columns, const editor_model_test::Slot_Map& map, const std::string& what) {
  for (int index : em::Pattern_Array_Indices) {
    expect_pattern_array(index, index == em::Y_Index ? y_columns : columns, map, what);
  }
  expect_pattern_array(em::WGHT_Index, columns, map, what + " WGHT");
}

}  // namespace

TEST_F(PatternColumns, IncreaseKeepsEveryColumn) {
  const struct {
    int npatt;
    long long counter;
  } cases[] = {
      {0, 121 * R + 24 * T}, {1, 121 * R + 24 * T}, {2, 121 * R + 28 * T}, {6, 121 * R + 28 * T},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.npatt);
    start(c.npatt);
    const std::int64_t before = em::Allocated_Memory;
    ASSERT_TRUE(em::Editor_Increase_Patterns());
    EXPECT_EQ(em::Run_Dimensions.NPATT, c.npatt);
    EXPECT_EQ(em::Allocated_Memory - before, c.counter);
    EXPECT_TRUE(messages_.empty());
    const int n = c.npatt;
    // VAR had max(n, 2) columns and now has exactly n + 1; column n + 1 is new.
    expect_all(n + 1, std::max(2, n + 1), [n](int k) { return k <= n ? k : 0; }, "increase");
    EXPECT_EQ(em::Refinement_Arrays.WGHT(n + 1).WGHT_Values[0], 0.2f) << "a new WGHT record";
  }
}

TEST_F(PatternColumns, DecreaseTakesOnePatternOut) {
  const struct {
    int npatt, i;
    long long counter;
  } cases[] = {
      {3, 3, 121 * R + 28 * T}, {3, 1, 121 * R + 28 * T}, {4, 2, 121 * R + 28 * T}, {2, 1, 121 * R + 24 * T},
      {7, 1, 121 * R + 28 * T},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.npatt) + " patterns, i = " + std::to_string(c.i));
    start(c.npatt);
    const std::int64_t before = em::Allocated_Memory;
    ASSERT_TRUE(em::Editor_Decrease_Patterns(c.i));
    EXPECT_EQ(em::Run_Dimensions.NPATT, c.npatt);
    EXPECT_EQ(before - em::Allocated_Memory, c.counter);
    const int n = c.npatt, i = c.i;
    auto map = [i](int k) { return k < i ? k : k + 1; };
    for (int index : em::Pattern_Array_Indices) {
      if (index == em::Y_Index && n == 2) {
        expect_pattern_array(index, 2, editor_model_test::same_slot, "Y keeps both columns");
      } else {
        expect_pattern_array(index, index == em::Y_Index ? std::max(2, n - 1) : n - 1, map, "decrease");
      }
    }
    expect_pattern_array(em::WGHT_Index, n - 1, map, "decrease WGHT");
  }
}

// Refusals and failures change nothing: not an array, not a column, not the
// counter.
TEST_F(PatternColumns, RefusalsAndFailuresChangeNothing) {
  const struct {
    const char* what;
    int npatt;
    bool increase;
    int i;
    const char* failing;  // the array whose allocation is made to fail
    std::string message;
  } cases[] = {
      {"eighth pattern", 7, true, 0, nullptr,
       " => Error increasing the number of Patterns. You have the maximum possible!"},
      {"one pattern left", 1, false, 1, nullptr,
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {"no pattern", 0, false, 1, nullptr,
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {"pattern 0", 3, false, 0, nullptr,
       " => Error decreasing the number of Patterns. Pattern number out of range!"},
      {"pattern NPATT + 1", 3, false, 4, nullptr,
       " => Error decreasing the number of Patterns. Pattern number out of range!"},
      {"REFS cannot grow", 3, true, 0, "REFS", " => Error Allocating the incremented Pattern Arrays"},
      {"IWW cannot shrink", 3, false, 2, "IWW", " => Error Allocating the incremented Pattern Arrays"},
      {"WGHT cannot shrink", 3, false, 2, "WGHT", " => Error Allocating the incremented Pattern Arrays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.npatt);
    const std::int64_t before = em::Allocated_Memory;
    if (c.failing) {
      const std::string failing = c.failing;
      em::Set_Editor_Allocation_Check([failing](std::string_view name) { return name != failing; });
    }
    EXPECT_FALSE(c.increase ? em::Editor_Increase_Patterns() : em::Editor_Decrease_Patterns(c.i));
    em::Set_Editor_Allocation_Check({});
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    EXPECT_EQ(em::Allocated_Memory, before);
    for (int index : em::Pattern_Array_Indices) {
      expect_pattern_array(index, allocated_columns(index, c.npatt), editor_model_test::same_slot, c.what);
    }
    expect_pattern_array(em::WGHT_Index, c.npatt, editor_model_test::same_slot, c.what);
  }
}

// NPATT and the arrays' columns can differ: the dialog adds and removes the
// last pattern by NPATT alone. Columns beyond NPATT are dropped; columns an
// array does not have come out zero.
TEST_F(PatternColumns, ColumnsOtherThanNpatt) {
  start(4);
  em::Run_Dimensions.NPATT = 3;  // the last pattern deleted in the dialog
  ASSERT_TRUE(em::Editor_Decrease_Patterns(1));
  expect_pattern_array(em::Array_Index("FF"), 2, [](int k) { return k + 1; }, "columns beyond NPATT");
  start(2);
  em::Run_Dimensions.NPATT = 4;  // two patterns added in the dialog
  ASSERT_TRUE(em::Editor_Increase_Patterns());
  expect_pattern_array(em::Array_Index("REFS"), 5, [](int k) { return k <= 2 ? k : 0; }, "columns not there");
  expect_pattern_array(em::Array_Index("extraSXinfo"), 5, [](int k) { return k <= 2 ? k : 0; }, "texts");
}

// A pattern taken out of arrays that hold it is done in their own storage;
// an array whose leading extents the dimensions no longer give is built
// anew, without columns to take (zero), beside the others that moved.
TEST_F(PatternColumns, DecreaseInPlaceAndAnew) {
  start(4);
  const auto& y = std::as_const(em::Refinement_Arrays.Y);
  const float* y_before = y.data();
  ASSERT_TRUE(em::Editor_Decrease_Patterns(2));
  EXPECT_EQ(y.data(), y_before) << "Y moved within its storage";
  expect_all(3, 3, [](int k) { return k < 2 ? k : k + 1; }, "in place");

  start(4);
  em::Run_Dimensions.MaxPOINT = T + 2;  // the per-point arrays no longer match
  ASSERT_TRUE(em::Editor_Decrease_Patterns(2));
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(1), T + 2);
  EXPECT_EQ(em::Refinement_Arrays.Y.extent(2), 3);
  expect_pattern_array(em::Y_Index, 3, [](int) { return 0; }, "built anew");
  expect_pattern_array(em::Array_Index("REFS"), 3, [](int k) { return k < 2 ? k : k + 1; }, "moved in place");
}

// Arrays of many megabytes: the same columns in the same places. An odd
// number of reflections leaves the columns off every alignment.
TEST_F(PatternColumns, LargeArraysMoveAlike) {
  const int reflections = 40001;
  auto start_large = [&](int npatt) {
    em::Editor_Free_Refinement_Arrays();
    em::Run_Dimensions = {T, reflections, 2, 5, npatt};
    ASSERT_TRUE(em::Editor_Allocate_Refinement_Arrays());
    fill_pattern_arrays();
  };
  start_large(5);
  ASSERT_TRUE(em::Editor_Decrease_Patterns(2));
  expect_all(4, 4, [](int k) { return k < 2 ? k : k + 1; }, "large, pattern 2 of 5 out");
  start_large(4);
  ASSERT_TRUE(em::Editor_Increase_Patterns_Copying(3));
  expect_all(5, 5, [](int k) { return k <= 4 ? k : 3; }, "large, pattern 3 copied");
  start_large(4);
  ASSERT_TRUE(em::Editor_Increase_Patterns());
  expect_all(5, 5, [](int k) { return k <= 4 ? k : 0; }, "large, a zero column");
}
