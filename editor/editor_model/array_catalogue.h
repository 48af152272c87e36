// The catalogue of the model's 53 allocatable arrays: names as the
// allocation and release messages spell them, extents, the bytes each adds
// to Allocated_Memory, and the thirty per-pattern arrays among them. The one
// table that allocation, release, resizing and the reset work from.
// Uses: the arrays and the run dimensions of this folder.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <utility>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"

namespace qv::editor_model {

enum class Extent : std::int8_t {
  None,
  P,       // MaxPARAM
  O,       // MaxOVERL
  R,       // MaxREFLX
  T,       // MaxPOINT
  N,       // NPATT
  N_Min2,  // max(NPATT, 2)
  C3, C6, C7, C10,
};

struct Array_Entry {
  std::string_view name;          // as allocated
  std::string_view release_name;  // as the release message names it
  int rank;
  std::array<Extent, 3> extents;
  int lower;        // of the first index: 0 for VALX and SVALX
  int bytes_unit;   // bytes counted per unit of the product of the extents
  bool per_pattern; // one of the thirty arrays that follow the patterns
};

constexpr int N_Model_Arrays = 53;
constexpr int WGHT_Index = 23;
constexpr int Y_Index = 47;

using E = Extent;
// The counted bytes differ from the storage for VL_Ch and SPEC_REF (1 per
// 4-byte logical), WGHT (25 per 28-byte record) and Mhv (4 per 8-byte real).
inline constexpr std::array<Array_Entry, N_Model_Arrays> Array_Catalogue{{
    //  name          release       rank extents                lo bytes pattern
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
    {"Code_ph",     "code_ph",     2, {E::R, E::C7, E::None},     1, 1, false},   // 27
    {"FF",          "FF",          2, {E::R, E::N, E::None},      1, 4, true},    // 28
    {"FHASEN",      "PHASEN",      2, {E::R, E::N, E::None},      1, 4, true},    // 29
    {"HALFL",       "HALFL",       2, {E::R, E::N, E::None},      1, 4, true},    // 30
    {"HALFG",       "HALFG",       2, {E::R, E::N, E::None},      1, 4, true},    // 31
    {"GAM",         "GAM",         2, {E::R, E::N, E::None},      1, 4, true},    // 32
    {"GGI",         "GGI",         2, {E::R, E::N, E::None},      1, 4, true},    // 33
    {"CCI",         "CCI",         2, {E::R, E::N, E::None},      1, 4, true},    // 34
    {"ALFI",        "ALFI",        2, {E::R, E::N, E::None},      1, 4, true},    // 35
    {"BETI",        "BETI",        2, {E::R, E::N, E::None},      1, 4, true},    // 36
    {"SL_I",        "SL_I",        2, {E::R, E::N, E::None},      1, 4, true},    // 37
    {"DL_I",        "DL_I",        2, {E::R, E::N, E::None},      1, 4, true},    // 38
    {"ASFA",        "ASFA",        2, {E::R, E::N, E::None},      1, 4, true},    // 39
    {"BSFA",        "BSFA",        2, {E::R, E::N, E::None},      1, 4, true},    // 40
    {"FOBS",        "FOBS",        2, {E::R, E::N, E::None},      1, 4, true},    // 41
    {"SIGM",        "SIGM",        2, {E::R, E::N, E::None},      1, 4, true},    // 42
    {"CORR",        "CORR",        2, {E::R, E::N, E::None},      1, 4, true},    // 43
    {"REFS",        "REFS",        3, {E::R, E::C6, E::N},        1, 4, true},    // 44
    {"Mhv",         "Mhv",         2, {E::C3, E::R, E::None},     1, 4, false},   // 45
    {"TXV",         "TXV",         2, {E::T, E::N, E::None},      1, 4, true},    // 46
    {"Y",           "Y",           2, {E::T, E::N, E::None},      1, 4, true},    // 47
    {"VAR",         "VAR",         2, {E::T, E::N_Min2, E::None}, 1, 4, true},    // 48
    {"YC",          "YC",          2, {E::T, E::N, E::None},      1, 4, true},    // 49
    {"BK",          "BK",          2, {E::T, E::N, E::None},      1, 4, true},    // 50
    {"KR",          "KR",          2, {E::T, E::N, E::None},      1, 4, true},    // 51
    {"IWW",         "IWW",         2, {E::T, E::N, E::None},      1, 4, true},    // 52
}};
static_assert(Array_Catalogue[WGHT_Index].name == "WGHT" && Array_Catalogue[Y_Index].name == "Y");

// Releases go in allocation order with WGHT last.
inline constexpr std::array<int, N_Model_Arrays> Release_Order = [] {
  std::array<int, N_Model_Arrays> order{};
  int k = 0;
  for (int i = 0; i < N_Model_Arrays; ++i) {
    if (i != WGHT_Index) order[static_cast<std::size_t>(k++)] = i;
  }
  order[N_Model_Arrays - 1] = WGHT_Index;
  return order;
}();

// The thirty per-pattern arrays, in catalogue order.
inline constexpr std::array<int, 30> Pattern_Array_Indices = [] {
  std::array<int, 30> idx{};
  int k = 0;
  for (int i = 0; i < N_Model_Arrays; ++i) {
    if (Array_Catalogue[static_cast<std::size_t>(i)].per_pattern) idx[static_cast<std::size_t>(k++)] = i;
  }
  return idx;
}();

// One extent for the dimensions: as the table gives it (`clamped` false:
// what the byte count multiplies) or clamped at 0 (the storage).
std::int64_t Array_Extent(Extent e, const Run_Dimensions_Type& dims, bool clamped);
// The bytes the allocation of array `index` adds to Allocated_Memory.
std::int64_t Array_Bytes_Counted(int index, const Run_Dimensions_Type& dims);
// The index of an allocation name ("FHASEN"), or -1.
int Array_Index(std::string_view name);

// X(catalogue index, member of Refinement_Arrays_Type).
#define QV_EDITOR_MODEL_ARRAYS(X) \
  X(0, NAMPAR) \
  X(1, ILI) \
  X(2, NUMPAR) \
  X(3, JPOUT) \
  X(4, IANA) \
  X(5, SHF) \
  X(6, VLIM1) \
  X(7, VLIM2) \
  X(8, VL_Ch) \
  X(9, DERIV) \
  X(10, VX) \
  X(11, DVX) \
  X(12, VALX) \
  X(13, SVALX) \
  X(14, RJAC) \
  X(15, TANN) \
  X(16, TANN2) \
  X(17, HSS) \
  X(18, DERSTO) \
  X(19, SOLUC) \
  X(20, SPEC_REF) \
  X(21, IREFS) \
  X(22, extraSXinfo) \
  X(23, WGHT) \
  X(24, MLT) \
  X(25, ICOD) \
  X(26, IHKL) \
  X(27, Code_ph) \
  X(28, FF) \
  X(29, FHASEN) \
  X(30, HALFL) \
  X(31, HALFG) \
  X(32, GAM) \
  X(33, GGI) \
  X(34, CCI) \
  X(35, ALFI) \
  X(36, BETI) \
  X(37, SL_I) \
  X(38, DL_I) \
  X(39, ASFA) \
  X(40, BSFA) \
  X(41, FOBS) \
  X(42, SIGM) \
  X(43, CORR) \
  X(44, REFS) \
  X(45, Mhv) \
  X(46, TXV) \
  X(47, Y) \
  X(48, VAR) \
  X(49, YC) \
  X(50, BK) \
  X(51, KR) \
  X(52, IWW)

// Calls f(a.<array>, b.<array>, ...) with the array of catalogue entry
// `index` of each set given (Refinement_Arrays when none is given).
template <class F, class... Sets>
decltype(auto) With_Model_Array(int index, F&& f, Sets&... sets) {
  if constexpr (sizeof...(Sets) == 0) {
    return With_Model_Array(index, std::forward<F>(f), Refinement_Arrays);
  } else {
    switch (index) {
#define QV_EDITOR_ARRAY_CASE(i, name) \
  case i:                            \
    return f(sets.name...);
      QV_EDITOR_MODEL_ARRAYS(QV_EDITOR_ARRAY_CASE)
#undef QV_EDITOR_ARRAY_CASE
      default: break;
    }
    assert(false && "no such array");
    return f(sets.IWW...);
  }
}

}  // namespace qv::editor_model
