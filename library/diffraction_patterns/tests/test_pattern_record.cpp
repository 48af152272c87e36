/*
 * Checks how a pattern record is allocated, copied and stripped of arrays, and how failures are
 * reported. Calls return nothing, so each outcome is read from the record and from
 * Pattern_Error_State, which outlives a test; cases that check its flag therefore clear it first
 * where an earlier failure could linger. An array's presence shows twice, in its size and in its
 * has_ flag, and the mode test requires both to agree.
 */
#include "library/diffraction_patterns/pattern_record.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace qv;
using namespace qv::diffraction_patterns;

namespace {

// Only trailing blanks go: the expected texts begin with a blank that must survive. The copy stays
// valid when the next call overwrites the state.
std::string message() { return std::string(Pattern_Error_State.message.trimmed()); }

// The brace lists in flags_of and in the mode table fill these by position, so the order must
// match in all three places.
struct Flags {
  bool x, y, y_calc, y_back, sigma, status;
};

Flags flags_of(const Diffraction_Pattern_Type& p) {
  return {p.has_x, p.has_y, p.has_y_calc, p.has_y_back, p.has_sigma, p.has_status};
}

}  // namespace

TEST(PatternRecord, DefaultsOfANewRecord) {
  const Diffraction_Pattern_Type p;
  EXPECT_TRUE(p.title.is_blank());
  EXPECT_TRUE(p.file_path.is_blank());
  EXPECT_EQ(p.title.capacity(), 180);
  EXPECT_EQ(p.kind.capacity(), 20);
  EXPECT_EQ(p.x_legend.capacity(), 40);
  EXPECT_EQ(p.file_name.capacity(), 512);
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_FALSE(p.constant_step);
  EXPECT_TRUE(p.sigma_is_variance);
  EXPECT_FALSE(p.has_x || p.has_y || p.has_y_calc || p.has_y_back || p.has_sigma || p.has_status);
  for (float w : p.wave) EXPECT_EQ(w, 0.0f);
  EXPECT_TRUE(p.x.empty() && p.n_contrib.empty());
}

TEST(PatternRecord, AllocationSizesAndFillsEveryArray) {
  Diffraction_Pattern_Type p;
  p.title = "kept";
  p.step = 0.05f;
  Reset_Pattern_Error();
  Allocate_Pattern_Arrays(p, 100);
  // Both marked elements lie inside the second size of 50, so a plain resize, which keeps old
  // elements, would leave the 5 and the 7 behind and fail the loops below.
  p.y[10] = 5.0f;
  p.status[3] = 7;
  Allocate_Pattern_Arrays(p, 50);  // a second size frees and refills everything
  EXPECT_FALSE(Pattern_Error_State.flag);
  EXPECT_EQ(p.npts, 50);
  for (const auto* v : {&p.x, &p.y, &p.sigma, &p.y_calc, &p.y_back}) {
    ASSERT_EQ(v->size(), 50u);
    for (float e : *v) EXPECT_EQ(e, 0.0f);
  }
  ASSERT_EQ(p.status.size(), 50u);
  ASSERT_EQ(p.n_contrib.size(), 50u);
  for (int s : p.status) EXPECT_EQ(s, 1);
  for (int c : p.n_contrib) EXPECT_EQ(c, 0);
  EXPECT_TRUE(p.has_x && p.has_y && p.has_y_calc && p.has_y_back && p.has_sigma && p.has_status);
  EXPECT_EQ(p.title, "kept");
  EXPECT_EQ(p.step, 0.05f);

  // Without the count, the stored one is used.
  p.npts = 1;
  Allocate_Pattern_Arrays(p);
  EXPECT_EQ(p.x.size(), 1u);
  EXPECT_EQ(p.status.at(0), 1);
}

TEST(PatternRecord, ZeroCountIsRefusedAndLeavesTheArrays) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, 3);
  // Values other than the fill value 0, so that a refill would show.
  p.y = {1, 2, 3};
  for (std::optional<int> n : {std::optional<int>(0), std::optional<int>(-4)}) {
    Reset_Pattern_Error();
    Allocate_Pattern_Arrays(p, n);
    EXPECT_TRUE(Pattern_Error_State.flag);
    EXPECT_EQ(message(), " Attempt to allocate Diffraction_Pattern with 0-dimension");
    // The refused count is still stored: after -4, npts is -4 while y keeps its three values.
    // After a refusal npts therefore doesn't give the array size.
    EXPECT_EQ(p.npts, *n);
    EXPECT_EQ(p.y, (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(p.has_y);
  }
  // A new record has npts 0, so leaving out the count is refused in the same way.
  Diffraction_Pattern_Type empty;
  Reset_Pattern_Error();
  Allocate_Pattern_Arrays(empty);
  EXPECT_TRUE(Pattern_Error_State.flag);
  EXPECT_TRUE(empty.x.empty());
  EXPECT_FALSE(empty.has_x);
}

TEST(PatternRecord, CopyingCopiesTheArrays) {
  Diffraction_Pattern_Type a;
  Allocate_Pattern_Arrays(a, 4);
  Diffraction_Pattern_Type b = a;
  b.y[0] = 9.0f;
  EXPECT_EQ(a.y[0], 0.0f);
  EXPECT_TRUE(b.has_y);
}

TEST(PatternRecord, ArrayModesFreeTheirArrays) {
  // x, y, y_calc, y_back, sigma, status kept after each mode.
  const struct {
    const char* mode;
    Flags kept;
  } cases[] = {
      {"DATA", {true, true, false, false, false, false}},
      {"data  ", {true, true, false, false, false, false}},
      {"DATAS", {true, true, false, false, true, false}},
      {"Rietv", {true, true, true, true, true, false}},
      {"GRAPH", {true, true, false, false, true, true}},
      {"DAT", {true, true, true, true, true, true}},
      {"PRF", {true, true, true, true, true, true}},
      {" DATA", {true, true, true, true, true, true}},  // leading blanks are part of the word
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p;
    Allocate_Pattern_Arrays(p, 5);
    Reset_Pattern_Error();
    // Modes only free arrays, hence a fresh record for each case. Case and trailing blanks don't
    // matter, but the whole word must match: "DAT" frees nothing and raises no error.
    Set_Pattern_Arrays_Mode(p, c.mode);
    const Flags f = flags_of(p);
    EXPECT_EQ(f.x, c.kept.x) << c.mode;
    EXPECT_EQ(f.y, c.kept.y) << c.mode;
    EXPECT_EQ(f.y_calc, c.kept.y_calc) << c.mode;
    EXPECT_EQ(f.y_back, c.kept.y_back) << c.mode;
    EXPECT_EQ(f.sigma, c.kept.sigma) << c.mode;
    EXPECT_EQ(f.status, c.kept.status) << c.mode;
    // Each flag tells whether its array is there.
    EXPECT_EQ(p.y_calc.empty(), !p.has_y_calc) << c.mode;
    EXPECT_EQ(p.y_back.empty(), !p.has_y_back) << c.mode;
    EXPECT_EQ(p.sigma.empty(), !p.has_sigma) << c.mode;
    EXPECT_EQ(p.status.empty(), !p.has_status) << c.mode;
    // No has_ flag is compared for n_contrib; it keeps its five elements in every mode.
    EXPECT_EQ(p.n_contrib.size(), 5u) << c.mode;
    EXPECT_FALSE(Pattern_Error_State.flag) << c.mode;
  }
  // DATA on a record whose sigma was never allocated.
  Diffraction_Pattern_Type p;
  p.x = {1};
  p.has_x = true;
  Set_Pattern_Arrays_Mode(p, "DATA");
  EXPECT_TRUE(p.has_x);
  EXPECT_FALSE(p.has_sigma);
}

TEST(PatternRecord, LineNumberFollowsTheMessage) {
  Set_Pattern_Error(" Error reading", 12);
  EXPECT_EQ(message(), " Error reading (line 12)");
  Set_Pattern_Error(std::string(200, 'x'), 7);
  EXPECT_EQ(message().size(), 150u);
  EXPECT_EQ(message().substr(141), " (line 7)");
  Set_Pattern_Error(" No line", 0);
  EXPECT_EQ(message(), " No line");
  Reset_Pattern_Error();
  EXPECT_FALSE(Pattern_Error_State.flag);
  EXPECT_TRUE(Pattern_Error_State.message.is_blank());
}

TEST(PatternRecord, ErrorStateBelongsToItsThread) {
  Reset_Pattern_Error();
  // The join comes before the last check, so the worker has already failed when this thread's flag
  // is read and found clear.
  std::thread([] {
    Diffraction_Pattern_Type p;
    Allocate_Pattern_Arrays(p, 0);
    EXPECT_TRUE(Pattern_Error_State.flag);
  }).join();
  EXPECT_FALSE(Pattern_Error_State.flag);
}
