/*
 * Keeps one magnetic-group database per thread and answers indexed queries on it. Allocating fills
 * the slot with empty group records, freeing empties it, and the accessors read it afresh at each
 * call. An accessor goes through a small lookup (group, operator, lattice vector, site or
 * position) that turns 1-based indices into a record pointer or nullptr, then picks a field or
 * returns 0 or a blank. Copying a database also moves its groups' views onto the copy's own
 * records. Text accessors return references, which hold no longer than the database they came
 * from.
 */
#include "library/magnetic/magnetic_database.h"

#include <cassert>
#include <type_traits>
#include <vector>

#include "library/magnetic/database_store.h"

namespace qv::magnetic {

namespace detail {

// Returned by reference so that callers can fill, replace or empty the slot. A null pointer is the
// sole mark of "not allocated"; no separate flag is kept.
std::unique_ptr<Magnetic_Group_Database_Type>& database_slot() {
  static thread_local std::unique_ptr<Magnetic_Group_Database_Type> db;
  return db;
}

// The default constructor leaves Groups empty, so the resize here is what lets group() index g - 1
// without looking at the vector's size. The slot is not touched: the caller decides when the new
// database takes its place.
std::unique_ptr<Magnetic_Group_Database_Type> new_database() {
  auto db = std::make_unique<Magnetic_Group_Database_Type>();
  db->Groups.resize(Magnetic_Groups_Count);
  return db;
}

void set_database_error(std::string_view message) {
  Magnetic_Database_Error_State.flag = true;
  Magnetic_Database_Error_State.message.assign(message);
}

}  // namespace detail

// The member copies duplicate the record blocks, but the copied spans in Groups still point into
// the blocks of `o` and would dangle once it is destroyed. The body therefore moves them over.
Magnetic_Group_Database_Type::Magnetic_Group_Database_Type(const Magnetic_Group_Database_Type& o)
    : Point_Operators(o.Point_Operators),
      Hex_Point_Operators(o.Hex_Point_Operators),
      Groups(o.Groups),
      BNS_Operators(o.BNS_Operators),
      OG_Operators(o.OG_Operators),
      BNS_Lattice(o.BNS_Lattice),
      OG_Lattice(o.OG_Lattice),
      Sites(o.Sites),
      BNS_Positions(o.BNS_Positions),
      OG_Positions(o.OG_Positions) {
  // the same places in the copy's blocks
  auto rebase = [](auto& view, const auto& mine, const auto& theirs) {
    // Only the start moves, the length stays: a view starting at record 40 of the source's second
    // block starts at record 40 of the copy's second block. Empty views are skipped, since they
    // have no record to look up.
    if (!view.empty()) view = {mine.rebase(view.data(), theirs), view.size()};
  };
  // `Groups` is the copy's own member, already filled by the initializer list. A span added to
  // Database_Group needs a line in this loop, or copies will go on viewing the source's records.
  for (Database_Group& grp : Groups) {
    rebase(grp.BNS_Operators, BNS_Operators, o.BNS_Operators);
    rebase(grp.OG_Operators, OG_Operators, o.OG_Operators);
    rebase(grp.BNS_Lattice, BNS_Lattice, o.BNS_Lattice);
    rebase(grp.OG_Lattice, OG_Lattice, o.OG_Lattice);
    rebase(grp.Sites, Sites, o.Sites);
    rebase(grp.BNS_Positions, BNS_Positions, o.BNS_Positions);
    rebase(grp.OG_Positions, OG_Positions, o.OG_Positions);
  }
}

Magnetic_Group_Database_Type& Magnetic_Group_Database_Type::operator=(const Magnetic_Group_Database_Type& o) {
  // The temporary is an rvalue, so this calls the move assignment and not this operator again.
  // Moving hands over whole blocks without relocating records, so the views rebased in the copy
  // constructor stay valid.
  if (this != &o) *this = Magnetic_Group_Database_Type(o);
  return *this;
}

// `s` counts from 1 but First counts from 0. First and Position_Count serve both settings; `og`
// changes only the list they are applied to.
std::span<const Database_Position> Site_Positions(const Database_Group& grp, int s, bool og) {
  if (s < 1 || s > static_cast<int>(grp.Sites.size())) return {};
  const Database_Site& st = grp.Sites[static_cast<std::size_t>(s - 1)];
  const auto& all = og ? grp.OG_Positions : grp.BNS_Positions;
  const auto first = static_cast<std::size_t>(st.First);
  const auto n = static_cast<std::size_t>(st.Position_Count);
  // Comparing with the room left avoids overflow in first + n: First 10 and count 4 in a list of
  // 12 gives 4 > 2, hence an empty result and not a shortened one. A negative value becomes huge
  // in the cast and is rejected too. An empty OG list ends here as well.
  if (first > all.size() || n > all.size() - first) return {};
  return std::span<const Database_Position>(all).subspan(first, n);
}

// The flag object holds no state and looks at the calling thread's slot at each test, so it cannot
// go stale.
Database_Allocated_Flag::operator bool() const { return detail::database_slot() != nullptr; }

const Magnetic_Group_Database_Type* Magnetic_Group_Database() { return detail::database_slot().get(); }

// A database already in the slot is kept with its contents, so calling this again does not reset
// loaded data.
void Allocate_Magnetic_Database() {
  auto& db = detail::database_slot();
  if (!db) db = detail::new_database();
}

// Pointers from Magnetic_Group_Database and references from the text accessors into this thread's
// database dangle after this call.
void Free_Magnetic_Database() { detail::database_slot().reset(); }

// ---- Accessors ------------------------------------------------------------------

namespace {

bool in(int i, int n) { return i >= 1 && i <= n; }

// Index i of a table of capacity n: false (and an assertion in test builds)
// beyond the capacity.
bool within(int i, int capacity) {
  // With NDEBUG the assertion vanishes, and the returned false is then what keeps callers from
  // indexing out of range.
  assert(in(i, capacity));
  return in(i, capacity);
}

// The index is tested before the slot, so a bad `g` asserts even when no database is allocated.
const Database_Group* group(int g) {
  if (!within(g, Magnetic_Groups_Count)) return nullptr;
  const auto* db = detail::database_slot().get();
  return db ? &db->Groups[static_cast<std::size_t>(g - 1)] : nullptr;
}

// Two limits apply: in a group with 3 lattice vectors and a capacity of 6, k = 5 quietly gives
// nullptr, while k = 7 asserts.
template <class T>
const T* entry(std::span<const T> v, int k, int capacity) {
  if (!within(k, capacity) || k > static_cast<int>(v.size())) return nullptr;
  return &v[static_cast<std::size_t>(k - 1)];
}

// The limit depends on the table: 30 is valid among the 48 cubic-type operators but asserts among
// the 24 hexagonal ones.
const Database_Point_Operator* point_operator(int i, bool hexagonal) {
  const int n = hexagonal ? Hex_Point_Operators_Count : Point_Operators_Count;
  if (!within(i, n)) return nullptr;
  const auto* db = detail::database_slot().get();
  if (!db) return nullptr;
  return hexagonal ? &db->Hex_Point_Operators[static_cast<std::size_t>(i - 1)]
                   : &db->Point_Operators[static_cast<std::size_t>(i - 1)];
}

// The matrix takes indices from 1 as they are, whereas component() below must subtract 1 for its
// std::array.
int element(const math3d::Matrix3<int>& m, int r, int c) { return within(r, 3) && within(c, 3) ? m(r, c) : 0; }
int component(const std::array<int, 3>& v, int i) { return within(i, 3) ? v[static_cast<std::size_t>(i - 1)] : 0; }

const Database_Operator* op(int k, int g, bool og) {
  const Database_Group* grp = group(g);
  return grp ? entry(og ? grp->OG_Operators : grp->BNS_Operators, k, Max_Database_Operators) : nullptr;
}

const Database_Vector* lattice(int k, int g, bool og) {
  const Database_Group* grp = group(g);
  return grp ? entry(og ? grp->OG_Lattice : grp->BNS_Lattice, k, Max_Database_Lattice_Vectors) : nullptr;
}

const Database_Site* site(int s, int g) {
  const Database_Group* grp = group(g);
  return grp ? entry(grp->Sites, s, Max_Wyckoff_Sites) : nullptr;
}

// A site beyond the group's count but within capacity yields an empty span, hence nullptr. The
// pointer outlives the local span because the span merely views the database's records.
const Database_Position* position(int j, int s, int g, bool og) {
  if (!within(j, Max_Wyckoff_Positions)) return nullptr;
  const Database_Group* grp = group(g);
  if (grp == nullptr || !within(s, Max_Wyckoff_Sites)) return nullptr;
  const auto positions = Site_Positions(*grp, s, og);
  return j <= static_cast<int>(positions.size()) ? &positions[static_cast<std::size_t>(j - 1)] : nullptr;
}

// The text accessors return references, so the blank needs static storage; a local one would be
// gone on return.
template <int N>
const runtime::Fixed_Text<N>& blank_text() {
  static const runtime::Fixed_Text<N> blank;
  return blank;
}

}  // namespace

const runtime::Fixed_Text<8>& Point_Operator_Symbol(int i) {
  const auto* p = point_operator(i, false);
  return p ? p->Symbol : blank_text<8>();
}
const runtime::Fixed_Text<10>& Point_Operator_Text(int i) {
  const auto* p = point_operator(i, false);
  return p ? p->Text : blank_text<10>();
}
int Point_Operator_Matrix(int r, int c, int i) {
  const auto* p = point_operator(i, false);
  return p ? element(p->Matrix, r, c) : 0;
}
const runtime::Fixed_Text<8>& Hex_Point_Operator_Symbol(int i) {
  const auto* p = point_operator(i, true);
  return p ? p->Symbol : blank_text<8>();
}
const runtime::Fixed_Text<10>& Hex_Point_Operator_Text(int i) {
  const auto* p = point_operator(i, true);
  return p ? p->Text : blank_text<10>();
}
int Hex_Point_Operator_Matrix(int r, int c, int i) {
  const auto* p = point_operator(i, true);
  return p ? element(p->Matrix, r, c) : 0;
}

const runtime::Fixed_Text<12>& BNS_Number(int g) {
  const auto* grp = group(g);
  return grp ? grp->BNS_Number : blank_text<12>();
}
// This array has two parts, so it is checked against 2 here and not through component(), which
// admits 3.
int BNS_Number_Parts(int i, int g) {
  const auto* grp = group(g);
  return grp && within(i, 2) ? grp->BNS_Number_Parts[static_cast<std::size_t>(i - 1)] : 0;
}
const runtime::Fixed_Text<14>& BNS_Symbol(int g) {
  const auto* grp = group(g);
  return grp ? grp->BNS_Symbol : blank_text<14>();
}
const runtime::Fixed_Text<12>& OG_Number(int g) {
  const auto* grp = group(g);
  return grp ? grp->OG_Number : blank_text<12>();
}
int OG_Number_Parts(int i, int g) {
  const auto* grp = group(g);
  return grp ? component(grp->OG_Number_Parts, i) : 0;
}
const runtime::Fixed_Text<14>& OG_Symbol(int g) {
  const auto* grp = group(g);
  return grp ? grp->OG_Symbol : blank_text<14>();
}
int Group_Type(int g) {
  const auto* grp = group(g);
  return grp ? grp->Group_Type : 0;
}
int BNS_OG_Matrix(int r, int c, int g) {
  const auto* grp = group(g);
  return grp ? element(grp->BNS_OG_Matrix, r, c) : 0;
}
int BNS_OG_Origin(int i, int g) {
  const auto* grp = group(g);
  return grp ? component(grp->BNS_OG_Origin, i) : 0;
}
// Reads 0 when the group cannot be reached, so test it before dividing; the other denominator
// accessors do the same.
int BNS_OG_Origin_Denominator(int g) {
  const auto* grp = group(g);
  return grp ? grp->BNS_OG_Origin_Denominator : 0;
}

// This is a stored number, while the lattice and site counts are the sizes of their views. The
// operator accessors limit k by the view, not by this value.
int Operator_Count(int g) {
  const auto* grp = group(g);
  return grp ? grp->Operator_Count : 0;
}
int BNS_Op_Point_Index(int k, int g) {
  const auto* o = op(k, g, false);
  return o ? o->Point_Index : 0;
}
// Gives a numerator: 1 here with a denominator of 2 means a shift of 1/2 along axis i.
int BNS_Op_Translation(int i, int k, int g) {
  const auto* o = op(k, g, false);
  return o ? component(o->Translation, i) : 0;
}
int BNS_Op_Translation_Denominator(int k, int g) {
  const auto* o = op(k, g, false);
  return o ? o->Denominator : 0;
}
int BNS_Op_Time_Inversion(int k, int g) {
  const auto* o = op(k, g, false);
  return o ? o->Time_Inversion : 0;
}
int BNS_Lattice_Count(int g) {
  const auto* grp = group(g);
  return grp ? static_cast<int>(grp->BNS_Lattice.size()) : 0;
}
int BNS_Lattice_Vector(int i, int k, int g) {
  const auto* v = lattice(k, g, false);
  return v ? component(v->Numerators, i) : 0;
}
int BNS_Lattice_Denominator(int k, int g) {
  const auto* v = lattice(k, g, false);
  return v ? v->Denominator : 0;
}

int Wyckoff_Site_Count(int g) {
  const auto* grp = group(g);
  return grp ? static_cast<int>(grp->Sites.size()) : 0;
}
int Wyckoff_Position_Count(int s, int g) {
  const auto* st = site(s, g);
  return st ? st->Position_Count : 0;
}
int Wyckoff_Multiplicity(int s, int g) {
  const auto* st = site(s, g);
  return st ? st->Multiplicity : 0;
}
char Wyckoff_Letter(int s, int g) {
  const auto* st = site(s, g);
  return st ? st->Letter : ' ';
}
// Coordinate i is row i of XYZ applied to (x, y, z) plus this offset over the denominator: row
// (-1, 0, 0), offset 1 and denominator 2 give -x + 1/2.
int BNS_Wyckoff_Offset(int i, int j, int s, int g) {
  const auto* p = position(j, s, g, false);
  return p ? component(p->Offset, i) : 0;
}
int BNS_Wyckoff_Denominator(int j, int s, int g) {
  const auto* p = position(j, s, g, false);
  return p ? p->Denominator : 0;
}
int BNS_Wyckoff_XYZ(int r, int c, int j, int s, int g) {
  const auto* p = position(j, s, g, false);
  return p ? element(p->XYZ, r, c) : 0;
}
int BNS_Wyckoff_Moment(int r, int c, int j, int s, int g) {
  const auto* p = position(j, s, g, false);
  return p ? element(p->Moment, r, c) : 0;
}

int OG_Op_Point_Index(int k, int g) {
  const auto* o = op(k, g, true);
  return o ? o->Point_Index : 0;
}
int OG_Op_Translation(int i, int k, int g) {
  const auto* o = op(k, g, true);
  return o ? component(o->Translation, i) : 0;
}
int OG_Op_Translation_Denominator(int k, int g) {
  const auto* o = op(k, g, true);
  return o ? o->Denominator : 0;
}
int OG_Op_Time_Inversion(int k, int g) {
  const auto* o = op(k, g, true);
  return o ? o->Time_Inversion : 0;
}
// Reads 0 for a group without OG records, where the other OG lookups likewise find nothing and
// read 0.
int OG_Lattice_Count(int g) {
  const auto* grp = group(g);
  return grp ? static_cast<int>(grp->OG_Lattice.size()) : 0;
}
int OG_Lattice_Vector(int i, int k, int g) {
  const auto* v = lattice(k, g, true);
  return v ? component(v->Numerators, i) : 0;
}
int OG_Lattice_Denominator(int k, int g) {
  const auto* v = lattice(k, g, true);
  return v ? v->Denominator : 0;
}
int OG_Wyckoff_Offset(int i, int j, int s, int g) {
  const auto* p = position(j, s, g, true);
  return p ? component(p->Offset, i) : 0;
}
int OG_Wyckoff_Denominator(int j, int s, int g) {
  const auto* p = position(j, s, g, true);
  return p ? p->Denominator : 0;
}
int OG_Wyckoff_XYZ(int r, int c, int j, int s, int g) {
  const auto* p = position(j, s, g, true);
  return p ? element(p->XYZ, r, c) : 0;
}
int OG_Wyckoff_Moment(int r, int c, int j, int s, int g) {
  const auto* p = position(j, s, g, true);
  return p ? element(p->Moment, r, c) : 0;
}

}  // namespace qv::magnetic
