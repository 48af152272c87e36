#include "platform/runtime/streaming_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime/thread_team.h"

namespace qv::runtime {

void Copy_Past_Caches(void* to, const void* from, std::size_t bytes) {
  auto* dst = static_cast<unsigned char*>(to);
  const auto* src = static_cast<const unsigned char*>(from);
  if (dst == src) return;
#if defined(__SSE2__)
  if (bytes >= 4096) {
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(dst) % 16) % 16;
    std::memmove(dst, src, head);
    dst += head;
    src += head;
    bytes -= head;
    const std::size_t body = bytes & ~std::size_t{63};
    // Each 64 bytes are all loaded before any is stored, and every load is
    // at or above every address stored so far: safe for a move downwards.
    for (std::size_t o = 0; o < body; o += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + o));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + o + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + o + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + o + 48));
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + o), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + o + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + o + 32), c);
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + o + 48), d);
    }
    std::memmove(dst + body, src + body, bytes - body);
    return;
  }
#endif
  std::memmove(dst, src, bytes);
}

void Stream_Fence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

namespace {

// Below this a move is not cut: a piece must be worth a thread's while.
constexpr std::size_t Least_Piece = std::size_t{256} << 10;
constexpr std::size_t Line = 64;

bool apart(const Block_Move& m) {
  return m.src == nullptr || m.src + m.bytes <= m.dst || m.dst + m.bytes <= m.src;
}

void whole(const Block_Move& m, bool stream) {
  if (m.bytes == 0) return;
  if (m.src == nullptr)
    std::memset(m.dst, 0, m.bytes);
  else if (stream && apart(m))
    Copy_Past_Caches(m.dst, m.src, m.bytes);
  else if (m.dst != m.src)
    std::memmove(m.dst, m.src, m.bytes);
}

// [lo, hi) of the n equal parts of `length`, the cuts on cache lines.
void part(std::size_t length, int t, int n, std::size_t& lo, std::size_t& hi) {
  auto cut = [&](int k) {
    if (k >= n) return length;
    const std::size_t at = length / static_cast<std::size_t>(n) * static_cast<std::size_t>(k);
    return std::min(length, at / Line * Line);
  };
  lo = cut(t);
  hi = cut(t + 1);
}

// Thread t's share of move m, of n threads.
void share(const Block_Move& m, int t, int n, bool stream) {
  if (apart(m)) {
    std::size_t lo, hi;
    part(m.bytes, t, n, lo, hi);
    if (hi > lo) whole({m.dst + lo, m.src ? m.src + lo : nullptr, hi - lo}, stream);
    return;
  }
  // Downwards over itself by d: the bytes whose offset modulo d lies in the
  // thread's stripe, period after period. A piece and its target are d
  // apart and no longer than d, so they do not overlap; the target is the
  // same stripe of the period before, which this thread read already.
  const std::size_t d = static_cast<std::size_t>(m.src - m.dst);
  std::size_t lo, hi;
  part(d, t, n, lo, hi);
  for (std::size_t p = 0; p + lo < m.bytes; p += d) {
    const std::size_t from = p + lo, to = std::min(p + hi, m.bytes);
    if (to > from) std::memcpy(m.dst + from, m.src + from, to - from);
  }
}

}  // namespace

void Run_Block_Moves(std::span<const Block_Move> moves, int threads, bool stream) {
  // Threads for the bytes there are, a piece of at least Least_Piece each.
  std::size_t total = 0;
  for (const Block_Move& m : moves) total += m.bytes;
  const int n = static_cast<int>(std::clamp<std::size_t>(total / Least_Piece, 1, static_cast<std::size_t>(std::max(threads, 1))));
  if (n < 2) {
    for (const Block_Move& m : moves) whole(m, stream);
    Stream_Fence();
    return;
  }
  auto work = [&](int t) {
    for (const Block_Move& m : moves) {
      // Upwards over itself (outside what a batch takes, but memmove makes
      // it right) or downwards by less than a line a thread: left whole.
      if (!apart(m) && (m.src < m.dst || static_cast<std::size_t>(m.src - m.dst) < Line * static_cast<std::size_t>(n))) {
        if (t == 0) whole(m, stream);
        continue;
      }
      share(m, t, n, stream);
    }
    Stream_Fence();
  };
  Run_On_Threads(n, work);
}

}  // namespace qv::runtime
