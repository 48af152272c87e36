// Tests on a block of sixteen code cells at once, for the passes of the
// numbering that visit every cell of a table although most cells hold
// codeword 0 or a codeword without a number: a pass asks whether a block
// can hold anything it would change and looks at its cells one by one only
// if so. Sixteen is the phase count of a row of the phase-and-pattern
// tables and a quarter of an atom's slots.
// Uses: nothing but the C++ library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv::editor_codes {

constexpr std::size_t Cell_Block = 16;

// Every codeword of the block is +0.0 (bit for bit: not -0.0, not a NaN).
inline bool Block_Codes_Zero(const float* c) {
  std::uint32_t any = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) {
    std::uint32_t b;
    std::memcpy(&b, c + k, sizeof b);
    any |= b;
  }
  return any == 0;
}

// Every cell of the block has codeword +0.0 and number 0: the state the
// split leaves a cell of codeword 0 in, which no later pass changes.
inline bool Block_Inert(const float* c, const int* n) {
  int any = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) any |= n[k];
  return any == 0 && Block_Codes_Zero(c);
}

// Every codeword of the block is below 10 in magnitude, so none carries a
// number (a NaN counts as one that may).
inline bool Block_Numberless(const float* c) {
  for (std::size_t k = 0; k < Cell_Block; ++k)
    if (!(std::fabs(c[k]) < 10.0f)) return false;
  return true;
}

// The same tests cell by cell, as a mask: bit k stands for cell k of the
// block, so that a pass can go straight to the cells it would change, in
// their order.

// The cells whose codeword is not +0.0 bit for bit.
inline unsigned Block_Code_Mask(const float* c) {
  unsigned m = 0;
  for (std::size_t k = 0; k < Cell_Block; ++k) {
    std::uint32_t b;
    std::memcpy(&b, c + k, sizeof b);
    if (b != 0) m |= 1u << k;
  }
  return m;
}

// The cells that are not inert: codeword not +0.0 or number not 0.
inline unsigned Block_Live_Mask(const float* c, const int* n) {
  unsigned m = Block_Code_Mask(c);
  for (std::size_t k = 0; k < Cell_Block; ++k)
    if (n[k] != 0) m |= 1u << k;
  return m;
}

// The largest magnitude in `blocks` blocks of sixteen cells from c, NaNs
// passed over (0 when all are).
inline float Blocks_Largest_Magnitude(const float* c, std::size_t blocks) {
  float top = 0.0f;
  for (std::size_t k = 0; k < blocks * Cell_Block; ++k)
    if (std::fabs(c[k]) > top) top = std::fabs(c[k]);
  return top;
}

}  // namespace qv::editor_codes
