// Pattern files into the profile list, through the chooser and dialog 104
// played by the headless kit: the order of a selection, the format from the
// last extension, the tests of a new profile, multi-bank files, the
// capacity of the list and the flags of the opening.
#include "plotter/datafiles/pattern_opening.h"

#include "datafiles_fixture.h"
#include "plotter/plot_state/display_flags.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

TEST(Selection, SplitsTheChoosersForms) {
  const std::string N(1, '\0');
  struct Row {
    std::string text;
    std::string dir;
    std::vector<std::string> names;
    std::string ext;
  };
  const Row rows[] = {
      {"/d/a.dat", "/d", {"a.dat"}, ".DAT"},
      {"/d" + N + "a.xy" + N + "b.dat" + N + N, "/d", {"a.xy", "b.dat"}, ".DAT"},
      {"/d" + N + "a.dat" + N + N + "b.xy", "/d", {"a.dat", "b.xy"}, ".XY"},
      {N, "/cwd", {}, ""},
      {"x.XRDML", "/cwd", {"x.XRDML"}, ".XRDML"},
      {"/d.v/noext", "/d.v", {"noext"}, ""},
      {"/d" + N + "a.dat" + N + "b", "/d", {"a.dat", "b"}, ".DAT"},
      {"/d/" + std::string(700, 'n') + ".xy", "/d", {std::string(597, 'n')}, ""},
  };
  for (const Row& r : rows) {
    const df::Selection s = df::Split_Selection(r.text, '/', "/cwd");
    EXPECT_EQ(s.directory, r.dir) << r.text;
    EXPECT_EQ(s.names, r.names) << r.text;
    EXPECT_EQ(s.extension, r.ext) << r.text;
  }
  const std::pair<const char*, int> formats[] = {{".CSV", 12}, {".UDF", 12}, {".JCP", 12}, {".XRDML", 12},
                                                 {".XY", 9},   {".XYS", 9},  {".XYE", 9},  {".UXD", 8},
                                                 {".SIM", 1},  {".DAT", 0},  {".GR", 0},   {"", 0}};
  for (const auto& [e, code] : formats) EXPECT_EQ(df::Format_From_Extension(e), code) << e;
}

TEST(Selection, TestsOfANewProfile) {
  struct Row {
    std::vector<float> x;
    float xmin, xmax;
    const char* why;
  };
  const Row rows[] = {
      {{1, 2, 3}, 1, 3, ""},
      {{1, 2, 3}, 3, 3, "xmin value >= xmax value"},
      {{}, 1, 3, "npts<1"},
      {{3, 1, 2}, 1, 3, "x(1)>=x(npts)"},
      {{2, 3, 2}, 2, 3, "x(1)>=x(npts)"},
  };
  for (const Row& r : rows) {
    ps::Diffraction_Pattern_Type p;
    p.x = r.x;
    p.y = r.x;
    p.npts = static_cast<int>(r.x.size());
    p.xmin = r.xmin;
    p.xmax = r.xmax;
    std::string why;
    EXPECT_EQ(df::Pattern_Is_Usable(p, why), std::string(r.why).empty());
    EXPECT_EQ(why, r.why);
  }
}

using Opening = Files_Test;

TEST_F(Opening, NamesAreReadFromTheLastToTheFirst) {
  h.script()
      .answer_files(dir.string(), {"a.dat", "b.dat", "c.dat"})
      .expect_shown(104)
      .select_radio(104, 1002)
      .press(104, 1);
  df::Open_Pattern_Files("");
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 3);
  EXPECT_EQ(file(1), "c.dat");
  EXPECT_EQ(file(2), "b.dat");
  EXPECT_EQ(file(3), "a.dat");
  EXPECT_EQ(std::string(ps::Profile_Info(1).profile_dir.trimmed()), dir.string());
  EXPECT_EQ(std::string(ps::Profile_Info(1).description.trimmed()), "FreeFormat");
  EXPECT_EQ(std::string(ps::Profile_Info(1).origin.trimmed()), "DATA");
  EXPECT_TRUE(ps::Profile_Info(1).has_refl_pos && ps::Profile_Info(1).refl_pos.empty());
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "2theta");
  EXPECT_TRUE(ps::Uniform_Profiles);
  EXPECT_EQ(df::Format_Code, 1);
  // Every accepted file went into the recent list, the last read first.
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Recent_Files[0].trimmed()), at("a.dat"));
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Recent_Files[2].trimmed()), at("c.dat"));
  // One more file into the list: no longer uniform. Dialog 104 cancelled
  // for a ".gr" name: nothing read.
  write_file(dir / "x.gr", "10 1\n20 2\n");
  h.script().expect_shown(104).press(104, 2);
  df::Open_Pattern_Files(at("x.gr"));
  EXPECT_EQ(ps::nperfiles, 3);
  // A file that does not exist is reported before the format question, and
  // the others of the selection are read.
  h.script()
      .expect_box("Error Message", "The file " + at("none.gr") + " does not exist: it is not opened")
      .answer_box(1);
  df::Open_Pattern_Files(at("none.gr"));
  EXPECT_EQ(ps::nperfiles, 3);
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1);
  df::Open_Pattern_Files(at("a.dat"));
  EXPECT_EQ(ps::nperfiles, 4);
  EXPECT_FALSE(ps::Uniform_Profiles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Opening, ExtensionOfTheLastNameDecides) {
  // ".xy" last: XYSIGMA without dialog 104; calc.xy carries a calculated
  // profile and is labelled RIETV. falling.xy, read first, is refused and
  // ends the opening.
  h.script().answer_files(dir.string(), {"calc.xy", "falling.xy"})
      .expect_box("Error Message", "ERROR Opening file: falling.xy\rxmin value >= xmax value")
      .answer_box(1);
  df::Open_Pattern_Files("");
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_EQ(df::Format_Code, 9);
  h.script().answer_files(dir.string(), {"falling.xy", "calc.xy"})
      .expect_box("Error Message", "ERROR Opening file: falling.xy\rxmin value >= xmax value")
      .answer_box(1);
  df::Open_Pattern_Files("");
  ASSERT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(file(1), "calc.xy");
  EXPECT_EQ(std::string(ps::Profile_Info(1).origin.trimmed()), "RIETV");
  EXPECT_TRUE(ps::Profile_Calc_Shown(1));
  EXPECT_FALSE(ps::Uniform_Profiles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Opening, BadBankIsDroppedAlone) {
  h.script().expect_shown(104).select_radio(104, 1602).press(104, 1)
      .expect_box("Error Message", "ERROR Opening file: banks.isis\rxmin value >= xmax value")
      .answer_box(1);
  df::Open_Pattern_Files(at("banks.isis"));
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(std::string(ps::Profile_Pattern(1).file_name.trimmed()), "banks.isis");
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "TOF");
  EXPECT_LT(ps::Profile_Pattern(1).x[0], ps::Profile_Pattern(2).x[0]);
  EXPECT_EQ(df::Format_Code, 14);
  EXPECT_TRUE(ps::Uniform_Profiles);
}

TEST_F(Opening, CapacityOfTheList) {
  ps::nperfiles = ps::Max_Profiles;
  h.script().expect_box("Error Message", "The maximum number of profiles has been attained!").answer_box(1);
  df::Open_Pattern_Files(at("calc.xy"));
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  // Two good banks with room for one: the second is refused.
  ps::nperfiles = ps::Max_Profiles - 1;
  ps::Present_XSpace = "TOF";
  h.script().expect_shown(104).select_radio(104, 1602).press(104, 1)
      .expect_box("Error Message", "The maximum number of profiles has been attained!").answer_box(1);
  df::Open_Pattern_Files(at("banks.isis"));
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Opening, ManyFilesIntoAnEmptyList) {
  std::vector<std::string> names;
  for (int i = 1; i <= 25; ++i) {
    names.push_back("p" + std::to_string(i) + ".dat");
    fs::copy_file(dir / "a.dat", dir / names.back());
  }
  h.script().answer_files(dir.string(), names).expect_shown(104).select_radio(104, 1002).press(104, 1);
  df::Open_Pattern_Files("");
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 25);
  EXPECT_TRUE(ps::Uniform_Profiles);
  // Beyond 20 profiles the last keeps the arrays of "DATA" only.
  EXPECT_FALSE(ps::Profile_Pattern(25).has_sigma);
  EXPECT_TRUE(ps::Profile_Pattern(24).has_sigma);
  // One file into an empty list: not uniform; up to 20 the last keeps sigma.
  ps::Reset_Plot_State();
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1);
  df::Open_Pattern_Files(at("a.dat"));
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_FALSE(ps::Uniform_Profiles);
  EXPECT_TRUE(ps::Profile_Pattern(1).has_sigma);
  EXPECT_FALSE(ps::Profile_Pattern(1).has_status);
}

TEST_F(Opening, ReaderErrorNamesTheFile) {
  write_file(dir / "broken.dat", "title only\n");
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1).answer_box(1);
  df::Open_Pattern_Files(at("broken.dat"));
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("ERROR in file: broken.dat")) << h.report();
}

// A file of no format the plotter recognises: dialog 104 comes up with no
// format chosen; OK then says so naming the file, Cancel says nothing, and
// nothing is loaded either way.
TEST_F(Opening, OkWithNoFormatNamesTheFile) {
  write_file(dir / "notes.dat", "a letter to a friend\nwith no numbers in it\n");
  h.script().expect_shown(104).press(104, 2);
  df::Open_Pattern_Files(at("notes.dat"));
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("No format was chosen")) << h.report();
  h.script().expect_shown(104).expect_check(104, 1010, false).press(104, 1).expect_box("Error Message").answer_box(1);
  df::Open_Pattern_Files(at("notes.dat"));
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("No format was chosen for the file " + at("notes.dat") +
                                                      ": it is not opened"))
      << h.report();
}

// A .dat file of the suite (an XYDATA keyword line, title, comment) brings
// dialog 104 up with "XYSIGMA (Inst. 10)" chosen, and OK reads it.
TEST_F(Opening, AnXydataFileIsPreselectedAsXysigma) {
  write_file(dir / "job.dat",
             "XYDATA\nTITLE a small pattern\nCOMM  three points\nCOMM\nCOMM\nCOMM\n   20.00   101.0   10.0\n   20.05    99.0"
             "   10.0\n   20.10   130.0   11.4\n");
  EXPECT_EQ(df::Format_From_Contents((dir / "job.dat").string()), df::Format_XYSIGMA);
  write_file(dir / "late.dat", "title\nXYDATA\n20 1\n");
  EXPECT_EQ(df::Format_From_Contents((dir / "late.dat").string()), 0);
  h.script().expect_shown(104).expect_check(104, 1010, true).press(104, 1);
  df::Open_Pattern_Files(at("job.dat"));
  ASSERT_EQ(ps::nperfiles, 1) << h.report();
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 3);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[2], 20.10f);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A plain two-column export, tab- or blank-separated, with "#" and "!"
// comments: dialog 104 comes up with "XYSIGMA (Inst. 10)" chosen, every
// point is read (a first line of numbers too, not taken for a title), and
// "Free Format (Inst. 0)" refuses it naming the format that reads it.
TEST_F(Opening, PlainColumnsAreReadAsTheyAre) {
  write_file(dir / "plain.txt", "# exported 2theta counts\n! no header\n20.00\t101\n20.02\t99\n20.04 130\n20.06  120\n");
  write_file(dir / "bare.txt", "20.00\t101\n20.02\t99\n20.04\t130\n");
  EXPECT_EQ(df::Format_From_Contents((dir / "plain.txt").string()), df::Format_XYSIGMA);
  for (const char* other : {"title\n10 0.05 20\n1 2 3 4 5 6 7 8 9 10\n", "20 1\n19 2\n18 3\n", "1 2\n2 3\n"}) {
    write_file(dir / "other.txt", other);
    EXPECT_EQ(df::Format_From_Contents((dir / "other.txt").string()), 0) << other;
  }
  h.script().expect_shown(104).expect_check(104, 1010, true).press(104, 1);
  df::Open_Pattern_Files(at("plain.txt"));
  ASSERT_EQ(ps::nperfiles, 1) << h.report();
  const auto& p = ps::Profile_Pattern(1);
  ASSERT_EQ(p.npts, 4);
  EXPECT_FLOAT_EQ(p.x[0], 20.0f);
  EXPECT_FLOAT_EQ(p.y[0], 101.0f);
  EXPECT_FLOAT_EQ(p.x[3], 20.06f);

  ps::nperfiles = 0;
  h.script().expect_shown(104).expect_check(104, 1010, true).press(104, 1);
  df::Open_Pattern_Files(at("bare.txt"));
  ASSERT_EQ(ps::nperfiles, 1) << h.report();
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 3);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).y[0], 101.0f);
  EXPECT_EQ(ps::Profile_Pattern(1).title.trimmed(), "");

  ps::nperfiles = 0;
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1).answer_box(1);
  df::Open_Pattern_Files(at("plain.txt"));
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The file holds columns of x and y: it reads as")) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
}

// A .csv of columns, as a spreadsheet, a plotting program or a script
// exports a pattern (a row of column titles or several, commas between the
// numbers, or semicolons and decimal commas, CR LF), opens without a question and reads every point; it was
// handed to the reader of HighScore's csv, which refused it at its end
// ("end of file"). HighScore's own export, whose header opens with a
// section, still goes to that reader, and a file of integers parted by
// commas (decimal commas, perhaps) is not taken for columns. A comma-parted
// .txt brings dialog 104 up with "XYSIGMA (Inst. 10)" chosen.
TEST_F(Opening, ACsvOfColumnsReadsAsColumns) {
  const struct { const char* name; const char* text; bool columns; } cases[] = {
      {"sheet.csv", "2theta,counts\r\n20.00,101\r\n20.02,99\r\n20.04,130\r\n20.06,120\r\n", true},
      {"origin.csv", "2Theta,Intensity\ndeg,counts\n,\n20.00, 101.5\n20.02, 99\n20.04, 130\n20.06, 120\n", true},
      {"bare.csv", "20.00,101,10.05\n20.02,99,9.95\n20.04,130,11.4\n20.06,120,10.95\n", true},
      {"excel.csv", "2Theta;Intensity\r\n20,00;101\r\n20,02;99\r\n20,04;130\r\n20,06;120\r\n", true},
      {"highscore.csv", "[Measurement conditions]\nStart position [2Th.],20.00\n[Scan points]\nAngle,Intensity\n"
                        "20.00,101\n20.02,99\n20.04,130\n", false},
      {"whole.csv", "20,101\n21,99\n22,130\n23,120\n", false},
  };
  for (const auto& c : cases) {
    write_file(dir / c.name, c.text);
    EXPECT_EQ(df::Csv_Holds_Columns(at(c.name)), c.columns) << c.name;
  }
  for (const char* name : {"excel.csv", "sheet.csv", "origin.csv", "bare.csv"}) {
    ps::nperfiles = 0;
    df::Open_Pattern_Files(at(name));
    ASSERT_EQ(ps::nperfiles, 1) << name << h.report();
    const auto& p = ps::Profile_Pattern(1);
    ASSERT_EQ(p.npts, 4) << name;
    EXPECT_FLOAT_EQ(p.x[0], 20.0f) << name;
    EXPECT_FLOAT_EQ(p.y[2], 130.0f) << name;
    EXPECT_FLOAT_EQ(p.x[3], 20.06f) << name;
  }
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).sigma[0], 10.05f * 10.05f);
  ps::nperfiles = 0;
  h.script()
      .expect_box("Error Message", "ERROR in file: whole.csv\r Error reading a profile CSV-DATA file: end of file (line 5)")
      .answer_box(1);
  df::Open_Pattern_Files(at("whole.csv"));
  EXPECT_EQ(ps::nperfiles, 0);
  // A selection of both kinds: each file goes to the reader of its kind,
  // HighScore's export to its own (which takes its wavelengths).
  ps::nperfiles = 0;
  df::Open_Pattern_Files(dir.string() + std::string(1, '\0') + "highscore.csv" + std::string(1, '\0') + "sheet.csv");
  ASSERT_EQ(ps::nperfiles, 2) << h.report();
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 4);
  EXPECT_EQ(ps::Profile_Pattern(2).npts, 3);
  EXPECT_NE(std::string(ps::Profile_Pattern(2).instrument.trimmed()).find("PANALYTICAL"), std::string::npos)
      << ps::Profile_Pattern(2).instrument.trimmed();
  write_file(dir / "sheet.txt", "2theta,counts\n20.00,101\n20.02,99\n20.04,130\n");
  write_file(dir / "rows.txt", "20.00,101\n20.02,99\n20.04,130\n");
  EXPECT_EQ(df::Format_From_Contents((dir / "sheet.txt").string()), 0);
  EXPECT_EQ(df::Format_From_Contents((dir / "rows.txt").string()), df::Format_XYSIGMA);
  EXPECT_TRUE(h.passed()) << h.report();
}

// Damaged columns are refused naming the file and the line.
TEST_F(Opening, DamagedColumnsNameTheFileAndLine) {
  const struct { const char* text; const char* message; } cases[] = {
      {"# c\n20.0 1\n20.1 nan\n20.2 3\n", "ERROR in file: bad.xy\r Error reading X,Y, Sigma Ycalc in profile DATA file (line 3)"},
      {"20.0 1\n20.1 2\n20.05 3\n20.2 4\n", "ERROR Opening file: bad.xy\rthe abscissa does not increase at point 3 (line 3)"},
      {"2theta,I\r\n20.0,1\r\n20.1,2\r\n20.05,3\r\n",
       "ERROR Opening file: bad.xy\rthe abscissa does not increase at point 3 (line 4)"},
      {"# c\n20.0 1\n", "ERROR Opening file: bad.xy\rone point only at point 1 (line 2)"},
      {"# c\r20.0 1\r20.1 2\r20.2 3\r", "ERROR in file: bad.xy\r Error reading a profile DATA file of XYSigma format "
                                         "(line 2)\rIts lines end in a carriage return alone (CR, as old Macintosh "
                                         "programs wrote them), which reads as one line: save it with the line ends LF "
                                         "or CR LF"},
  };
  for (const auto& c : cases) {
    ps::nperfiles = 0;
    write_file(dir / "bad.xy", c.text);
    h.script().expect_box("Error Message", c.message).answer_box(1);
    df::Open_Pattern_Files(at("bad.xy"));
    EXPECT_EQ(ps::nperfiles, 0) << c.text;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// A bank with a negative variance (a negative fac_y, which the reader gives
// as the variance of a point whose standard deviation is 0) is refused
// naming the point and its line. It was taken in with a variance of -1000.
TEST_F(Opening, NegativeVariancesAreRefused) {
  write_file(dir / "negative.isis",
             "HRPD, fac_y -1000.0\nBANK 1\n   11000.0 50.0 7.0\n   11020.0 51.0 0.0\n   11040.0 52.0 7.0\n");
  h.script().expect_shown(104).select_radio(104, 1602).press(104, 1)
      .expect_box("Error Message", "ERROR Opening file: negative.isis\ra variance that is negative at point 2 (line 4)")
      .answer_box(1);
  df::Open_Pattern_Files(at("negative.isis"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 0);
}

}  // namespace
