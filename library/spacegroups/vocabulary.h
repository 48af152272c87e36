// Vocabulary of the symmetry module: the Laue-class and point-group names
// that the indices of the settings table (and the symmetry routines) point
// into. Constant data, defined once here.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace symmetry {

// A list of names read by a 1-based index, as the tables store the indices.
// Each name is a text of at most 5 characters, stored without padding.
template <int N>
struct Name_List {
  std::array<std::string_view, N> names;

  static constexpr int size() { return N; }
  // The name at index i (1..N); an empty text outside 1..N.
  constexpr std::string_view operator()(int i) const {
    return (i >= 1 && i <= N) ? names[static_cast<std::size_t>(i - 1)] : std::string_view();
  }
};

constexpr int Name_Length = 5;  // every name fits a text of 5 characters

// Indices 6 and 7 are the trigonal classes on rhombohedral axes; 9 and 10
// tell the two orientations of -3m on hexagonal axes (two-fold axes or mirror
// normals along a, b, a+b, or along a-b, a+2b, 2a+b). 15 and 16 are older
// spellings of 13 and 14, reachable only by index.
inline constexpr Name_List<16> Laue_Class_Names{{
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m",  //  1-10
    "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m",                                 // 11-16
}};

// Orthorhombic, tetragonal, trigonal and hexagonal classes appear once for
// each orientation of their symbol (mm2/m2m/2mm, -42m/-4m2, 32/312, ...).
// 40 and 41 are older spellings of 36 and 39, reachable only by index.
inline constexpr Name_List<41> Point_Group_Names{{
    "1",   "-1",  "2",    "m",    "2/m",   "222",  "mm2",  "m2m",  "2mm",  "mmm",    //  1-10
    "4",   "-4",  "4/m",  "422",  "4mm",   "-42m", "-4m2", "4/mmm", "3",   "-3",     // 11-20
    "32",  "3m",  "-3m",  "312",  "31m",   "-31m", "6",    "-6",   "6/m",  "622",    // 21-30
    "6mm", "-62m", "-6m2", "6/mmm", "23",  "m-3",  "432",  "-43m", "m-3m", "m3",     // 31-40
    "m3m",                                                                          // 41
}};

}  // namespace symmetry
