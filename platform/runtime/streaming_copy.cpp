#include "platform/runtime/streaming_copy.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace qv::runtime
