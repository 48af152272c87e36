// The density-normalisation factors of the real spherical harmonics,
// D(l, m, p) = (2 - delta_l0) / integral over the sphere of |y_lmp|, for
// l, m = 0..10: the integral of |D y| is 1 for l = 0 and 2 for l > 0.
// The rows live in density_table_data.cpp, written by
// tools/gen_density_table.py; entries with m > l, and the sine type with
// m = 0, are 0.
#pragma once
#include <array>

namespace qv::harmonics {

constexpr int Density_L_Max = 10;
constexpr int Density_Rows = (Density_L_Max + 1) * (Density_L_Max + 1);

struct Density_Factor_Row {
  double cosine;  // p > 0
  double sine;    // p <= 0
};

// Row l * 11 + m.
extern const std::array<Density_Factor_Row, Density_Rows> Density_Factors;

// D(l, m, p) for 0 <= m <= l <= 10, and 0 outside that range.
inline double Density_Factor(int l, int m, int p) {
  if (l < 0 || l > Density_L_Max || m < 0 || m > l) return 0.0;
  const Density_Factor_Row& row = Density_Factors[static_cast<std::size_t>(l * (Density_L_Max + 1) + m)];
  return p > 0 ? row.cosine : row.sine;
}

}  // namespace qv::harmonics
