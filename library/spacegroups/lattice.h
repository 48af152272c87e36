// Lattices: the letters P, A, B, C, I, R, F and Z with their codes and
// centring vectors, the module's current lattice, naming a set of centring
// vectors, and the lattice-translation test.
// Uses: numerics (integrality test, reduction into the cell) and this
// module's error state.
//
// A centring vector is a real 3-vector in fractions of the cell edges. Lists
// of vectors are spans of 3-vectors, entry 0 the first vector (column 1 of a
// (3, n) array in the binary and file layouts). A count larger than its span
// is cut to the span (nothing past the end is read or written); a negative
// count counts as 0.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Lattice codes, also the index into Bravais_Texts.
enum Lattice_Codes : int {
  Lattice_P = 1, Lattice_A, Lattice_B, Lattice_C, Lattice_I, Lattice_R, Lattice_F, Lattice_Z
};

// The letter of each lattice code, code 1 first.
inline constexpr std::string_view Lattice_Code_Letters = "PABCIRFZ";

// The null vector included; the largest lattice of any tabulated or derived
// group has far fewer points.
constexpr int Max_Lattice_Points = 192;

// Vectors are the same when their components differ by less than this in sum.
constexpr float Centring_Tolerance = 0.0006f;

// The single-precision values nearest to 1/3 and 2/3 (bits 3EAAAAAB and
// 3F2AAAAB): the thirds of the R centring as every routine compares them.
constexpr float One_Third = 0.333333343f;
constexpr float Two_Thirds = 0.666666687f;

struct Conventional_Centring {
  char Letter;
  int Lattice_Code;
  int Num_Lattice_Points;  // the null vector included
  // The vectors after the null vector, Num_Lattice_Points - 1 of them.
  std::array<std::array<float, 3>, 3> Vectors;
};

// R is the obverse centring on hexagonal axes; the reverse setting has no
// letter of its own (Find_Lattice_Symbol names it Z).
inline constexpr std::array<Conventional_Centring, 7> Conventional_Centrings{{
    {'P', Lattice_P, 1, {}},
    {'A', Lattice_A, 2, {{{0.0f, 0.5f, 0.5f}}}},
    {'B', Lattice_B, 2, {{{0.5f, 0.0f, 0.5f}}}},
    {'C', Lattice_C, 2, {{{0.5f, 0.5f, 0.0f}}}},
    {'I', Lattice_I, 2, {{{0.5f, 0.5f, 0.5f}}}},
    {'R', Lattice_R, 3, {{{Two_Thirds, One_Third, One_Third}, {One_Third, Two_Thirds, Two_Thirds}}}},
    {'F', Lattice_F, 4, {{{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}}},
}};

// The conventional centring translations times 12, with the lattice flag
// that a pure translation equal to one raises (compared without reduction
// modulo 12).
struct Centring_Twelfths_Row {
  std::array<int, 3> Twelfths;
  char Flag;
};
inline constexpr std::array<Centring_Twelfths_Row, 6> Centring_Twelfths{{
    {{0, 6, 6}, 'A'}, {{6, 0, 6}, 'B'}, {{6, 6, 0}, 'C'},
    {{6, 6, 6}, 'I'}, {{8, 4, 4}, 'R'}, {{4, 8, 8}, 'R'},
}};

// The record of Current_Lattice.
struct Lattice_Centring_Type {
  int Lattice_Code = Lattice_P;
  runtime::Fixed_Text<1> Lattice_Letter{"P"};
  int Num_Lattice_Points = 1;  // the null vector included, 1..Max_Lattice_Points
  // Entry 0 is the null vector, entries 1..Num_Lattice_Points-1 the centring
  // vectors.
  std::array<std::array<float, 3>, Max_Lattice_Points> Centring_Vectors{};
};

// The lattice most recently set by Make_Centring_Vectors (or by the symbol
// readers): a primitive lattice at start. Users may read it and set its
// count; readers of the vectors never go past Max_Lattice_Points.
inline thread_local Lattice_Centring_Type Current_Lattice;

// The lattice letter last taken from a symbol text; blank at start, and kept
// when a text holds no letter.
inline thread_local runtime::Fixed_Text<1> Parsed_Letter;

// Sets Current_Lattice from the first character of `symbol` that is neither
// a blank nor "-" ("-P 2ac 2ab", " C", "r"), which becomes Parsed_Letter; a
// blank symbol reuses the Parsed_Letter of the call before. P, A, B, C, I, R
// and F (either case) give their conventional vectors; Z, z, X and x give an
// unconventional lattice of the `n` given vectors, stored as they are (not
// reduced, not tested), after the null vector. Clears Symmetry_Error_State
// on entry. On failure sets it, keeps Lattice_Code, leaves one lattice point
// and stores Parsed_Letter as written in Lattice_Letter:
//   "Wrong Lattice Symbol " + letter: any other letter;
//   "Unconventional Lattice Symbol Z needs centring vectors": Z or X in the
//     form without vectors;
//   " Too many centring vectors: a lattice holds at most 192 points": n > 191.
void Make_Centring_Vectors(std::string_view symbol);
void Make_Centring_Vectors(std::string_view symbol, int n,
                           std::span<const std::array<float, 3>> vectors);

// Names the lattice of a list of centring vectors (without the null vector):
// drops repeats and null vectors, completes the list to a closed set of
// lattice translations modulo whole cells, and names it P, I, A, B, C, R, F,
// or Z for any set that is not conventional (the reverse R setting among
// them). In: vectors[0..n-1]; out: the completed set in vectors[0..n-1]
// (n = 0 leaves the array as it was), the letter blank-padded into `symbol`.
// The capacity is the span's size, at most Max_Lattice_Points vectors.
// Does not clear Symmetry_Error_State (callers check it after a sequence of
// calls); sets it, names the set Z and returns with the vectors so far when
//   " Too many centring vectors: the completed set needs more than " + cap:
//     the completion reaches the capacity (a component just above 0.0006
//     makes the set explode);
//   " Centring vector with a component that is not a finite number".
void Find_Lattice_Symbol(int& n, std::span<std::array<float, 3>> vectors, runtime::Text_Ref symbol);

// True when v is a lattice translation of the lattice named by `letter`
// (the whole text, blank-padded: "A" and "A " name A, "A1" nothing): v is
// integral, or v - c is for a centring vector c of A, B, C, I, R or F in
// either case. "Z" (upper case only) tests the vectors of Current_Lattice,
// the lattice set last, which need not be the lattice of the group in hand;
// any other text, P included, tests integrality alone. Integrality is
// math::Is_Integer_Vector under the shared Math_Tolerance. Allocates nothing.
bool Test_Lattice_Translation(const std::array<float, 3>& v, std::string_view letter);

// The same against explicit lattice points, such as the Centring_Vectors of
// a space group: true when v - c is integral for some entry c (the null
// vector among them).
bool Test_Lattice_Translation(const std::array<float, 3>& v,
                              std::span<const std::array<float, 3>> lattice_points);

// The lattice letter of n centring vectors, lenient: each vector, taken to
// the nearest twelfths of the cell edges (not reduced modulo 1), is compared
// with A (0,6,6), B (6,0,6), C (6,6,0), I (6,6,6) and R (8,4,4) or (4,8,8);
// vectors that match none (the null vector among them) are ignored. Two or
// more of A, B, C give F; otherwise the last of P, A, B, C, I, R that is set
// wins. n <= 0 gives P. The letter is blank-padded into `text`.
void Lattice_Letter_From_Vectors(int n, std::span<const std::array<float, 3>> vectors,
                                 runtime::Text_Ref text);

// The strict form: more than three vectors, or any vector that matches none
// of the six references, give Z; otherwise as Lattice_Letter_From_Vectors.
void Get_Lattice_Type_Letter(int n, std::span<const std::array<float, 3>> vectors,
                             runtime::Text_Ref letter);

}  // namespace symmetry
