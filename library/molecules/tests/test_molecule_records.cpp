// Molecule records and their resets, the orientation matrix against scipy,
// the empirical formulas against the element table and periodictable, and
// the free-atom reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "library/molecules/formulas.h"
#include "library/molecules/free_atoms.h"
#include "library/molecules/molecule_records.h"
#include "library/molecules/orientation.h"
#include "library/structure/chem_tables.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::molecules;

// Checks the molecule library through small hand-made records and two reference data files read
// from the test data directory. Resets are tested by dirtying a record and shrinking it,
// orientation matrices and formula weights by comparison with reference values, and the free-atom
// reader by feeding it text through an in-memory unit. Small helpers turn calls with output
// arguments into returned values, so that a check fits in one expression. The tests share two
// pieces of global state, the element table and the molecules error state, and several checks
// depend on how the library leaves them after a call.
TEST(Molecule_Records, reset_empties_or_sizes_every_array) {
  Molecule_Record_Type m;
  EXPECT_EQ(m.Molecule_Name.view(), std::string(80, ' '));  // a new record has blank texts
  // The record is first made larger and filled with odd values, so that anything the later reset
  // to 5 atoms fails to clear shows up in the checks.
  Reset_Molecule(m, 12);
  m.Molecule_Name = "Old";
  m.Placed_In_Crystal = true;
  m.Centre = {1, 2, 3};
  m.S_Tensor(2, 3) = 4;
  atom(m.Atom_Label, 12) = "X12";
  atom(m.Atom_Aux_List_2, 12)[9] = 7;
  Reset_Molecule(m, 5);
  EXPECT_TRUE(Arrays_Consistent(m));
  EXPECT_EQ(m.N_Atoms, 5);
  EXPECT_EQ(m.Atom_Aux_List_2.size(), 5u);
  EXPECT_EQ(m.Molecule_Name, "");
  EXPECT_FALSE(m.Placed_In_Crystal);
  EXPECT_EQ(m.Centre, (Vector3{0, 0, 0}));
  EXPECT_EQ(m.S_Tensor(2, 3), 0.0f);
  EXPECT_EQ(atom(m.Atom_Label, 5).view(), std::string(20, ' '));
  EXPECT_EQ(atom(m.Atom_Type, 1).view(), std::string(4, ' '));
  // Zero and a negative count must both end as an empty record. The reset to 3 on each pass gives
  // the second reset something to remove.
  for (int n : {0, -3}) {
    Reset_Molecule(m, 3);
    Reset_Molecule(m, n);
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_TRUE(m.Atom_Connectivity.empty() && m.Atom_Label.empty() && Arrays_Consistent(m));
  }
  // Copies are deep, and an empty array stays empty in the copy.
  Reset_Molecule(m, 2);
  Molecule_Record_Type copy = m;
  atom(copy.Atom_Coords, 1)[0] = 9;
  EXPECT_EQ(atom(m.Atom_Coords, 1)[0], 0.0f);
  // Only one array is emptied, while the copy still holds two entries from before, so the
  // assignment has to shrink its target as well as fill it.
  m.Atom_Biso.clear();
  copy = m;
  EXPECT_TRUE(copy.Atom_Biso.empty());
  Reset_Molecules_Error();
  EXPECT_FALSE(Molecules_Error_State.flag);
}

TEST(Molecule_Records, crystal_reset_sets_molecules_then_free_atoms) {
  Molecular_Crystal_Record_Type c;
  // The first count is for free atoms and the second for molecules; the call with 3 alone, further
  // down, shows that a left-out molecule count means none.
  Reset_Molecular_Crystal(c, 0, 2);
  EXPECT_EQ(c.N_Molecules, 2);
  EXPECT_EQ(c.Molecules.size(), 2u);
  EXPECT_TRUE(c.Free_Atoms.empty());
  // One molecule gets atoms of its own, so the next reset has to drop a filled record and not just
  // blank ones.
  Reset_Molecule(c.Molecules[0], 4);
  Reset_Molecular_Crystal(c, 3);
  EXPECT_EQ(c.N_Molecules, 0);
  EXPECT_TRUE(c.Molecules.empty());
  ASSERT_EQ(c.Free_Atoms.size(), 3u);
  EXPECT_EQ(c.Free_Atoms[2].Info, "None");
  EXPECT_EQ(c.Free_Atoms[2].Thermal_Type, "isotr");
  EXPECT_EQ(c.Crystal_Cell.Lengths, (Vector3{0, 0, 0}));
}

namespace {

Matrix3 matrix_of(std::string_view code, float a, float b, float c) {
  Matrix3 m;
  Get_Orientation_Matrix(code, a, b, c, m);
  return m;
}

// Expansion along the first row. A value of +1 tells a proper rotation from a reflection, which
// would give -1.
double det(const Matrix3& m) {
  return static_cast<double>(m(1, 1)) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) -
         m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) + m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
}

}  // namespace

TEST(Orientation_Matrix, equals_scipy_for_a_thousand_triples) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/orientation_cases.txt");
  std::string line;
  int n = 0;
  double worst = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string code, bar;
    float a, b, c;
    double ref[9];
    // The word read into bar is the separator between the three angles and the nine reference
    // numbers.
    s >> code >> a >> b >> c >> bar;
    for (double& r : ref) s >> r;
    const Matrix3 m = matrix_of(code, a, b, c);
    // The reference is stored row by row: k = 5 gives row 5 / 3 + 1 = 2 and column 5 % 3 + 1 = 3.
    // Only the largest deviation over all cases is kept.
    for (int k = 0; k < 9; ++k) worst = std::max(worst, std::fabs(m(k / 3 + 1, k % 3 + 1) - ref[k]));
    EXPECT_NEAR(det(m), 1.0, 1e-6);
    ++n;
  }
  // Without this count a data file that fails to open would pass, since the loop would not run and
  // worst would stay 0.
  EXPECT_EQ(n, 1000);
  EXPECT_LT(worst, 2e-6);
  // The comparison is sharp: the Euler triples read as polar ones differ.
  std::istringstream s("E -337.352295 50.7151108 244.990814");
  std::string code;
  float a, b, c;
  s >> code >> a >> b >> c;
  EXPECT_GT(std::fabs(matrix_of("P", a, b, c)(1, 1) - matrix_of("E", a, b, c)(1, 1)), 0.1);
}

TEST(Orientation_Matrix, edge_cases) {
  for (const char* code : {"E", "P"}) {
    const Matrix3 m = matrix_of(code, 0, 0, 0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), i == j ? 1.0f : 0.0f, 1e-7) << code;
  }
  // The third column is (cos 30 sin 90, sin 30 sin 90, cos 90), so these angles isolate the roles
  // of the first two.
  const Matrix3 p = matrix_of("P", 30, 90, 0);
  EXPECT_NEAR(p(1, 3), 0.866025f, 1e-6);
  EXPECT_NEAR(p(2, 3), 0.5f, 1e-7);
  // The cosine of 90 degrees taken in double precision is 6.1e-17, not 0. A conversion to radians
  // in float would give about -4.4e-8 and fail here.
  EXPECT_FLOAT_EQ(p(3, 3), 6.123234e-17f);
  // Euler angles equal polar ones with 90 added to the first and taken from the third: 12 + 90 =
  // 102 and 56 - 90 = -34.
  const Matrix3 e = matrix_of("E", 12, 34, 56), q = matrix_of("P", 102, 34, -34), lower = matrix_of("e", 12, 34, 56);
  const Matrix3 polar = matrix_of("P", 12, 34, 56);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(e(i, j), q(i, j), 1e-6);
      EXPECT_EQ(lower(i, j), polar(i, j));  // a lower-case e is polar
    }
}

namespace {

// Maps each formula to its reference weight, skipping the separator word. A missing file yields an
// empty map, which the count check in the formula test turns into a failure.
std::map<std::string, double> reference_masses() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/formula_cases.txt");
  std::map<std::string, double> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string f, bar;
    double w;
    s >> f >> bar >> w;
    out[f] = w;
  }
  return out;
}

// Sets nothing but Chem_Symbol; the other fields stay as Allocate_Atom_List leaves them.
atoms::Atom_Site_List_Type list_of(std::initializer_list<const char*> symbols) {
  atoms::Atom_Site_List_Type l;
  atoms::Allocate_Atom_List(static_cast<int>(symbols.size()), l);
  int i = 0;
  for (const char* s : symbols) l.Atoms[static_cast<std::size_t>(i++)].Chem_Symbol = s;
  return l;
}

// Sets up the table itself because a formula calculation frees it on return. The symbol must be
// given with its padding, as in "C ", and an unknown one yields -1.
float table_weight(const char* symbol) {
  chem_tables::Set_Element_Table();
  for (const auto& e : chem_tables::Element_Table)
    if (e.Symbol == symbol) return e.Atomic_Weight;
  return -1.0f;
}

}  // namespace

TEST(Formulas, atom_lists_give_the_formula_and_weight) {
  const auto masses = reference_masses();
  struct Case {
    std::initializer_list<const char*> symbols;
    const char* formula;
  };
  // Besides plain counts, the cases cover three spellings of iron merging into Fe3, unknown
  // symbols adding nothing, and an input starting with Cl whose formula still follows the table's
  // order.
  const Case cases[] = {
      {{"C", "H", "O", "H", "C", "H", "O", "H", "C", "H", "O", "H", "C", "H", "O", "H", "C", "H", "O", "H", "C", "H",
        "O", "H"},
       "H12C6O6"},
      {{"Na", "Cl"}, "Na1Cl1"},
      {{"Fe", "FE", "fe", "**", "Xx"}, "Fe3"},
      {{"Cl", "H", "Fe", "C", "H", "Cl", "C", "H", "H"}, "H4C2Cl2Fe1"},
      {{"O", "U", "O"}, "O2U1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    runtime::Fixed_Text<40> f;
    float w = -1;
    Calc_Formula_Atoms(list_of(c.symbols), f.ref(), &w);
    EXPECT_FALSE(chem_tables::Element_Table.allocated());  // set up and freed again
    EXPECT_EQ(f, c.formula);
    // Exactly the sum of count times the table's weight, in the table's order.
    float sum = 0;
    std::string rest = c.formula;
    chem_tables::Set_Element_Table();
    for (const auto& e : chem_tables::Element_Table) {
      std::string sym(e.Symbol.trimmed());
      // The table's second letter is lowered to match the formula text, as in CL to Cl.
      if (sym.size() == 2) sym[1] = static_cast<char>(std::tolower(sym[1]));
      const std::size_t at = rest.find(sym);
      // A hit followed by a lower-case letter belongs to a longer symbol: in Na1Cl1, C is found at
      // the start of Cl and skipped. Only the first hit is looked at, which suffices for these
      // formulas because C stands before Cl in H4C2Cl2Fe1.
      if (at == std::string::npos || (at + sym.size() < rest.size() && std::islower(rest[at + sym.size()]))) continue;
      // The number parse stops at the next letter, so "12C6O6" gives 12. Adding in float and in
      // table order is what allows the exact comparison below.
      sum = sum + static_cast<float>(std::stoi(rest.substr(at + sym.size()))) * e.Atomic_Weight;
    }
    EXPECT_EQ(w, sum);
    ASSERT_TRUE(masses.count(c.formula));
    EXPECT_NEAR(w, masses.at(c.formula), 0.01);
    EXPECT_GT(std::fabs(w + 0.02 - masses.at(c.formula)), 0.01);  // the tolerance is sharp
  }
}

TEST(Formulas, sources_of_the_symbols_and_short_texts) {
  runtime::Fixed_Text<20> f;
  float w = -1;
  // The weight starts at -1, so the check for 0 proves that an empty list still writes it.
  Calc_Formula_Atoms(atoms::Atom_Site_List_Type{}, f.ref(), &w);
  EXPECT_EQ(f, "");
  EXPECT_EQ(w, 0.0f);
  Calc_Formula_Atoms(list_of({"**"}), f.ref(), &w);
  EXPECT_EQ(f, "");
  EXPECT_EQ(w, 0.0f);

  Molecule_Record_Type m;
  Reset_Molecule(m, 2);
  atom(m.Atom_Type, 1) = "C1";
  atom(m.Atom_Type, 2) = "O2-";
  // For a molecule the element is taken out of the type text, so C1 and O2- count as one C and one
  // O.
  Calc_Formula_Molecule(m, f.ref(), &w);
  EXPECT_EQ(f, "C1O1");
  EXPECT_FLOAT_EQ(w, table_weight("C ") + table_weight("O "));

  Molecular_Crystal_Record_Type c;
  Reset_Molecular_Crystal(c, 1, 2);
  c.Free_Atoms[0].Chem_Symbol = "Si";
  c.Molecules[1] = m;  // unplaced, counted all the same; C1 and O2 are no symbols
  Calc_Formula_Crystal(c, f.ref(), &w);
  EXPECT_EQ(f, "Si1");
  atom(c.Molecules[1].Atom_Type, 1) = "O   ";
  Calc_Formula_Crystal(c, f.ref(), &w);
  EXPECT_EQ(f, "O1Si1");

  runtime::Fixed_Text<4> shortf;
  atoms::Atom_Site_List_Type l = list_of({"C", "C", "C", "C", "C", "C"});
  // Six C and twelve H make 18 atoms; N_Atoms is set by hand below because growing the array does
  // not change it.
  for (int k = 0; k < 12; ++k) l.Atoms.push_back(l.Atoms[0]), l.Atoms.back().Chem_Symbol = "H";
  l.N_Atoms = 18;
  // The full text H12C6 has five characters and is cut to the four that fit. The weight argument
  // may be left out.
  Calc_Formula_Atoms(l, shortf.ref());
  EXPECT_EQ(shortf, "H12C");
}

namespace {

struct Free_Read {
  std::vector<atoms::Atom_Site_Type> atoms;
  // A start value that no case expects, so a reader that leaves the count unset is noticed.
  int n = -9;
  std::string message;
};

// The error state is not reset here. Cases that expect an empty message after a failed one
// therefore also check that the reader clears it.
Free_Read free_read(const std::string& text, std::vector<atoms::Atom_Site_Type> atoms = {}) {
  constexpr int Unit = 73;
  runtime::Connect_Unit_To_Memory(Unit, text);
  Free_Read r;
  r.atoms = std::move(atoms);
  Load_Free_Atoms(Unit, r.atoms, r.n);
  r.message = std::string(Molecules_Error_State.message.trimmed());
  runtime::Close_Unit(Unit);
  return r;
}

}  // namespace

TEST(Free_Atoms, the_block_and_its_defaults) {
  // The text mixes a lower-case keyword, a trailing comment, a comment line between an atom and
  // its code line, and a line after the last atom. The seven-character label is cut to six.
  const Free_Read r = free_read(
      "title line\n  atom 2 ! two\nCa12345 Fe3+ 0.1 0.2 0.3 vary\n! a comment\n11 21 31\n"
      "C1 C 0.5 0.5 0.5 1.2 0.5\nlater line\n");
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.n, 2);
  ASSERT_EQ(r.atoms.size(), 2u);
  EXPECT_EQ(r.atoms[0].Label, "Ca1234");
  EXPECT_EQ(r.atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(r.atoms[0].Biso, 0.0f);
  EXPECT_EQ(r.atoms[0].Occ, 1.0f);
  EXPECT_EQ(r.atoms[0].X_Mult, (Vector3{11, 21, 31}));
  EXPECT_EQ(r.atoms[0].Info, "None");  // new atoms get the record's defaults
  EXPECT_EQ(r.atoms[1].Biso, 1.2f);
  EXPECT_EQ(r.atoms[1].Occ, 0.5f);
  const Free_Read two = free_read("ATOM 1\nO1 O 0.1 0.2\n");
  // With only two coordinates given, neither is stored and the position stays at zero.
  EXPECT_EQ(two.atoms[0].X, (Vector3{0, 0, 0}));
  EXPECT_EQ(two.atoms[0].Occ, 1.0f);
}

TEST(Free_Atoms, failures_and_counts) {
  struct Case {
    const char* text;
    const char* message;
    int n;
    // The entries left in the array, which can be fewer than n: the count keeps the announced
    // number even when the atoms run out. With 2147483647 announced and one atom present, the
    // array must still end with one entry.
    std::size_t written;
  };
  const Case cases[] = {
      {"no keyword\n", "Atoms Information not found in file!", 0, 0},
      {"ATOM\n", "Number of Free atoms not found in file!", 0, 0},
      {"ATOM 2 3\n", "Number of Free atoms not found in file!", 0, 0},
      {"ATOM 0\nO1 O 1 1 1\n", "", 0, 0},
      {"ATOM 3\nO1 O 0.1 0.2 0.3\n", "Free atoms Information was incomplete", 3, 1},
      {"ATOM 2147483647\nO1 O 0.1 0.2 0.3\n", "Free atoms Information was incomplete", 2147483647, 1},
      {"ATOM 1\nO1 O 0.1 0.2 0.3 VARY\n1 1 1 1\n", "Error reading the refinement codes of free atoms", 1, 1},
      {"ATOM 1\nO1 O 0.1 0.2 0.3 VARY\n1 1 1 1 1 1\n", "Error reading the refinement codes of free atoms", 1, 1},
      {"ATOM 1\nO1 O 0.1 0.2 0.3 VARY\n! only a comment\n", "Error reading the refinement codes of free atoms", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Free_Read r = free_read(c.text);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.n, c.n);
    EXPECT_EQ(r.atoms.size(), c.written);
    if (c.written) {
      EXPECT_FLOAT_EQ(r.atoms[0].X[2], 0.3f);
    }
  }
  // The two code-line messages differ only in their trailing blanks.
  EXPECT_EQ(free_read("ATOM 1\nO1 O 0 0 0 VARY\n1 1\n").message, "Error reading the refinement codes of free atoms");
  // Fields the block does not give keep their values; the array ends at n.
  std::vector<atoms::Atom_Site_Type> given(3);
  // Species has no place in the block's text, so its survival shows that an existing entry is
  // updated and not replaced by a new one.
  given[0].Species = "O2-";
  const Free_Read kept = free_read("ATOM 1\nO1 O 0 0 0\n", given);
  EXPECT_EQ(kept.atoms.size(), 1u);
  EXPECT_EQ(kept.atoms[0].Species, "O2-");
}
