// The catalogue of the run arrays: name, shape and the byte amount each adds
// to Array_Memory_Total. The one amounts table: allocation, freeing and the
// routines that change the number of patterns all count with it.
// Uses: the run tables (dimensions).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "refinement/tables/run_state.h"

namespace qv::dimensions {

// What an extent is made of: a run dimension (clamped at 0) or a constant.
enum class Extent : std::int8_t {
  None,   // no such dimension (rank below 3)
  P,      // MaxPARAM
  O,      // MaxOVERL
  R,      // MaxREFLX
  T,      // MaxPOINT
  N,      // NPATT
  N_Min2, // max(NPATT, 2)
  C3, C4, C6, C10, C80,
};

struct Catalogue_Entry {
  std::string_view name;       // as the allocation messages spell it
  std::string_view free_name;  // as the freeing messages spell it ("" for none)
  int rank;
  std::array<Extent, 3> extents;
  int lower;        // lower bound of the first extent: 0 for VALX and SVALX
  int amount_unit;  // bytes counted per unit of the product of the upper bounds
  bool per_pattern; // one of the Per_Pattern_Arrays: the last extent is the pattern
};

constexpr int Run_Array_Count = 54;

using E = Extent;
// In allocation order. The amounts are the listings' own and differ from the
// storage for VL_Ch, SPEC_REF (1 byte per logical), WGHT (25 per 28-byte
// record) and Mhv (4 per complex).
inline constexpr std::array<Catalogue_Entry, Run_Array_Count> Run_Array_Catalogue{{
    //  name          freeing name   rank extents                lo  bytes per-pattern
    {"NAMPAR",      "NAMPAR",      1, {E::P, E::None, E::None},   1, 20, false},  //  0
    {"ILI",         "ILI",         1, {E::P, E::None, E::None},   1, 4, false},   //  1
    {"NUMPAR",      "NUMPAR",      1, {E::P, E::None, E::None},   1, 4, false},   //  2
    {"JPOUT",       "JPOUT",       1, {E::P, E::None, E::None},   1, 4, false},   //  3
    {"IANA",        "IANA",        1, {E::P, E::None, E::None},   1, 4, false},   //  4
    {"SHF",         "SHF",         1, {E::P, E::None, E::None},   1, 4, false},   //  5
    {"VLIM1",       "VLM1",        1, {E::P, E::None, E::None},   1, 4, false},   //  6
    {"VLIM2",       "VLM2",        1, {E::P, E::None, E::None},   1, 4, false},   //  7
    {"VL_Ch",       "VL_ch",       1, {E::P, E::None, E::None},   1, 1, false},   //  8
    {"DERIV",       "DERIV",       1, {E::P, E::None, E::None},   1, 4, false},   //  9
    {"VX",          "VX",          1, {E::P, E::None, E::None},   1, 4, false},   // 10
    {"DVX",         "DVX",         1, {E::P, E::None, E::None},   1, 4, false},   // 11
    {"VALX",        "VALX",        1, {E::P, E::None, E::None},   0, 4, false},   // 12
    {"SVALX",       "SVALX",       1, {E::P, E::None, E::None},   0, 4, false},   // 13
    {"RJAC",        "RJAC",        2, {E::P, E::P, E::None},      1, 4, false},   // 14
    {"TANN",        "TANN",        1, {E::O, E::None, E::None},   1, 4, false},   // 15
    {"TANN2",       "TANN2",       1, {E::O, E::None, E::None},   1, 4, false},   // 16
    {"HSS",         "HSS",         1, {E::O, E::None, E::None},   1, 4, false},   // 17
    {"DERSTO",      "DERSTO",      2, {E::O, E::P, E::None},      1, 4, false},   // 18
    {"SOLUC",       "SOLUC",       2, {E::P, E::C10, E::None},    1, 4, false},   // 19
    {"SPEC_REF",    "spec_ref",    2, {E::R, E::N, E::None},      1, 1, true},    // 20
    {"IREFS",       "IREFS",       2, {E::R, E::N, E::None},      1, 4, true},    // 21
    {"extraSXinfo", "extraSXinfo", 2, {E::R, E::N, E::None},      1, 60, true},   // 22
    {"WGHT",        "WGHT",        1, {E::N, E::None, E::None},   1, 25, false},  // 23
    {"MLT",         "MLT",         2, {E::R, E::N, E::None},      1, 4, true},    // 24
    {"ICOD",        "ICOD",        2, {E::R, E::N, E::None},      1, 4, true},    // 25
    {"IHKL",        "IHKL",        2, {E::R, E::N, E::None},      1, 4, true},    // 26
    {"Code_ph",     "code_ph",     2, {E::R, E::C80, E::None},    1, 1, false},   // 27
    {"FF",          "FF",          2, {E::R, E::N, E::None},      1, 4, true},    // 28
    {"FHASEN",      "PHASEN",      2, {E::R, E::N, E::None},      1, 4, true},    // 29
    {"HALFL",       "HALFL",       2, {E::R, E::N, E::None},      1, 4, true},    // 30
    {"HALFG",       "HALFG",       2, {E::R, E::N, E::None},      1, 4, true},    // 31
    {"GAM",         "GAM",         2, {E::R, E::N, E::None},      1, 4, true},    // 32
    {"GGI",         "GGI",         2, {E::R, E::N, E::None},      1, 4, true},    // 33
    {"CCI",         "CCI",         2, {E::R, E::N, E::None},      1, 4, true},    // 34
    {"ALFI",        "ALFI",        2, {E::R, E::N, E::None},      1, 4, true},    // 35
    {"Aux_Arr",     "",            2, {E::C4, E::R, E::None},     1, 4, false},   // 36
    {"BETI",        "BETI",        2, {E::R, E::N, E::None},      1, 4, true},    // 37
    {"SL_I",        "SL_I",        2, {E::R, E::N, E::None},      1, 4, true},    // 38
    {"DL_I",        "DL_I",        2, {E::R, E::N, E::None},      1, 4, true},    // 39
    {"ASFA",        "ASFA",        2, {E::R, E::N, E::None},      1, 4, true},    // 40
    {"BSFA",        "BSFA",        2, {E::R, E::N, E::None},      1, 4, true},    // 41
    {"FOBS",        "FOBS",        2, {E::R, E::N, E::None},      1, 4, true},    // 42
    {"SIGM",        "SIGM",        2, {E::R, E::N, E::None},      1, 4, true},    // 43
    {"CORR",        "CORR",        2, {E::R, E::N, E::None},      1, 4, true},    // 44
    {"REFS",        "REFS",        3, {E::R, E::C6, E::N},        1, 4, true},    // 45
    {"Mhv",         "Mhv",         2, {E::C3, E::R, E::None},     1, 4, false},   // 46
    {"TXV",         "TXV",         2, {E::T, E::N, E::None},      1, 4, true},    // 47
    {"Y",           "Y",           2, {E::T, E::N, E::None},      1, 4, true},    // 48
    {"VAR",         "VAR",         2, {E::T, E::N_Min2, E::None}, 1, 4, true},    // 49
    {"YC",          "YC",          2, {E::T, E::N, E::None},      1, 4, true},    // 50
    {"BK",          "BK",          2, {E::T, E::N, E::None},      1, 4, true},    // 51
    {"KR",          "KR",          2, {E::T, E::N, E::None},      1, 4, true},    // 52
    {"IWW",         "IWW",         2, {E::T, E::N, E::None},      1, 4, true},    // 53
}};

// The order in which Free_Refinement_Arrays releases them: as allocated,
// except WGHT, which goes last.
inline constexpr std::array<int, Run_Array_Count> Free_Order = [] {
  std::array<int, Run_Array_Count> order{};
  int k = 0;
  for (int i = 0; i < Run_Array_Count; ++i) {
    if (i != 23) order[static_cast<std::size_t>(k++)] = i;
  }
  order[Run_Array_Count - 1] = 23;
  return order;
}();

constexpr int Y_Index = 48;

constexpr int count_per_pattern() {
  int n = 0;
  for (const auto& e : Run_Array_Catalogue) n += e.per_pattern ? 1 : 0;
  return n;
}
static_assert(count_per_pattern() == 30, "the Per_Pattern_Arrays are 30");
static_assert(Run_Array_Catalogue[23].name == "WGHT" && Run_Array_Catalogue[Y_Index].name == "Y");

// One extent for the dimensions, clamped at 0 (64 bits).
std::int64_t Catalogue_Extent(Extent e, const tables::Run_Dimensions_Type& dims);
// The bytes an array of the catalogue adds: its unit times the product of
// the upper bounds of its extents.
std::int64_t Catalogue_Amount(int index, const tables::Run_Dimensions_Type& dims);
// The sum over the 54: what one allocation pass adds to the total.
std::int64_t Catalogue_Total(const tables::Run_Dimensions_Type& dims);
// The catalogue index of a name as allocated ("FHASEN"), or -1.
int Catalogue_Index(std::string_view name);

}  // namespace qv::dimensions
