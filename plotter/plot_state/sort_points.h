// The exchange sort that keeps the point tables ordered by abscissa, with
// one or two further columns moved along bit for bit.
// Uses: array views.
#pragma once
#include <utility>
#include <type_traits>

#include "library/core/views.h"

namespace qv::plot_state {

// Sorts a(1..n) ascending by exchange: for i = 1..n-1 and j = i+1..n, when
// a(i) > a(j) (strictly) the elements i and j of a, b and c are swapped, so
// equal keys are never exchanged with each other. Nothing happens for
// n < 2. b and c hold 4-byte items of any kind, moved bit for bit; any of
// the views may be a strided column of a table of records. n is cut to the
// shortest view.
namespace detail {
template <class B, class C>
void sort_points(lib::Vector_View<float> a, lib::Vector_View<B> b, int n, lib::Vector_View<C> c, bool with_c) {
  static_assert(sizeof(B) == 4 && std::is_trivially_copyable_v<B>, "4-byte items");
  static_assert(sizeof(C) == 4 && std::is_trivially_copyable_v<C>, "4-byte items");
  if (n > a.size()) n = a.size();
  if (n > b.size()) n = b.size();
  if (with_c && n > c.size()) n = c.size();
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (!(a(i) > a(j))) continue;
      std::swap(a(i), a(j));
      std::swap(b(i), b(j));
      if (with_c) std::swap(c(i), c(j));
    }
  }
}
}  // namespace detail

template <class B>
void Sort_Points(lib::Vector_View<float> a, lib::Vector_View<B> b, int n) {
  detail::sort_points<B, B>(a, b, n, lib::Vector_View<B>(), false);
}

// With the third array present.
template <class B, class C>
void Sort_Points(lib::Vector_View<float> a, lib::Vector_View<B> b, int n, lib::Vector_View<C> c) {
  detail::sort_points<B, C>(a, b, n, c, true);
}

}  // namespace qv::plot_state
