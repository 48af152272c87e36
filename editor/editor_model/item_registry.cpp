/*
 * Moves and clears pattern, phase or atom slots throughout the model by walking one list of item
 * descriptors. A flat item keeps a function that reports its storage, called anew for each
 * operation, so a table sized at run time is addressed where it is now; records with storage of
 * their own bring move and clear functions instead. Items without an index of the requested kind
 * are skipped. A move does not empty the slots it vacates, so a deletion needs Clear_Slot after
 * Move_Slots.
 */
#include "editor/editor_model/item_registry.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"

namespace qv::editor_model {

namespace {

template <class T>
struct is_text : std::false_type {};
template <int N>
struct is_text<runtime::Fixed_Text<N>> : std::true_type {};

// The kind is descriptive: clearing works from T itself. A type that matches none of the four
// tests, a double as much as a struct, is registered as Record.
template <class T>
constexpr Element_Kind element_of() {
  if constexpr (std::is_same_v<T, bool>) return Element_Kind::Logical;
  else if constexpr (std::is_same_v<T, int>) return Element_Kind::Integer;
  else if constexpr (std::is_same_v<T, float>) return Element_Kind::Real;
  else if constexpr (is_text<T>::value) return Element_Kind::Text;
  else return Element_Kind::Record;
}

// Value-initialised elements with their padding zero too, so that a cleared
// slot is the same bytes whichever contents it had.
template <class T>
void clear_as(std::byte* p, std::size_t n) {
  // A table without elements may have a null base, which must not reach memset.
  if (n == 0) return;
  std::memset(static_cast<void*>(p), 0, n * sizeof(T));
  // Zero bytes already are 0, 0.0f and false, but texts and records need their constructor for
  // blanks and defaults. The old elements' destructors are not run, so a type that owns memory
  // cannot be a flat item.
  if constexpr (!std::is_arithmetic_v<T>) {
    for (std::size_t k = 0; k < n; ++k) ::new (static_cast<void*>(p + k * sizeof(T))) T();
  }
}

// The lower bound Lo is dropped: slot arithmetic takes slot 1 as the first stored element.
// Item_Layout has room for four extents, which Basis_Real uses up, so a table of rank 5 would need
// a larger array there.
template <class T, int Lo, int... N>
Item_Layout layout_of(Model_Table_From<T, Lo, N...>& t) {
  Item_Layout l;
  l.base = reinterpret_cast<std::byte*>(t.data());
  l.element_bytes = sizeof(T);
  l.rank = static_cast<int>(sizeof...(N));
  const std::array<int, sizeof...(N)> e{N...};
  std::copy(e.begin(), e.end(), l.extents.begin());
  return l;
}

template <class T, int R>
Item_Layout layout_of(Dynamic_Table<T, R>& t) {
  Item_Layout l;
  l.base = reinterpret_cast<std::byte*>(t.data());
  l.element_bytes = sizeof(T);
  l.rank = R;
  std::copy(t.extents().begin(), t.extents().end(), l.extents.begin());
  return l;
}

// A single value becomes a table of rank 1 with one element, so count() gives 1 and Clear_Item
// needs no special case.
template <class T>
Item_Layout layout_of(T& scalar) {
  Item_Layout l;
  l.base = reinterpret_cast<std::byte*>(&scalar);
  l.element_bytes = sizeof(T);
  l.rank = 1;
  l.extents[0] = 1;
  return l;
}

// Last_Dim becomes the 0-based last index, 2 for a rank of 3; other values, -1 for none included,
// pass unchanged.
int resolve(int dim, int rank) { return dim == Last_Dim ? rank - 1 : dim; }

// T must be the table's element type, because clear_as<T> steps by sizeof(T) while the layout
// reports the table's own element size.
template <class T>
Model_Item flat_item(std::string_view block, std::string_view name, int number, Slot_Dims dims,
                     Item_Layout (*layout)()) {
  Model_Item it;
  it.block = block;
  it.name = name;
  it.number = number;
  it.element = element_of<T>();
  it.element_bytes = static_cast<int>(sizeof(T));
  // Only the rank is taken from this early call; extents and base may change later and are asked
  // for again at each use.
  const int rank = layout().rank;
  it.pattern_dim = resolve(dims.pattern, rank);
  it.phase_dim = resolve(dims.phase, rank);
  it.atom_dim = resolve(dims.atom, rank);
  it.layout = layout;
  it.clear_elements = &clear_as<T>;
  return it;
}

// Slots of a record array moved as flat items are: assignments in the order
// that reads each source before it is overwritten; a source that is not
// overwritten later is copied, one that is overwritten is moved from.
template <class Records>
void move_records(Records& r, int dst, int src, int count) {
  if (count <= 0 || dst == src) return;
  // Moving down runs upwards. With dst 1, src 2, count 3, slots 2 and 3 are moved from, since they
  // are refilled later, and slot 4 is copied because it lies outside the destination and must keep
  // its contents.
  if (dst < src) {
    for (int j = 0; j < count; ++j) {
      const int s = src + j, d = dst + j;
      if (s <= dst + count - 1) r(d) = std::move(r(s));
      else r(d) = r(s);
    }
  } else {
    // Moving up runs downwards. With dst 2, src 1, count 3, slot 3 goes to 4 and 2 to 3 by move,
    // then slot 1 is copied to 2 and stays intact.
    for (int j = count - 1; j >= 0; --j) {
      const int s = src + j, d = dst + j;
      if (s >= dst) r(d) = std::move(r(s));
      else r(d) = r(s);
    }
  }
}

template <class T>
Model_Item phase_record_item(std::string_view name, Phase_Records<T>& records) {
  // Lambdas stored as plain function pointers cannot capture, so the records are reached through
  // this static. There is one per T, set by the first call, so each record type can serve just one
  // item.
  static Phase_Records<T>* r = &records;
  Model_Item it;
  it.block = "Phase_Records";
  it.name = name;
  it.element = Element_Kind::Record;
  it.element_bytes = static_cast<int>(sizeof(T));
  it.phase_dim = 0;
  it.move_slots = [](Slot_Kind k, int dst, int src, int count) {
    if (k == Slot_Kind::Phase) move_records(*r, dst, src, count);
  };
  it.clear_slot = [](Slot_Kind k, int slot) {
    if (k == Slot_Kind::Phase) (*r)(slot) = T{};
  };
  it.clear_all = [] {
    for (int k = 1; k <= Max_Phases; ++k) (*r)(k) = T{};
  };
  return it;
}

// Gives the per-phase line vectors the call syntax that move_records expects.
struct Text_Lines_Of_Phase {
  std::vector<Symmetry_Text_Lines_Type::Line>& operator()(int phase) { return Symmetry_Text_Lines.lines(phase); }
};

Model_Item symmetry_text_item() {
  Model_Item it;
  it.block = "Phase_Tables";
  it.name = "Symmetry_Text_Lines";
  it.element = Element_Kind::Text;
  it.element_bytes = 256;
  it.phase_dim = 1;  // (line, phase)
  it.move_slots = [](Slot_Kind k, int dst, int src, int count) {
    Text_Lines_Of_Phase r;
    if (k == Slot_Kind::Phase) move_records(r, dst, src, count);
  };
  it.clear_slot = [](Slot_Kind k, int slot) {
    // Swapping with an empty vector also gives the memory back, which clear() would not promise.
    if (k == Slot_Kind::Phase) std::vector<Symmetry_Text_Lines_Type::Line>().swap(Symmetry_Text_Lines.lines(slot));
  };
  it.clear_all = [] {
    for (int k = 1; k <= Max_Phases; ++k) std::vector<Symmetry_Text_Lines_Type::Line>().swap(Symmetry_Text_Lines.lines(k));
  };
  return it;
}

std::vector<Model_Item> build_registry() {
  std::vector<Model_Item> items;

#define QV_REGISTER_SCALAR(name, type)                                                     \
  items.push_back(flat_item<type>("Job_Controls", #name, 0, slot_dims::Job_Wide,         \
                                  []() -> Item_Layout { return layout_of(Job_Controls.name); }));
  QV_EDITOR_JOB_CONTROLS(QV_REGISTER_SCALAR)
#undef QV_REGISTER_SCALAR

#define QV_REGISTER_TABLE(num, name, dims, type, ...)                        \
  items.push_back(flat_item<type>(QV_BLOCK_NAME, #name, num, dims,         \
                                  []() -> Item_Layout { return layout_of(QV_BLOCK.name); })); \
  items.back().cleared = [] { return QV_BLOCK.name.cleared(); };           \
  items.back().mark_cleared = [] { QV_BLOCK.name.mark_cleared(); };

#define QV_BLOCK Job_Tables
#define QV_BLOCK_NAME "Job_Tables"
  QV_EDITOR_JOB_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME

#define QV_BLOCK Pattern_Tables
#define QV_BLOCK_NAME "Pattern_Tables"
  QV_EDITOR_PATTERN_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME

#define QV_BLOCK IRF_Tables
#define QV_BLOCK_NAME "IRF_Tables"
  QV_EDITOR_IRF_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME

#define QV_BLOCK Phase_Pattern_Tables
#define QV_BLOCK_NAME "Phase_Pattern_Tables"
  QV_EDITOR_PHASE_PATTERN_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME

#define QV_BLOCK Phase_Tables
#define QV_BLOCK_NAME "Phase_Tables"
  QV_EDITOR_PHASE_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME

#define QV_BLOCK Atom_Tables
#define QV_BLOCK_NAME "Atom_Tables"
  QV_EDITOR_ATOM_TABLES(QV_REGISTER_TABLE)
#undef QV_BLOCK
#undef QV_BLOCK_NAME
#undef QV_REGISTER_TABLE

  items.push_back(flat_item<int>("Phase_Tables", "Prop_Vector_Used", 0, slot_dims::Phase_Last,
                                 []() -> Item_Layout { return layout_of(Phase_Tables.Prop_Vector_Used); }));
  items.push_back(symmetry_text_item());
  items.push_back(phase_record_item("Phase_Space_Group", Phase_Space_Group));
  items.push_back(phase_record_item("Phase_Magnetic_Group", Phase_Magnetic_Group));
  items.push_back(phase_record_item("Phase_Cell", Phase_Cell));
  // Dimensions are 0-based: the phase is the third index and the pattern the fourth.
  items.push_back(flat_item<int>("Dynamic_Tables", "Spec_Ref_Hkl", 0, Slot_Dims{3, 2, -1},
                                 []() -> Item_Layout { return layout_of(Spec_Ref_Hkl); }));
  items.push_back(flat_item<Text<80>>("Dynamic_Tables", "Laue_File_Names", 0, slot_dims::Pattern_Last,
                                      []() -> Item_Layout { return layout_of(Laue_File_Names); }));
  items.push_back(flat_item<Vector_Mode_Type>("Dynamic_Tables", "Vector_Mode_Table", 0, slot_dims::Phase_Last,
                                              []() -> Item_Layout { return layout_of(Vector_Mode_Table); }));
  items.push_back(flat_item<Vector_Mode_Type>("Dynamic_Tables", "Magnetic_Mode_Table", 0, slot_dims::Phase_Last,
                                              []() -> Item_Layout { return layout_of(Magnetic_Mode_Table); }));
  return items;
}

// The storage of dimension d: `inner` elements per slot, `n` slots, `outer`
// repetitions of that block.
struct Blocks {
  std::size_t inner = 1, n = 0, outer = 1;
};
// For extents 3 x 4 x 5 and d = 1 this gives inner 3, n 4, outer 5: a slot is 3 adjacent elements,
// repeated every 12 elements, 5 times.
Blocks blocks_of(const Item_Layout& l, int d) {
  Blocks b;
  for (int k = 0; k < l.rank; ++k) {
    const auto e = static_cast<std::size_t>(l.extents[static_cast<std::size_t>(k)]);
    if (k < d) b.inner *= e;
    else if (k == d) b.n = e;
    else b.outer *= e;
  }
  return b;
}

}  // namespace

// Built on first use and constant afterwards, so pointers from Find_Model_Item stay valid.
const std::vector<Model_Item>& Model_Items() {
  static const std::vector<Model_Item> items = build_registry();
  return items;
}

const Model_Item* Find_Model_Item(std::string_view block, std::string_view name) {
  for (const auto& it : Model_Items()) {
    if (it.block == block && it.name == name) return &it;
  }
  return nullptr;
}

void Move_Item_Slots(const Model_Item& item, Slot_Kind k, int dst, int src, int count) {
  const int d = item.dim_of(k);
  if (d < 0 || count <= 0 || dst == src) return;
  if (!item.flat()) {
    item.move_slots(k, dst, src, count);
    return;
  }
  const Item_Layout l = item.layout();
  // Must precede the assert: a table not yet made has no slots, and any slot number would fail
  // there.
  if (l.count() == 0) return;
  const Blocks b = blocks_of(l, d);
  assert(dst >= 1 && src >= 1 && static_cast<std::size_t>(std::max(dst, src) + count - 1) <= b.n);
  const std::size_t bytes = b.inner * l.element_bytes;
  for (std::size_t o = 0; o < b.outer; ++o) {
    std::byte* block = l.base + o * b.n * bytes;
    // Source and destination overlap when slots shift by one, hence memmove. In a 3 x 4 x 5 float
    // table, moving slot 3 to 2 of the middle index copies bytes 24-35 to 12-23 of each 48-byte
    // block.
    std::memmove(block + static_cast<std::size_t>(dst - 1) * bytes, block + static_cast<std::size_t>(src - 1) * bytes,
                 static_cast<std::size_t>(count) * bytes);
  }
}

void Clear_Item_Slot(const Model_Item& item, Slot_Kind k, int slot) {
  const int d = item.dim_of(k);
  if (d < 0) return;
  if (!item.flat()) {
    item.clear_slot(k, slot);
    return;
  }
  const Item_Layout l = item.layout();
  if (l.count() == 0) return;
  const Blocks b = blocks_of(l, d);
  assert(slot >= 1 && static_cast<std::size_t>(slot) <= b.n);
  const std::size_t bytes = b.inner * l.element_bytes;
  for (std::size_t o = 0; o < b.outer; ++o) {
    // The slot's elements are adjacent only within one block, so each outer repetition is cleared
    // separately.
    item.clear_elements(l.base + o * b.n * bytes + static_cast<std::size_t>(slot - 1) * bytes, b.inner);
  }
}

void Clear_Item(const Model_Item& item) {
  if (!item.flat()) {
    item.clear_all();
    return;
  }
  // A table untouched since its last clear is passed over.
  if (item.cleared != nullptr && item.cleared()) return;
  const Item_Layout l = item.layout();
  item.clear_elements(l.base, l.count());
  // Marked only after the elements are written, so the next Clear_Item can pass the table over.
  if (item.mark_cleared != nullptr) item.mark_cleared();
}

// The slot range must fit every item indexed by this kind, as each one asserts it against its own
// extent.
void Move_Slots(Slot_Kind k, int dst, int src, int count) {
  for (const auto& it : Model_Items()) Move_Item_Slots(it, k, dst, src, count);
}

void Clear_Slot(Slot_Kind k, int slot) {
  for (const auto& it : Model_Items()) Clear_Item_Slot(it, k, slot);
}

}  // namespace qv::editor_model
