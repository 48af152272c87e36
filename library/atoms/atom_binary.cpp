/*
 * Packs atom records into fixed little-endian blocks and unpacks them again.
 * Write_Atom_List_Binary sends the count and then one atom_block per atom; Read_Atom_List_Binary
 * takes the count and passes each block to read_block. The blocks carry no field tags, so
 * atom_block and read_block must go through the same fields in the same order and widths. A field
 * changed on one side alone shifts everything after it.
 */
#include "library/atoms/atom_binary.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/runtime/units.h"

namespace qv::atoms {

namespace {

// Appends all N characters, padding included, so the fields that follow keep fixed offsets
// whatever the text holds.
template <int N>
void put_text(std::string& buf, const runtime::Fixed_Text<N>& t) {
  buf.append(t.data(), N);
}
void put_logical(std::string& buf, bool v) { runtime::Put_Int32_LE(buf, v ? -1 : 0); }
template <std::size_t N>
void put_reals(std::string& buf, const std::array<float, N>& v) {
  for (float x : v) runtime::Put_Float32_LE(buf, x);
}
template <std::size_t N>
void put_ints(std::string& buf, const std::array<int, N>& v) {
  for (int x : v) runtime::Put_Int32_LE(buf, x);
}

std::string atom_block(const Atom_Site_Type& a) {
  std::string buf;
  // The widths appended below must add up to this constant: 26 bytes of text, 92 of numbers up to
  // Biso_Code, 9 of text, 432 of numbers and 40 for Info make 599. The reader takes exactly that
  // many bytes per atom.
  buf.reserve(Atom_Binary_Size);
  put_text(buf, a.Label);
  put_text(buf, a.Chem_Symbol);
  put_text(buf, a.Species);
  put_logical(buf, a.Active);
  runtime::Put_Int32_LE(buf, a.Z);
  runtime::Put_Int32_LE(buf, a.Mult);
  put_reals(buf, a.X);
  put_reals(buf, a.X_Sigma);
  put_reals(buf, a.X_Mult);
  put_ints(buf, a.X_Code);
  runtime::Put_Float32_LE(buf, a.Occ);
  runtime::Put_Float32_LE(buf, a.Occ_Sigma);
  runtime::Put_Float32_LE(buf, a.Occ_Mult);
  runtime::Put_Int32_LE(buf, a.Occ_Code);
  runtime::Put_Float32_LE(buf, a.Biso);
  runtime::Put_Float32_LE(buf, a.Biso_Sigma);
  runtime::Put_Float32_LE(buf, a.Biso_Mult);
  runtime::Put_Int32_LE(buf, a.Biso_Code);
  put_text(buf, a.U_Type);
  put_text(buf, a.Thermal_Type);
  put_reals(buf, a.U);
  put_reals(buf, a.U_Sigma);
  runtime::Put_Float32_LE(buf, a.U_Equiv);
  put_reals(buf, a.U_Mult);
  put_ints(buf, a.U_Code);
  runtime::Put_Float32_LE(buf, a.Charge);
  runtime::Put_Float32_LE(buf, a.Moment);
  put_ints(buf, a.Index);
  runtime::Put_Int32_LE(buf, a.N_Free);
  put_reals(buf, a.Free_Var);
  put_reals(buf, a.Free_Mult);
  put_ints(buf, a.Free_Code);
  put_text(buf, a.Info);
  return buf;
}

// A cursor over one block: each call decodes at p and moves p past the bytes it used, so the order
// of the calls is the layout. The block must hold a full Atom_Binary_Size bytes, because the
// cursor does not know where it ends.
struct Block_Reader {
  const unsigned char* p;
  template <int N>
  void text(runtime::Fixed_Text<N>& t) {
    std::copy_n(reinterpret_cast<const char*>(p), N, t.data());
    p += N;
  }
  int i32() {
    const int v = runtime::Get_Int32_LE(p);
    p += 4;
    return v;
  }
  float f32() {
    const float v = runtime::Get_Float32_LE(p);
    p += 4;
    return v;
  }
  // The bit test accepts both -1, as put_logical writes it, and 1.
  bool logical() { return (i32() & 1) != 0; }
  template <std::size_t N>
  void reals(std::array<float, N>& v) {
    for (float& x : v) x = f32();
  }
  template <std::size_t N>
  void ints(std::array<int, N>& v) {
    for (int& x : v) x = i32();
  }
};

void read_block(const unsigned char* block, Atom_Site_Type& a) {
  Block_Reader r{block};
  r.text(a.Label);
  r.text(a.Chem_Symbol);
  r.text(a.Species);
  a.Active = r.logical();
  a.Z = r.i32();
  a.Mult = r.i32();
  r.reals(a.X);
  r.reals(a.X_Sigma);
  r.reals(a.X_Mult);
  r.ints(a.X_Code);
  a.Occ = r.f32();
  a.Occ_Sigma = r.f32();
  a.Occ_Mult = r.f32();
  a.Occ_Code = r.i32();
  a.Biso = r.f32();
  a.Biso_Sigma = r.f32();
  a.Biso_Mult = r.f32();
  a.Biso_Code = r.i32();
  r.text(a.U_Type);
  r.text(a.Thermal_Type);
  r.reals(a.U);
  r.reals(a.U_Sigma);
  a.U_Equiv = r.f32();
  r.reals(a.U_Mult);
  r.ints(a.U_Code);
  a.Charge = r.f32();
  a.Moment = r.f32();
  r.ints(a.Index);
  a.N_Free = r.i32();
  r.reals(a.Free_Var);
  r.reals(a.Free_Mult);
  r.ints(a.Free_Code);
  r.text(a.Info);
}

// Records are allocated in blocks of this many as the atoms come in.
constexpr std::size_t read_block_atoms = 4096;

}  // namespace

int Write_Atom_List_Binary(const Atom_Site_List_Type& list, int unit) {
  std::string buf;
  runtime::Put_Int32_LE(buf, list.N_Atoms);
  int status = runtime::Write_Bytes(unit, buf.data(), buf.size());
  if (status != runtime::Io_Ok) return status;
  // Fills in for atoms beyond the array so that the block count matches the count already written:
  // with N_Atoms 5 and 3 records held, blocks 4 and 5 are defaults.
  const Atom_Site_Type blank;
  for (int i = 0; i < list.N_Atoms; ++i) {
    const Atom_Site_Type& a = i < static_cast<int>(list.Atoms.size()) ? list.Atoms[i] : blank;
    const std::string block = atom_block(a);
    status = runtime::Write_Bytes(unit, block.data(), block.size());
    if (status != runtime::Io_Ok) return status;
  }
  return runtime::Io_Ok;
}

void Read_Atom_List_Binary(Atom_Site_List_Type& list, int unit, bool& ok) {
  ok = true;
  unsigned char head[4];
  if (runtime::Read_Bytes(unit, head, sizeof head) != runtime::Io_Ok) {
    ok = false;
    return;
  }
  const int n = runtime::Get_Int32_LE(head);
  if (n == 0) {
    list.N_Atoms = 0;
    return;
  }
  if (n < 0) {
    ok = false;
    return;
  }
  // Set before any block is read and kept if one fails, so when ok comes back false this count can
  // exceed the atoms read. Loops should go through atom_count, which also looks at the array size.
  list.N_Atoms = n;
  // Dropping the old records makes every new one start from defaults; Wyckoff, which read_block
  // does not set, would otherwise keep an earlier atom's letter.
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
  const auto count = static_cast<std::size_t>(n);
  unsigned char block[Atom_Binary_Size];
  for (std::size_t i = 0; i < count; ++i) {
    // Adds 4096 records at first, then doubles, never going past the count: for 10000 atoms the
    // size goes 4096, 8192, 10000.
    if (i == list.Atoms.size())
      list.Atoms.resize(std::min(count, i + std::max(read_block_atoms, i)), Atom_Site_Type{});
    if (runtime::Read_Bytes(unit, block, sizeof block) != runtime::Io_Ok) {
      ok = false;
      return;
    }
    read_block(block, list.Atoms[i]);
  }
}

}  // namespace qv::atoms
