// The constant rows of the cube case table (cube_table_data.cpp, generated).
#pragma once

namespace qv::density_maps::data {

constexpr int n_cube_rows = 256;
// Groups, type, then the 12 edge slots, one row per case index 0..255.
extern const int cube_table_rows[n_cube_rows][14];

}  // namespace qv::density_maps::data
