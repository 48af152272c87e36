// Vocabulary of the symmetry module: the Laue-class and point-group names
// that the indices of the settings table (and the symmetry routines) point
// into, the crystal-system names, the lattice texts and the centrosymmetry
// texts of a space-group record. Constant data, defined once here.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace qv::symmetry {

// A list of names read by an index First..First+N-1: 1-based by default, as
// the tables store the indices. Names are stored without padding; each list
// states the length of the text field its names fill.
template <int N, int First = 1>
struct Name_List {
  std::array<std::string_view, N> names;

  static constexpr int size() { return N; }
  // The name at index i (First..First+N-1); an empty text outside.
  constexpr std::string_view operator()(int i) const {
    return (i >= First && i < First + N) ? names[static_cast<std::size_t>(i - First)]
                                         : std::string_view();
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

// By the crystal-system number 1..7 that the symbol interpreters return;
// texts of 12 characters.
constexpr int Crystal_System_Length = 12;
inline constexpr Name_List<7> Crystal_System_Names{{
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic",
}};

// Character k-1 is the family letter of crystal system k (1..7), the one
// that opens a lattice symbol ("aP", "mC", "hR"); trigonal and hexagonal
// share "h".
inline constexpr std::string_view Crystal_Family_Letters = "amothhc";

// By the lattice number 1..8 (P, A, B, C, I, R, F, Z); texts of 51
// characters, the inner spacing part of the listing layout. R is the obverse
// centring on hexagonal axes.
constexpr int Bravais_Text_Length = 51;
inline constexpr Name_List<8> Bravais_Texts{{
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+",
}};

// By the Centrosymmetry code 0..2 of a space group; texts of 26 characters.
constexpr int Centrosymmetry_Text_Length = 26;
inline constexpr Name_List<3, 0> Centrosymmetry_Texts{{
    "Centric (-1 not at origin)",  // 0: inversion centre away from the origin
    "Acentric",                    // 1
    "Centric (-1 at origin)",      // 2
}};

namespace detail {
template <int N, int First>
constexpr bool names_fit(const Name_List<N, First>& list, int length) {
  for (std::string_view s : list.names)
    if (s.empty() || static_cast<int>(s.size()) > length) return false;
  return true;
}
}  // namespace detail
static_assert(detail::names_fit(Laue_Class_Names, Name_Length));
static_assert(detail::names_fit(Point_Group_Names, Name_Length));
static_assert(detail::names_fit(Crystal_System_Names, Crystal_System_Length));
static_assert(detail::names_fit(Bravais_Texts, Bravais_Text_Length));
static_assert(detail::names_fit(Centrosymmetry_Texts, Centrosymmetry_Text_Length));

}  // namespace symmetry
