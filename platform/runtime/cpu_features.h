// What the processor offers the vector loops that choose their instruction
// set when they run.
// Uses: nothing but the compiler.
#pragma once

namespace qv::runtime {

// Whether the processor has AVX2 (the probe also checks that the system
// saves the 256-bit registers), probed once; __builtin_cpu_init first, in
// case of a call before the run time's own initialisation.
inline bool Cpu_Has_AVX2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

}  // namespace qv::runtime
