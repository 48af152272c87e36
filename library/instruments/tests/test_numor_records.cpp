// Allocating numor lists: the sizes of every record and the refusals of
// negative and overflowing sizes.
#include "library/instruments/numor_records.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::instruments {
namespace {

TEST(NumorRecords, ListsAreMadeWithTheirSizesAndRefusedSizesLeaveThemEmpty) {
  // The list starts with two records, one of them numbered, to show that the call replaces old
  // records and does not add to them or keep their contents.
  std::vector<Numor_SXTAL_Type> s(2);
  s[0].numor = 9;
  Allocate_SXTAL_Numors(3, 8, 12, 5, s);
  ASSERT_FALSE(Numor_Error_State.flag);
  ASSERT_EQ(s.size(), 3u);
  for (const auto& r : s) {
    EXPECT_EQ(r.numor, 0);
    EXPECT_EQ(r.n_values, 8);
    EXPECT_EQ(r.n_counts, 12);
    EXPECT_EQ(r.n_frames, 5);
    // Both lists are sized for all frames together: 8 angles x 5 frames = 40 values, and 12 counts
    // x 5 frames = 60.
    EXPECT_EQ(r.frames, std::vector<float>(40, 0.0f));
    EXPECT_EQ(r.counts.size(), 60u);
  }
  std::vector<Numor_Powder_Type> p;
  Allocate_Powder_Numors(4, 0, 0, 0, p);  // the retrieval program's empty records
  ASSERT_EQ(p.size(), 4u);
  EXPECT_TRUE(p[3].frames.empty() && p[3].counts.empty());

  // The size tested is count x (angles + counts) x frames. The last case asks for 4 x 2000000 x
  // 1000 = 8000000000 values, which fits 64 bits but passes the limit; the one before it, about
  // 8e27, does not fit.
  const struct {
    int count, angles, counts, frames;
    const char* message;
  } cases[] = {
      {-1, 0, 0, 0, "Allocate_Powder_Numors: negative size (count -1, angles 0, counts 0, frames 0)"},
      {1, 0, -5, 0, "Allocate_Powder_Numors: negative size (count 1, angles 0, counts -5, frames 0)"},
      {2000000000, 2000000000, 0, 2000000000,
       "Allocate_Powder_Numors: 2000000000 x (2000000000 + 0) x 2000000000 values overflow a 64-bit count"},
      {4, 1000000, 1000000, 1000,
       "Allocate_Powder_Numors: 8000000000 values are more than a numor list may hold (4294967296)"},
  };
  // p still holds four records when the first case runs, so its refusal has to clear the list.
  for (const auto& c : cases) {
    Allocate_Powder_Numors(c.count, c.angles, c.counts, c.frames, p);
    EXPECT_EQ(Numor_Error_State.message.trimmed(), c.message);
    EXPECT_TRUE(p.empty());
  }
  Allocate_SXTAL_Numors(1, -1, 0, 0, s);
  EXPECT_EQ(Numor_Error_State.message.trimmed(),
            "Allocate_SXTAL_Numors: negative size (count 1, angles -1, counts 0, frames 0)");
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace qv::instruments
