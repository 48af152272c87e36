// The reader of the input file: keywords, the snap of k, the order of the
// lines, the options, the site summary, and every fault of a line named by
// the file, the line and the keyword.
#include <gtest/gtest.h>

#include <string>

#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;

// The label is the last two characters of the KVEC line, whatever they are. The snap replaces a
// rounded decimal by the nearest simple fraction in single precision, while 0.2 stays as given.
TEST(IrrepsInput, KvecIsSnappedToFractionsAndLabelledByItsLastCharacters) {
  Memory_Run run;
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC  0.3333 -0.6667 0.2  XY\n"));
  // The comparison is exact, so 0.3333 left as typed would fail here. The listing below cannot
  // show the difference, since it prints 1/3 as 0.3333 as well.
  EXPECT_EQ(run.st->kvec, (math3d::Vector3<float>{1.0f / 3, -2.0f / 3, 0.2f}));
  EXPECT_EQ(run.st->k_label, "XY");
  EXPECT_NE(run.listing().find(" => Propagation vector:   0.3333 -0.6667  0.2000\n => BZ-point labelled as XY\n"),
            std::string::npos);
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC  0.5 0 0.0\n"));
  // With no label on the line, its last two characters belong to the third number: "0.0" gives
  // ".0".
  EXPECT_EQ(run.st->k_label, ".0");
  EXPECT_EQ(run.st->kvec[0], 0.5f);
}

TEST(IrrepsInput, KeywordsInAnyCaseButWhole) {
  Memory_Run run;
  ASSERT_TRUE(run.read("title  lower case\nspgr  P -1\nkvec 0 0 0 GM\natom Fe Fe 0.1 0.2 0.3\n"));
  EXPECT_TRUE(run.st->kvec_given);
  EXPECT_EQ(run.st->n_sites, 1);
  EXPECT_EQ(run.st->title, "  lower case");
  // KVEC0.5 is not the keyword, because the number runs into it, and the lines opening with ! or #
  // are comments. The read still succeeds without a k, and kvec_given must not survive from the
  // read before.
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC0.5 0 0\n! KVEC 0 0 0\n# KVEC 0 0 0\n"));
  EXPECT_FALSE(run.st->kvec_given);
}

TEST(IrrepsInput, KvecNeedsTheSpaceGroupBeforeIt) {
  Memory_Run run;
  EXPECT_FALSE(run.read("TITLE no group\nKVEC  0 0 0  GM\nSPGR  P -1\n", "nogroup.cfl"));
  const std::string listing = run.listing();
  const std::string tail =
      " => No information on space group is given, please provide SPGR/GEN before KVEC !\n"
      " => Input error: nogroup.cfl, line 2, keyword KVEC: no SPGR or GEN line comes before it\n";
  // Without this check a shorter listing would make the unsigned subtraction wrap round, and
  // substr would throw instead of the test failing with a plain message.
  ASSERT_GE(listing.size(), tail.size());
  // Comparing the tail, not searching for it, also requires that nothing is listed after the
  // fault.
  EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

TEST(IrrepsInput, SpaceGroupBySymbolHallSymbolOrGenerators) {
  Memory_Run run;
  ASSERT_TRUE(run.read("SPGR  P 21/c\nKVEC 0 0 0 GM\n"));
  EXPECT_NE(run.listing().find(" => The given space group P 21/c is standard, IT generators will be used \n"
                               " => List of space group generators:  -x,y+1/2,-z+1/2"),
            std::string::npos);
  EXPECT_EQ(run.st->n_ops, 4);
  ASSERT_TRUE(run.read("SPGR  -P 2ybc\nKVEC 0 0 0 GM\n"));
  // This also needs a fresh listing for each read, as the text was present after the read of P
  // 21/c.
  EXPECT_EQ(run.listing().find("is standard"), std::string::npos);
  EXPECT_EQ(run.st->n_ops, 4);
  // Two generators close to four operators: the identity, the screw axis, the inversion and their
  // product, the glide plane.
  ASSERT_TRUE(run.read("GEN   -x,y+1/2,-z+1/2; -x,-y,-z\nKVEC 0 0 0 GM\n"));
  EXPECT_EQ(run.st->n_ops, 4);
  EXPECT_EQ(run.st->SpG.Number, 14);
  // A symbol that builds no group stops the run instead of analysing
  // whatever the builder left.
  EXPECT_FALSE(run.read("SPGR  P 21/q\nKVEC 0 0 0 GM\n"));
  EXPECT_NE(run.console().find(" => The space group cannot be built from the symbol \"P 21/q\""), std::string::npos);
}

TEST(IrrepsInput, OptionsAndTheirPlaces) {
  Memory_Run run;
  ASSERT_TRUE(run.read("SHORT_OUTPUT\nSPGR  P 1 2/m 1\nKVEC 0 0 0 GM\nATOM A A 0.1 0.2 -0.3\nBASIR axial CEL\n"
                       "ATOM B B 0.1 0.2 -0.3\n"));
  const Irreps_Run_State& st = *run.st;
  EXPECT_FALSE(st.full_output);
  EXPECT_EQ(st.polar_vectors, 1);  // "axial" is not AXI
  EXPECT_TRUE(st.basir_given);
  EXPECT_FLOAT_EQ(st.atom_pos(1, 1)[2], -0.3f);  // CEL acts on the ATOM lines after it
  // Under CEL the coordinate is brought into the cell: -0.3 + 1 = 0.7. The first index counts the
  // atoms of a site, the second the sites, both from 1, while the component index [2] is z,
  // counted from 0.
  EXPECT_FLOAT_EQ(st.atom_pos(1, 2)[2], 0.7f);
  EXPECT_NE(run.listing().find(" => Short output selected. \n"), std::string::npos);
  EXPECT_NE(run.listing().find(" => Calculation for polar vectors\n"), std::string::npos);
  // The option is matched in upper case, unlike the keywords: AXIAL selects axial vectors here,
  // where "axial" above left the polar ones.
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM A A 0.1 0.2 0.3\n"));
  EXPECT_EQ(run.st->polar_vectors, 0);
  EXPECT_NE(run.listing().find(" => Calculation for axial vectors\n"), std::string::npos);
  ASSERT_TRUE(run.read("SPGR  P -1\nKVEC 0 0 0 GM\nATOM A A 0.1 0.2 0.3\n"));
  EXPECT_NE(run.listing().find(" => Warning no BASIR keyword given ... default calculation for polar vectors\n"),
            std::string::npos);
}

TEST(IrrepsInput, AtomBeforeKvecIsOneAtomWithAWarning) {
  Memory_Run run;
  ASSERT_TRUE(run.read("SPGR  P -1\nATOM A A 0.1 0.2 0.3\nKVEC 0 0 0 GM\n"));
  EXPECT_EQ(run.st->n_sites, 1);
  // At k = 0 the inversion of P -1 keeps k and would take this atom to -0.1 -0.2 -0.3. A count of
  // one therefore shows that no orbit was made from the line.
  EXPECT_EQ(run.st->n_sub(1), 1);
  EXPECT_NE(run.console().find(" => Warning! The ATOM line 2 comes before KVEC"), std::string::npos);
}

TEST(IrrepsInput, TooManySitesAreCountedAndRefused) {
  // F m -3 m at a general k: a general position makes 48 sites. The sixth
  // line reaches 250 and counts its first refused site, the seventh one
  // more: none is registered past the table.
  std::string text = "SPGR  F m -3 m\nKVEC  0.1 0.2 0.3  GP\n";
  for (int i = 0; i < 7; ++i) text += "ATOM  Fe Fe 0.13 0.27 0.41\n";
  Memory_Run run;
  // Too many sites from ATOM lines do not fail the read: the caller has to look at too_many_sites,
  // and atoms_given stays false. A SUBL line past the same limit is an input error instead.
  ASSERT_TRUE(run.read(text));
  EXPECT_TRUE(run.st->too_many_sites);
  EXPECT_FALSE(run.st->atoms_given);
  // Five lines make 5 * 48 = 240 sites, the sixth fills the last 10 and counts one refused (251),
  // the seventh counts one more (252). The number is thus neither the table's size nor the 7 * 48
  // = 336 sites asked for.
  EXPECT_EQ(run.st->n_sites, 252);
  EXPECT_NE(run.listing().find(" => No. of sites:  252\n \n => Too many sites! Diminish the input number of atoms!\n"
                               " => The number of sites is limited to: 250\n"),
            std::string::npos);
}

// A line is read up to the 2530 characters of the format; a longer one is
// refused by its line and the limit, and nothing of the file is taken.
TEST(IrrepsInput, LinesPastTheFormatAreRefused) {
  Memory_Run run;
  // The 11 characters of the keyword and k, 2517 blanks and the 2 of the label make 2530. The
  // label sits in the last two columns, so a line cut short by even one character would lose it.
  const std::string at_limit = "KVEC  0 0 0" + std::string(2517, ' ') + "GM";
  ASSERT_EQ(at_limit.size(), 2530u);
  ASSERT_TRUE(run.read("TITLE " + std::string(2000, 'x') + "\nSPGR  P -1\n" + at_limit + "\n"));
  // A long title is cut to 132 characters without failing the read.
  EXPECT_EQ(run.st->title.trimmed().size(), 132u);
  EXPECT_EQ(run.st->k_label, "GM");
  Memory_Run over;
  EXPECT_FALSE(over.read("TITLE x\nSPGR  P -1\n" + at_limit + "X\n"));
  // The first two lines are well formed, yet they are not kept either.
  EXPECT_TRUE(over.st->Input_Lines.empty());
  EXPECT_NE(std::string(Irreps_Error_State.message.trimmed()).find(": line 3 is longer than 2530 characters"),
            std::string::npos)
      << Irreps_Error_State.message.trimmed();
}

TEST(IrrepsInput, FaultsNameTheFileTheLineAndTheKeyword) {
  const std::string head = "SPGR  P -1\nKVEC 0 0 0 GM\n";
  std::string many;
  // Each block is one site of one position, so the 251st is the first beyond the table.
  for (int i = 0; i < 251; ++i) many += "SUBL  S 1\nAt   0.1 0.2 0.3\n";
  // A value that does not read and one out of range give different reasons: for ATOM, 1e40
  // overflows a float and counts as missing, while 3000 reads and breaks the range. A SUBL block
  // cut off by the end of the file is reported at its SUBL line, 3, but a bad position at its own
  // line, 5.
  const struct {
    std::string text, want;
  } cases[] = {
      {"SPGR  P -1\nKVEC  0.5 zero 0\n", "line 2, keyword KVEC: three numbers expected after the keyword"},
      {"SPGR  P -1\nKVEC  0.5\n", "line 2, keyword KVEC: three numbers expected"},
      {"SPGR  P -1\nKVEC  0.5 NaN 0\n", "line 2, keyword KVEC: the components of k must be finite"},
      {"SPGR  P -1\nKVEC  0.5 1e40 0\n", "line 2, keyword KVEC"},
      {head + "ATOM  Fe Fe 0.1 0.2\n", "line 3, keyword ATOM: x, y and z expected after the label and the species"},
      {head + "ATOM  Fe Fe 0.1 0.2 1e40\n", "line 3, keyword ATOM: x, y and z expected"},
      {head + "ATOM  Fe Fe 0.1 0.2 3000\n", "line 3, keyword ATOM: the coordinates must be finite numbers within +-1000"},
      {head + "SUBL  Fe -1\n", "line 3, keyword SUBL: the number of positions, -1, is not in 1..48"},
      {head + "SUBL  Fe 0\n", "the number of positions, 0, is not in 1..48"},
      {head + "SUBL  Fe 1000000000\n", "the number of positions, 1000000000, is not in 1..48"},
      {head + "SUBL  Fe 49\n", "the number of positions, 49, is not in 1..48"},
      {head + "SUBL  Fe x\n", "line 3, keyword SUBL: the number of positions does not read"},
      {head + "SUBL  Fe 2\nAt   0.1 0.2 0.3\n", "line 3, keyword SUBL: the file ends before position 2 of 2"},
      {head + "SUBL  Fe 2\nAt   0.1 0.2 0.3\nAt   0.1 y 0.3\n", "line 5, keyword SUBL: position 2 needs x, y and z"},
      {head + many, "keyword SUBL: a site beyond the limit of 250 sites"},
  };
  // One run serves all rows, so each read must replace the error and the listing of the row
  // before.
  Memory_Run run;
  for (const auto& c : cases) {
    EXPECT_FALSE(run.read(c.text, "faults.cfl")) << c.text.substr(0, 60);
    EXPECT_TRUE(run.error().starts_with(" => Input error: faults.cfl, line ")) << run.error();
    EXPECT_NE(run.error().find(c.want), std::string::npos) << run.error();
    EXPECT_NE(run.listing().find(c.want), std::string::npos);
  }
}

TEST(IrrepsInput, SublatticePositionThatDoesNotReadIsReported) {
  Memory_Run run;
  EXPECT_FALSE(run.read("SPGR  P -1\nKVEC 0 0 0 GM\nSUBL  Fe 1\nAt   0.1 y 0.3\n"));
  // An unreadable position puts this line in the listing in addition to the input error checked in
  // the table above.
  EXPECT_NE(run.listing().find("  ERROR! -> exception occurred when reading sublattice positions \n"), std::string::npos);
}

}  // namespace
}  // namespace qv::representation_analysis
