// Sorting: index sorts of integer and real keys, a counting sort of an index
// list, sorting and partitioning of text lists, and the exchange family.
// Uses: array views, fixed-length text, the math module's error state.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "library/math/math_core.h"
#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::math {

// Index quicksort (median of three, straight insertion for partitions of at
// most 7 elements, explicit stack of 50 entries): afterwards
// a(indx(1)) <= ... <= a(indx(n)); the keys are never moved and indx beyond n
// is untouched. Equal keys keep their index order only when n <= 7. Keys that
// are not numbers leave the order undefined but the sort still ends with a
// permutation.
// Failure contract: clears Math_Error_State on entry; a 26th pending
// partition (only past about 10^8 keys) sets " NSTACK too small in SORT" and
// returns with indx a permutation that is not fully ordered.
void SORT(lib::Vector_View<const int> a, int n, lib::Vector_View<int> indx);
void SORT(lib::Vector_View<const float> a, int n, lib::Vector_View<int> indx);

// sorted(1..n) = list(1..n) ordered by ascending keys(list(j)), stable (equal
// keys keep the order of list). A counting sort over the key range of the
// whole keys array; a range too wide to count in (compared with n and the
// size of keys) goes to a stable comparison sort, with the same result.
void Sort_Index_By_Keys(lib::Vector_View<const int> keys, int n, lib::Vector_View<const int> list,
                        lib::Vector_View<int> sorted);

// In-place quicksort of fixed-length texts (first element as pivot),
// comparing byte by byte on the character codes, so upper-case letters come
// before lower-case ones. The smaller part is sorted by recursion and the
// larger by iteration, so the depth stays below log2(n).
void Sort_Text_List(lib::Vector_View<std::string> list);
template <int N>
void Sort_Text_List(lib::Vector_View<runtime::Fixed_Text<N>> list);

// One partition step of that quicksort, pivot list(1): afterwards
// list(1..marker-1) <= pivot <= list(marker..n). An empty list gives marker 1.
void Partition_Text_List(lib::Vector_View<std::string> list, int& marker);
template <int N>
void Partition_Text_List(lib::Vector_View<runtime::Fixed_Text<N>> list, int& marker);

// Exchanges. Array members exchange all elements; the two arrays (and the
// mask) must have the same shape.
void Swap_Int(int& a, int& b);
void Swap_Int_Vector(lib::Vector_View<int> a, lib::Vector_View<int> b);
void Swap_Int_Matrix(lib::Matrix_View<int> a, lib::Matrix_View<int> b);
void Swap_Real(float& a, float& b);
void Swap_Real_Vector(lib::Vector_View<float> a, lib::Vector_View<float> b);
void Swap_Real_Matrix(lib::Matrix_View<float> a, lib::Matrix_View<float> b);
void Swap_Double(double& a, double& b);
void Swap_Double_Vector(lib::Vector_View<double> a, lib::Vector_View<double> b);
void Swap_Double_Matrix(lib::Matrix_View<double> a, lib::Matrix_View<double> b);
// Only where the mask is true.
void Swap_Masked(float& a, float& b, bool mask);
void Swap_Masked_Vector(lib::Vector_View<float> a, lib::Vector_View<float> b,
                        lib::Vector_View<const bool> mask);
void Swap_Masked_Matrix(lib::Matrix_View<float> a, lib::Matrix_View<float> b,
                        lib::Matrix_View<const bool> mask);

// ---- Implementation of the text-list templates -----------------------------

namespace detail {

inline std::string_view text_of(const std::string& s) { return s; }
template <int N>
std::string_view text_of(const runtime::Fixed_Text<N>& s) {
  return s.view();
}

// Hoare partition of list(lo..hi) about a copy of list(lo); returns the first
// index of the upper part.
template <class T>
int partition_texts(lib::Vector_View<T> list, int lo, int hi) {
  const T pivot = list(lo);
  const std::string_view p = text_of(pivot);
  int i = lo - 1, j = hi + 1;
  for (;;) {
    do --j;
    while (runtime::Text_Compare(text_of(list(j)), p) > 0);
    do ++i;
    while (runtime::Text_Compare(text_of(list(i)), p) < 0);
    if (i < j)
      std::swap(list(i), list(j));
    else
      break;
  }
  return i == j ? i + 1 : i;
}

template <class T>
void sort_texts(lib::Vector_View<T> list) {
  int lo = 1, hi = list.size();
  while (hi - lo >= 1) {
    const int mark = partition_texts(list, lo, hi);
    if (mark - lo <= hi - mark + 1) {
      if (mark - 1 > lo) sort_texts(list.section(lo, mark - 1));
      lo = mark;
    } else {
      if (hi > mark) sort_texts(list.section(mark, hi));
      hi = mark - 1;
    }
  }
}

}  // namespace detail

template <int N>
void Sort_Text_List(lib::Vector_View<runtime::Fixed_Text<N>> list) {
  detail::sort_texts(list);
}

template <int N>
void Partition_Text_List(lib::Vector_View<runtime::Fixed_Text<N>> list, int& marker) {
  marker = list.size() == 0 ? 1 : detail::partition_texts(list, 1, list.size());
}

}  // namespace math
