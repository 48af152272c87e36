/*
 * Builds one permutation from the positions of a block and applies it to each per-reflection array
 * in turn, so that an index keeps meaning the same reflection in all of them. The order is settled
 * before any array is touched, because REFS holds the key and is itself permuted. Nothing is
 * written when the block is empty, does not fit or is already in order.
 */
#include "refinement/reflections/sort_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::reflections {
namespace {

// Column `col` of pattern n of an R x N (or R x 6 x N) array, reordered as
// A(start + i) = copy(perm(i)).
template <class T>
void permute_column(T* column, const std::vector<int>& perm, std::vector<T>& buf) {
  const std::size_t count = perm.size();
  // A second buffer is needed because a direct copy would overwrite values still to be read; perm
  // {2, 0, 1} turns a b c into c a b.
  buf.resize(count);
  for (std::size_t i = 0; i < count; ++i) buf[i] = column[perm[i]];
  std::copy(buf.begin(), buf.end(), column);
}

template <class A>
void permute_array(A& a, int n, int start, const std::vector<int>& perm) {
  if (!a.allocated() || a.extent(1) < start + static_cast<int>(perm.size())) return;
  using T = typename A::value_type;
  std::vector<T> buf;
  if constexpr (A::rank == 2) {
    if (n > a.extent(2)) return;
    permute_column(&a(start + 1, n), perm, buf);
  } else {
    if (n > a.extent(3)) return;
    for (int c = 1; c <= a.extent(2); ++c) permute_column(&a(start + 1, c, n), perm, buf);
  }
}

}  // namespace

void Sort_Reflections(int n, int pass_limit, int p) {
  (void)pass_limit;
  auto& R = dimensions::Refinement_Arrays;
  const int nph = tables::Job_Controls.Nph;
  int start = 0, count = 0;
  if (p == 1000) {
    for (int j = 1; j <= nph; ++j) count += tables::Phase_Pattern_Tables(j, n).Nref;
  } else {
    // With counts 120, 0 and 200, phase 3 gives start 120 and count 200, while p = 1000 gives
    // start 0 and count 320.
    for (int j = 1; j < p; ++j) start += tables::Phase_Pattern_Tables(j, n).Nref;
    count = tables::Phase_Pattern_Tables(p, n).Nref;
  }
  if (count <= 0 || !R.REFS.allocated() || n > R.REFS.extent(3) || start + count > R.REFS.extent(1)) return;

  const float* key = &R.REFS(start + 1, 2, n);
  std::vector<int> perm(static_cast<std::size_t>(count));
  std::iota(perm.begin(), perm.end(), 0);
  std::stable_sort(perm.begin(), perm.end(), [key](int a, int b) {
    const float ka = key[a], kb = key[b];
    // With a plain ka < kb a NaN would be equivalent to every number, which breaks the strict weak
    // ordering std::stable_sort requires. Here it ranks above each number and level with another
    // NaN.
    return ka < kb || (!std::isnan(ka) && std::isnan(kb));
  });
  bool moved = false;
  for (int i = 0; i < count && !moved; ++i) moved = perm[static_cast<std::size_t>(i)] != i;
  if (!moved) return;

  permute_array(R.IREFS, n, start, perm);
  permute_array(R.REFS, n, start, perm);
  permute_array(R.MLT, n, start, perm);
  permute_array(R.IHKL, n, start, perm);
  permute_array(R.ICOD, n, start, perm);
  permute_array(R.GAM, n, start, perm);
  permute_array(R.HALFL, n, start, perm);
  permute_array(R.HALFG, n, start, perm);
  permute_array(R.SPEC_REF, n, start, perm);
  permute_array(R.CCI, n, start, perm);
  permute_array(R.GGI, n, start, perm);
  permute_array(R.SL_I, n, start, perm);
  permute_array(R.DL_I, n, start, perm);
  permute_array(R.ALFI, n, start, perm);
  permute_array(R.BETI, n, start, perm);
  permute_array(R.FF, n, start, perm);
  permute_array(R.CORR, n, start, perm);
  permute_array(R.ASFA, n, start, perm);
  permute_array(R.BSFA, n, start, perm);
  permute_array(R.FHASEN, n, start, perm);
}

}  // namespace qv::reflections
