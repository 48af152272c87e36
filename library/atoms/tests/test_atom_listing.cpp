// The atom-list listing: golden listings of layouts 0, 1 and 2 with u_ij,
// b_ij and beta atoms, with and without a cell; principal values against
// cctbx and numpy; a tensor that is not positive definite; the heading-only
// and empty cases, asterisks for values too wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/atoms/atom_listing.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::atoms;

namespace {

// listing() captures this unit and also prints to it, so both uses must name the same number or
// the captured text would be empty.
constexpr int Unit = 74;

cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type cell;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// Returns what Print_Atom_List writes to Unit as one string. A null cell stands for a listing
// without a cell. The status is checked inside the callback with EXPECT, so a bad status is
// reported and the text is still returned for comparison.
std::string listing(const Atom_Site_List_Type& list, int layout, const cell::Cell_Type* cell) {
  return runtime_test::Unit_Output(Unit, [&] { EXPECT_EQ(Print_Atom_List(list, layout, Unit, cell), runtime::Io_Ok); });
}

// Returns the stored listing, or a marker when it cannot be opened. The marker cannot equal a real
// listing, so a missing file fails the comparison.
std::string golden(const std::string& name, const std::string& actual) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  if (!in) {  // leave the actual listing beside the test's output for review
    std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/" + name) << actual;
    return "<missing " + name + ">";
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Three anisotropic atoms, one of each kind, an isotropic one and an
// inactive one with a long label.
Atom_Site_List_Type sample_atoms() {
  Atom_Site_List_Type list;
  Allocate_Atom_List(5, list);
  // One displacement tensor serves all three anisotropic atoms: Fe1 holds it as it is, O1 after
  // conversion to B and Mn2 after conversion to beta.
  const cell::Tensor6 u{0.012f, 0.018f, 0.025f, 0.003f, -0.004f, 0.002f};
  // The beta values depend on the cell. GoldenListings passes a cell with the same parameters; if
  // the two drift apart, Mn2 no longer describes the tensor u.
  const cell::Cell_Type mono = make_cell(5.1f, 6.2f, 7.3f, 90, 104.5f, 90);
  // Fills one record and returns a reference into list.Atoms, which stays valid because the array
  // is not resized after the allocation above. Fields not set here keep their defaults.
  auto set = [&](int i, const char* label, const char* chem, Vector3 x, float biso, float occ, int mult) -> Atom_Site_Type& {
    Atom_Site_Type& a = list.Atoms[static_cast<std::size_t>(i)];
    a.Label = label;
    a.Chem_Symbol = chem;
    a.X = x;
    a.Biso = biso;
    a.Occ = occ;
    a.Mult = mult;
    return a;
  };
  Atom_Site_Type& fe = set(0, "Fe1", "Fe", {0.1234f, 0.25f, 0.5f}, 0.52f, 1.0f, 4);
  fe.Thermal_Type = "aniso";
  fe.U_Type = "u_ij";
  fe.U = u;
  // The label is 20 characters long, so it overruns the 11 columns left before the symbol.
  // ColumnsOfTheAtomLines depends on this exact text.
  Atom_Site_Type& o = set(1, "O1_long_label_20char", "O", {0.3f, -0.1f, 0.75f}, 1.1f, 0.5f, 8);
  o.Thermal_Type = "aniso";
  o.U_Type = "b_ij";
  o.U = cell::Change_U_To_B(u);
  o.Info = "split site";
  Atom_Site_Type& mn = set(2, "Mn2", "Mn", {0, 0, 0}, 0.3f, 1.0f, 2);
  mn.Thermal_Type = "aniso";
  mn.U_Type = "beta";
  mn.U = cell::Change_U_To_Beta(u, mono);
  mn.Moment = 4.5f;
  mn.Charge = 2.0f;
  Atom_Site_Type& c = set(3, "C1", "C", {0.5f, 0.5f, 0.5f}, 2.0f, 1.0f, 2);
  c.U_Type = "u_ij";  // isotropic: never in the anisotropic table
  c.Active = false;
  set(4, "Wide", "H", {12345.678f, 0.0f, -99999.0f}, 1.0f, 1.0f, 1234567890);
  return list;
}

}  // namespace

TEST(AtomListing, GoldenListings) {
  const Atom_Site_List_Type list = sample_atoms();
  const cell::Cell_Type mono = make_cell(5.1f, 6.2f, 7.3f, 90, 104.5f, 90);
  const struct { int layout; bool with_cell; const char* file; } cases[] = {
      {0, true, "atom_listing_layout0_cell.txt"},
      {1, false, "atom_listing_layout1.txt"},
      {2, true, "atom_listing_layout2_cell.txt"},
  };
  for (const auto& c : cases) {
    const std::string out = listing(list, c.layout, c.with_cell ? &mono : nullptr);
    EXPECT_EQ(out, golden(c.file, out)) << c.file;
  }
}

TEST(AtomListing, ColumnsOfTheAtomLines) {
  const Atom_Site_List_Type list = sample_atoms();
  for (int layout : {0, 1}) {
    std::istringstream in(listing(list, layout, nullptr));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Returns the first line that begins with the given text, or an empty string when there is
    // none.
    const auto find = [&](std::string_view start) {
      for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) return l;
      return std::string();
    };
    // The long label keeps 11 characters: the symbol and the first number follow.
    const std::string o = find("    O1_long_lab");
    // Must stop the test here: substr(4, 11) on an empty line would throw instead of giving a
    // readable failure.
    ASSERT_FALSE(o.empty()) << layout;
    EXPECT_EQ(o.substr(4, 11), "O1_long_lab");
    // Four blanks and 11 label characters put the symbol at index 15. Its two columns cover label
    // characters 12 and 13, the "el" of "label".
    EXPECT_EQ(o.substr(15, 2), "O ");
    EXPECT_EQ(o.substr(17, 3), "_20");  // label characters 14 to 16 stay
    EXPECT_EQ(o.substr(20, 10), "    0.3000");
    const std::string c = find("    C1 ");
    ASSERT_FALSE(c.empty());
    if (layout == 1) {
      EXPECT_EQ(c[95], '-');  // column 96: inactive
      EXPECT_EQ(o[95], ' ');
    }
    // Values too wide for their fields print as asterisks.
    const std::string w = find("    Wide");
    // With the four decimals seen above, z = -99999 needs 11 characters, one more than a
    // ten-column field holds.
    EXPECT_NE(w.find("**********"), std::string::npos) << w;
    EXPECT_NE(w.find("*********"), std::string::npos) << w;
  }
}

// Each reference line holds six cell parameters, a separator, six tensor components, a separator
// and three principal values. The tensor is listed for a single atom and the numbers are read back
// from the printed text, so both the calculation and the columns are tested.
TEST(AtomListing, PrincipalValuesAgreeWithCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/atom_listing_reference.txt");
  ASSERT_TRUE(in);
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float p[6];
    cell::Tensor6 u{};
    double want[3];
    std::string bar;
    for (float& v : p) s >> v;
    s >> bar;
    for (float& v : u) s >> v;
    s >> bar >> want[0] >> want[1] >> want[2];
    ++cases;
    const cell::Cell_Type cell = make_cell(p[0], p[1], p[2], p[3], p[4], p[5]);
    Atom_Site_List_Type list;
    Allocate_Atom_List(1, list);
    list.Atoms[0].Label = "X1";
    list.Atoms[0].Thermal_Type = "aniso";
    list.Atoms[0].U_Type = "u_ij";
    list.Atoms[0].U = u;
    std::istringstream out(listing(list, 0, &cell));
    std::vector<double> got;
    double ueq = 0;
    for (std::string l; std::getline(out, l);) {
      // Axis lines are recognised by their run of dashes. The column heading has "U-Eigen" and is
      // skipped, since stod would throw on its text. The value stands in the ten columns from
      // index 15.
      if (l.find("U-Eigen") == std::string::npos && l.find("          ---") != std::string::npos)
        got.push_back(std::stod(l.substr(15, 10)));
      if (l.find("Uequiv(A**2): ") != std::string::npos) ueq = std::stod(l.substr(l.size() - 8));
    }
    // The loop below indexes got[0] to got[2], so a wrong count has to end the test first.
    ASSERT_EQ(got.size(), 3u) << line;
    // Makes the check independent of the order in which the axes are printed; the reference values
    // must therefore be in ascending order.
    std::sort(got.begin(), got.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << line;
    // Uequiv is the mean of the principal values. It is printed with four decimals, hence a wider
    // tolerance than for the axes, which have five.
    EXPECT_NEAR(ueq, (want[0] + want[1] + want[2]) / 3, 1e-4) << line;
    EXPECT_NEAR(ueq, cell::Calc_Ueq(u, cell), 1e-4) << line;
  }
  // Without this count, a reference file cut short or with no data lines would pass unnoticed.
  EXPECT_EQ(cases, 9);
}

TEST(AtomListing, NonPositiveDefiniteAndZeroTensors) {
  const cell::Cell_Type cubic = make_cell(10, 10, 10, 90, 90, 90);
  Atom_Site_List_Type list;
  Allocate_Atom_List(2, list);
  list.Atoms[0].Label = "Bad";
  list.Atoms[0].Thermal_Type = "aniso";
  list.Atoms[0].U_Type = "u_ij";
  // In a cubic cell the 12 component mixes axes 1 and 2 alone: they give 0.01 + 0.02 and 0.01 -
  // 0.02, and axis 3 keeps 0.01.
  list.Atoms[0].U = {0.01f, 0.01f, 0.01f, 0.02f, 0, 0};  // eigenvalues 0.03, 0.01, -0.01
  list.Atoms[1].Label = "Zero";
  list.Atoms[1].Thermal_Type = "aniso";
  list.Atoms[1].U_Type = "u_ij";
  const std::string out = listing(list, 0, &cubic);
  int notes = 0;
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    lines.push_back(l);
    if (l.find("   -> Matrix U non-positive definite!") != std::string::npos) {
      ++notes;
      EXPECT_EQ(l.substr(15, 10), "  -0.01000") << l;
      EXPECT_EQ(l.substr(25, 14), "          --- ") << l;
    }
  }
  // Bad has one negative principal value and Zero has three zeros, so a single note also proves
  // that a zero value does not count as negative.
  EXPECT_EQ(notes, 1);
  // Uequiv includes the negative value: (0.03 + 0.01 - 0.01) / 3.
  EXPECT_NE(out.find("               Isotropic temperature factor Uequiv(A**2):   0.0100\n"), std::string::npos) << out;
  // Bequiv is 8 pi^2 times Uequiv: 78.957 x 0.01 = 0.7896.
  EXPECT_NE(out.find("               Isotropic temperature factor Bequiv(A**2):   0.7896\n"), std::string::npos) << out;
  // The zero tensor diagonalises: three zero axes, Uequiv 0.
  EXPECT_NE(out.find("               Isotropic temperature factor Uequiv(A**2):   0.0000\n"), std::string::npos) << out;
}

TEST(AtomListing, EmptyNegativeAndUnknownTypes) {
  Atom_Site_List_Type list;
  Allocate_Atom_List(0, list);
  EXPECT_EQ(listing(list, 0, nullptr), "\n  => No atoms provided!\n\n");
  // A negative count is not treated as the empty list: the headings are printed instead of the "No
  // atoms provided" message, and no atom line follows.
  Allocate_Atom_List(-3, list);
  const std::string heading = "\n        Atoms information:\n        ------------------\n\n";
  EXPECT_EQ(listing(list, 0, nullptr),
            heading + "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult\n    " +
                std::string(75, '=') + "\n");
  // Layout 2 leaves out the table of positions, so without an anisotropic atom only the title
  // remains.
  EXPECT_EQ(listing(list, 2, nullptr), heading);
  // An "aniso" atom of another U_Type heads the table but lists nothing.
  Allocate_Atom_List(1, list);
  // Thermal_Type decides whether the anisotropic table is headed, while U_Type decides whether the
  // atom gets a line in it.
  list.Atoms[0].Thermal_Type = "aniso";
  list.Atoms[0].U_Type = "none";
  EXPECT_EQ(listing(list, 2, nullptr),
            heading + "\n\n    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23\n    " +
                std::string(85, '=') + "\n");
  // N_Atoms beyond the array: only the atoms held are listed.
  list.N_Atoms = 4;
  EXPECT_EQ(listing(list, 2, nullptr),
            heading + "\n\n    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23\n    " +
                std::string(85, '=') + "\n");
}
