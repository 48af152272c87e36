#include "platform/runtime/streaming_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <vector>

namespace qv::runtime {
namespace {

// Copies short and long, aligned and not, apart and moved downwards over
// themselves, against the same move made byte by byte.
TEST(StreamingCopy, EqualsAMoveByteByByte) {
  struct Case {
    std::size_t from, to, bytes;
  };
  const Case cases[] = {{0, 20000, 0},    {0, 20000, 100},   {3, 20001, 4095}, {5, 20011, 4096},
                        {7, 20003, 9999}, {64, 20000, 8192}, {100, 37, 9000},  {4100, 1, 12000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << ", " << c.bytes << " bytes");
    std::vector<unsigned char> got(40000), want(40000);
    std::iota(got.begin(), got.end(), static_cast<unsigned char>(1));
    want = got;
    for (std::size_t k = 0; k < c.bytes; ++k) want[c.to + k] = want[c.from + k];  // in increasing order: a move apart or downwards
    Copy_Past_Caches(got.data() + c.to, got.data() + c.from, c.bytes);
    Stream_Fence();
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace qv::runtime
