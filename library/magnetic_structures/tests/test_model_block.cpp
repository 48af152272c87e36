// Magnetic-structure models: built from a magnetic group of the database
// and from a mag_structure block with the same operators, they list the
// same moments at every position of the cell, equal to numpy's application
// of spglib's operators; spherical components against numpy; the block
// reader's cases and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/tests/database_fixture.h"
#include "library/magnetic_structures/model_block.h"
#include "library/magnetic_structures/model_listing.h"
#include "library/magnetic_structures/tests/mcif_support.h"

using namespace qv;
using V3 = math3d::Vector3<float>;

namespace {

// One position x in fractions of the cell with its moment m. The reference file and the parsed
// listing both fill this type, so agree can compare them component by component.
struct Site {
  std::string label;
  V3 x{}, m{};
};
// The atoms are the input of a model; the sites are the positions and moments that its listing
// must then show.
struct Reference_Group {
  std::string bns;
  std::vector<Site> atoms, sites;
};
// The cell holds three lengths and then three angles. k is what the reader must store in Rk when a
// skp line gives sph as spherical components in that cell.
struct Sphere {
  float cell[6], sph[3];
  V3 k{};
};

// The first word of a line tells its kind, and lines with another first word are skipped. An atom
// or site line belongs to the last group line before it, so a group line must come first. The
// function returns void because ASSERT_TRUE needs that; a failure leaves only this function, and
// the callers check the sizes of the vectors before they use them.
void read_references(std::vector<Reference_Group>& groups, std::vector<Sphere>& spheres) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/model_references.txt");
  ASSERT_TRUE(in);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "group") {
      groups.emplace_back();
      s >> groups.back().bns;
    } else if (w == "atom" || w == "site") {
      Site t;
      s >> t.label >> t.x[0] >> t.x[1] >> t.x[2] >> t.m[0] >> t.m[1] >> t.m[2];
      (w == "atom" ? groups.back().atoms : groups.back().sites).push_back(t);
    } else if (w == "sphere") {
      Sphere p;
      for (float& c : p.cell) s >> c;
      for (float& c : p.sph) s >> c;
      s >> p.k[0] >> p.k[1] >> p.k[2];
      spheres.push_back(p);
    }
  }
}

// Knows the two groups of the reference file only: any number but 136.499 gives the second symbol,
// so a further group in the file needs its own case here.
const char* symbol_of(const std::string& bns) { return bns == "136.499" ? "P4_2'/mnm'" : "Pn'ma'"; }

// The positions and Fourier coefficient 1 of the primitive-cell listing.
std::vector<Site> listed_sites(const std::string& listing) {
  std::vector<Site> v;
  std::istringstream in(listing);
  std::string line;
  bool cell_part = false;
  while (std::getline(in, line)) {
    // Nothing is read before this heading, so atom lines printed earlier in the listing do not
    // count as sites.
    if (line.find("in the primitive cell") != std::string::npos) cell_part = true;
    if (!cell_part) continue;
    // The prefix is 10 characters long, so the label runs from column 10 up to the opening
    // parenthesis, less the blanks that pad it. The position follows the first colon of the line.
    if (line.rfind(" =>  Atom ", 0) == 0) {
      Site s;
      s.label = line.substr(10, line.find('(') - 10);
      while (!s.label.empty() && s.label.back() == ' ') s.label.pop_back();
      std::istringstream p(line.substr(line.find(':') + 1));
      p >> s.x[0] >> s.x[1] >> s.x[2];
      v.push_back(s);
    } else if (line.rfind("     Sk( 1) = 1/2 {(", 0) == 0 && !v.empty()) {
      // The prefix matched above has 20 characters and ends in "{(", so reading starts at the
      // first component of the real part. The values go to the last site read; a site with no such
      // line keeps a zero moment.
      std::istringstream p(line.substr(20));
      p >> v.back().m[0] >> v.back().m[1] >> v.back().m[2];
    }
  }
  return v;
}

bool same_position(const V3& a, const V3& b) {
  for (std::size_t c = 0; c < 3; ++c) {
    const float d = a[c] - b[c];
    // Positions that differ by whole cells are the same: 0.99995 against 0 gives d = 0.99995,
    // which is 0.00005 away from 1 and within the tolerance. The tolerance leaves room for the
    // rounded decimals of the listing.
    if (std::fabs(d - std::round(d)) > 2e-4f) return false;
  }
  return true;
}

// Every listed site carries numpy's moment at that position, and every
// site of the reference is listed.
::testing::AssertionResult agree(const std::vector<Site>& listed, const std::vector<Site>& ref) {
  // The search below goes only from the listed sites to the reference. Equal counts make it hold
  // the other way too, as long as no position is listed twice.
  if (listed.size() != ref.size())
    return ::testing::AssertionFailure() << listed.size() << " sites listed, " << ref.size() << " expected";
  for (const Site& s : listed) {
    bool found = false;
    for (const Site& r : ref) {
      if (r.label != s.label || !same_position(r.x, s.x)) continue;
      // The loop does not stop at the first match: if the reference held a position twice, the
      // moment would have to agree with both entries.
      found = true;
      for (std::size_t c = 0; c < 3; ++c)
        if (std::fabs(r.m[c] - s.m[c]) > 1e-4f)
          return ::testing::AssertionFailure() << s.label << " at " << s.x[0] << " " << s.x[1] << " " << s.x[2]
                                               << ": moment component " << c + 1 << " " << s.m[c] << " vs " << r.m[c];
    }
    if (!found) return ::testing::AssertionFailure() << s.label << ": position not in the reference";
  }
  return ::testing::AssertionSuccess();
}

// Builds by hand the list that the matom and skp lines of the block test give, with one
// coefficient set per atom and the moment as its real part. The species is the first two
// characters of the label, Fe1 giving Fe, so the labels must begin with a symbol of two letters.
atoms::Magnetic_Atom_List_Type atoms_of(const std::vector<Site>& sites) {
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(static_cast<int>(sites.size()), list);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    auto& a = list.Atoms[i];
    a.Label = sites[i].label;
    a.Species = sites[i].label.substr(0, 2);
    a.X = sites[i].x;
    a.Occ = 1.0f;
    a.N_Coef_Sets = 1;
    a.Imat[0] = 1;
    a.Rk[0] = sites[i].m;
  }
  return list;
}

std::string listing(const magnetic::Magnetic_Model_Type& m, const atoms::Magnetic_Atom_List_Type& a,
                    const magnetic::Magnetic_Domain_Set_Type* d = nullptr, const cell::Cell_Type* c = nullptr) {
  return mcif_support::unit_text(63, [&] { magnetic_structures::Print_Magnetic_Model(63, m, a, d, c); });
}

// Seven significant digits hide the binary tail of a float: 0.1f gives 0.1 and not 0.100000001.
// Reading the text back then gives the same float for values entered with few digits.
std::string number(float x) {
  std::ostringstream s;
  s.precision(7);
  s << x;
  return s.str();
}

// Gathers all that one call of the reader returns. first and last go in as the range of lines to
// search, 0 and 0 meaning the whole text, and come out as the lines of the block found.
struct Block {
  magnetic::Magnetic_Model_Type model;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic::Magnetic_Domain_Set_Type domains;
  magnetic::Shubnikov_Group_Type shubnikov;
  int first = 0, last = 0;
  bool ok = false;
  std::string message;
};

// Domains and Shubnikov group are passed as null unless asked for, since their presence changes
// what the reader does: with a Shubnikov group the block must have a shubnikov line, and without a
// domain set the domain lines are ignored. The error state is shared by all calls, so flag and
// message are copied at once, before another call can change them.
Block read_block(const std::string& text, bool with_domains = false, const cell::Cell_Type* cell = nullptr,
                 bool with_shubnikov = false) {
  Block b;
  magnetic_structures::Read_Magnetic_Model_Block(mcif_support::lines_of(text), b.first, b.last, b.model, b.atoms,
                                                 with_shubnikov ? &b.shubnikov : nullptr,
                                                 with_domains ? &b.domains : nullptr, cell);
  b.ok = !magnetic::Magnetic_Error_State.flag;
  b.message = std::string(magnetic::Magnetic_Error_State.message.trimmed());
  return b;
}

}  // namespace

TEST(MagneticModels, FromTheGroupAndFromTheBlockAgreeWithNumpy) {
  std::vector<Reference_Group> groups;
  std::vector<Sphere> spheres;
  read_references(groups, spheres);
  // Also stops the test when the reference file could not be opened, as the vectors are then
  // empty.
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_TRUE(db_fixture::load_committed());
  for (const auto& ref : groups) {
    magnetic::Magnetic_Space_Group_Type g;
    magnetic::Set_Magnetic_Group_From_Loaded_Database(symbol_of(ref.bns), "", g, std::nullopt, true);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << magnetic::Magnetic_Error_State.message.trimmed();
    magnetic::Magnetic_Model_Type model;
    magnetic::Set_Model_From_Magnetic_Group(g, "MC", model);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag);
    const auto list = atoms_of(ref.atoms);
    const std::string from_group = listing(model, list);
    EXPECT_TRUE(agree(listed_sites(from_group), ref.sites)) << ref.bns;
    // A perturbed reference is told apart.
    auto perturbed = ref.sites;
    // The shift of 0.01 is a hundred times the tolerance of agree, which shows that the comparison
    // can fail. It needs a group with at least four sites.
    perturbed[3].m[1] += 0.01f;
    EXPECT_FALSE(agree(listed_sites(from_group), perturbed));

    // The same operators as a block.
    std::string text = "mag_structure\nmagmod \"Using the magnetic cell\"\nlattice P\nkvect 0 0 0\n";
    // Only the reduced operators are written, each symm followed directly by its msym; the reader
    // has to work out the rest of the model.
    for (int i = 0; i < model.Reduced_Count; ++i)
      text += "symm " + std::string(model.Operator_Text[static_cast<std::size_t>(i)].trimmed()) + "\nmsym " +
              std::string(model.Moment_Operator_Text[static_cast<std::size_t>(i)][0].trimmed()) + "\n";
    // The numbers after the position are the thermal parameter and the occupancy. A skp line holds
    // the number of the coefficient set, the matrix number, three real parts, three imaginary
    // parts and a phase, so the moment fills the real parts and the other four are zero.
    for (const Site& a : ref.atoms)
      text += "matom " + a.label + " " + a.label.substr(0, 2) + " " + number(a.x[0]) + " " + number(a.x[1]) + " " +
              number(a.x[2]) + " 0.0 1.0\nskp 1 1 " + number(a.m[0]) + " " + number(a.m[1]) + " " + number(a.m[2]) +
              " 0 0 0 0\n";
    text += "end_mag\n";
    const Block b = read_block(text);
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(b.model.Model_Name.trimmed(), "using the magnetic cell");  // values are read in lower case
    // The name is the one field known to differ, because the reader lowers its case. With it
    // replaced, the two listings must be equal as whole strings.
    Block named = b;
    named.model.Model_Name = model.Model_Name;
    EXPECT_EQ(listing(named.model, named.atoms), from_group) << ref.bns;
  }
}

TEST(MagneticModels, SphericalComponentsAgreeWithNumpy) {
  std::vector<Reference_Group> groups;
  std::vector<Sphere> spheres;
  read_references(groups, spheres);
  ASSERT_EQ(spheres.size(), 3u);
  for (const Sphere& p : spheres) {
    cell::Cell_Type cell;
    cell::Set_Cell_Params({p.cell[0], p.cell[1], p.cell[2]}, {p.cell[3], p.cell[4], p.cell[5]}, cell);
    const std::string text = "mag_structure\nspherical\nmatom Fe1 Fe 0 0 0 0 1\nskp 1 1 " + number(p.sph[0]) + " " +
                             number(p.sph[1]) + " " + number(p.sph[2]) + " 0 0 0 0\nend_mag\n";
    const Block b = read_block(text, false, &cell);
    ASSERT_TRUE(b.ok) << b.message;
    const auto& a = b.atoms.Atoms[0];
    for (std::size_t c = 0; c < 3; ++c) {
      // Rk holds the converted components and Rk_Spher the values as given, so both are checked.
      EXPECT_NEAR(a.Rk[0][c], p.k[c], 2e-5f);
      EXPECT_FLOAT_EQ(a.Rk_Spher[0][c], p.sph[c]);
    }
    EXPECT_EQ(b.model.Moment_Frame.view(), "Spherical_Frame");
  }
}

TEST(MagneticModels, BlockSearch) {
  struct Case {
    std::string text;
    int first, last, want_first, want_last;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"mag_structure\nend_mag\n", 2, 1, 0, 0, false},
      {"x\nmag_structure\nmatom A Fe 0 0 0 0 1\n", 0, 0, 2, 0, false},
      {"mag_structure\nmagmod a\nMAG_STRUCTURE\n  matom A Fe 0 0 0 0 1\nend_mag\n", 0, 0, 3, 5, true},
      {"!mag_structure\nend_mag\n", 0, 0, 0, 2, false},
      {"junk\n", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Block b;
    // The range is set for each case here, which read_block cannot do, as it starts from 0 and 0
    // on every call.
    b.first = c.first;
    b.last = c.last;
    magnetic_structures::Read_Magnetic_Model_Block(mcif_support::lines_of(c.text), b.first, b.last, b.model, b.atoms);
    EXPECT_EQ(b.first, c.want_first) << c.text;
    EXPECT_EQ(b.last, c.want_last) << c.text;
    EXPECT_EQ(!magnetic::Magnetic_Error_State.flag, c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(magnetic::Magnetic_Error_State.message.trimmed(), " No magnetic phase found in file!");
    }
  }
  // The later block is found from a range after the first.
  const std::string two = "mag_structure\nmagmod one\nend_mag\nmag_structure\nmagmod two\nend_mag\n";
  Block b;
  b.first = 4;
  magnetic_structures::Read_Magnetic_Model_Block(mcif_support::lines_of(two), b.first, b.last, b.model, b.atoms);
  EXPECT_EQ(b.model.Model_Name.trimmed(), "two");
  EXPECT_EQ(b.last, 6);
}

TEST(MagneticModels, OperatorsCentringsAndInversion) {
  const std::string ops = "symm x,y,z\nmsym u,v,w,0.0\nsymm -x+1/2,y,-z\nmsym -u,v,-w,0.25\n";
  Block b = read_block("mag_structure\nlattice -I\n" + ops + "kvect 0.5 0 0\nkvect 0 0 0.5\nmagmod x\nkvect 1 1 1\nend_mag\n");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.model.Centre_Code, 2);
  EXPECT_EQ(b.model.Lattice_Symbol.view(), "I");
  EXPECT_EQ(b.model.Centring_Count, 2);
  EXPECT_EQ(b.model.Centring_Vectors[1], (V3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(b.model.Reduced_Count, 2);
  // Two operators, two centrings and the inversion: 2 * 2 * 2 = 8.
  EXPECT_EQ(b.model.Multiplicity, 8);
  EXPECT_EQ(b.model.Propagation_Vector_Count, 2);  // the run ended before the third
  // The inverted copies follow the two operators read, so index 3 is the inverse image of index 1:
  // -x+1/2,y,-z becomes x-1/2,-y,z, and the translation -1/2 is brought back into the cell as 1/2.
  EXPECT_EQ(b.model.Operator_Text[3].trimmed(), "x+1/2,-y,z");
  EXPECT_EQ(b.model.Operators[3].Translation, (V3{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(b.model.Magnetic_Operators[3][0].Rotation(1, 1), 1);  // negated: no magcent
  EXPECT_FLOAT_EQ(b.model.Magnetic_Operators[3][0].Phase, -0.25f);
  b = read_block("mag_structure\nlattice -P\nmagcent\n" + ops + "end_mag\n");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.model.Magnetic_Operators[3][0].Rotation(1, 1), -1);  // copied with magcent
  EXPECT_FLOAT_EQ(b.model.Magnetic_Operators[3][0].Phase, 0.25f);
  EXPECT_EQ(b.model.Multiplicity, 4);
  b = read_block("mag_structure\nlattice R\nend_mag\n");
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(b.model.Operators.empty());
  // With no symm line there is nothing to multiply: three centrings times zero operators give 0,
  // and the reader does not treat this as an error.
  EXPECT_EQ(b.model.Multiplicity, 0);
  EXPECT_EQ(b.model.Centring_Count, 3);
}

TEST(MagneticModels, RepresentationsAndBasisFunctions) {
  const Block b = read_block(
      "mag_structure\nirreps 2 2 -1\nicomp 0 1\nicomp 1\nsymm x,y,z\nbasr 1 0 0 0 1 0\nbasr 0 0 1\nbasi 0 0 0.5\n"
      "symm -x,-y,z\nbasr -1 0 0 0 -1 0\nbasr 0 0 -1\nbasi 0 0 -0.5\n"
      "matom Ho1 Ho3+ 0.1 0.2 0.3 0.5 1\nbfcoef 1 1 2.0 3.0 0.25\nbfcoef 2 2 1.5 0.0\nend_mag\n");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.model.Irrep_Count, 2);
  // The sign is kept: a negative count means that the basis functions are complex, so a basi line
  // must follow the basr lines.
  EXPECT_EQ(b.model.Basis_Function_Count[1], -1);
  EXPECT_EQ(b.model.Coefficient_Kind[0][1], 1);
  EXPECT_EQ(b.model.Coefficient_Kind[1][0], 1);
  // The indices count from 1, with the basis function first. The first line "basr 1 0 0 0 1 0"
  // holds two functions of three components, and the second one is 0 1 0.
  EXPECT_EQ(b.model.Basis_Functions(2, 1, 1)[1], (std::complex<float>(1.0f, 0.0f)));
  // The real part comes from "basr 0 0 -1" and the imaginary part from "basi 0 0 -0.5".
  EXPECT_EQ(b.model.Basis_Functions(1, 2, 2)[2], (std::complex<float>(-1.0f, -0.5f)));
  const auto& a = b.atoms.Atoms[0];
  EXPECT_EQ(a.N_Coef_Sets, 2);
  EXPECT_EQ(a.Imat[1], 2);
  // The irrep named in a bfcoef line fixes how many coefficients it holds: irrep 1 has two
  // functions, so 2.0 and 3.0 are coefficients and 0.25 is the phase. Irrep 2 has one, so there
  // 1.5 is followed directly by the phase.
  EXPECT_FLOAT_EQ(a.Coef_BasF[0][1], 3.0f);
  EXPECT_FLOAT_EQ(a.Mphask[0], 0.25f);
}

TEST(MagneticModels, AtomsFieldsAndDomains) {
  const Block b = read_block(
      "mag_structure\nskp 1 1 9 9 9 0 0 0 0\nmatom Fe1 Fe3+ 0.1 0.2 0.3 0.4 0.5\nskp 1 1 1 2 3 0 0 0 0.1\n"
      "! a comment inside the run\nskp 2 1 4 5 6 0.5 0 0 0\nchi 1 1 1 0 0 0\nskp 3 1 7 7 7 0 0 0 0\n"
      "matom Mn1 MMN2 0 0 0 0 1\nchi 1 1 1.1 0 0 0\nmag_field 0.00005 0 0 1\n"
      "magdomt -x,-y,-z+1/2,1 : 0.4 0.6\nmagdom u,v,w,0.0: 1.0 twin\nend_mag\n",
      true);
  ASSERT_TRUE(b.ok) << b.message;
  const auto& fe = b.atoms.Atoms[0];
  EXPECT_EQ(fe.Label.trimmed(), "Fe1");
  EXPECT_EQ(fe.Species.trimmed(), "Fe3+");
  EXPECT_EQ(fe.N_Coef_Sets, 2);  // the second run is ignored, and the line before matom
  EXPECT_EQ(fe.Rk[1], (V3{4, 5, 6}));
  EXPECT_EQ(fe.Rk[2], (V3{0, 0, 0}));
  EXPECT_FLOAT_EQ(fe.Ik[1][0], 0.5f);
  EXPECT_FLOAT_EQ(fe.Mphask[0], 0.1f);
  // Three equal diagonal terms and zeros elsewhere make the susceptibility isotropic; the 1.1 of
  // the second atom is enough to make it anisotropic.
  EXPECT_EQ(fe.Chi_Type.view(), "isotr");
  EXPECT_EQ(b.atoms.Atoms[1].Chi_Type.view(), "aniso");
  EXPECT_FLOAT_EQ(b.atoms.Field_Tesla, 0.00005f);
  // So weak a field is stored but does not make the structure field induced, while the field of 1
  // in the next test does.
  EXPECT_FALSE(b.atoms.Field_Induced);
  EXPECT_GT(b.atoms.Atoms[1].Index[0], 0);  // MMN2 is a code of the table
  EXPECT_EQ(fe.Index[0], 0);                // FE3+ is none
  const auto& d = b.domains;
  ASSERT_EQ(d.Domain_Count, 2);
  EXPECT_EQ(d.Domain_Translations[0], (V3{0, 0, 0.5f}));
  EXPECT_EQ(d.Domain_Matrices[0](3, 3), -1);
  EXPECT_FLOAT_EQ(d.Populations[0][1], 0.6f);
  // A population without a name gets a running number. The first line has two populations and uses
  // up 01 and 02, so the second line starts at 03.
  EXPECT_EQ(d.Domain_Labels[0][0].trimmed(), "magdom01");
  EXPECT_EQ(d.Domain_Labels[0][1].trimmed(), "magdom02");
  EXPECT_EQ(d.Domain_Labels[1][0].trimmed(), "magdom03");
  EXPECT_FALSE(d.Chirality);  // the last line decides
  EXPECT_FALSE(d.Translated);
  EXPECT_TRUE(d.Twin);
  // Domain lines without a domain set are ignored; a set and no line: one identity domain.
  const Block e = read_block("mag_structure\nmatom Fe1 Fe 0 0 0 0 1\nend_mag\n", true);
  EXPECT_EQ(e.domains.Domain_Count, 1);
  EXPECT_EQ(e.domains.Domain_Matrices[0], math3d::Matrix3<int>::identity());
  EXPECT_FLOAT_EQ(e.domains.Populations[0][0], 1.0f);
}

TEST(MagneticModels, FieldInducedOperatorsComeFromTheSpaceGroupLine) {
  const Block b = read_block("spgr P 4/m\nmag_structure\nsymm -x,-y,z\nmsym u,v,w,0.0\nmag_field 1 0 0 1\n"
                             "matom Fe1 Fe 0 0 0 0 1\nend_mag\n");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_TRUE(b.atoms.Field_Induced);
  // The block itself has one symm line. The four operators come from the spgr line, which stands
  // before the block, and the inversion of P 4/m doubles them to 8.
  EXPECT_EQ(b.model.Reduced_Count, 4);
  EXPECT_EQ(b.model.Magnetic_Set_Count, 1);
  EXPECT_EQ(b.model.Centre_Code, 2);
  EXPECT_EQ(b.model.Multiplicity, 8);
  // The fourfold rotation takes x,y,z to -y,x,z and turns the moment in the same way. Being a
  // proper rotation it adds no change of sign.
  EXPECT_EQ(b.model.Moment_Operator_Text[1][0].trimmed(), "-v,u,w, 0.0");  // 4+
}

TEST(MagneticModels, ShubnikovLines) {
  Block b = read_block("mag_structure\nmagmod first\nshubnikov P 21/m' 21/m' 2/m\nsymm -x,-y,z\nmsym u,v,w,0\nend_mag\n",
                       false, nullptr, true);
  ASSERT_TRUE(b.ok) << b.message;
  // With a Shubnikov group the name read before its line and the operators after it both have no
  // effect: the name is the default one and no operator is counted.
  EXPECT_EQ(b.model.Model_Name.trimmed(), "Unnamed Model");
  EXPECT_EQ(b.model.Reduced_Count, 0);
  EXPECT_EQ(b.shubnikov.Space_Group.Multiplicity, 8);
  b = read_block("mag_structure\nmatom Fe1 Fe 0 0 0 0 1\nend_mag\n", false, nullptr, true);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.message, " Shubnikov Group has not been provided");
  // The lacking group is reported as an error, yet the atoms of the block have been read.
  EXPECT_EQ(b.atoms.N_Atoms, 1);
}

TEST(MagneticModels, Refusals) {
  struct Case {
    std::string body, message;
  };
  // Repeats a line to step just past a limit, such as 13 lines where 12 are allowed.
  auto many = [](const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  };
  const std::string atom = "matom Fe1 Fe 0 0 0 0 1\n";
  const std::vector<Case> cases = {
      {"magmod\n", " Error reading magnetic model name in magnetic phase"},
      {"lattice\n", " Error reading lattice type in magnetic phase"},
      {"kvect 1 2\n", " Error reading propagation vectors"},
      {"irreps x\n", " Error reading number of irreducible representations"},
      {"irreps 2 1\n", " Error reading number of basis functions of irreducible representations"},
      {"irreps 1 2\nicomp 1 z\n", " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
      {"irreps 1 2\nsymm x,y,z\nbasr 1 0 0\n", " Error reading basis fuctions (BASR) of irrep   1 for symmetry operator #   1"},
      {"irreps 1 -1\nsymm x,y,z\nbasr 1 0 0\n! comment\nbasi 0 0 0\n", " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
      {"irreps 1 -1\nsymm x,y,z\nbasr 1 0 0\nbasi 0 q 0\n", " Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
      {"mag_field 1 0 0\n", " Error reading magnetic field in magnetic phase"},
      {atom + "matom Mn1 Mn 0 0 x 0 1\n", " Error reading magnetic atom #   2"},
      {atom + "skp 1 1 0 0 0 0 0 0\n", " Error reading Fourier Coefficient #  1"},
      {atom + many("skp 1 1 0 0 0 0 0 0 0\n", 13), " Too many Fourier Coefficients, the maximum allowed is 12! "},
      {atom + "chi 1 1 1\n", " Error reading Local Susceptibility Coefficient for atom #  1"},
      {"irreps 1 1\n" + atom + "bfcoef 1 1 0.5\n", " Error reading Coefficient of Basis Functions #  1"},
      {"irreps 1 1\n" + atom + many("bfcoef 1 1 0.5 0\n", 13), " Too many sets of Coefficients, the maximum allowed is 12! "},
      {"magdom u,v,w,0 : x\n", " Error reading magnetic S-domains"},
      {"symm x,y,q\nmsym u,v,w,0\n", " Error reading symmetry:  Invalid character... q in operator string"},
      // Input beyond the records.
      {many("kvect 0 0 0\n", 13), " Too many propagation vectors in line 14, the maximum allowed is 12! "},
      {"irreps 5 1 1 1 1 1\n", " Too many irreducible representations in line 2, the maximum allowed is 4! "},
      {"irreps 1 13\n", " Too many basis functions in line 2, the maximum allowed is 12! "},
      {"symm x,y,z\nmsym u,v,w,0\nsymm -x,-y,z\nmsym u,v,w,0\nmsym u,v,w,0\n",
       " Too many magnetic operators (msym) for this symmetry operator in line 6, the maximum allowed is 1! "},
      {"symm x,y,z\n! c\nmsym u,v,w,0\n", " Too many magnetic operators (msym) for this symmetry operator in line 4, the maximum allowed is 0! "},
      {"irreps 1 1\n" + many("symm x,y,z\nbasr 1 0 0\n", 49),
       " Too many symmetry operators with basis functions in line 100, the maximum allowed is 48! "},
      {"irreps 1 1\nsymm x,y,z\nbasr 1 0 0\nbasr 1 0 0\n",
       " Too many basis-function lines (BASR) for this operator in line 5, the maximum allowed is 1! "},
      {atom + "skp 13 1 0 0 0 0 0 0 0\n", " Fourier coefficient number out of range in line 3, it must lie in 1..12! "},
      {"irreps 1 1\n" + atom + "bfcoef 1 2 0.5 0\n", " Irreducible representation out of range in line 4, it must lie in 1..1! "},
      {"chi 1 1 1 0 0 0\n" + atom, " Local susceptibility before any magnetic atom in line 2! "},
      {many("magdom u,v,w,0 : 1\n", 25), " Too many magnetic domains in line 26, the maximum allowed is 24! "},
      // Spherical components need a cell.
      {"spherical\n" + atom + "skp 1 1 2 0 90 0 0 0 0\n",
       " Cell argument is needed when Spherical components are used for Fourier Coefficients!"},
  };
  for (const Case& c : cases) {
    // A domain set is passed so that the magdom lines are read at all, and no cell is passed,
    // which the last case relies on.
    const Block b = read_block("mag_structure\n" + c.body + "end_mag\n", true);
    EXPECT_FALSE(b.ok) << c.body;
    // The stored message is trimmed, so the blank that ends some of the expected texts has to go
    // too; the blank in front stays on both sides.
    EXPECT_EQ(b.message, runtime::Trim_Right(c.message)) << c.body;
  }
  // The missing cell alone does not end the reader.
  const Block b = read_block("mag_structure\nspherical\n" + atom + "end_mag\n");
  // The error is set, but the atom after the spherical line is still in the list.
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.atoms.Atoms[0].Label.trimmed(), "Fe1");
}
