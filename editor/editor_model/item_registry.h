// The registry of the model's items: every fixed table, record and made
// table of Editor_Model_Tables (the allocatable arrays apart), with its
// element, its extents and which of its indices are pattern, phase or atom
// slots. The reset, the slot resets, the copies and the deletions walk it,
// so that no item is left behind when a slot moves.
// Uses: the tables of this folder.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

enum class Element_Kind : std::uint8_t { Integer, Real, Logical, Text, Record };
enum class Slot_Kind : std::uint8_t { Pattern, Phase, Atom };

// Where a flat item's elements are now: column-major, `extents` elements per
// dimension (the tables made at run time may have none).
struct Item_Layout {
  std::byte* base = nullptr;
  std::size_t element_bytes = 0;
  int rank = 0;
  std::array<int, 4> extents{};
  std::size_t count() const {
    std::size_t n = rank > 0 ? 1 : 0;
    for (int d = 0; d < rank; ++d) n *= static_cast<std::size_t>(extents[static_cast<std::size_t>(d)]);
    return n;
  }
};

struct Model_Item {
  std::string_view block;   // "Pattern_Tables", "Phase_Tables", ...
  std::string_view name;    // the member's name
  int number = 0;           // place in the fixed per-pattern set, 0 for the others
  Element_Kind element = Element_Kind::Integer;
  int element_bytes = 0;    // the length of a text
  int pattern_dim = -1, phase_dim = -1, atom_dim = -1;  // 0-based, -1 none
  // Flat items: the storage and the value-initialisation of n elements
  // (zero, false, blank, or a record's defaults).
  Item_Layout (*layout)() = nullptr;
  void (*clear_elements)(std::byte* p, std::size_t n) = nullptr;
  // Records with storage of their own (nullptr for flat items): moves with
  // the semantics of Move_Item_Slots, a slot and the whole item cleared.
  void (*move_slots)(Slot_Kind kind, int dst, int src, int count) = nullptr;
  void (*clear_slot)(Slot_Kind kind, int slot) = nullptr;
  void (*clear_all)() = nullptr;
  // Fixed tables: whether the table still holds what its last clear left
  // (Model_Table_From::cleared), and the mark set after a clear; nullptr
  // for the other items, which are cleared every time.
  bool (*cleared)() = nullptr;
  void (*mark_cleared)() = nullptr;

  bool flat() const { return layout != nullptr; }
  int dim_of(Slot_Kind k) const {
    return k == Slot_Kind::Pattern ? pattern_dim : k == Slot_Kind::Phase ? phase_dim : atom_dim;
  }
};

// Every item, block by block in declaration order.
const std::vector<Model_Item>& Model_Items();

// The item `name` of `block`, or nullptr.
const Model_Item* Find_Model_Item(std::string_view block, std::string_view name);

// Slots src .. src+count-1 of kind `k` become slots dst .. dst+count-1, as
// if every source entry were read before any destination entry is written;
// source slots outside the destination range keep their contents. Every
// other index runs over its whole extent. Slot numbers are 1-based and must
// lie within the item's extent (checked by assert).
void Move_Item_Slots(const Model_Item& item, Slot_Kind k, int dst, int src, int count);
// Slot `slot` of kind `k` value-initialised (zero, false, blank).
void Clear_Item_Slot(const Model_Item& item, Slot_Kind k, int slot);
// Every element value-initialised.
void Clear_Item(const Model_Item& item);

// The same over every item that has an index of kind `k`.
void Move_Slots(Slot_Kind k, int dst, int src, int count);
void Clear_Slot(Slot_Kind k, int slot);

}  // namespace qv::editor_model
