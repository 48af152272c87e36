// Tests on a block of sixteen code cells at once, for the passes of the
// numbering that visit every cell of a table although most cells hold
// codeword 0 or a codeword without a number: a pass asks whether a block
// can hold anything it would change and looks at its cells one by one only
// if so. Sixteen is the phase count of a row of the phase-and-pattern
// tables and a quarter of an atom's slots.
// Uses: nothing beyond the compiler's SSE2 intrinsics (a plain loop
// without them).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::editor_codes {

constexpr std::size_t Cell_Block = 16;

// Every codeword of the block is +0.0 (bit for bit: not -0.0, not a NaN).
inline bool Block_Codes_Zero(const float* c) {
#if defined(__SSE2__)
  const auto at = [c](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k)); };
  const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(4)), _mm_or_si128(at(8), at(12)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
#else
  std::uint32_t any = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) {
    std::uint32_t b;
    std::memcpy(&b, c + k, sizeof b);
    any |= b;
  }
  return any == 0;
#endif
}

// Every cell of the block has codeword +0.0 and number 0: the state the
// split leaves a cell of codeword 0 in, which no later pass changes.
inline bool Block_Inert(const float* c, const int* n) {
#if defined(__SSE2__)
  const auto at = [](const void* p, int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const char*>(p) + 4 * k));
  };
  const __m128i codes = _mm_or_si128(_mm_or_si128(at(c, 0), at(c, 4)), _mm_or_si128(at(c, 8), at(c, 12)));
  const __m128i numbers = _mm_or_si128(_mm_or_si128(at(n, 0), at(n, 4)), _mm_or_si128(at(n, 8), at(n, 12)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(codes, numbers), _mm_setzero_si128())) == 0xffff;
#else
  int any = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) any |= n[k];
  return any == 0 && Block_Codes_Zero(c);
#endif
}

// Every codeword of the block is below 10 in magnitude, so none carries a
// number (a NaN counts as one that may).
inline bool Block_Numberless(const float* c) {
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), ten = _mm_set1_ps(10.0f);
  const auto at = [&](int k) { return _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(c + k), magnitude), ten); };
  const __m128 all = _mm_and_ps(_mm_and_ps(at(0), at(4)), _mm_and_ps(at(8), at(12)));
  return _mm_movemask_ps(all) == 0xf;
#else
  for (std::size_t k = 0; k < Cell_Block; ++k)
    if (!(std::fabs(c[k]) < 10.0f)) return false;
  return true;
#endif
}

// The same tests cell by cell, as a mask: bit k stands for cell k of the
// block, so that a pass can go straight to the cells it would change, in
// their order.

#if defined(__SSE2__)
namespace cell_block_detail {
// Bit k set where lane k of the four compare results (all ones or all
// zeros per lane) is true: packed to sixteen bytes, one mask.
inline unsigned lanes(__m128 a, __m128 b, __m128 c, __m128 d) {
  const __m128i ab = _mm_packs_epi32(_mm_castps_si128(a), _mm_castps_si128(b));
  const __m128i cd = _mm_packs_epi32(_mm_castps_si128(c), _mm_castps_si128(d));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ab, cd)));
}
inline __m128i load(const void* p, int k) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const char*>(p) + 4 * k));
}
}  // namespace cell_block_detail
#endif

// The cells whose codeword is not +0.0 bit for bit.
inline unsigned Block_Code_Mask(const float* c) {
#if defined(__SSE2__)
  using namespace cell_block_detail;
  const __m128i z = _mm_setzero_si128();
  const auto zero = [&](int k) { return _mm_castsi128_ps(_mm_cmpeq_epi32(load(c, k), z)); };
  return ~lanes(zero(0), zero(4), zero(8), zero(12)) & 0xffffu;
#else
  unsigned m = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) {
    std::uint32_t b;
    std::memcpy(&b, c + k, sizeof b);
    if (b != 0) m |= 1u << k;
  }
  return m;
#endif
}

// The cells that are not inert: codeword not +0.0 or number not 0.
inline unsigned Block_Live_Mask(const float* c, const int* n) {
#if defined(__SSE2__)
  using namespace cell_block_detail;
  const __m128i z = _mm_setzero_si128();
  const auto inert = [&](int k) { return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_or_si128(load(c, k), load(n, k)), z)); };
  return ~lanes(inert(0), inert(4), inert(8), inert(12)) & 0xffffu;
#else
  unsigned m = Block_Code_Mask(c);
  for (std::size_t k = 0; k < Cell_Block; ++k)
    if (n[k] != 0) m |= 1u << k;
  return m;
#endif
}

// The largest magnitude in `blocks` blocks of sixteen cells from c, NaNs
// passed over (0 when all are).
inline float Blocks_Largest_Magnitude(const float* c, std::size_t blocks) {
#if defined(__SSE2__)
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  // max(a, b) gives b when either is a NaN: the running maxima come second.
  __m128 top[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  for (std::size_t b = 0; b < blocks; ++b, c += Cell_Block)
    for (int k = 0; k < 4; ++k) top[k] = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(c + 4 * k), magnitude), top[k]);
  __m128 all = _mm_max_ps(_mm_max_ps(top[0], top[1]), _mm_max_ps(top[2], top[3]));
  all = _mm_max_ps(all, _mm_shuffle_ps(all, all, _MM_SHUFFLE(1, 0, 3, 2)));
  all = _mm_max_ps(all, _mm_shuffle_ps(all, all, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(all);
#else
  float top = 0.0f;
  for (std::size_t k = 0; k < blocks * Cell_Block; ++k)
    if (std::fabs(c[k]) > top) top = std::fabs(c[k]);
  return top;
#endif
}

}  // namespace qv::editor_codes
