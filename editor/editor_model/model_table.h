// One fixed-size table of the editor's model: a 1-based, column-major array
// of rank 1 to 4 (the first index varies fastest), allocated once on the heap
// with every element zero (texts blank), its indices asserted in the test
// build. The slot index of a table (pattern, phase or atom) is one of its
// dimensions; the model's item registry says which.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

template <int N>
using Text = runtime::Fixed_Text<N>;

// Lo is the lower bound of the first index (0 for the tables that count
// propagation vectors from 0); every other index starts at 1.
template <class T, int Lo, int... N>
class Model_Table_From {
  static_assert(sizeof...(N) >= 1 && sizeof...(N) <= 4);
  static_assert(std::is_trivially_copyable_v<T>, "slots are moved as bytes");

 public:
  using value_type = T;
  static constexpr int rank = sizeof...(N);
  static constexpr std::array<int, sizeof...(N)> extents{N...};
  static constexpr std::size_t count = (std::size_t{1} * ... * static_cast<std::size_t>(N));
  static constexpr int lower = Lo;

  Model_Table_From() : v_(new T[count]()) {}
  Model_Table_From(const Model_Table_From&) = delete;
  Model_Table_From& operator=(const Model_Table_From&) = delete;

  template <class... I>
    requires(sizeof...(I) == sizeof...(N) && (std::is_integral_v<I> && ...))
  T& operator()(I... i) {
    cleared_ = false;
    return v_[offset({static_cast<int>(i)...})];
  }
  template <class... I>
    requires(sizeof...(I) == sizeof...(N) && (std::is_integral_v<I> && ...))
  const T& operator()(I... i) const {
    return v_[offset({static_cast<int>(i)...})];
  }

  T* data() {
    cleared_ = false;
    return v_.get();
  }
  const T* data() const { return v_.get(); }
  static constexpr std::size_t size() { return count; }
  void fill(const T& x) {
    cleared_ = false;
    for (std::size_t k = 0; k < count; ++k) v_[k] = x;
  }
  // True while the table holds what the last clear left, untouched: no
  // element has been reached for writing since. The
  // model's reset passes over such tables. A pointer or reference to an
  // element taken before a reset is not to be written through after it.
  bool cleared() const { return cleared_; }
  void mark_cleared() { cleared_ = true; }

 private:
  static std::size_t offset(const std::array<int, sizeof...(N)>& idx) {
    std::size_t at = 0, stride = 1;
    for (std::size_t d = 0; d < idx.size(); ++d) {
      const int lo = d == 0 ? Lo : 1;
      assert(idx[d] >= lo && idx[d] < lo + extents[d]);
      at += static_cast<std::size_t>(idx[d] - lo) * stride;
      stride *= static_cast<std::size_t>(extents[d]);
    }
    return at;
  }

  std::unique_ptr<T[]> v_;
  bool cleared_ = false;
};

template <class T, int... N>
using Model_Table = Model_Table_From<T, 1, N...>;

// Which dimensions of a table are slot indices: 0-based, -1 for none, and
// Last_Dim for the last one whatever the table's rank.
constexpr int Last_Dim = -2;
struct Slot_Dims {
  int pattern = -1, phase = -1, atom = -1;
};
namespace slot_dims {
inline constexpr Slot_Dims Job_Wide{};
inline constexpr Slot_Dims Pattern_Last{Last_Dim, -1, -1};
inline constexpr Slot_Dims Phase_Last{-1, Last_Dim, -1};
inline constexpr Slot_Dims Atom_Last{-1, -1, Last_Dim};
inline constexpr Slot_Dims Phase_First{-1, 0, -1};
inline constexpr Slot_Dims Phase_First_Pattern_Last{Last_Dim, 0, -1};
inline constexpr Slot_Dims Phase_Second_Pattern_Last{Last_Dim, 1, -1};
inline constexpr Slot_Dims Atom_First_Pattern_Last{Last_Dim, -1, 0};
}  // namespace slot_dims

// Declares one member of a table block from its entry in the block's list:
// X(number, name, slot dims, element type, extents...). The number is the
// item's place in the per-pattern set that deleting and copying a pattern
// walk (0 for the other items); every item of a slot travels all the same.
#define QV_EDITOR_TABLE_MEMBER(num, name, dims, type, ...) Model_Table<type, __VA_ARGS__> name;

}  // namespace qv::editor_model
