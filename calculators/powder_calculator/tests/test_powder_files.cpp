// The pattern file, its reading back, the listing, the job file's key rule,
// the template, the round trip of a saved job and the isotropic B a file's
// anisotropic atoms are given.
#include <cmath>
#include <cstdio>

#include "calculators/powder_calculator/tests/powder_fixture.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/uniform_random.h"

namespace {

using namespace powder_test;

// getline ends a line at the newline, so text that closes with one gives no extra empty entry, and
// empty text gives an empty vector. The line counts checked below rest on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

class Files : public Scratch {};

TEST_F(Files, DefaultJobPatternFileLayoutAndReadBack) {
  load("SrTiO3", 1, 1.56f);
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  const auto& p = pc::Powder_Job.Sim_Pattern;
  ASSERT_TRUE(pc::Write_Powder_Pattern_File("abc_velnar.dat", p, 20.0f, why)) << why;
  const auto lines = lines_of(read_file("abc_velnar.dat"));
  ASSERT_EQ(lines.size(), 2u + 348u);
  EXPECT_EQ(lines[0], "!Powder diffraction pattern calculation for SrTiO3  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
  EXPECT_EQ(lines[1], "    1.0000    0.0500  140.0000");
  int values = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // A value takes exactly 16 columns, so a line's length divided by 16 is its number of values.
    // Lines before the last must be full, which is 8 x 16 = 128 characters.
    EXPECT_EQ(lines[i].size() % 16, 0u) << i;
    values += static_cast<int>(lines[i].size() / 16);
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i].size(), 128u) << i;
    }
  }
  EXPECT_EQ(values, 2781);
  EXPECT_EQ(lines.back().size(), 5u * 16u);

  // The free-format reader of the pattern library takes it back.
  ASSERT_EQ(qv::runtime::Open_Unit(31, "abc_velnar.dat"), qv::runtime::Io_Ok);
  qv::diffraction_patterns::Diffraction_Pattern_Type back;
  // The reader takes the unit number, not a name, so the unit must be open before this call.
  // Failure is reported through the shared Pattern_Error_State, which is why that flag is tested
  // before the contents are used.
  qv::diffraction_patterns::Read_Pattern_FreeFormat(31, back);
  qv::runtime::Close_Unit(31);
  ASSERT_FALSE(qv::diffraction_patterns::Pattern_Error_State.flag)
      << qv::diffraction_patterns::Pattern_Error_State.message.trimmed();
  ASSERT_EQ(back.npts, 2781);
  EXPECT_FLOAT_EQ(back.xmin, 1.0f);
  EXPECT_FLOAT_EQ(back.step, 0.05f);
  for (int i = 0; i < back.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The file stores intensities without angles, so x has to be rebuilt from the start and step
    // of the range line. The tolerance leaves room for single precision, whose spacing near 140 is
    // about 1.5e-5.
    ASSERT_NEAR(back.x[k], 1.0 + 0.05 * i, 1e-4) << i;
    // The writer adds the background of 20 while y_calc stays without it. Rounding to four
    // decimals costs up to 5e-5, and the relative term covers single precision on strong peaks.
    ASSERT_NEAR(back.y[k], p.y_calc[k] + 20.0, 6e-5 + 1e-7 * std::fabs(p.y_calc[k])) << i;  // F16.4
  }
}

TEST_F(Files, BackgroundAloneAndNonFiniteValues) {
  pc::Powder_Conditions.Thmin = 10.0f;
  pc::Powder_Conditions.Thmax = 20.0f;
  pc::Powder_Conditions.Step = 0.1f;
  // With no reflections the summed profile is zero at every point, so the file written from it
  // below must show the background alone.
  qv::reflections::Hkl_Reflection_List_Type none;
  qv::diffraction_patterns::Diffraction_Pattern_Type p;
  ASSERT_TRUE(pc::Sum_Powder_Profile(pc::Powder_Conditions, none, p));
  EXPECT_EQ(p.npts, 101);
  pc::Powder_Conditions.Step = 0.3f;
  ASSERT_TRUE(pc::Sum_Powder_Profile(pc::Powder_Conditions, none, p));
  // The step does not divide the range: 10 / 0.3 = 33.3, so 33 whole steps fit and give 34 points.
  // The last lies at 10 + 33 x 0.3 = 19.9, short of Thmax, and is not stretched to reach it.
  EXPECT_EQ(p.npts, 34);
  EXPECT_NEAR(p.x.back(), 19.9f, 1e-5f);
  std::string why;
  ASSERT_TRUE(pc::Write_Powder_Pattern_File("bkg.dat", p, 20.0f, why)) << why;
  const auto lines = lines_of(read_file("bkg.dat"));
  for (std::size_t i = 2; i < lines.size(); ++i)
    for (std::size_t c = 0; c + 16 <= lines[i].size(); c += 16) EXPECT_EQ(lines[i].substr(c, 16), "         20.0000");

  // A value that is not finite is refused before anything is written, and
  // an existing file stays as it was.
  p.y_calc[7] = std::nanf("");
  EXPECT_FALSE(pc::Write_Powder_Pattern_File("bkg.dat", p, 20.0f, why));
  // The message counts points from one, so index 7 is reported as point 8.
  EXPECT_NE(why.find("point 8"), std::string::npos) << why;
  EXPECT_EQ(lines_of(read_file("bkg.dat")), lines);
  // 2e11 has twelve digits before the decimal point. With the point and four decimals that is 17
  // characters, one more than the column holds, so the value is refused although it is finite.
  p.y_calc[7] = 2.0e11f;
  EXPECT_FALSE(pc::Write_Powder_Pattern_File("bkg.dat", p, 20.0f, why));
  EXPECT_NE(why.find("16 columns"), std::string::npos) << why;
  // The bad point is put back to zero first, so the next refusal can come from nothing but the
  // infinite background.
  p.y_calc[7] = 0.0f;
  EXPECT_FALSE(pc::Write_Powder_Pattern_File("bkg.dat", p, INFINITY, why));
  EXPECT_FALSE(pc::Write_Powder_Pattern_File("no_such_dir/x.dat", p, 20.0f, why));
  EXPECT_NE(why.find("no_such_dir/x.dat"), std::string::npos) << why;
}

TEST_F(Files, RangeAndWidthsThatGiveNoNumbersAreRefused) {
  qv::reflections::Hkl_Reflection_List_Type one;
  one.NRef = 2;
  one.Ref.resize(2);
  one.Ref[0].H = {1, 0, 0};
  one.Ref[0].Mult = 6;
  one.Ref[0].Fc = 1.0f;
  one.Ref[0].S = 1.0f / 1.56f;  // sin(theta) = 1: 2theta = 180, left out
  one.Ref[1] = one.Ref[0];
  one.Ref[1].S = 0.3f;
  // A copy, so the values tried here do not reach the shared conditions, which serve again below
  // as the source of defaults.
  auto c = pc::Powder_Conditions;
  c.Scale = 0.01f;
  c.Thmax = 180.0f;
  qv::diffraction_patterns::Diffraction_Pattern_Type p;
  std::string why;
  ASSERT_TRUE(pc::Sum_Powder_Profile(c, one, p, &why)) << why;
  for (float v : p.y_calc) ASSERT_TRUE(std::isfinite(v));
  // The squared Gaussian width is U tan^2 + V tan + W, taken at theta. The second reflection has
  // sin(theta) = 0.3 x 1.56 = 0.468, so 2theta = 55.809 and tan(theta) = 0.530. The square is then
  // -2 x 0.530 + 0.01 = -1.05, which has no real root, and the message names that angle.
  c.U = 0.0f, c.V = -2.0f, c.W = 0.01f;
  EXPECT_FALSE(pc::Sum_Powder_Profile(c, one, p, &why));
  EXPECT_EQ(why, " => Negative Gaussian width at 2theta = 55.809: check U, V, W");
  // Back to the defaults, so that the zero step is the one thing wrong. The number of points is
  // the range divided by the step, which has no value here.
  c = pc::Powder_Conditions;
  c.Step = 0.0f;
  EXPECT_FALSE(pc::Sum_Powder_Profile(c, one, p, &why));
}

// The listing, compared with committed files (GRELLAND_WRITE_GOLDEN=1
// rewrites them after a change that was checked by eye).
void check_golden(const std::string& produced, const std::string& name) {
  const std::string path = std::string(QV_POWDER_DATA) + "/" + name;
  // The test is for the variable's presence, so any value turns rewriting on, even 0. The file is
  // written before it is read back, so in that mode the comparison holds by construction and the
  // new text has to be judged by eye.
  if (std::getenv("GRELLAND_WRITE_GOLDEN")) write_file(path, produced);
  EXPECT_EQ(produced, read_file(path)) << name;
}

TEST_F(Files, ListingsWithAndWithoutSupercellAndReflections) {
  load("SrTiO3", 1, 1.56f);
  pc::Powder_Conditions.Thmax = 40.0f;
  // Stl_Max is derived from Thmax but stored beside it. Setting Thmax directly does not update it,
  // so it must be computed again before the calculation or the reflection list would still reach
  // to the old limit.
  pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  std::string why;
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  ASSERT_TRUE(pc::Write_Powder_Listing(why)) << why;
  check_golden(read_file("SrTiO3_Template.powder"), "listing_plain.powder");
  EXPECT_EQ(pc::Powder_Conditions.Title.trimmed(), "Powder diffraction pattern calculation for SrTiO3; NEUTRONS:");

  pc::Powder_Job.Save_Reflections = true;
  pc::Powder_Job.Supercell_On = true;
  pc::Powder_Job.Supercell_Size = {1, 1, 2};
  pc::Powder_Job.Random_Box = 0.1f;
  pc::Powder_Conditions.Job = 0;
  // The random displacements must repeat exactly for the listing to match its committed file. The
  // seed is therefore set here, and the false passed to the calculation keeps it from seeding
  // again from the clock.
  qv::runtime::Set_Random_Seed(12345, 678);
  ASSERT_TRUE(pc::Compute_Powder_Pattern(why, false)) << why;
  ASSERT_TRUE(pc::Write_Powder_Listing(why)) << why;
  check_golden(read_file("SrTiO3_Template.powder"), "listing_supercell.powder");
}

class Job_File : public Scratch {};

TEST_F(Job_File, KeyRule) {
  struct Case {
    std::vector<std::string> lines;
    std::function<void()> check;
  };
  auto& c = pc::Powder_Conditions;
  auto& j = pc::Powder_Job;
  // A keyword is recognised by the first seven characters of its line. "UVWX 0.1" has the key
  // "UVWX 0." and is ignored, while "UVWX   0.1" leaves the key blank after the X and is taken;
  // "Title My job" fails in the same way. Keywords after the first Atom line are not applied. A
  // value that does not read leaves the default, and a SupCel line with one bad number switches
  // nothing on.
  const Case cases[] = {
      {{"Lambda 1.54"}, [&] { EXPECT_FLOAT_EQ(c.Lambda, 1.54f); }},
      {{"   lambda 1.54  ! comment"}, [&] { EXPECT_FLOAT_EQ(c.Lambda, 1.54f); }},
      {{"UVWX 0.1 0.2 0.3 0.4"}, [&] { EXPECT_FLOAT_EQ(c.U, 0.02f); EXPECT_FLOAT_EQ(c.W, 0.12f); }},
      {{"UVWX   0.1 0.2 0.3 0.4"}, [&] { EXPECT_FLOAT_EQ(c.U, 0.1f); EXPECT_FLOAT_EQ(c.X, 0.4f); }},
      {{"PATTERNS 5 0.1 60"}, [&] { EXPECT_FLOAT_EQ(c.Thmin, 1.0f); EXPECT_FLOAT_EQ(c.Step, 0.05f); EXPECT_FLOAT_EQ(c.Thmax, 140.0f); }},
      {{"Pattern 5 0.025 60"}, [&] { EXPECT_FLOAT_EQ(c.Step, 0.025f); }},
      {{"Lambda x"}, [&] { EXPECT_FLOAT_EQ(c.Lambda, 1.56f); }},
      {{"Atom Sr Sr 0 0 0", "Lambda 2.0"}, [&] { EXPECT_FLOAT_EQ(c.Lambda, 1.56f); }},
      {{"SupCel   2   2   1    Y"}, [&] { EXPECT_TRUE(j.Supercell_On); EXPECT_TRUE(j.Save_Atoms); EXPECT_EQ(j.Supercell_Size[2], 1); }},
      {{"SupCel   2   2   1    y"}, [&] { EXPECT_TRUE(j.Supercell_On); EXPECT_FALSE(j.Save_Atoms); }},
      {{"SupCel   2   x   1    Y"}, [&] { EXPECT_FALSE(j.Supercell_On); }},
      {{"RandomB bad"}, [&] { EXPECT_FLOAT_EQ(j.Random_Box, 0.5f); }},
      {{"Jobtype   neutrons"}, [&] { EXPECT_EQ(c.Job, 1); }},
      {{"Jobtype   X-rays"}, [&] { EXPECT_EQ(c.Job, 0); }},
      {{"Title  My job"}, [&] { EXPECT_EQ(c.Title.trimmed(), "My job"); }},
      {{"Title My job"}, [&] { EXPECT_EQ(c.Title.trimmed(), "Default Powder Pattern (neutrons)"); }},
      {{"Reflist"}, [&] { EXPECT_TRUE(j.Save_Reflections); }},
      {{"Size_LG 1000 2000"}, [&] { EXPECT_FLOAT_EQ(c.Size_L, 1000.0f); EXPECT_FLOAT_EQ(c.Size_G, 2000.0f); }},
      {{"Backgd 12.5"}, [&] { EXPECT_FLOAT_EQ(c.Bkg, 12.5f); }},
      {{"Lambda 1.2"}, [&] { EXPECT_TRUE(j.Pattern_File.is_blank()); }},  // no POWFILE
      {{"POWfile my.dat"}, [&] { EXPECT_EQ(j.Pattern_File.trimmed(), "my.dat"); }},
      {{"POWfile"}, [&] { EXPECT_EQ(j.Pattern_File.trimmed(), "abc_velnar.dat"); }},
  };
  for (const auto& k : cases) {
    // Cases must not inherit each other's settings, since many of them check that a default
    // survived. The reset comes before File_Code is set, because the bare POWfile case builds
    // abc_velnar.dat from that code.
    reset_job();
    j.File_Code = "abc";
    qv::structure_files::File_Lines_Type lines;
    for (const auto& l : k.lines) lines.Lines.emplace_back(l);
    // The count is kept apart from the vector and has to be set by hand to agree with it.
    lines.N_Lines = static_cast<int>(lines.Lines.size());
    SCOPED_TRACE(k.lines.back());
    pc::Apply_Powder_Keywords(lines);
    k.check();
  }
  // Leading blanks go, letters become capitals, seven characters are kept and trailing blanks are
  // dropped: "UVWX 1 " becomes "UVWX 1". PATTERNS is cut to the same key as Pattern, yet the case
  // above shows that such a line changes no value.
  EXPECT_EQ(pc::Powder_Line_Key("  uvwx 1 2 3 4"), "UVWX 1");
  EXPECT_EQ(pc::Powder_Line_Key("PATTERNS"), "PATTERN");
}

TEST_F(Job_File, TemplateByteForByteAndReadBack) {
  pc::Powder_Job.Input_File = "SrTiO3_Template.cfl";
  pc::Powder_Job.File_Code = "SrTiO3_Template";
  pc::Powder_Job.Pattern_File = "SrTiO3_Template_velnar.dat";
  ASSERT_TRUE(pc::Write_Powder_Template());
  // The comparison is of whole text, so column widths and decimals count too. The last column is
  // occupancy times site multiplicity, which is why the oxygen on its threefold site is written
  // 3.000.
  EXPECT_EQ(read_file("SrTiO3_Template.cfl"),
            "Title  Powder diffraction pattern calculation for SrTiO3\n"
            "Cell     3.900   3.900  3.900   90.0  90.0  90.0\n"
            "Spgr  P m -3 m\n"
            "Jobtype   neutrons\n"
            "Lambda      1.56000\n"
            "UVWX         0.02000       -0.02000        0.12000        0.00150\n"
            "Pattern         1.00        0.05      140.00\n"
            "Backgd       20.000\n"
            "Size_LG    4900.00   4900.00\n"
            "POWfile SrTiO3_Template_velnar.dat\n"
            "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
            "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
            "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n");
  // Blanked so that the name checked after the read can come only from the POWfile line, not from
  // what was set above.
  pc::Powder_Job.Pattern_File.blank();
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  const auto& j = pc::Powder_Job;
  EXPECT_EQ(j.Input_Format.view(), "CFL");
  EXPECT_EQ(j.Space_Group.HM_Symbol.trimmed(), "P m -3 m");
  EXPECT_FLOAT_EQ(j.Crystal_Cell.Lengths[0], 3.9f);
  ASSERT_EQ(j.Atom_List.N_Atoms, 3);
  EXPECT_EQ(j.Atom_List.Atoms[2].Label.trimmed(), "O");
  EXPECT_FLOAT_EQ(j.Atom_List.Atoms[2].Occ, 3.0f);
  EXPECT_EQ(j.Pattern_File.trimmed(), "SrTiO3_Template_velnar.dat");
  EXPECT_EQ(pc::Powder_Conditions.Title.trimmed(), "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(pc::Powder_Conditions.Job, 1);
  // The limit is taken at theta = 75 degrees, five beyond half of Thmax = 140, and is sin(75) /
  // 1.56 = 0.619. Reflections a little past the end of the range are thus included, and their
  // tails can still reach into it.
  EXPECT_FLOAT_EQ(pc::Powder_Conditions.Stl_Max, std::sin(75.0 * M_PI / 180) / 1.56);
}

TEST_F(Job_File, CifFromCctbxGivesTheSameStructure) {
  fs::copy_file(fs::path(QV_POWDER_DATA) / "P21c_cctbx.cif", "P21c_cctbx.cif");
  write_file("P21c.cfl", P21c_Job);
  pc::Powder_Job.Input_File = "P21c_cctbx";  // no extension: the .cif is found first
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  EXPECT_EQ(pc::Powder_Job.Input_Format.view(), "CIF");
  EXPECT_EQ(pc::Powder_Job.Input_File.trimmed(), "P21c_cctbx.cif");
  // These are copies, not references, because the second read fills the same Powder_Job and would
  // otherwise be compared with itself.
  const auto cif_cell = pc::Powder_Job.Crystal_Cell;
  const auto cif_group = pc::Powder_Job.Space_Group;
  const auto cif_atoms = pc::Powder_Job.Atom_List;
  pc::Powder_Job.Input_File = "P21c.cfl";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  const auto& j = pc::Powder_Job;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cif_cell.Lengths[i], j.Crystal_Cell.Lengths[i], 1e-5);
    EXPECT_NEAR(cif_cell.Angles[i], j.Crystal_Cell.Angles[i], 1e-4);
  }
  EXPECT_EQ(cif_group.Multiplicity, j.Space_Group.Multiplicity);
  EXPECT_EQ(cif_group.Number, j.Space_Group.Number);
  ASSERT_EQ(cif_atoms.N_Atoms, j.Atom_List.N_Atoms);
  for (int i = 0; i < j.Atom_List.N_Atoms; ++i) {
    const auto& a = cif_atoms.Atoms[static_cast<std::size_t>(i)];
    const auto& b = j.Atom_List.Atoms[static_cast<std::size_t>(i)];
    EXPECT_EQ(a.Label.trimmed(), b.Label.trimmed());
    EXPECT_EQ(a.Chem_Symbol.trimmed(), b.Chem_Symbol.trimmed());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.X[k], b.X[k], 1e-5) << b.Label.trimmed();
    EXPECT_NEAR(a.Biso, b.Biso, 1e-4) << b.Label.trimmed();
    EXPECT_NEAR(a.Occ, b.Occ, 1e-5) << b.Label.trimmed();
  }
}

TEST_F(Job_File, SaveOpenSaveKeepsTheJob) {
  // A job in which every saved field differs from its default, with a step
  // that needs four decimals and labels longer than eight characters.
  write_file("P21c.cfl", P21c_Job);
  pc::Powder_Job.Input_File = "P21c.cfl";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  // References to the shared conditions and job, so after the reset and the second read they show
  // the reopened job. The values to compare with are copied separately before that reset.
  auto& c = pc::Powder_Conditions;
  auto& j = pc::Powder_Job;
  c.Title = "Title in column 8";
  c.Job = 0;
  c.Lambda = 1.5406f;
  c.U = 0.0123f, c.V = -0.0045f, c.W = 0.0789f, c.X = 0.0031f;
  c.Thmin = 5.5f, c.Step = 0.025f, c.Thmax = 99.75f;
  c.Bkg = 33.25f;
  c.Size_L = 1234.5f, c.Size_G = 2345.75f;
  j.Save_Reflections = true;
  j.Supercell_On = true;
  j.Supercell_Size = {3, 2, 4};
  j.Save_Atoms = true;
  j.Random_Box = 0.125f;
  j.Atom_List.Atoms[1].Label = "Oxygen_site_12";
  // Saved as (a blank code) saved.cfl.
  qv::guikit_session::test::Harness h;
  h.script().answer_file("saved.cfl");
  // With a blank code Save has no name of its own and asks for one. The answer is scripted
  // beforehand, since the dialog comes up inside the call.
  j.File_Code.blank();
  ASSERT_TRUE(pc::Save_Powder_Input());
  EXPECT_TRUE(h.passed()) << h.report();
  const std::string first = read_file("saved.cfl");
  EXPECT_NE(first.find("Title  Title in column 8\n"), std::string::npos) << first;
  // A step of 0.025 would be lost with the two decimals the template uses, so the whole range line
  // goes to four decimals in the same column width.
  EXPECT_NE(first.find("Pattern       5.5000      0.0250     99.7500\n"), std::string::npos) << first;

  const auto saved_c = c;
  const auto saved_atoms = j.Atom_List;
  reset_job();
  pc::Powder_Job.Input_File = "saved.cfl";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  EXPECT_EQ(c.Title.view(), saved_c.Title.view());
  EXPECT_EQ(c.Job, saved_c.Job);
  // The first element names std::pair, which fixes the type of the list and lets the others be
  // bare braces. The pairs hold copies of the values at this point.
  for (auto [a, b] : {std::pair{c.Lambda, saved_c.Lambda}, {c.U, saved_c.U}, {c.V, saved_c.V}, {c.W, saved_c.W},
                      {c.X, saved_c.X}, {c.Thmin, saved_c.Thmin}, {c.Step, saved_c.Step}, {c.Thmax, saved_c.Thmax},
                      {c.Bkg, saved_c.Bkg}, {c.Size_L, saved_c.Size_L}, {c.Size_G, saved_c.Size_G}})
    EXPECT_FLOAT_EQ(a, b);
  EXPECT_TRUE(j.Save_Reflections);
  EXPECT_TRUE(j.Supercell_On);
  EXPECT_TRUE(j.Save_Atoms);
  // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas inside would split the macro's arguments.
  EXPECT_EQ(j.Supercell_Size, (std::array<int, 3>{3, 2, 4}));
  EXPECT_FLOAT_EQ(j.Random_Box, 0.125f);
  ASSERT_EQ(j.Atom_List.N_Atoms, saved_atoms.N_Atoms);
  for (int i = 0; i < j.Atom_List.N_Atoms; ++i) {
    const auto& a = j.Atom_List.Atoms[static_cast<std::size_t>(i)];
    const auto& b = saved_atoms.Atoms[static_cast<std::size_t>(i)];
    EXPECT_EQ(a.Label.trimmed(), b.Label.trimmed());
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a.X[k], b.X[k]);
    EXPECT_FLOAT_EQ(a.Biso, b.Biso);
    EXPECT_FLOAT_EQ(a.Occ, b.Occ);
  }
  // The file is Grelland's own job, written back whole: Save writes it in
  // place, without a question.
  EXPECT_EQ(j.Own_File, (fs::current_path() / "saved.cfl").string());
  // The code now leads to the file that was read, so Save finds its target to be the job's own. No
  // dialog answer is scripted for this second save, and its output must equal the first byte for
  // byte.
  j.File_Code = "saved";
  ASSERT_TRUE(pc::Save_Powder_Input());
  EXPECT_EQ(read_file("saved.cfl"), first);
  EXPECT_TRUE(h.passed()) << h.report();
}

// Which files Save writes back without asking: a file whose every line it
// writes again (word for word, a number as the same number, the case of
// letters aside), and no other.
TEST_F(Job_File, AFileIsTheJobsOwnWhenSaveWritesItBackWhole) {
  // Stands for what Save would write. The check runs from the file's text to these lines, so lines
  // found only here do no harm: a file without a title is still kept. Blank lines, carriage
  // returns and spacing do not count either, and 5.1 matches 5.1000 as a number.
  const std::vector<std::string> written = {"Title  Job", "Cell     5.1000    7.3000", "Spgr P 1",
                                            "Jobtype   Neutrons", "Atom O1         O    0.2310    0.5000000"};
  const struct {
    const char* text;
    bool kept;
  } cases[] = {
      {"title job\n  CELL 5.1 7.3\n\nspgr p 1\r\n", true},
      {"Jobtype neutrons\nAtom O1 O 0.231 0.5\n", true},
      {"! a comment\nTitle Job\n", false},
      {"Atom O1 O 0.231 0.5 0.0 1.0\n", false},      // Spin and Charge
      {"Cell 5.10004 7.3\n", false},                 // a figure past the decimals written
      {"Title Job\nTitle Job\n", false},            // written once
      {"Lambda 1.54\n", false},                      // another keyword
      {"Cell 5.1(2) 7.3\n", false},                  // an uncertainty
  };
  for (const auto& c : cases) EXPECT_EQ(pc::Powder_Job_File_Kept(c.text, written), c.kept) << c.text;
}

// A job file of Grelland's that another program changed since it was read
// is no longer written in place: Save asks, and the file stays as changed.
TEST_F(Job_File, AnOwnFileChangedSinceIsAskedAbout) {
  write_file("P21c.cfl", P21c_Job);
  pc::Powder_Job.Input_File = "P21c.cfl";
  pc::Powder_Job.File_Code = "P21c";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  qv::guikit_session::test::Harness h;
  // Every line of it is written back: Grelland's own job, saved in place.
  ASSERT_TRUE(pc::Save_Powder_Input());
  const std::string saved = read_file("P21c.cfl");
  EXPECT_NE(saved.find("Jobtype   Neutrons\n"), std::string::npos) << saved;
  const std::string changed = saved + "Fourier 12\n";
  // The file changes on disk while the job in memory does not read it again. Writing in place now
  // would drop the added line, so Save has to notice the difference and ask; the scripted cancel
  // then makes it return false with the file untouched.
  write_file("P21c.cfl", changed);
  h.script().cancel_file();
  EXPECT_FALSE(pc::Save_Powder_Input());
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file("P21c.cfl"), changed);
}

TEST_F(Job_File, FailuresLeaveTheJobAndSayWhy) {
  qv::guikit_session::test::Harness h;
  // The boxes are queued in the order in which the steps below raise them. An unknown extension
  // and a name for which no file is found give the same message, so the first two entries are
  // alike.
  h.script()
      .expect_box("Error Message", "Extention file unknown!").answer_box(1)
      .expect_box("Error Message", "Extention file unknown!").answer_box(1)
      .answer_file("x.cfl")
      .expect_box("Error Message", "The job file x.cfl could not be written: Is a directory")
      .answer_box(1);
  pc::Powder_Job.Input_File = "job.txt";
  pc::Read_Powder_Input();
  EXPECT_EQ(pc::Powder_Job.Stop_Flag, 1);
  pc::Powder_Job.Input_File = "missing";
  pc::Read_Powder_Input();
  EXPECT_EQ(pc::Powder_Job.Stop_Flag, 1);
  EXPECT_EQ(pc::Powder_Job.Input_File.trimmed(), "missing");
  // The failed reads leave the flag at 1. It is cleared here so that the later check sees what
  // Save itself sets.
  pc::Powder_Job.Stop_Flag = 0;
  pc::Powder_Job.File_Code = "x";
  fs::create_directory("x.cfl");  // no file can be written under its name
  EXPECT_FALSE(pc::Save_Powder_Input());
  EXPECT_EQ(pc::Powder_Job.Stop_Flag, 1);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A file of another kind given the name of a job (a pattern as .cfl, a
// control file as .cif) is named with what it is not, and the job stays.
TEST_F(Job_File, AFileOfAnotherKindIsNamedAsSuch) {
  write_file("pattern.cfl", "XYDATA\nTITLE a pattern\n  20.00  101.0  10.0\n  20.05   99.0  10.0\n");
  write_file("job.cif", "COMM a refinement job\n! Current global Chi2\n  0  7  1\n");
  qv::guikit_session::test::Harness h;
  h.script()
      .expect_box("Error Message",
                  "The file pattern.cfl is not a CFL file of a structure: it holds no cell, space group or atom line")
      .answer_box(1)
      .expect_box("Error Message",
                  "The file job.cif is not a CIF file of a structure: it holds no cell, space group or atom line")
      .answer_box(1);
  // The order of names must follow the order of the queued boxes. The flag is cleared in each
  // round so that a 1 left by the first file cannot stand in for the second's refusal.
  for (const char* name : {"pattern.cfl", "job.cif"}) {
    pc::Powder_Job.Stop_Flag = 0;
    pc::Powder_Job.Input_File = name;
    pc::Read_Powder_Input();
    EXPECT_EQ(pc::Powder_Job.Stop_Flag, 1) << name;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// A CFL job whose atom line holds a displacement or occupancy that does not
// read (a letter O for a zero, a decimal comma) took the atom with B 0 or
// its site's occupancy: it is refused, naming the file, the line and the
// field, and the job loaded before stays.
TEST_F(Job_File, AnAtomNumberThatDoesNotReadIsRefusedByItsField) {
  // A good job is loaded first so that there is something to lose. After each refused file the
  // list must still hold its four atoms and O1's Biso of 0.85, which shows that a partly read file
  // never replaces the loaded job.
  write_file("P21c.cfl", P21c_Job);
  pc::Powder_Job.Input_File = "P21c.cfl";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  const std::string good = P21c_Job;
  const std::string o1 = "Atom  O1   O    0.2310  0.1180  0.3070  0.8500  1.0000";
  // The replacement below needs this exact text. If the shared job's O1 line were reworded,
  // replacing at npos would throw, and this assertion stops with a clearer failure first.
  ASSERT_NE(good.find(o1), std::string::npos);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Atom  O1   O    0.2310  0.1180  0.3070  O.85  1.0000", "field Biso: 'O.85' is not a number"},
      {"Atom  O1   O    0.2310  0.1180  0.3070  0.8500  1,0", "field Occ: '1,0' is not a number"},
      {"Atom  O1   O    0.2310  0.1180  0.3070  0.85(2  1.0000", "field Biso: '0.85(2' is not a number"},
  };
  qv::guikit_session::test::Harness h;
  for (const auto& c : cases)
    h.script()
        .expect_box("Error Message", std::string("bad.cfl: Error reading atom O1: ") + c.message + " at line 5")
        .answer_box(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Starts from the good text each time, so a file holds one bad field and the message can name
    // no other.
    std::string text = good;
    text.replace(text.find(o1), o1.size(), c.line);
    write_file("bad.cfl", text);
    pc::Powder_Job.Stop_Flag = 0;
    pc::Powder_Job.Input_File = "bad.cfl";
    pc::Read_Powder_Input();
    EXPECT_EQ(pc::Powder_Job.Stop_Flag, 1);
    EXPECT_EQ(pc::Powder_Job.Atom_List.N_Atoms, 4);
    EXPECT_FLOAT_EQ(pc::Powder_Job.Atom_List.Atoms[1].Biso, 0.85f);
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// Anisotropic atoms take one isotropic B, 8 pi^2 U: the U_iso_or_equiv a
// CIF gives with them, the Biso of a CFL's atom line, or, when the file
// gives only the U_ij, the equivalent U of cctbx (one third of the trace of
// U in Cartesian axes, data/displacements.txt) for a hexagonal, a
// triclinic and a monoclinic cell; the example quartz.cif's O12 gets 8 pi^2
// 0.014. An atom without any displacement keeps B = 0.
constexpr double Eight_Pi2 = 78.95683520871486;

struct Displacement_Reference {
  std::string name;
  // The cell holds a, b, c, alpha, beta, gamma, and u holds U11, U22, U33, U12, U13, U23. The CIF
  // and CFL writers below print them in this order, so the data file must keep it.
  double cell[6], u[6], ueq;
};

std::vector<Displacement_Reference> displacement_references() {
  std::vector<Displacement_Reference> out;
  std::ifstream in(std::string(QV_POWDER_DATA) + "/displacements.txt");
  // Values are separated by any white space and the loop ends when no further name can be read. A
  // file that cannot be opened gives an empty list, which the caller catches by requiring three
  // entries.
  for (Displacement_Reference r; in >> r.name;) {
    for (double& v : r.cell) in >> v;
    for (double& v : r.u) in >> v;
    in >> r.ueq;
    out.push_back(r);
  }
  return out;
}

// The array must hold six values and the format must take exactly one double. The callers put a
// blank at the front of the format, and that blank is what separates the numbers.
std::string six(const double* v, const char* format) {
  std::string out;
  char buf[40];
  for (int i = 0; i < 6; ++i) {
    std::snprintf(buf, sizeof buf, format, v[i]);
    out += buf;
  }
  return out;
}

// A P 1 CIF of the atom O1 with the anisotropic U and, when `uiso` is
// given, its U_iso_or_equiv; the atom H1 has no displacement at all.
std::string aniso_cif(const Displacement_Reference& r, const char* uiso) {
  std::string out = "data_" + r.name + "\n";
  const char* tags[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  char buf[80];
  for (int i = 0; i < 6; ++i) {
    std::snprintf(buf, sizeof buf, "%s %.6g\n", tags[i], r.cell[i]);
    out += buf;
  }
  out += "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
         "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  // The column is optional, so its tag and the values in both atom rows must appear or vanish
  // together; otherwise the loop's values would shift against their tags. H1 gets the CIF mark for
  // unknown, "?", in place of a number.
  if (uiso) out += "_atom_site_U_iso_or_equiv\n";
  out += "_atom_site_adp_type\n";
  out += std::string("O1 O 0.1 0.2 0.3 ") + (uiso ? uiso : "") + " Uani\n";
  out += std::string("H1 H 0.4 0.5 0.6 ") + (uiso ? "? " : "") + "?\n";
  out += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
         "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n";
  out += "O1" + six(r.u, " %.6g") + "\n";
  return out;
}

// The same atom in a CFL file, its atom line with `biso`, then its U_ij line.
std::string aniso_cfl(const Displacement_Reference& r, double biso) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "Title %s\nCell %s\nSpgr P 1\nAtom O1 O 0.1 0.2 0.3 %.4f 1.0\n", r.name.c_str(),
                six(r.cell, " %.6g").c_str(), biso);
  // The U_ij line has no label and belongs to the atom line just before it, so it must stand
  // between O1 and H1. H1 ends after its coordinates, which leaves it without a displacement.
  return std::string(buf) + "U_ij" + six(r.u, " %.6g") + "\nAtom H1 H 0.4 0.5 0.6\n";
}

TEST_F(Job_File, AnisotropicAtomsTakeTheirEquivalentIsotropicB) {
  const auto refs = displacement_references();
  ASSERT_EQ(refs.size(), 3u);
  for (const auto& r : refs) {
    // The forms check the order of preference. A given isotropic value wins over the U_ij: 0.0150
    // gives 78.957 x 0.015 = 1.1844, and a Biso of 0.7 stays 0.7. A CFL Biso of 0 counts as not
    // given, and the equivalent U of the tensor is used.
    const struct {
      const char* what;
      std::string name, text;
      double b;  // O1's
    } files[] = {
        {"CIF, U_ij only", "u_only.cif", aniso_cif(r, nullptr), Eight_Pi2 * r.ueq},
        {"CIF, U_iso_or_equiv 0.0150", "u_equiv.cif", aniso_cif(r, "0.0150"), Eight_Pi2 * 0.015},
        {"CFL, U_ij only", "u_only.cfl", aniso_cfl(r, 0.0), Eight_Pi2 * r.ueq},
        {"CFL, Biso 0.7 with its U_ij", "b_given.cfl", aniso_cfl(r, 0.7), 0.7},
    };
    for (const auto& f : files) {
      SCOPED_TRACE(r.name + ": " + f.what);
      reset_job();
      write_file(f.name, f.text);
      pc::Powder_Job.Input_File = f.name;
      pc::Read_Powder_Input();
      ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
      const auto& atoms = pc::Powder_Job.Atom_List;
      ASSERT_EQ(atoms.N_Atoms, 2);
      // The tolerance is relative, a few single-precision steps, because Biso is stored as a float
      // while the expected value is computed in double.
      EXPECT_NEAR(atoms.Atoms[0].Biso, f.b, 2e-6 * f.b);
      EXPECT_EQ(std::string(atoms.Atoms[0].Thermal_Type.trimmed()), "isotr");
      EXPECT_EQ(atoms.Atoms[1].Biso, 0.0f);
      // Each atom named with what was taken for it.
      const auto& notes = pc::Powder_Job.Atom_Notes;
      ASSERT_EQ(notes.size(), 2u);
      // rfind with start position 0 can match only at the front, so this tests how the note begins
      // and leaves its account of the source of B open.
      EXPECT_EQ(notes[0].rfind(f.name + ": O1 anisotropic: ", 0), 0u) << notes[0];
      EXPECT_EQ(notes[1], f.name + ": H1: no displacement parameter, Biso 0 (its peaks do not fall off with angle)");
    }
  }
  // The example: Si1 isotropic (U 0.0066), O12 anisotropic with U_iso_or_equiv 0.014.
  reset_job();
  fs::copy_file(fs::path(QV_EXAMPLES) / "cif_to_pcr" / "quartz.cif", "quartz.cif");
  pc::Powder_Job.Input_File = "quartz.cif";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  const auto& atoms = pc::Powder_Job.Atom_List;
  ASSERT_EQ(atoms.N_Atoms, 2);
  EXPECT_NEAR(atoms.Atoms[0].Biso, Eight_Pi2 * 0.0066, 1e-5);
  EXPECT_NEAR(atoms.Atoms[1].Biso, Eight_Pi2 * 0.014, 1e-5);
  // The whole list is compared, so it also shows that Si1, which was isotropic in the file, gets
  // no note. The figure is 78.957 x 0.014 = 1.1054.
  EXPECT_EQ(pc::Powder_Job.Atom_Notes,
            std::vector<std::string>{"quartz.cif: O12 anisotropic: Biso 1.1054 = 8 pi^2 x U_iso_or_equiv 0.0140 "
                                     "(isotropic in the calculation)"});
}

}  // namespace
