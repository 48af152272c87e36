/*
 * Checks the life cycle of atom and magnetic atom lists, the matching of label pairs, and the
 * binary form of an atom list. For the binary form, rule_atom builds records whose numbers differ
 * from word to word, the writer's bytes are compared with a committed file, and same_record
 * compares what the reader returns. The list tests rest on N_Atoms and the size of Atoms being
 * separate: either can differ from the other, and the calls must cope with that. Units are closed
 * before their file is read by other means, because written bytes may still be buffered until
 * then.
 */
#include "library/atoms/atom_binary.h"
#include "library/atoms/atom_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/runtime/units.h"

using namespace qv;
using atoms::Atom_Site_List_Type;
using atoms::Atom_Site_Type;

namespace {

// Reads the whole file in binary mode, so no line-end translation alters the bytes. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The temporary stream is destroyed at the end of the statement, so
// the file is complete before a unit opens it.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Unformatted stream access puts no record markers in the file. The size check in the write test,
// four bytes plus the atom blocks, depends on that.
runtime::Open_Options stream_options(runtime::File_Status status, runtime::File_Action action) {
  runtime::Open_Options o;
  o.status = status;
  o.action = action;
  o.form = runtime::File_Form::Unformatted;
  o.access = runtime::File_Access::Stream;
  return o;
}

std::string out_path(const char* name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + name; }

// The field values of the committed two-atom file: numeric word q of atom k
// is 1000 k + q (integers) or 100 k + q / 4 (reals).
Atom_Site_Type rule_atom(int k) {
  Atom_Site_Type a;
  // Both lambdas below advance this one counter, so the order of the calls fixes every value. For
  // k = 1, Z is 1000, Mult is 1001 and X[0] is 100 + 2/4 = 100.5. Moving a call or adding one in
  // between shifts all later values away from the committed file.
  int q = 0;
  auto i = [&](int& v) { v = 1000 * k + q++; };
  auto r = [&](float& v) { v = 100.0f * k + static_cast<float>(q++) / 4.0f; };
  a.Label = k == 1 ? "Fe1_a" : "O2";
  a.Chem_Symbol = k == 1 ? "Fe" : "O";
  a.Species = k == 1 ? "Fe3+" : "O2-";
  a.Wyckoff = k == 1 ? "b" : "c";  // not stored
  a.Active = k == 1;
  i(a.Z);
  i(a.Mult);
  for (float& x : a.X) r(x);
  for (float& x : a.X_Sigma) r(x);
  for (float& x : a.X_Mult) r(x);
  for (int& x : a.X_Code) i(x);
  // The comma operator evaluates from left to right, so q advances in the written order here too.
  r(a.Occ), r(a.Occ_Sigma), r(a.Occ_Mult), i(a.Occ_Code);
  r(a.Biso), r(a.Biso_Sigma), r(a.Biso_Mult), i(a.Biso_Code);
  a.U_Type = k == 1 ? "u_ij" : "beta";
  a.Thermal_Type = k == 1 ? "aniso" : "isotr";
  for (float& x : a.U) r(x);
  for (float& x : a.U_Sigma) r(x);
  r(a.U_Equiv);
  for (float& x : a.U_Mult) r(x);
  for (int& x : a.U_Code) i(x);
  r(a.Charge), r(a.Moment);
  for (int& x : a.Index) i(x);
  i(a.N_Free);
  for (float& x : a.Free_Var) r(x);
  for (float& x : a.Free_Mult) r(x);
  for (int& x : a.Free_Code) i(x);
  a.Info = k == 1 ? "first atom" : "second atom, with a comment";
  return a;
}

// Leaves Wyckoff out, since the binary form does not hold it. Reals are compared exactly, which
// works because rule_atom uses multiples of a quarter that float represents without rounding. A
// field newly added to the binary form needs a comparison here, or its loss would go unseen.
bool same_record(const Atom_Site_Type& a, const Atom_Site_Type& b) {
  Atom_Site_Type x = a, y = b;
  x.Wyckoff = y.Wyckoff = ".";
  return x.Label == y.Label && x.Chem_Symbol == y.Chem_Symbol &&
         x.Species == y.Species && x.Active == y.Active && x.Z == y.Z && x.Mult == y.Mult && x.X == y.X &&
         x.X_Sigma == y.X_Sigma && x.X_Mult == y.X_Mult && x.X_Code == y.X_Code && x.Occ == y.Occ &&
         x.Occ_Sigma == y.Occ_Sigma && x.Occ_Mult == y.Occ_Mult && x.Occ_Code == y.Occ_Code && x.Biso == y.Biso &&
         x.Biso_Sigma == y.Biso_Sigma && x.Biso_Mult == y.Biso_Mult && x.Biso_Code == y.Biso_Code &&
         x.U_Type == y.U_Type && x.Thermal_Type == y.Thermal_Type && x.U == y.U && x.U_Sigma == y.U_Sigma &&
         x.U_Equiv == y.U_Equiv && x.U_Mult == y.U_Mult && x.U_Code == y.U_Code && x.Charge == y.Charge &&
         x.Moment == y.Moment && x.Index == y.Index && x.N_Free == y.N_Free && x.Free_Var == y.Free_Var &&
         x.Free_Mult == y.Free_Mult && x.Free_Code == y.Free_Code && x.Info == y.Info;
}

}  // namespace

TEST(AtomRecords, DefaultsAndLifeCycle) {
  Atom_Site_List_Type list;
  // Starts at a value other than 0 so that the check proves the call sets it.
  int ierr = 7;
  atoms::Allocate_Atom_List(3, list, &ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(list.Atoms.size(), 3u);
  const Atom_Site_Type& a = list.Atoms[2];
  EXPECT_EQ(a.Wyckoff, ".");
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.U_Type, "none");
  EXPECT_EQ(a.Thermal_Type, "isotr");
  EXPECT_EQ(a.Info, "None");
  EXPECT_TRUE(a.Label.is_blank());
  atoms::Magnetic_Atom_Type m;
  EXPECT_EQ(m.Mult, 1);
  EXPECT_TRUE(m.Info.is_blank());
  EXPECT_EQ(m.Chi_Type, "none");

  list.Atoms[0].Label = "Ca1";
  atoms::Allocate_Atom_List(5, list);  // discards what the list held
  EXPECT_TRUE(list.Atoms[0].Label.is_blank());
  // Freeing empties the array but leaves N_Atoms at 5, which is why a loop over the records should
  // be bounded by atom_count and not by N_Atoms.
  atoms::Free_Atom_List(list);
  EXPECT_EQ(list.N_Atoms, 5);
  EXPECT_TRUE(list.Atoms.empty());
  EXPECT_EQ(atoms::atom_count(list), 0);  // N_Atoms 5 but nothing to read

  // A negative count is kept as given in N_Atoms, with an empty array beside it.
  atoms::Allocate_Atom_List(-2, list);
  EXPECT_EQ(list.N_Atoms, -2);
  EXPECT_TRUE(list.Atoms.empty());

  // A copy is independent; an N_Atoms beyond the array copies what there is.
  Atom_Site_List_Type src, dst;
  atoms::Allocate_Atom_List(2, src);
  src.Atoms[1].Label = "O2";
  src.Atoms[1].Wyckoff = "d";
  atoms::Duplicate_Atom_List(src, dst);
  src.Atoms[1].Label = "changed";
  EXPECT_EQ(dst.N_Atoms, 2);
  EXPECT_EQ(dst.Atoms[1].Label, "O2");
  EXPECT_EQ(dst.Atoms[1].Wyckoff, "d");
  // The source now claims four atoms but holds two; the copy is sized by the claim.
  src.N_Atoms = 4;
  atoms::Duplicate_Atom_List(src, dst);
  EXPECT_EQ(dst.Atoms.size(), 4u);
  Atom_Site_List_Type empty;
  // Copying an empty list also clears the count left in the destination from the copy before.
  atoms::Duplicate_Atom_List(empty, dst);
  EXPECT_EQ(dst.N_Atoms, 0);

  atoms::Magnetic_Atom_List_Type ml;
  const float tesla = 2.5f;
  // The field is optional and passed by pointer. Giving one marks the list as field induced and
  // leaves the direction along the third axis.
  atoms::Allocate_MagAtom_List(2, ml, &tesla);
  EXPECT_TRUE(ml.Field_Induced);
  EXPECT_EQ(ml.Field_Tesla, 2.5f);
  EXPECT_EQ(ml.Field_Direction, (atoms::Vector3{0, 0, 1}));
  EXPECT_EQ(ml.Atoms.size(), 2u);
}

// The coefficient sets of a magnetic atom read as twelve zero entries until
// written; copies are deep, and entries keep their addresses.
TEST(AtomRecords, MagneticCoefficientSetsMadeOnWrite) {
  atoms::Magnetic_Atom_Type m;
  // Reads go through a const reference because indexing the non-const record has to return a
  // writable entry, which makes the storage.
  const atoms::Magnetic_Atom_Type& cm = m;
  EXPECT_EQ(cm.Rk[11], (atoms::Vector3{0, 0, 0}));
  EXPECT_EQ(cm.Coef_BasF[3][11], 0.0f);
  EXPECT_EQ(cm.Mphask_Code[5], 0);
  float sum = 0.0f;
  for (const auto& row : cm.Coef_BasF_Mult)
    for (float v : row) sum += v;
  EXPECT_EQ(sum, 0.0f);
  // Placed after the reads so that it proves indexing and iterating through the const reference
  // created nothing.
  EXPECT_FALSE(m.Rk.held() || m.Coef_BasF.held() || m.Mphask_Code.held() || m.Coef_BasF_Mult.held());

  m.Rk[2] = {1.0f, 2.0f, 3.0f};
  // Held across the write to entry 11 below: a later write must not move the storage, or
  // references kept by callers would dangle.
  atoms::Vector3* at = &m.Rk[2];
  m.Rk[11][0] = 4.0f;
  EXPECT_EQ(at, &m.Rk[2]);
  EXPECT_TRUE(m.Rk.held());
  // Each coefficient set has its own storage, so writing Rk leaves Ik unmade.
  EXPECT_FALSE(m.Ik.held());

  atoms::Magnetic_Atom_Type copy = m;
  copy.Rk[2][0] = -1.0f;
  EXPECT_EQ(m.Rk[2], (atoms::Vector3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(copy.Rk[11][0], 4.0f);
  // Copying a record does not make storage for a set that the source never wrote.
  EXPECT_FALSE(copy.Ik.held());

  copy = atoms::Magnetic_Atom_Type{};  // an unwritten field assigned empties it
  // Tested before copy.Rk is indexed, since copy is not const and indexing it can itself make the
  // storage.
  EXPECT_FALSE(copy.Rk.held());
  EXPECT_EQ(copy.Rk[2], (atoms::Vector3{0, 0, 0}));
  copy.Rk = m.Rk;
  EXPECT_TRUE(copy.Rk == m.Rk);
  atoms::Set_Vectors::Entries want{};
  want[2] = {1.0f, 2.0f, 3.0f};
  want[11] = {4.0f, 0.0f, 0.0f};
  EXPECT_TRUE(copy.Rk == want);

  // Iterating for writing reaches all twelve entries.
  int n = 0;
  // Numbers the entries from 1, so the last one must read 12 afterwards; iterating a non-const set
  // makes its storage first.
  for (auto& v : m.Ik) v[0] = static_cast<float>(++n);
  EXPECT_EQ(n, atoms::Max_Coef_Sets);
  EXPECT_EQ(cm.Ik[11][0], 12.0f);

  // A list of default records holds no coefficient storage.
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(3, list);
  for (const auto& a : list.Atoms) EXPECT_FALSE(a.Rk.held() || a.Coef_BasF.held());
}

TEST(AtomRecords, LabelPairs) {
  // Each label gives the part before its underscore, cut or padded to four characters: "Fe1_a"
  // gives "Fe1 ". A label without an underscore counts whole, "_x" gives four blanks and
  // "Oxygen12" is cut to "Oxyg".
  EXPECT_EQ(atoms::Get_Label_Pair("Fe1_a", "O2_b").view(), "Fe1 O2  ");
  EXPECT_EQ(atoms::Get_Label_Pair("Fe", "O").view(), "Fe  O   ");
  EXPECT_EQ(atoms::Get_Label_Pair("_x", "Oxygen12").view(), "    Oxyg");
  // The two labels may match the pair in either order, but both need an underscore. "O" matches
  // "OH" because the name only has to be a prefix. In the last case "Fe" starts at the sixth
  // character of the pair, one past the start of the second half, so it does not match.
  const struct {
    const char *l1, *l2, *pair;
    bool want;
  } cases[] = {{"O_1", "Fe_2", "Fe  O   ", true}, {"O_1", "Fe_2", "O   Fe  ", true},
               {"O_2", "Fe_1", "OH  Fe  ", true},  // prefix comparison
               {"O", "Fe_2", "O   Fe  ", false},   {"O_1", "Fe", "O   Fe  ", false},
               {"Cl_1", "Fe_2", "O   Fe  ", false}, {"Oxygen1_1", "Fe_2", "Oxyg Fe  ", false}};
  for (const auto& c : cases) EXPECT_EQ(atoms::Test_Label_Pair(c.l1, c.l2, c.pair), c.want) << c.l1 << " " << c.l2;
  // Long names: a pair made from two labels matches them.
  const auto p = atoms::Get_Label_Pair("Oxygen1_1", "Ferrum_2");
  EXPECT_TRUE(atoms::Test_Label_Pair("Oxygen1_1", "Ferrum_2", p.view()));
}

TEST(AtomBinary, WritesTheCommittedBytesAndReadsThemBack) {
  Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  list.Atoms[0] = rule_atom(1);
  list.Atoms[1] = rule_atom(2);
  const std::string path = out_path("atoms_two.bin");
  ASSERT_EQ(runtime::Open_Unit(41, path, stream_options(runtime::File_Status::Replace, runtime::File_Action::Write)),
            runtime::Io_Ok);
  EXPECT_EQ(atoms::Write_Atom_List_Binary(list, 41), runtime::Io_Ok);
  runtime::Close_Unit(41);
  const std::string bytes = slurp(path);
  // A four-byte count is followed by one block of fixed size per atom.
  EXPECT_EQ(bytes.size(), 4u + 2u * atoms::Atom_Binary_Size);
  EXPECT_TRUE(bytes == slurp(std::string(QV_TEST_DATA_DIR) + "/atom_list_two.bin"));

  Atom_Site_List_Type back;
  bool ok = false;
  ASSERT_EQ(runtime::Open_Unit(42, path, stream_options(runtime::File_Status::Old, runtime::File_Action::Read)),
            runtime::Io_Ok);
  atoms::Read_Atom_List_Binary(back, 42, ok);
  runtime::Close_Unit(42);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.N_Atoms, 2);
  for (int k = 0; k < 2; ++k) {
    // Wyckoff is not stored, so the reader leaves the default and not the "b" and "c" of
    // rule_atom.
    EXPECT_EQ(back.Atoms[k].Wyckoff, ".");
    EXPECT_TRUE(same_record(back.Atoms[k], list.Atoms[k])) << k;
  }
  // gfortran writes true as 1: the lowest bit decides.
  std::string one = bytes;
  // Active takes four bytes at offset 26 of an atom block, here behind the four-byte count. Bytes
  // 1, 0, 0, 0 are the little-endian integer 1.
  one[4 + 26] = 1;
  one[4 + 27] = one[4 + 28] = one[4 + 29] = 0;
  spit(path, one);
  runtime::Open_Unit(42, path, stream_options(runtime::File_Status::Old, runtime::File_Action::Read));
  atoms::Read_Atom_List_Binary(back, 42, ok);
  runtime::Close_Unit(42);
  EXPECT_TRUE(ok && back.Atoms[0].Active);
}

TEST(AtomBinary, RefusesBadCountsAndShortStreams) {
  const std::string good = slurp(std::string(QV_TEST_DATA_DIR) + "/atom_list_two.bin");
  auto count = [](int n) {
    std::string s;
    runtime::Put_Int32_LE(s, n);
    return s;
  };
  // n_atoms is the count expected in a list that held nine. Zero is accepted, and a negative or
  // incomplete count leaves the nine. A positive count is stored even when the atom blocks behind
  // it fall short, so after a failure N_Atoms does not describe the array.
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
    int n_atoms;
  } cases[] = {
      {"zero count keeps the array", count(0), true, 0},
      {"negative count", count(-5) + good.substr(4), false, 9},
      {"count beyond the stream", count(2147483647) + good.substr(4), false, 2147483647},
      {"short atom block", good.substr(0, 4 + 599 + 300), false, 2},
      {"no count", std::string("\x01\x00", 2), false, 9},
  };
  for (const auto& c : cases) {
    const std::string path = out_path("atoms_bad.bin");
    spit(path, c.bytes);
    Atom_Site_List_Type list;
    atoms::Allocate_Atom_List(9, list);
    list.Atoms[0].Label = "kept";
    // Starts as the opposite of the expected result, so the reader must set it in both outcomes.
    bool ok = !c.ok;
    ASSERT_EQ(runtime::Open_Unit(43, path, stream_options(runtime::File_Status::Old, runtime::File_Action::Read)),
              runtime::Io_Ok);
    atoms::Read_Atom_List_Binary(list, 43, ok);
    runtime::Close_Unit(43);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(list.N_Atoms, c.n_atoms) << c.what;
    EXPECT_LE(list.Atoms.size(), 9000u) << c.what;  // no allocation for the claimed count
    // In these cases no atom was read, so the array must still hold its old records, even where
    // N_Atoms became 0.
    if (c.n_atoms == 9 || c.n_atoms == 0) {
      EXPECT_EQ(list.Atoms[0].Label, "kept") << c.what;
    }
  }
}
