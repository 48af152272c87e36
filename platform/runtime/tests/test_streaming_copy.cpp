#include "platform/runtime/streaming_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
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

// Batches of moves apart, downwards over themselves by short and long
// distances (shorter than the batch's threads' lines, not a multiple of a
// line, one byte), zero fills and empty moves, with 1 to 8 threads and
// with and without streaming, against the same moves made one after the
// other by memmove. The buffer is far above the size the batch is cut at.
TEST(StreamingCopy, BatchesOfMovesEqualTheMovesInTurn) {
  constexpr std::size_t N = std::size_t{6} << 20;
  struct Move {
    std::size_t to, from, bytes;  // from == npos: zeros
  };
  constexpr std::size_t Zero = static_cast<std::size_t>(-1);
  const std::vector<std::vector<Move>> batches = {
      // One column of 1 MiB taken out of five: everything after moves down.
      {{1u << 20, 2u << 20, 3u << 20}},
      // Down by an odd distance, by less than a line per thread, by one byte.
      {{10, 10 + 300007, 1700000}, {2100000, 2100000 + 100, 1500000}, {3700000, 3700001, 1000000}},
      // Apart (up and down), a zero fill, an empty move.
      {{4u << 20, 17, 1500001}, {1600000, 3000000, 999999}, {5700000, Zero, 500000}, {5999999, 0, 0}},
      // A distance equal to the move: the source ends where the target did.
      {{0, 2000000, 2000000}},
      // Upwards over itself, which memmove makes right, beside a move down.
      {{1000100, 1000000, 1500000}, {3000000, 3300000, 2000000}},
  };
  for (std::size_t b = 0; b < batches.size(); ++b)
    for (int threads : {1, 2, 3, 8})
      for (bool stream : {false, true}) {
        SCOPED_TRACE(testing::Message() << "batch " << b << ", " << threads << " threads, stream " << stream);
        std::vector<std::byte> got(N), want;
        for (std::size_t k = 0; k < N; ++k) got[k] = static_cast<std::byte>((k * 131 + k / 251) & 0xff);
        want = got;
        std::vector<Block_Move> moves;
        for (const Move& m : batches[b]) {
          if (m.from == Zero)
            std::memset(want.data() + m.to, 0, m.bytes);
          else
            std::memmove(want.data() + m.to, want.data() + m.from, m.bytes);
          moves.push_back({got.data() + m.to, m.from == Zero ? nullptr : got.data() + m.from, m.bytes});
        }
        Run_Block_Moves(moves, threads, stream);
        EXPECT_TRUE(got == want);
      }
}

}  // namespace
}  // namespace qv::runtime
