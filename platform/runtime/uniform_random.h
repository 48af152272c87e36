// The uniform pseudo-random source on which every random deviate is built.
// Uses: nothing beyond the standard library.
//
// Single-precision values in [0, 1), one per draw: 24 random bits times 2^-24,
// so 1.0 can never come out. The whole state is two 32-bit integers, which can
// be set and read back; a state read back and set again continues the
// sequence exactly. The generator starts from a fixed default seed.
#pragma once
#include <cstdint>

namespace qv::runtime {

float Random_Uniform();
void Set_Random_Seed(std::int32_t s1, std::int32_t s2);
void Get_Random_Seed(std::int32_t& s1, std::int32_t& s2);
void Reset_Random_Seed();  // back to the default seed

}  // namespace runtime
