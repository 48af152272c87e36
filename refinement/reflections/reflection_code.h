// The reflection code IREFS of a reflection entry: wavelength number (or the
// energy-dispersive reflection group), indices and phase packed in one
// integer, ((nu + 8 p')·256 + h + 128)·256 + k + 128)·256 + l + 128, with
// p' the phase for phases 1 to 8 and the phase less 8, the whole code
// negated, for phases 9 to 16.
// Uses: nothing beyond the standard library.
#pragma once
#include <cstdlib>

namespace qv::reflections {

struct Reflection_Code {
  int phase = 0, nu = 0, h = 0, k = 0, l = 0;
};

// Indices outside -128 .. 127, nu outside 0 .. 7 or a phase outside 1 .. 16
// cannot be packed; the callers test Code_Fits first.
constexpr bool Code_Fits(int phase, int nu, int h, int k, int l) {
  return phase >= 1 && phase <= 16 && nu >= 0 && nu <= 7 && h >= -128 && h <= 127 && k >= -128 &&
         k <= 127 && l >= -128 && l <= 127;
}

constexpr int Encode_Reflection_Code(int phase, int nu, int h, int k, int l) {
  const int pp = phase > 8 ? phase - 8 : phase;
  const int v = (((nu + 8 * pp) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128);
  return phase > 8 ? -v : v;
}

constexpr Reflection_Code Decode_Reflection_Code(int code) {
  const long long a = code < 0 ? -static_cast<long long>(code) : code;
  Reflection_Code r;
  r.l = static_cast<int>(a % 256) - 128;
  r.k = static_cast<int>(a / 256 % 256) - 128;
  r.h = static_cast<int>(a / 65536 % 256) - 128;
  r.nu = static_cast<int>((a >> 24) % 8);
  r.phase = static_cast<int>(a >> 27) + (code < 0 ? 8 : 0);
  return r;
}

}  // namespace qv::reflections
