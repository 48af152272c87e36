#include "library/math/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using lib::Vector_View;

namespace {

// Plain loops, one assertion: a million gtest checks would cost seconds.
template <class K>
void expect_sorted_permutation(const std::vector<K>& a, const std::vector<int>& indx, int n) {
  std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
  int bad_index = 0, disorder = 0;
  for (int i = 0; i < n; ++i) {
    if (indx[i] < 1 || indx[i] > n) {
      bad_index = i + 1;
      break;
    }
    ++seen[indx[i]];
    if (i > 0 && !(a[indx[i - 1] - 1] <= a[indx[i] - 1]) && disorder == 0) disorder = i + 1;
  }
  ASSERT_EQ(bad_index, 0) << "index out of range at position " << bad_index;
  EXPECT_EQ(disorder, 0) << "keys decrease at position " << disorder;
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n) << "not a permutation";
}

}  // namespace

TEST(Sorting, SortOfAMillionKeysIsAnOrderedPermutation) {
  const int n = 1000000;
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> u(-1e6f, 1e6f);
  std::vector<float> a(n);
  for (float& x : a) x = u(gen);
  std::vector<int> indx(n + 3, -7);
  math::SORT(a, n, indx);
  EXPECT_FALSE(math::Math_Error_State.flag);
  expect_sorted_permutation(a, indx, n);
  EXPECT_EQ(indx[n], -7);  // beyond n untouched
  // Descending keys split off only a few elements per partition of this
  // median-of-three scheme; they must still sort in n log n time (a million
  // of them would otherwise take minutes).
  std::vector<float> down(n);
  for (int i = 0; i < n; ++i) down[i] = static_cast<float>(n - i);
  math::SORT(down, n, indx);
  expect_sorted_permutation(down, indx, n);
  EXPECT_EQ(indx[0], n);
  // Ascending, descending and all-equal integer inputs, and many ties.
  const int m = 100000;
  std::vector<int> asc(m), desc(m), same(m, 4), ties(m), ix(m);
  for (int i = 0; i < m; ++i) {
    asc[i] = i;
    desc[i] = m - i;
    ties[i] = static_cast<int>(gen() % 5);
  }
  for (const auto* keys : {&asc, &desc, &same, &ties}) {
    math::SORT(*keys, m, ix);
    expect_sorted_permutation(*keys, ix, m);
  }
}

TEST(Sorting, SortTiesAndSmallCases) {
  // Up to 7 keys: straight insertion, equal keys in index order.
  std::vector<int> k4 = {5, 3, 5, 1}, ix(8, 0);
  math::SORT(k4, 4, ix);
  EXPECT_EQ(std::vector<int>(ix.begin(), ix.begin() + 4), (std::vector<int>{4, 2, 1, 3}));
  // Eight equal keys: the order the partition exchanges leave.
  const std::vector<float> eq(8, 2.0f);
  math::SORT(eq, 8, ix);
  EXPECT_EQ(ix, (std::vector<int>{6, 4, 7, 1, 5, 2, 3, 8}));
  std::vector<int> one = {9}, i1 = {0};
  math::SORT(one, 1, i1);
  EXPECT_EQ(i1[0], 1);
  // n <= 0: indx untouched, and the error state cleared.
  lib::Set_Error(math::Math_Error_State, "earlier failure");
  std::vector<int> keep = {7, 7};
  math::SORT(one, 0, keep);
  EXPECT_EQ(keep, (std::vector<int>{7, 7}));
  EXPECT_FALSE(math::Math_Error_State.flag);
  EXPECT_TRUE(math::Math_Error_State.message.is_blank());
  // Keys that are not numbers: the sort ends with a permutation.
  std::vector<float> nan_keys(200);
  for (int i = 0; i < 200; ++i) nan_keys[i] = i % 3 == 0 ? NAN : static_cast<float>((i * 37) % 101);
  std::vector<int> in(200);
  math::SORT(nan_keys, 200, in);
  std::vector<int> sorted_in = in;
  std::sort(sorted_in.begin(), sorted_in.end());
  for (int i = 0; i < 200; ++i) EXPECT_EQ(sorted_in[i], i + 1);
}

// Counting sort against Python's stable sort, the wide-range fallback
// included; and hand-checked cases.
TEST(Sorting, SortIndexByKeysIsStable) {
  const test_data::Reference ref("misc.txt");
  for (const std::string id : {"sortkeys0", "sortkeys1", "sortkeys2", "sortkeys3", "sortkeys_wide"}) {
    std::vector<int> keys, list, want;
    for (double v : ref[id + ".keys"].v) keys.push_back(static_cast<int>(v));
    for (double v : ref[id + ".list"].v) list.push_back(static_cast<int>(v));
    for (double v : ref[id + ".sorted"].v) want.push_back(static_cast<int>(v));
    std::vector<int> got(list.size() + 1, -1);
    math::Sort_Index_By_Keys(keys, static_cast<int>(list.size()), list, got);
    EXPECT_EQ(std::vector<int>(got.begin(), got.end() - 1), want) << id;
    EXPECT_EQ(got.back(), -1) << id;
  }
  const std::vector<int> keys = {5, 3, 5, 1}, neg = {-2, 0, -7};
  std::vector<int> out(4);
  math::Sort_Index_By_Keys(keys, 4, std::vector<int>{1, 2, 3, 4}, out);
  EXPECT_EQ(out, (std::vector<int>{4, 2, 1, 3}));
  math::Sort_Index_By_Keys(keys, 2, std::vector<int>{3, 1}, out);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 1);
  math::Sort_Index_By_Keys(neg, 3, std::vector<int>{1, 2, 3}, out);
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 3), (std::vector<int>{3, 1, 2}));
}

TEST(Sorting, TextLists) {
  const struct {
    std::vector<std::string> in, want;
  } cases[] = {
      {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
      {{}, {}},
      {{"x"}, {"x"}},
      {{"Fe", "O ", "Fe", "Ca", "O ", "Fe"}, {"Ca", "Fe", "Fe", "Fe", "O ", "O "}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> l = c.in;
    math::Sort_Text_List(l);
    EXPECT_EQ(l, c.want);
  }
  // An ordered list (the first element is the worst pivot: n^2/2
  // comparisons) still sorts without deep recursion, and so does its
  // reverse; fixed-length texts take the same path.
  std::vector<runtime::Fixed_Text<6>> big;
  for (int i = 0; i < 4000; ++i) {
    std::string s = std::to_string(100000 + i);
    big.emplace_back(s);
  }
  std::reverse(big.begin(), big.end());
  math::Sort_Text_List(Vector_View<runtime::Fixed_Text<6>>(big.data(), static_cast<int>(big.size())));
  bool ordered = true;
  for (std::size_t i = 1; i < big.size(); ++i) ordered = ordered && runtime::Text_Compare(big[i - 1].view(), big[i].view()) < 0;
  EXPECT_TRUE(ordered);
  math::Sort_Text_List(Vector_View<runtime::Fixed_Text<6>>(big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(big.front().view(), "100000");

  const struct {
    std::vector<std::string> in, after;
    int marker;
  } parts[] = {
      {{"b", "a", "c"}, {"a", "b", "c"}, 2},
      {{"z"}, {"z"}, 2},
      {{"x", "x"}, {"x", "x"}, 2},
      {{"B", "a"}, {"B", "a"}, 2},
  };
  for (const auto& c : parts) {
    std::vector<std::string> l = c.in;
    int marker = 0;
    math::Partition_Text_List(l, marker);
    EXPECT_EQ(l, c.after);
    EXPECT_EQ(marker, c.marker) << c.in[0];
  }
}

TEST(Sorting, Exchanges) {
  int i = 1, j = 2;
  math::Swap_Int(i, j);
  EXPECT_EQ(i, 2);
  double x = 1.5, y = -2.5;
  math::Swap_Double(x, y);
  EXPECT_EQ(x, -2.5);
  std::vector<float> a = {1, 2, 3}, b = {4, 5, 6};
  math::Swap_Real_Vector(a, b);
  EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));
  bool mask[3] = {true, false, true};
  math::Swap_Masked_Vector(a, b, Vector_View<const bool>(mask, 3));
  EXPECT_EQ(a, (std::vector<float>{1, 5, 3}));
  EXPECT_EQ(b, (std::vector<float>{4, 2, 6}));
  int m1[2][2] = {{1, 2}, {3, 4}}, m2[2][2] = {{5, 6}, {7, 8}};
  math::Swap_Int_Matrix(m1, m2);
  EXPECT_EQ(m1[1][0], 7);
  EXPECT_EQ(m2[0][1], 2);
  float f1 = 1, f2 = 2;
  math::Swap_Masked(f1, f2, false);
  EXPECT_EQ(f1, 1.0f);
}
