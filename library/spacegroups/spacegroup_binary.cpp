/*
 * Turns a space group into a flat byte string and back. The writer builds the whole string in
 * memory and hands it to the unit once, while the reader goes in stages, since the size of a later
 * block depends on a count found in an earlier one. Nothing in the stream tags a field, so both
 * functions must walk the same items in the same order and widths, and an item added to one must
 * be added to the other and to the byte constants.
 */
#include "library/spacegroups/spacegroup_binary.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "library/core/views.h"
#include "platform/runtime/units.h"

namespace qv::symmetry {

namespace {

using runtime::Get_Float32_LE;
using runtime::Get_Int32_LE;
using runtime::Put_Float32_LE;
using runtime::Put_Int32_LE;

// Bytes of items 1 to 12 (up to and including Num_Lattice_Points) and of
// items 14 to 20 (Bravais_Text to Num_Generators).
constexpr std::size_t Lead_Bytes = 168;
// Sums to 51 + 80 + 4 + 12 + 3 x 4. The assertion below checks only the total of the two parts, so
// an item moved across the split needs both constants changed by hand.
constexpr std::size_t Centre_Bytes = 159;
static_assert(Lead_Bytes + Centre_Bytes == SpaceGroup_Binary_Header_Bytes);

// Appends all N characters, trailing blanks included and with no length in front, so that the
// reader can step over the text by N alone.
template <int N>
void put_text(std::string& buf, const runtime::Fixed_Text<N>& t) {
  buf.append(t.data(), static_cast<std::size_t>(N));
}

void put_vector(std::string& buf, const math3d::Vector3<float>& v) {
  for (float x : v) Put_Float32_LE(buf, x);
}

// Reads bytes off a buffer filled by one Read_Bytes call.
struct Cursor {
  // Borrowed from the buffer and advanced by every read without a bounds check: the block must
  // have been read in full first. Each further read_exact replaces the contents and may move the
  // storage, so a new Cursor is needed after it.
  const unsigned char* p;
  std::int32_t int32() {
    const std::int32_t v = Get_Int32_LE(p);
    p += 4;
    return v;
  }
  float real() {
    const float v = Get_Float32_LE(p);
    p += 4;
    return v;
  }
  template <int N>
  void text(runtime::Fixed_Text<N>& t) {
    std::memcpy(t.data(), p, static_cast<std::size_t>(N));
    p += N;
  }
  void vector(math3d::Vector3<float>& v) {
    for (float& x : v) x = real();
  }
};

// Reads exactly n bytes into buf; false on any shortfall or unit error.
bool read_exact(int unit, std::string& buf, std::size_t n) {
  // The resize sets the length the byte count relies on. A request for 0 bytes, as for an orbit
  // without positions, succeeds without touching the unit.
  buf.resize(n);
  return n == 0 || runtime::Read_Bytes(unit, buf.data(), n) == runtime::Io_Ok;
}

const unsigned char* bytes(const std::string& buf) { return reinterpret_cast<const unsigned char*>(buf.data()); }

}  // namespace

int Write_SpaceGroup_Binary(const SpaceGroup_Type& group, int unit) {
  const SpaceGroup_Type& g = group;
  // The cut counts, not the record's own, go into the stream and drive the loops, so count and
  // data agree: Multiplicity 8 with only 6 operator texts stores 6 and then 6 operators.
  const int n = lib::cut_count(g.Num_Lattice_Points, g.Centring_Vectors.size());
  const int m = lib::cut_count(g.Multiplicity, std::min(g.Ops.size(), g.Op_Texts.size()));
  const int k = std::clamp(g.Wyckoff.Num_Orbits, 0, Max_Wyckoff_Orbits);

  std::string buf;
  // Covers everything but the orbits; the string grows by itself when there are some.
  buf.reserve(SpaceGroup_Binary_Header_Bytes + SpaceGroup_Binary_Vector_Bytes * static_cast<std::size_t>(n) +
              SpaceGroup_Binary_Op_Bytes * static_cast<std::size_t>(m) + SpaceGroup_Binary_Tail_Bytes);
  Put_Int32_LE(buf, g.Number);
  put_text(buf, g.HM_Symbol);
  put_text(buf, g.Hall_Symbol);
  put_text(buf, g.Crystal_System);
  put_text(buf, g.Laue_Class);
  put_text(buf, g.Point_Group);
  put_text(buf, g.Setting_Choice);
  put_text(buf, g.Setting_Type);
  Put_Int32_LE(buf, g.Hexagonal_Axes ? -1 : 0);  // true: all bits set
  put_text(buf, g.Bravais_Letter);
  put_text(buf, g.Lattice_Symbol);
  Put_Int32_LE(buf, n);
  for (int i = 0; i < n; ++i) put_vector(buf, g.Centring_Vectors[static_cast<std::size_t>(i)]);
  put_text(buf, g.Bravais_Text);
  put_text(buf, g.Centre_Text);
  Put_Int32_LE(buf, g.Centrosymmetry);
  put_vector(buf, g.Centre_Coord);
  Put_Int32_LE(buf, g.Num_Reduced_Ops);
  Put_Int32_LE(buf, m);
  Put_Int32_LE(buf, g.Num_Generators);
  for (int i = 0; i < m; ++i) {
    const Symmetry_Operator_Type& op = g.Ops[static_cast<std::size_t>(i)];
    for (const auto& column : op.Rotation.e)
      for (int x : column) Put_Int32_LE(buf, x);
    put_vector(buf, op.Translation);
    put_text(buf, g.Op_Texts[static_cast<std::size_t>(i)]);
  }
  for (const auto& limits : g.Asym_Unit)
    for (float x : limits) Put_Float32_LE(buf, x);
  Put_Int32_LE(buf, k);
  for (int j = 0; j < k; ++j) {
    const Wyckoff_Orbit_Type& orbit = g.Wyckoff.Orbits[static_cast<std::size_t>(j)];
    const int p = std::clamp(orbit.Num_Positions, 0, Max_Orbit_Positions);
    Put_Int32_LE(buf, p);
    put_text(buf, orbit.Representative);
    for (int i = 0; i < p; ++i) put_text(buf, orbit.Positions[static_cast<std::size_t>(i)]);
  }
  return runtime::Write_Bytes(unit, buf.data(), buf.size());
}

// `ok` is cleared first and set only on the last line, so every early return reports failure and
// leaves the fields read so far in `group`.
void Read_SpaceGroup_Binary(SpaceGroup_Type& group, int unit, bool& ok) {
  group = SpaceGroup_Type{};
  SpaceGroup_Type& g = group;
  ok = false;
  std::string buf;

  if (!read_exact(unit, buf, Lead_Bytes)) return;
  Cursor c{bytes(buf)};
  g.Number = c.int32();
  c.text(g.HM_Symbol);
  c.text(g.Hall_Symbol);
  c.text(g.Crystal_System);
  c.text(g.Laue_Class);
  c.text(g.Point_Group);
  c.text(g.Setting_Choice);
  c.text(g.Setting_Type);
  g.Hexagonal_Axes = (c.int32() & 1) != 0;  // the lowest bit: all bits set and 1 both read as true
  c.text(g.Bravais_Letter);
  c.text(g.Lattice_Symbol);
  g.Num_Lattice_Points = c.int32();
  const int n = g.Num_Lattice_Points;
  if (n < 0 || n > Max_Binary_Lattice_Points) return;

  g.Centring_Vectors.resize(static_cast<std::size_t>(n));
  // With n known, the vectors and the fixed items behind them come in one read: n = 4 asks for 4 x
  // 12 + 159 = 207 bytes.
  if (!read_exact(unit, buf, SpaceGroup_Binary_Vector_Bytes * static_cast<std::size_t>(n) + Centre_Bytes)) return;
  c = Cursor{bytes(buf)};
  for (auto& v : g.Centring_Vectors) c.vector(v);
  c.text(g.Bravais_Text);
  c.text(g.Centre_Text);
  g.Centrosymmetry = c.int32();
  c.vector(g.Centre_Coord);
  g.Num_Reduced_Ops = c.int32();
  g.Multiplicity = c.int32();
  g.Num_Generators = c.int32();
  const int m = g.Multiplicity;
  if (m < 0 || m > Max_Binary_Operators) return;

  g.Ops.resize(static_cast<std::size_t>(m));
  g.Op_Texts.resize(static_cast<std::size_t>(m));
  // One read per operator: when the stream ends early, the operators before the break are filled
  // and the rest keep their default values.
  for (int i = 0; i < m; ++i) {
    if (!read_exact(unit, buf, SpaceGroup_Binary_Op_Bytes)) return;
    c = Cursor{bytes(buf)};
    Symmetry_Operator_Type& op = g.Ops[static_cast<std::size_t>(i)];
    for (auto& column : op.Rotation.e)
      for (int& x : column) x = c.int32();
    c.vector(op.Translation);
    c.text(g.Op_Texts[static_cast<std::size_t>(i)]);
  }

  if (!read_exact(unit, buf, SpaceGroup_Binary_Tail_Bytes)) return;
  c = Cursor{bytes(buf)};
  for (auto& limits : g.Asym_Unit)
    for (float& x : limits) x = c.real();
  const int k = c.int32();
  if (k < 0 || k > Max_Wyckoff_Orbits) return;
  // Set before the orbits are read, so after a failure in the loop it can count orbits that were
  // never filled.
  g.Wyckoff.Num_Orbits = k;
  for (int j = 0; j < k; ++j) {
    Wyckoff_Orbit_Type& orbit = g.Wyckoff.Orbits[static_cast<std::size_t>(j)];
    if (!read_exact(unit, buf, SpaceGroup_Binary_Orbit_Bytes)) return;
    c = Cursor{bytes(buf)};
    const int p = c.int32();
    if (p < 0 || p > Max_Orbit_Positions) return;
    orbit.Num_Positions = p;
    // Not in the stream, so derived here: 2 lattice points and 4 positions give 8. The bounds on n
    // and p keep the product far from overflow.
    orbit.Multiplicity = n * p;
    c.text(orbit.Representative);
    if (!read_exact(unit, buf, SpaceGroup_Binary_Position_Bytes * static_cast<std::size_t>(p))) return;
    c = Cursor{bytes(buf)};
    for (int i = 0; i < p; ++i) c.text(orbit.Positions[static_cast<std::size_t>(i)]);
    for (int i = p; i < Max_Orbit_Positions; ++i) orbit.Positions[static_cast<std::size_t>(i)].blank();
  }
  ok = true;
}

}  // namespace qv::symmetry
