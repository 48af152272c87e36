// The peak file: both variants read, written and read back, the writers'
// names, and the reader's refusals with their messages.
#include <cmath>

#include "plotter/peak_fitting/tests/fit_fixture.h"

namespace {

using namespace fit_test;

// A constant-wavelength job with the awkward parts a reader has to accept: a window (21 to 34)
// narrower than its background points (20 to 35), an indented comment between the values, commas
// in a background line, and Corr 0. After the wavelengths come nine value and flag pairs (the Ka2
// ratio, two asymmetry values, six profile globals), then three background points and two peaks of
// four values and four flags.
const char* const cw_file =
    "Two peaks of sample.dat\n"
    "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n"
    "   21.0 34.0  3  2  40  0 1 0 0 0 0 5.0\n"
    "   1.540599 1.544390\n"
    "   0.5 1\n"
    "     ! indented comment\n"
    "   0.01 0\n"
    "   0.0 0\n"
    "0.01 1\n-0.002 0\n0.004 1\n0.0 0\n0.3 1\n0.001 0\n"
    "20.0 100.0 1\n27.0 114.0 1\n35.0, 130.0, 0\n"
    "24.0 400.0 0.01 0.02 1 1 1 0\n"
    "30.0 250.0 -0.01 0.0 1 1 0 1\n"
    "!  Chi2 =       1.000000\n";

// Goes once round: read the job, make one peak inactive, fill the vector, write, clear the list,
// read the written file. T is a reference to the live table, so the same name shows the state
// after either read.
TEST_F(Fitting, ConstantWavelengthFileReadsWritesAndReadsBack) {
  write_file("job.pik", cw_file);
  bool error = false;
  pf::Read_PIK_File("job.pik", error);
  ASSERT_FALSE(error) << h.report();
  const auto& T = ps::Peak_Mark_Table;
  EXPECT_TRUE(T.Pik_Loaded);
  EXPECT_EQ(T.Pik_Title.trimmed(), "Two peaks of sample.dat");
  // The window is widened to the background points; Corr 0 becomes 50.
  EXPECT_EQ(T.Fitting_Range.x_lo, 20.0f);
  EXPECT_EQ(T.Fitting_Range.x_hi, 35.0f);
  EXPECT_EQ(pf::Fit_Conditions.corr_threshold, 50);
  EXPECT_EQ(pf::Fit_Conditions.cycles, 40);
  EXPECT_EQ(T.Pik_Inst, 1);
  EXPECT_EQ(T.Lambda2, 1.544390f);
  EXPECT_EQ(T.Ka2_Ratio, 0.5f);
  // The fifth of the six profile pairs, "0.3 1"; an index that slipped by one pair would give 0.0
  // or 0.001.
  EXPECT_EQ(T.Profile_Globals[4], 0.3f);
  EXPECT_EQ(ps::Background_Point_List.count, 3);
  EXPECT_EQ(ps::Background_Point_List.point[2].y, 130.0f);
  EXPECT_EQ(T.Background_Flags[2], 0);
  EXPECT_EQ(T.count, 2);
  EXPECT_EQ(ps::Selected_Peak_List.count, 2);
  EXPECT_EQ(T.record[1].Shift_Width, -0.01f);
  // The last flag of "1 1 0 1", so the four flags were taken in their order and after all four
  // values.
  EXPECT_EQ(T.record[1].Flags[3], 1);

  // The second peak inactive: its line still goes to the file, from the table.
  ps::Peak_Mark_Table.record[1].Active = 0;
  // Has to follow the change of Active, because the vector leaves out the parameters of inactive
  // peaks.
  pf::Fill_CW_Fit_Vector();
  // Nine globals, three background heights and four parameters of the one active peak make 16;
  // with both peaks active it would be 20.
  EXPECT_EQ(pf::Fit_Vector.np, 9 + 3 + 4);
  ASSERT_TRUE(pf::Write_CW_PIK_File(1.25f, "sample.dat", "Two peaks of sample.dat"));
  const std::string name = pf::CW_Pik_File_Name("sample.dat");
  EXPECT_EQ(name, "sample-0200-0350.pik");
  const std::string text = read_file(name);
  // The window stands as widened and Corr as 50, not as the job gave them. The peak count is still
  // 2: it must match the peak lines that follow, the inactive one included.
  EXPECT_NE(text.find("   20.0000   35.0000     3     2    40     0     0     0     0    50     0     5\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("      0.500000     1      <= Kalph2/Kalph1 ratio  &  Flag \n"), std::string::npos) << text;
  // This is the inactive peak, which has no entry in the vector; its numbers and flags can only
  // come from the table record.
  EXPECT_NE(text.find("     30.000000       250.000     -0.010000      0.000000  1  1  0  1\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("!  Chi2 =       1.250000"), std::string::npos);

  // A copy, not a reference: the second read refills the live table, and through a reference the
  // checks below would compare that table with itself.
  const ps::Peak_Mark_Table_Type before = ps::Peak_Mark_Table;
  ps::Clear_Peak_List();
  pf::Read_PIK_File(name, error);
  ASSERT_FALSE(error) << h.report();
  EXPECT_EQ(T.count, 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(T.record[k].Position, before.record[k].Position);
    EXPECT_EQ(T.record[k].Intensity, before.record[k].Intensity);
    EXPECT_EQ(T.record[k].Shift_Width, before.record[k].Shift_Width);
    EXPECT_EQ(T.record[k].Flags, before.record[k].Flags);
  }
  EXPECT_EQ(T.Profile_Globals, before.Profile_Globals);
  EXPECT_EQ(T.Lambda1, before.Lambda1);
}

// The name is the data file's path without its extension, then both ends of the window times a
// scale, padded with zeros to four digits. With scale 10, 35.5 gives 0355; with scale 1, 20 gives
// 0020. A dot in a directory name, as in a.b/run.xy, does not count as the start of an extension.
TEST_F(Fitting, CwFileNamesTakeTheScaleAndEveryDigit) {
  const struct { float x0, x1, last_bkg; const char* code; const char* want; } cases[] = {
      {20.0f, 35.5f, 35.5f, "sample.dat", "sample-0200-0355.pik"},
      {20.0f, 180.0f, 180.0f, "a.b/run.xy", "a.b/run-0200-1800.pik"},  // scale 10 at 180.0, five digits
      {20.0f, 180.5f, 180.5f, "noext", "noext-0020-0180.pik"},        // scale 1
      {1000.0f, 1500.0f, 1500.0f, "tof", "tof-1000-1500.pik"},
      {150.0f, 170.0f, 170.0f, "w", "w-1500-1700.pik"},
  };
  for (const auto& c : cases) {
    auto& T = ps::Peak_Mark_Table;
    T.Fitting_Range.x_lo = c.x0;
    T.Fitting_Range.x_hi = c.x1;
    T.N_Background = 2;
    // With N_Background at 2 this is the last background point. It is set to the window's upper
    // end in each case, so the two never disagree about where the window stops.
    ps::Background_Point_List.point[1].x = c.last_bkg;
    EXPECT_EQ(pf::CW_Pik_File_Name(c.code), c.want) << c.code;
  }
  // Two windows above 999.9 degrees x 10 no longer share one name.
  ps::Peak_Mark_Table.Fitting_Range = {100.0f, 0, false, 110.0f, 0, false};
  ps::Background_Point_List.point[1].x = 110.0f;
  const std::string a = pf::CW_Pik_File_Name("s");
  ps::Peak_Mark_Table.Fitting_Range = {101.0f, 0, false, 110.0f, 0, false};
  // 101 times 10 gives 1010 against 1000 for the window before, so the names differ in their first
  // number although both windows end at 110.
  EXPECT_NE(pf::CW_Pik_File_Name("s"), a);
  EXPECT_EQ(a, "s-1000-1100.pik");
}

// A second fit of the same window keeps the first one's peak file, which may
// be the job the user loaded and started from.
TEST_F(Fitting, CwFileNeverOverwritesAnEarlierOne) {
  auto& T = ps::Peak_Mark_Table;
  T.Fitting_Range = {20.0f, 0, false, 35.0f, 0, false};
  T.N_Background = 2;
  ps::Background_Point_List.count = 2;
  ps::Background_Point_List.point[0] = {20.0f, 100.0f};
  ps::Background_Point_List.point[1] = {35.0f, 110.0f};
  // Nine globals and two background heights, no peak: the least the writer needs here, since only
  // the file names and the title lines are checked.
  pf::Fit_Vector.np = 9 + 2;
  write_file("sample-0200-0350.pik", "the job loaded\n");
  // CW_Pik_File_Name gives the plain name whether or not it is taken; this one looks at the
  // directory and adds the first free number.
  EXPECT_EQ(pf::CW_New_Pik_File_Name("sample.dat"), "sample-0200-0350_01.pik");
  ASSERT_TRUE(pf::Write_CW_PIK_File(1.5f, "sample.dat", "first fit"));
  // By now both the plain name and _01 exist, so this write has to go on to _02.
  ASSERT_TRUE(pf::Write_CW_PIK_File(1.4f, "sample.dat", "second fit"));
  EXPECT_EQ(read_file("sample-0200-0350.pik"), "the job loaded\n");
  // The title is the first line of the file, so comparing its 10 characters, line end included,
  // tells which fit wrote it.
  EXPECT_EQ(read_file("sample-0200-0350_01.pik").substr(0, 10), "first fit\n");
  EXPECT_EQ(read_file("sample-0200-0350_02.pik").substr(0, 11), "second fit\n");
}

// The time-of-flight layout differs from the other: one d2tof value in place of two wavelengths,
// six global pairs instead of nine, and six values with six flags for each peak. The names carry
// no window, only a number when tof.pik is taken.
TEST_F(Fitting, TofFileNeverOverwritesAndReadsBack) {
  write_file("tof.pik",
             "TOF job\n"
             "!    TOF_init       TOF_fin      Nbac Npeak\n"
             "5000 9000 2 1 30 0 0 0 0 70 1 0\n"
             "6000.0\n"
             "0.7 1\n0.3 1\n0 0\n10.0 1\n0 0\n0.1 0\n"
             "5000 10 1\n9000 12 1\n"
             "7000 1000 0 0 0 0 1 1 1 0 0 0\n");
  bool error = false;
  pf::Read_PIK_File("tof.pik", error);
  ASSERT_FALSE(error) << h.report();
  EXPECT_EQ(ps::Peak_Mark_Table.D2tof, 6000.0f);
  EXPECT_TRUE(pf::Fit_Conditions.constrained);
  // A second file with Constr 0 leaves the constraints on.
  EXPECT_EQ(pf::TOF_Pik_File_Name("tof.dat"), "tof_01.pik");
  // Takes the next name as well, so that the write below must pass over two files; its content is
  // checked afterwards to be untouched.
  write_file("tof_01.pik", "x");
  EXPECT_EQ(pf::TOF_Pik_File_Name("tof.dat"), "tof_02.pik");
  auto& V = pf::Fit_Vector;
  // Six globals, two background heights and six parameters of one peak. The vector is filled by
  // hand in that order, so the peak's position is at index 8 and its area at index 9.
  V.np = 6 + 2 + 6;
  const float v[] = {0.7f, 0.3f, 0, 10, 0, 0.1f, 10, 12, 7000, 1000, 0, 0, 0, 0};
  for (int i = 0; i < V.np; ++i) {
    V.values[i] = v[i];
    V.codes[i] = 1;
  }
  ASSERT_TRUE(pf::Write_TOF_PIK_File(2.5f, "tof.dat", "TOF job"));
  EXPECT_EQ(read_file("tof_01.pik"), "x");
  const std::string text = read_file("tof_02.pik");
  EXPECT_NE(text.find("     5000.0000      9000.0000     2     1"), std::string::npos) << text;
  EXPECT_NE(text.find("     7000.0000     1000.0000        0.0000"), std::string::npos) << text;
  ps::Clear_Peak_List();
  pf::Read_PIK_File("tof_02.pik", error);
  ASSERT_FALSE(error) << h.report();
  EXPECT_EQ(ps::Peak_Mark_Table.record[0].Position, 7000.0f);
  EXPECT_EQ(ps::Peak_Mark_Table.Profile_Globals[3], 10.0f);
  // The check of Constr 0 after a job that had it on. The file also has no peaks at all, which the
  // reader accepts, and a bare comment mark where the column names usually stand.
  write_file("tof.pik", "T\n!\n1 2 3 0 0 0 0 0 0 0 0 0\n6000\n1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n1 2 1\n2 3 1\n3 4 1\n");
  ps::Peak_Mark_Table.Fitting_Range = {};
  pf::Read_PIK_File("tof.pik", error);
  EXPECT_FALSE(error);
  EXPECT_TRUE(pf::Fit_Conditions.constrained);
}

// Each text is sound up to one item and damaged or cut off there, so the message shows how far the
// reader came. A new case must keep all the items before the damaged one valid, or an earlier
// message appears instead.
TEST_F(Fitting, ReaderRefusesEachDamagedItemWithItsMessage) {
  const std::string head = "T\n! Ang_init\n20 30 2 1 30 0 0 0 0 0 0 0\n1.54 1.54\n";
  // Nine pairs and the two background points that the head announces; what is added after it is
  // read as the peak line.
  const std::string cw_rest = "0 0\n0 0\n0 0\n0 0\n0 0\n0.01 0\n0 0\n0.5 0\n0 0\n20 1 1\n30 1 1\n";
  // The counts are tried just outside what is accepted (1, 121 and 301) and far outside it
  // (1000000000). The words nan and inf are refused like text that is no number, here in the
  // window and in the third profile global.
  const struct { std::string text; const char* message; } cases[] = {
      {"", "  => Error in pik input file at reading TITLE !"},
      {"! only comments\n", "  => Error in pik input file at reading TITLE !"},
      {"T\n! Ang_init\n20 30 2\n", " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"T\n! Ang_init\nnan 30 2 1 30 0 0 0 0 0 0 0\n", " => Error at reading: tof/2theta_ini"},
      {"T\n! Ang_init\n20 30 2 1 30 0 0 0 0 0 0 0\n\n", " => Error at reading: Lambda1,Lambda2 or d2tof ! "},
      {"T\n! Ang_init\n20 30 121 1 30 0 0 0 0 0 0 0\n1.5 1.5\n", " => Error: too many background parameters ! "},
      {"T\n! Ang_init\n20 30 1 1 30 0 0 0 0 0 0 0\n1.5 1.5\n", " => Error: less than two background points ! "},
      {"T\n! Ang_init\n20 30 2 301 30 0 0 0 0 0 0 0\n1.5 1.5\n", " => Error: too many peaks ! "},
      {"T\n! Ang_init\n20 30 2 1000000000 30 0 0 0 0 0 0 0\n1.5 1.5\n", " => Error: too many peaks ! "},
      {head + "x 1\n", " => Error at reading Ka2/Ka1 ratio: x 1"},
      {head + "0 0\n0 0\n", " => Error at reading asymmetry parameter: "},
      {head + "0 0\n0 0\n0 0\n0 0\n0 0\ninf 0\n", " => Error at reading global parameter: inf 0"},
      {head + "0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n20 1 1\n", " => Error at reading background parameter: "},
      {head + cw_rest + "25 1 0.1\n", " => Error at reading peak parameter: 25 1 0.1"},
  };
  for (const auto& c : cases) {
    write_file("bad.pik", c.text);
    // Queued before the read, because the error box opens inside Read_PIK_File and needs its
    // answer there.
    h.script().answer_box(1).expect_box("Error Message");
    bool error = false;
    // Put back to false so that the check after the read shows that a refused file does not mark a
    // job as loaded.
    ps::Peak_Mark_Table.Pik_Loaded = false;
    pf::Read_PIK_File("bad.pik", error);
    EXPECT_TRUE(error) << c.message;
    EXPECT_FALSE(ps::Peak_Mark_Table.Pik_Loaded) << c.message;
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(c.message)) << c.message;
    EXPECT_TRUE(h.passed()) << c.message << "\n" << h.report();
  }
  h.script().answer_box(1).expect_box("Error Message");
  bool error = false;
  pf::Read_PIK_File("none.pik", error);
  EXPECT_TRUE(error);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("ERROR opening the file: none.pik"));
  // The file just tried is none.pik, so this text comes from the cases above: the transcript keeps
  // what earlier reads reported, the file's name and the line included.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(" => File: bad.pik, line 4"));
  EXPECT_TRUE(h.passed()) << h.report();
}

// Values far outside the fixed fields (a broken fit's areas and shifts, a
// vanishing width shift) are written in a form the reader takes back: the
// file is read again with every value within its printed precision, and
// no field overflows into stars.
TEST_F(Fitting, ExtremeValuesReadBackFromTheWrittenFile) {
  write_file("job.pik", cw_file);
  bool error = false;
  pf::Read_PIK_File("job.pik", error);
  ASSERT_FALSE(error) << h.report();
  auto& T = ps::Peak_Mark_Table;
  // Holds the address of a live field, so one list serves to plant the values, to set them to zero
  // and to compare them after the read.
  struct Case { float* value; float planted; };
  const Case cases[] = {
      {&T.record[0].Position, 64.112488f},    {&T.record[0].Intensity, 7.03e12f},
      {&T.record[0].Shift_Width, -2568.7f},   {&T.record[0].Shift_Eta, 9970.6f},
      {&T.record[1].Intensity, -12.48f},      {&T.record[1].Shift_Width, 1.2e-7f},
      {&T.record[1].Shift_Eta, -3.4e9f},      {&ps::Background_Point_List.point[1].y, 1.5e11f},
      {&ps::Background_Point_List.point[2].y, -7.5e-6f}, {&T.Profile_Globals[0], 1.0e-9f},
      {&T.Profile_Globals[2], -123456.78f},
  };
  for (const auto& c : cases) *c.value = c.planted;
  // Filled after the planting, so that the vector carries the extreme values into the file.
  pf::Fill_CW_Fit_Vector();
  ASSERT_TRUE(pf::Write_CW_PIK_File(-1.0e20f, "extreme.dat", "Extreme values"));
  // Gives the name just written only because no earlier file had it. The planted values change
  // background heights but no positions, so the window in the name stays that of the job.
  const std::string name = pf::CW_Pik_File_Name("extreme.dat");
  const std::string text = read_file(name);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  ps::Clear_Peak_List();
  // Without this a field that the reader passed over would still hold its planted value and the
  // comparison would pass.
  for (const auto& c : cases) *c.value = 0.0f;
  pf::Read_PIK_File(name, error);
  ASSERT_FALSE(error) << h.report() << text;
  // The tolerance is relative for large values and 1e-6 for small ones: 7.03e12 may be off by
  // about 7e6, and -7.5e-6 may not come back as 0, though 1.2e-7 may.
  for (const auto& c : cases)
    EXPECT_NEAR(*c.value, c.planted, 1e-6 * std::fabs(c.planted) + 1e-6) << c.planted << "\n" << text;
  EXPECT_TRUE(h.passed()) << h.report();
}

// And in a time-of-flight file: a pattern in large units (counts times
// 1000) gives areas of 1e8 and more, whose fixed field of 14 characters
// then runs into the position before it.
TEST_F(Fitting, ExtremeTimeOfFlightValuesReadBackFromTheWrittenFile) {
  write_file("tof.pik",
             "TOF job\n!    TOF_init       TOF_fin      Nbac Npeak\n5000 9000 2 1 30 0 0 0 0 70 1 0\n6000.0\n"
             "0.7 1\n0.3 1\n0 0\n10.0 1\n0 0\n0.1 0\n5000 10 1\n9000 12 1\n7000 1000 0 0 0 0 1 1 1 0 0 0\n");
  bool error = false;
  pf::Read_PIK_File("tof.pik", error);
  ASSERT_FALSE(error) << h.report();
  // The vector in the writer's order: six globals, two background heights,
  // then the peak's position, area and four shifts.
  const float planted[] = {1.0e-9f, 0.0041f, 0, -123456.78f, 0, 0.1f, 1.5e11f, -7.5e-6f,
                           7868.8906f, 1.0492931e8f, -3.4e9f, 1.2e-7f, 9970.6f, 0};
  // The values go straight into the vector with no fill from the table, while the window and the
  // counts still come from the job read above.
  auto& V = pf::Fit_Vector;
  V.np = 14;
  for (int i = 0; i < V.np; ++i) {
    V.values[i] = planted[i];
    V.codes[i] = 1;
  }
  // Asked for before the write: once the file exists, the same call would return the next free
  // name.
  const std::string written = pf::TOF_Pik_File_Name("extreme_tof.dat");
  ASSERT_TRUE(pf::Write_TOF_PIK_File(2.5f, "extreme_tof.dat", "Extreme values"));
  const std::string text = read_file(written);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  ps::Clear_Peak_List();
  pf::Read_PIK_File(written, error);
  ASSERT_FALSE(error) << h.report() << text;
  const auto& T = ps::Peak_Mark_Table;
  const float back[] = {T.Profile_Globals[0], T.Profile_Globals[1], T.Profile_Globals[2], T.Profile_Globals[3],
                        T.Profile_Globals[4], T.Profile_Globals[5], ps::Background_Point_List.point[0].y,
                        ps::Background_Point_List.point[1].y, T.record[0].Position, T.record[0].Intensity,
                        T.record[0].Shift_Width, T.record[0].Shift_Alpha, T.record[0].Shift_Beta, T.record[0].Shift_Eta};
  for (int i = 0; i < 14; ++i)
    EXPECT_NEAR(back[i], planted[i], 1e-6 * std::fabs(planted[i]) + 1e-6) << i << "\n" << text;
  EXPECT_TRUE(h.passed()) << h.report();
}

// The fits' files are written beside them under a name of their own: a
// job.out.tmp~ of the user's is left as it was (it was once the temporary
// file, and went).
TEST_F(Fitting, AFileOfTheUsersBesideAFitFileIsKept) {
  write_file("job.out.tmp~", "the user's\n");
  ASSERT_TRUE(pf::Write_Text_File("job.out", {"line 1", "line 2"}));
  EXPECT_EQ(read_file("job.out"), "line 1\nline 2\n");
  EXPECT_EQ(read_file("job.out.tmp~"), "the user's\n");
  int beside = 0;
  // Counts the names that begin with "job.out." and its last dot, which leaves out job.out itself.
  // The user's file is the one expected; a temporary file left behind under such a name would make
  // it 2.
  for (const auto& e : std::filesystem::directory_iterator("."))
    beside += e.path().filename().string().rfind("job.out.", 0) == 0;
  EXPECT_EQ(beside, 1) << "no temporary file is left";
}

}  // namespace
