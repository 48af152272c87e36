// The magnetic-structure listing in its three forms (Fourier coefficients,
// basis functions, induced moments) and with domains, byte for byte; a
// coefficient whose set the model does not hold is listed as undefined.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "library/magnetic/magnetic.h"
#include "library/magnetic_structures/model_block.h"
#include "library/magnetic_structures/model_listing.h"
#include "library/magnetic_structures/tests/mcif_support.h"

using namespace qv;

namespace {

// Reads a model from the block and returns what the printer writes to unit 69. The with_domains
// flag acts on both halves: when it is false, reader and printer each get a null domain pointer,
// so a test cannot print domains it did not ask to read.
std::string listing_of(const std::string& block, bool with_domains, const cell::Cell_Type* cell = nullptr) {
  magnetic::Magnetic_Model_Type model;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic::Magnetic_Domain_Set_Type domains;
  int first = 0, last = 0;
  magnetic_structures::Read_Magnetic_Model_Block(mcif_support::lines_of(block), first, last, model, atoms, nullptr,
                                                 with_domains ? &domains : nullptr, cell);
  // ASSERT_FALSE would not compile here, since it needs a function returning void. A failed read
  // is therefore recorded and the listing still goes on to the caller's comparisons.
  EXPECT_FALSE(magnetic::Magnetic_Error_State.flag) << magnetic::Magnetic_Error_State.message.trimmed();
  return mcif_support::unit_text(69, [&] {
    magnetic_structures::Print_Magnetic_Model(69, model, atoms, with_domains ? &domains : nullptr, cell);
  });
}

// Compares the whole text with a stored file. Both directions use binary mode, so line ends count
// too. A file that cannot be opened reads as empty text and fails against any non-empty listing.
void expect_golden(const std::string& text, const std::string& name) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
  // With QV_WRITE_GOLDEN set, even to an empty value, the file is replaced before it is read back,
  // so such a run renews the expectation instead of testing it. The temporary stream closes at the
  // end of this statement, which flushes the text before the next one opens the file.
  if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
  std::ifstream in(path, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str()) << name;
}

}  // namespace

TEST(MagneticModelListing, FourierFormWithDomains) {
  // The block has two kvect lines and two msym lines under each symm, so the skp line starting 3 3
  // points past them and must come out as the undefined set checked below. The two populations on
  // each magdom line call for the two chirality columns.
  const std::string text = listing_of(
      "mag_structure\nmagmod fourier\nlattice C\nkvect 0.5 0 0\nkvect 0 0 0\n"
      "symm x,y,z\nmsym u,v,w,0.0\nmsym -u,-v,-w,0.5\nsymm -x,-y,z+1/2\nmsym -u,-v,w,0.25\nmsym u,v,-w,0.0\n"
      "matom Fe1 MFE3 0.1 0.2 0.3 0.5 1.0\nskp 1 1 1.0 0.0 2.0 0.0 1.5 0.0 0.125\nskp 2 2 0 3 0 0 0 0 0\n"
      "skp 3 3 1 1 1 0 0 0 0\n"
      "magdom u,v,w,1.0 : 0.6 0.4\nmagdom -u,-v,w,1.0: 0.3 0.7\nend_mag\n",
      true);
  expect_golden(text, "listing_fourier.txt");
  EXPECT_NE(text.find(" => Latt( 1): (1/2,1/2,0)"), std::string::npos);
  EXPECT_NE(text.find("     Sk( 3) -> undefined set\n"), std::string::npos);
  EXPECT_NE(text.find("    Chirality domains are also present                     Chir-1      Chir-2\n"), std::string::npos);
}

TEST(MagneticModelListing, BasisFunctionForm) {
  // The irreps line sizes what follows: 2 goes with six numbers on the first basr line, and -1
  // with three on the second.
  const std::string text = listing_of(
      "mag_structure\nmagmod basis\nlattice -P\nkvect 0 0 0.5\nirreps 2 2 -1\nicomp 0 1\nicomp 0\n"
      "symm x,y,z\nbasr 1 0 0 0 1 0\nbasr 0 0 1\nbasi 0 0 0.5\n"
      "symm -x,-y,z\nbasr -1 0 0 0 -1 0\nbasr 0 0 -1\nbasi 0 0 -0.5\n"
      "matom Ho1 JHO3 0.1 0.2 0.3 0.4 1.0\nbfcoef 1 1 2.0 3.0 0.25\nbfcoef 2 2 1.5 0.0\nend_mag\n",
      false);
  expect_golden(text, "listing_basis.txt");
  EXPECT_NE(text.find("    BASI( 1, 2): "), std::string::npos);
}

TEST(MagneticModelListing, InducedForm) {
  // The cell is tetragonal to suit P 4/m. Fe1 lies on the fourfold axis and has a chi with equal
  // first two terms and no off-diagonal ones; Fe2 is in a general position with six different
  // terms.
  cell::Cell_Type cell;
  cell::Set_Cell_Params({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  const std::string text = listing_of(
      "spg P 4/m\nmag_structure\nmagmod induced\nmag_field 2.0 1 0 1\n"
      "matom Fe1 MFE3 0.0 0.0 0.3 0.5 1.0\nchi 1 1 3 0 0 0\nmatom Fe2 MFE3 0.11 0.23 0.37 0.5 1.0\n"
      "chi 1 2 3 0.1 0.2 0.3\nend_mag\n",
      false, &cell);
  expect_golden(text, "listing_induced.txt");
  EXPECT_NE(text.find("  The magnetic structure is induced by an applied magnetic field of    2.000 Tesla\n"),
            std::string::npos);
}

TEST(MagneticModelListing, NoAtoms) {
  // The block has no magdom line, yet a domain set is passed, so one domain with population 1 is
  // expected.
  const std::string text = listing_of("mag_structure\nlattice R\nend_mag\n", true);
  EXPECT_EQ(text.find("centric"), std::string::npos);
  EXPECT_EQ(text.find("Magnetic Structure Information"), std::string::npos);
  EXPECT_NE(text.find(" => Magnetic S-Domains are present\n      Matrix of Magnetic Domain #: 1 -> Population:       1.0000\n"),
            std::string::npos);
  // Two centring vectors: one line with both, then a blank one.
  EXPECT_NE(text.find(" => Centring vectors:  2\n => Latt( 1): (2/3,1/3,1/3)" + std::string(23, ' ') +
                      " => Latt( 2): (1/3,2/3,2/3)" + std::string(23, ' ') + "\n" + std::string(100, ' ') + "\n"),
            std::string::npos)
      << text;
}
