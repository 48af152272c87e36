// A fill rule for the whole model: every element of every item, and every
// entry of the allocatable arrays, gets a value computed from (item, index,
// slot), so that after a move or a copy each entry can be checked against
// the value of the slot it came from, bit for bit. Reals include -0.0 and
// NaNs with payloads; texts are letters with some trailing blanks.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "editor/editor_model/editor_model.h"

namespace editor_model_test {

namespace em = qv::editor_model;

inline std::uint32_t rule(std::uint64_t item, std::uint64_t index) {
  std::uint64_t x = (item << 40) ^ index ^ 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>(x ^ (x >> 31));
}

// The bytes the rule gives element `e` of an item.
inline void rule_element(std::uint64_t item, const em::Model_Item& it, std::size_t e, std::byte* out) {
  const std::size_t n = static_cast<std::size_t>(it.element_bytes);
  switch (it.element) {
    case em::Element_Kind::Logical: {
      const bool b = (rule(item, e) & 1u) != 0;
      std::memcpy(out, &b, sizeof b);
      return;
    }
    case em::Element_Kind::Real: {
      std::uint32_t bits = rule(item, e);
      if (e % 7 == 3) bits = 0x80000000u;                          // -0.0
      if (e % 11 == 5) bits = 0x7FA00000u | (bits & 0x000FFFFFu);  // a NaN with a payload
      std::memcpy(out, &bits, 4);
      return;
    }
    case em::Element_Kind::Text:
      for (std::size_t c = 0; c < n; ++c) {
        const bool blank = e % 5 == 0 && c + 2 >= n;  // trailing blanks kept too
        out[c] = static_cast<std::byte>(blank ? ' ' : 'A' + rule(item, e * n + c) % 26);
      }
      return;
    case em::Element_Kind::Integer:
    case em::Element_Kind::Record:
      for (std::size_t w = 0; w * 4 < n; ++w) {
        const std::uint32_t bits = rule(item, e * ((n + 3) / 4) + w);
        std::memcpy(out + 4 * w, &bits, std::min<std::size_t>(4, n - 4 * w));
      }
      return;
  }
}

// Which slot the entries of slot s came from (identity by default).
using Slot_Map = std::function<int(int)>;
inline int same_slot(int s) { return s; }

// Records and text lines: distinct contents per phase slot.
inline void fill_phase_objects() {
  for (int k = 1; k <= em::Max_Phases; ++k) {
    auto& sg = em::Phase_Space_Group(k);
    sg = qv::symmetry::SpaceGroup_Type{};
    sg.Number = 100 + k;
    sg.Multiplicity = k;
    sg.Ops.resize(static_cast<std::size_t>(k));
    for (int j = 0; j < k; ++j) sg.Ops[static_cast<std::size_t>(j)].Translation[0] = 0.125f * static_cast<float>(k + j);
    sg.Op_Texts.assign(static_cast<std::size_t>(k), qv::runtime::Fixed_Text<50>("op of " + std::to_string(k)));
    auto& mg = em::Phase_Magnetic_Group(k);
    mg = qv::magnetic::Magnetic_Space_Group_Type{};
    mg.Shubnikov_Number = 200 + k;
    mg.Operator_Text.assign(static_cast<std::size_t>(k), "m" + std::to_string(k));
    auto& cell = em::Phase_Cell(k);
    cell = qv::cell::Cell_Type{};
    cell.Volume = 10.0f * static_cast<float>(k);
    auto& lines = em::Symmetry_Text_Lines.lines(k);
    lines.clear();
    for (int j = 1; j <= 2 + k; ++j) em::Symmetry_Text_Lines(j, k) = "line " + std::to_string(j) + " of " + std::to_string(k);
  }
}

inline void expect_phase_objects(const Slot_Map& phase_map, const std::string& what) {
  for (int k = 1; k <= em::Max_Phases; ++k) {
    const int src = phase_map(k);
    const auto& sg = em::Phase_Space_Group(k);
    EXPECT_EQ(sg.Number, 100 + src) << what << " phase " << k;
    ASSERT_EQ(sg.Ops.size(), static_cast<std::size_t>(src)) << what << " phase " << k;
    for (int j = 0; j < src; ++j) EXPECT_EQ(sg.Ops[static_cast<std::size_t>(j)].Translation[0], 0.125f * static_cast<float>(src + j));
    EXPECT_EQ(sg.Op_Texts.size(), static_cast<std::size_t>(src));
    EXPECT_EQ(em::Phase_Magnetic_Group(k).Shubnikov_Number, 200 + src) << what;
    EXPECT_EQ(em::Phase_Magnetic_Group(k).Operator_Text.size(), static_cast<std::size_t>(src)) << what;
    EXPECT_EQ(em::Phase_Cell(k).Volume, 10.0f * static_cast<float>(src)) << what;
    const auto& lines = em::Symmetry_Text_Lines.lines(k);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + src)) << what << " phase " << k;
    EXPECT_EQ(lines.back().trimmed(), "line " + std::to_string(2 + src) + " of " + std::to_string(src)) << what;
  }
}

// The tables made at run time, with a few rows, so that they move too.
inline void create_dynamic_tables() {
  em::Create_Spec_Ref_Hkl(3);
  em::Create_Laue_File_Names(2);
  em::Create_Vector_Mode_Table(4);
}

inline void fill_model() {
  create_dynamic_tables();
  const auto& items = em::Model_Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (!it.flat()) continue;
    const em::Item_Layout l = it.layout();
    for (std::size_t e = 0; e < l.count(); ++e) rule_element(i, it, e, l.base + e * l.element_bytes);
  }
  fill_phase_objects();
}

// Every element of every flat item holds the rule's value of the element
// its slots came from, as the maps say; the first few mismatches are named.
// Items named in `skip` (the counts a test set by hand) are left out.
inline void expect_model(const Slot_Map& pattern_map, const Slot_Map& phase_map, const Slot_Map& atom_map,
                         const std::string& what, const std::vector<std::string>& skip = {}) {
  const auto& items = em::Model_Items();
  int failures = 0;
  std::vector<std::byte> buffer;
  for (std::size_t i = 0; i < items.size() && failures < 5; ++i) {
    const auto& it = items[i];
    if (!it.flat() || std::find(skip.begin(), skip.end(), it.name) != skip.end()) continue;
    const em::Item_Layout l = it.layout();
    buffer.resize(l.element_bytes);
    std::byte* want = buffer.data();
    std::array<std::size_t, 4> stride{};
    std::size_t s = 1;
    for (int d = 0; d < l.rank; ++d) {
      stride[static_cast<std::size_t>(d)] = s;
      s *= static_cast<std::size_t>(l.extents[static_cast<std::size_t>(d)]);
    }
    auto remap = [&](std::size_t e, int dim, const Slot_Map& map) {
      if (dim < 0) return e;
      const std::size_t st = stride[static_cast<std::size_t>(dim)];
      const auto n = static_cast<std::size_t>(l.extents[static_cast<std::size_t>(dim)]);
      const int slot = static_cast<int>((e / st) % n) + 1;
      const int from = map(slot);
      return e + static_cast<std::size_t>(from - slot) * st;
    };
    for (std::size_t e = 0; e < l.count(); ++e) {
      std::size_t src = remap(e, it.pattern_dim, pattern_map);
      src = remap(src, it.phase_dim, phase_map);
      src = remap(src, it.atom_dim, atom_map);
      rule_element(i, it, src, want);
      if (std::memcmp(want, l.base + e * l.element_bytes, l.element_bytes) != 0) {
        ADD_FAILURE() << what << ": " << it.block << "." << it.name << " element " << e << " is not that of element "
                      << src;
        ++failures;
        break;  // one message an item
      }
    }
  }
  expect_phase_objects(phase_map, what);
}

// ---- The allocatable arrays -------------------------------------------

// Entry `row` (linear within the column) of column `col` of array `index`.
template <class T>
T array_rule(int index, std::size_t row, int col) {
  T v{};
  const std::uint32_t bits = rule(1000 + static_cast<std::uint64_t>(index), row * 8 + static_cast<std::uint64_t>(col));
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>) {
    std::memcpy(&v, &bits, 4);
  } else {
    unsigned char* p = reinterpret_cast<unsigned char*>(&v);
    for (std::size_t c = 0; c < sizeof(T); ++c) {
      p[c] = static_cast<unsigned char>('a' + rule(2000 + static_cast<std::uint64_t>(index), (row * 8 + col) * 64 + c) % 26);
    }
  }
  return v;
}

// Every column of the thirty arrays and WGHT by the rule.
inline void fill_pattern_arrays() {
  auto fill = [](int index) {
    em::With_Model_Array(index, [index](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      using T = typename A::value_type;
      if (!a.allocated() || a.size() == 0) return;
      const int cols = a.extent(A::rank);
      const std::size_t slice = a.size() / static_cast<std::size_t>(cols);
      for (int k = 1; k <= cols; ++k) {
        for (std::size_t r = 0; r < slice; ++r) a.data()[(k - 1) * slice + r] = array_rule<T>(index, r, k);
      }
    });
  };
  for (int index : em::Pattern_Array_Indices) fill(index);
  fill(em::WGHT_Index);
}

// Array `index` has `cols` columns and column k holds the rule's values of
// column map(k) (0: a new column, all zero bytes, or a new WGHT record).
inline void expect_pattern_array(int index, int cols, const Slot_Map& map, const std::string& what) {
  em::With_Model_Array(index, [&](auto& a) {
    using A = std::remove_reference_t<decltype(a)>;
    using T = typename A::value_type;
    ASSERT_TRUE(a.allocated()) << what;
    ASSERT_EQ(a.extent(A::rank), cols) << what << " " << em::Array_Catalogue[static_cast<std::size_t>(index)].name;
    const std::size_t slice = cols > 0 ? a.size() / static_cast<std::size_t>(cols) : 0;
    for (int k = 1; k <= cols; ++k) {
      const int from = map(k);
      for (std::size_t r = 0; r < slice; ++r) {
        const T want = from > 0 ? array_rule<T>(index, r, from) : T{};
        if (std::memcmp(&want, a.data() + (k - 1) * slice + r, sizeof(T)) != 0) {
          FAIL() << what << ": " << em::Array_Catalogue[static_cast<std::size_t>(index)].name << " column " << k
                 << " row " << r << " is not from column " << from;
        }
      }
    }
  });
}

}  // namespace editor_model_test
