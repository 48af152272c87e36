// The resolution template: its writer, reader and first-line parser.
#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;
using sh::IRF_Template;

namespace {

// std::getline drops the line ends, so a final newline adds no empty element: "a\nb\n" gives two
// lines, and so does "a\nb".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
// failed write the test is marked as failed and goes on with whatever text holds.
std::string text_of(const IRF_Template& t) {
  std::string text, why;
  EXPECT_TRUE(sh::Resolution_Template_Text(t, text, why)) << why;
  return text;
}

// Passes the writer's text straight to the parser without a file. The kind is handed over as an
// argument, so the parser does not depend on the tag in the first line.
IRF_Template reread(const IRF_Template& t) {
  IRF_Template back;
  EXPECT_TRUE(sh::Parse_Resolution_Template(text_of(t), t.ireso, back));
  return back;
}

}  // namespace

// Fixture for the calls that touch files and raise message boxes; the tests of pure text above and
// below use plain TEST and need no harness.
class Resolution : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    ASSERT_TRUE(h->load_script("")) << h->report();
  }
  // Runs act against a script of the boxes it should raise. passed() alone would not be enough:
  // the check of steps_left catches an expected box that never came. An empty script stands for an
  // act that should raise none.
  void expect_boxes(const std::string& script, const std::function<void()>& act) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    act();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
};

// The result 0 means that the line has no usable tag. The cases show the rule: lower-case ireso,
// an optional colon, then one integer that ends the line. Hence "x IRESO 4", "x ireso=4" and "x
// ireso 4 5" all give 0, while a negative kind is accepted.
TEST(ResolutionFirstLine, TagsAndKinds) {
  struct Case {
    std::string line;
    int ireso;
  } cases[] = {{"Neutron CW ireso    1", 1}, {"x IRESO 4", 0},  {"x ireso: 4", 4}, {"x ireso=4", 0},
               {"x ireso 4 5", 0},         {"x ireso -1", -1}, {"no tag 7", 0},   {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(sh::IRF_Resolution_Of_Line(c.line), c.ireso) << c.line;

  EXPECT_EQ(sh::Resolution_First_Line("Neutron CW", 1), "Neutron CW ireso    1");
  // Upper-case IRESO is not a tag, so it stays as part of the title and a real tag is added behind
  // it.
  EXPECT_EQ(sh::Resolution_First_Line("Old IRESO", 2), "Old IRESO ireso    2");
  // A tag already in the title takes the current kind.
  EXPECT_EQ(sh::Resolution_First_Line("Saved ireso    1", 5), "Saved ireso    5");
  // Everything from the old tag onwards is replaced, including the word after its number.
  EXPECT_EQ(sh::Resolution_First_Line("Saved ireso: 1 more", 6), "Saved ireso    6");
  // A long title is cut so that the tag stays within the 150 characters read.
  const std::string line = sh::Resolution_First_Line(std::string(145, 'a'), 3);
  // The tag with its leading space takes 11 characters, so 139 of the 145 letters are kept: 139 +
  // 11 = 150.
  EXPECT_EQ(line.size(), 150u);
  EXPECT_EQ(sh::IRF_Resolution_Of_Line(line), 3);
}

TEST(ResolutionText, ConstantWavelengthBlocks) {
  IRF_Template t;
  t.title = "Neutron CW";
  t.ireso = 1;
  t.jobt_on = true;
  t.jobt = 4;
  t.prof_on = true;
  t.profile = 7;
  // Set on purpose although the PROF line below shows 0.0000: the writer puts zeros for the shapes
  // with profile 7. With profile 5 the refinement's test gets its 0.4 back.
  t.shape[0] = 0.3f;
  t.wave_on = true;
  t.wave[0] = 1.5406f, t.wave[1] = 1.5444f, t.wave[2] = 0.5f;
  t.geom_on = true;
  t.geometry = 6;
  t.geom_value = 2.5f;
  t.range_on = true;
  t.range[0] = 5, t.range[1] = 0.05f, t.range[2] = 150;
  t.rkk_on = true;
  t.rkk = 0.8f;
  t.uvw_rows = 1;
  t.uvw[0][0] = 0.01f, t.uvw[0][5] = -0.25f;
  const auto l = lines_of(text_of(t));
  // The comparison is exact, so it fixes the order of the blocks, the heading before each one and
  // the column widths. Blocks that are switched off, such as CTHM and ASYM, leave neither heading
  // nor data.
  const std::vector<std::string> want = {
      "Neutron CW ireso    1",
      "!       JOBT",
      "JOBT NEUC",
      "!      Profile      Shape_1     Shape_2     Shape_3",
      "PROF      7         0.0000      0.0000      0.0000",
      "!         Lambda_1    Lambda_2    Ratio",
      "WAVE       1.5406      1.5444      0.5000",
      "!   Geometry Type",
      "GEOM TRMF       2.5000",
      "!         Th_min       Step        Th_max",
      "THRG       5.0000      0.0500    150.0000",
      "!     Polarization factor",
      "RKK       0.8000",
      "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst",
      "     0.01000     0.00000     0.00000     0.00000     0.00000    -0.25000"};
  EXPECT_EQ(l, want);
  const IRF_Template b = reread(t);
  // The parser keeps the whole first line as the title, tag included. Writing it again does not
  // double the tag, since Resolution_First_Line replaces one that is there.
  EXPECT_EQ(b.title, "Neutron CW ireso    1");
  EXPECT_TRUE(b.jobt_on);
  EXPECT_EQ(b.jobt, 4);
  EXPECT_EQ(b.profile, 7);
  EXPECT_EQ(b.geometry, 6);
  EXPECT_FLOAT_EQ(b.geom_value, 2.5f);
  EXPECT_FLOAT_EQ(b.wave[1], 1.5444f);
  EXPECT_FLOAT_EQ(b.range[2], 150.0f);
  EXPECT_FLOAT_EQ(b.rkk, 0.8f);
  EXPECT_FALSE(b.cthm_on || b.asym_on);
  EXPECT_EQ(b.uvw_rows, 1);
  EXPECT_FLOAT_EQ(b.uvw[0][5], -0.25f);

  // Kind -1 heads the rows with Eta-inst; a third row in a file is ignored.
  t.ireso = -1;
  t.uvw_rows = 2;
  t.jobt = 0;  // the comment alone
  const std::string text = text_of(t);
  // With jobt 0 the JOBT heading is followed directly by that of the next block. No JOBT line is
  // there to read, which is why jobt_on comes back false.
  EXPECT_NE(text.find("!       JOBT\n!      Profile"), std::string::npos);
  EXPECT_NE(text.find("Eta-inst   X-inst\n"), std::string::npos);
  IRF_Template b2;
  ASSERT_TRUE(sh::Parse_Resolution_Template(text + "  1 2 3 4 5 6\n", -1, b2));
  EXPECT_EQ(b2.uvw_rows, 2);
  EXPECT_FALSE(b2.jobt_on);
}

TEST(ResolutionText, TableAndTimeOfFlight) {
  IRF_Template t;
  t.title = "Table";
  t.ireso = 4;
  t.jobt_on = true;  // no JOBT for a table
  t.jobt = 1;
  t.points = 3;
  for (int p = 0; p < 3; ++p) t.table[p][0] = 10.0f * (p + 1), t.table[p][1] = 0.01f * (p + 1), t.table[p][2] = 0.002f;
  const auto l = lines_of(text_of(t));
  // Seven lines are the title, two headings, the count and three rows; a JOBT block would make it
  // longer.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[1], "!   Points");
  // The heading before the count, where the refinement's reader skips it.
  EXPECT_EQ(l[2], "!     2-Theta     Gaussian-HW   Lorentzian-HW");
  EXPECT_EQ(l[3], "   3");
  EXPECT_EQ(l[4], "        10.0000       0.010000       0.002000");
  const IRF_Template b = reread(t);
  // points comes from the count line and table_rows from the rows actually found, so the two are
  // checked separately.
  EXPECT_EQ(b.points, 3);
  EXPECT_EQ(b.table_rows, 3);
  EXPECT_FLOAT_EQ(b.table[2][0], 30.0f);

  for (int ireso : {5, 6}) {
    IRF_Template f;
    f.title = "TOF";
    f.ireso = ireso;
    f.d2tof_on = true;
    f.d2tof[0] = 7000.5f, f.d2tof[1] = -2.5f;
    f.twoth_on = true;
    f.twoth = 145.0f;
    f.sigma_on = f.alfbt_on = true;
    // Only the last element of sigma and of alfbt is set, so a value read into the wrong position
    // is noticed.
    f.sigma[2] = 3.0f;
    f.alfbt[3] = 0.8f;
    const std::string text = text_of(f);
    // Kind 6 writes the first D2TOF value alone. Its -2.5 is therefore lost in the file and the
    // reread template holds 0 there.
    EXPECT_NE(text.find(ireso == 5 ? "D2TOF     7000.50000      -2.50000\n" : "D2TOF     7000.50000\n"),
              std::string::npos)
        << text;
    const IRF_Template b5 = reread(f);
    EXPECT_FLOAT_EQ(b5.d2tof[0], 7000.5f);
    EXPECT_FLOAT_EQ(b5.d2tof[1], ireso == 5 ? -2.5f : 0.0f);
    EXPECT_FLOAT_EQ(b5.twoth, 145.0f);
    EXPECT_FLOAT_EQ(b5.sigma[2], 3.0f);
    EXPECT_FLOAT_EQ(b5.alfbt[3], 0.8f);
    EXPECT_FALSE(b5.gamma_on);
  }
}

TEST(ResolutionText, ReaderRules) {
  IRF_Template b;
  // Keywords are accepted in lower case too, as prof and geom show. A block whose values are
  // missing or bad is left off without making the whole parse fail.
  ASSERT_TRUE(sh::Parse_Resolution_Template("T ireso 1\n"
                                            "# comment\n"
                                            "prof 5 0.5 0.1 0\n"
                                            "geom sync 0.25\n"
                                            "GEOM TRMB 9.0\n"
                                            " WAVE 1 2 3\n"      // indented: a number line, not numbers alone
                                            "CTHM\n"             // no value: off
                                            "ASYM 1 x\n"         // bad value: off
                                            "RKK 0.5\n"
                                            "THRG 1 2 NaN\n"     // not finite: off
                                            "JOBT MAGIC\n"
                                            "7\n",
                                            1, b));
  EXPECT_TRUE(b.prof_on);
  EXPECT_EQ(b.profile, 5);
  EXPECT_FLOAT_EQ(b.shape[1], 0.1f);
  EXPECT_EQ(b.geometry, 5);  // the later GEOM line
  // TRMB takes no value, so its 9.0 is dropped, and the 0.25 of the earlier GEOM line does not
  // survive either.
  EXPECT_FLOAT_EQ(b.geom_value, 0.0f);
  EXPECT_FALSE(b.wave_on);
  EXPECT_EQ(b.table_rows, 0);
  EXPECT_FALSE(b.cthm_on || b.asym_on || b.range_on);
  EXPECT_TRUE(b.rkk_on);
  // An unknown job name still switches the block on, but with kind 0, which the writer turns into
  // the heading alone.
  EXPECT_TRUE(b.jobt_on);
  EXPECT_EQ(b.jobt, 0);
  EXPECT_EQ(b.points, 7);
  // No more than 60 points or 2 rows, and a points count within them.
  std::string many = "T\n";
  // Lines of bare numbers are told apart by how many they hold: three make a table row, six a row
  // of uvw, and a single one the points count. The loop offers 100 of each kind of row, beyond
  // both limits.
  for (int i = 0; i < 100; ++i) many += "1 2 3\n1 2 3 4 5 6\n";
  ASSERT_TRUE(sh::Parse_Resolution_Template(many + "100000\n", 4, b));
  EXPECT_EQ(b.table_rows, 60);
  EXPECT_EQ(b.uvw_rows, 2);
  EXPECT_EQ(b.points, 60);
  EXPECT_FALSE(sh::Parse_Resolution_Template("", 1, b));
}

TEST_F(Resolution, FilesAndTheirFailures) {
  IRF_Template t;
  t.title = "Kept";
  t.ireso = 2;
  t.wave_on = true;
  t.wave[0] = 1.0f;
  // The name is given without its extension; the file written is inst.irf.
  expect_boxes("", [&] { EXPECT_TRUE(sh::Write_Resolution_Template((work / "inst").string(), t)); });
  const std::string first = read(work / "inst.irf");
  EXPECT_EQ(sh::Get_IRF_Resolution_Type((work / "inst.irf").string()), 2);
  // Incompatible kinds: the message and the old file as it was.
  t.jobt_on = true;
  // Job kind and resolution kind must belong together. Both directions are tried: 5 with
  // resolution 2 here, then 3 with resolution 6.
  t.jobt = 5;
  expect_boxes("expect-box \"Error Message\" \"JOBT and IRESO are incompatibles!\"\nanswer-box ok\n",
               [&] { EXPECT_FALSE(sh::Write_Resolution_Template((work / "inst").string(), t)); });
  t.ireso = 6;
  t.jobt = 3;
  expect_boxes("expect-box \"Error Message\" \"JOBT and IRESO are incompatibles!\"\nanswer-box ok\n",
               [&] { EXPECT_FALSE(sh::Write_Resolution_Template((work / "inst").string(), t)); });
  EXPECT_EQ(read(work / "inst.irf"), first);
  // A write that fails keeps the old file too.
  t.jobt = 6;
  es::Set_Replace_Check([](std::string_view) { return false; });
  expect_boxes("expect-box \"Error Message\"\nanswer-box ok\n",
               [&] { EXPECT_FALSE(sh::Write_Resolution_Template((work / "inst").string(), t)); });
  // The check is global, so it is removed again before anything else is written.
  es::Set_Replace_Check({});
  EXPECT_EQ(read(work / "inst.irf"), first);
  // Reading: a missing file names itself; an empty one cannot be read.
  IRF_Template back;
  back.title = "untouched";
  expect_boxes("expect-box \"Error Message\" \"The resolution file " + (work / "no.irf").string() +
                   " does not exist or cannot be read\"\nanswer-box ok\n",
               [&] { EXPECT_FALSE(sh::Read_Resolution_Template((work / "no").string(), 1, back)); });
  write(work / "empty.irf", "");
  expect_boxes("expect-box \"Error Message\" \"Error reading IRF File! \"\nanswer-box ok\n",
               [&] { EXPECT_FALSE(sh::Read_Resolution_Template((work / "empty").string(), 1, back)); });
  // Neither failed read has changed the caller's template.
  EXPECT_EQ(back.title, "untouched");
  // The file still holds the first template, with kind 2, as the three refused writes left it
  // alone.
  expect_boxes("", [&] { EXPECT_TRUE(sh::Read_Resolution_Template((work / "inst").string(), 2, back)); });
  EXPECT_FLOAT_EQ(back.wave[0], 1.0f);
  // This function takes the full file name with its extension, unlike the read and write calls,
  // and answers 0 after showing its box.
  expect_boxes("expect-box \"Error Message\"\nanswer-box ok\n",
               [&] { EXPECT_EQ(sh::Get_IRF_Resolution_Type((work / "no.irf").string()), 0); });
}
