// The peak lists for the indexing programs against the golden files of
// tools/make_peak_lists.py, the dialogs' presets, the refusals and a write
// that fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <tuple>
#include <limits>
#include <sstream>

#include "platform/runtime/clock.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/peak_lists.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/plot_state/point_tables.h"
#include "datafiles_fixture.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;
namespace rt = qv::runtime;

// The peak list writers are run on one fixed set of peaks, and their output is compared byte for
// byte with stored golden files. The writers take their input from global state, namely the
// selected peaks, profile 1, the x-space, the detection settings and the clock, so the fixture
// fills these before each test. A test queues the dialog and file answers on h first and then
// calls write(), which returns the message and sets the error flag and file name. Other tests call
// the line builders directly, without a dialog.
const std::string Golden = std::string(QV_DATA_DIR) + "/../peak_lists/";

struct Peak_Lists : Files_Test {
  void SetUp() override {
    Files_Test::SetUp();
    std::ifstream in(Golden + "peaks.txt");
    auto& L = ps::Selected_Peak_List;
    L.count = 0;
    // Reading stops at the end of the file or at the first incomplete triple, and count ends as
    // the number of peaks stored.
    float a, b, c;
    while (in >> a >> b >> c) L.peak[static_cast<std::size_t>(L.count++)] = {a, b, c};
    ps::nperfiles = 1;
    auto& p = ps::Profile_Pattern(1);
    p.title = "Rutile check CELL: 4.5940 4.5940 2.9590 90 90 90 SPGR: P 42/m n m";
    p.instrument = "XYDATA";
    p.scat_var = "2theta";
    p.wave[0] = 1.540599f;
    ps::Profile_Info(1).profile_file = "rutile_cu.dat";
    ps::Profile_Info(1).profile_dir = "/data/xrd";
    ps::Present_XSpace = "----";
    // Type 2 selects the pair 1.540599 and 1.54439 with ratio 0.5, as the table in
    // PresetsOfTheDialogs shows.
    qv::peak_detection::Detection_Settings.peak_type = 2;
    // A fixed clock keeps any date in the output the same from run to run. The single-digit day,
    // month, hour, minute and second also exercise the blank padding.
    rt::Set_Clock_Source([] { return rt::Date_Time{2026, 7, 3, 9, 5, 4, 0}; });
  }
  void TearDown() override {
    // These are globals shared by the whole test program, so whatever is set here would reach
    // later tests if it were not undone.
    rt::Set_Clock_Source({});
    qv::peak_detection::Detection_Settings = {};
    ps::Selected_Peak_List.count = 0;
  }
  // Writes the kind with the script already set, and returns what the
  // writer said.
  std::string write(const char* kind, bool& error, std::string& file) {
    std::string message;
    df::Write_Peak_File(kind, error, message, file);
    return message;
  }
};

TEST_F(Peak_Lists, EachFormatEqualsItsGolden) {
  struct Case {
    const char* kind;
    const char* golden;
    // The answers are queued only when the case's turn comes, because every kind shares the one
    // script in h.
    std::function<void()> answers;
    bool named;
  };
  // The blanks after DicvolFormat check that a padded kind is still recognised. The last member
  // tells whether the written path also comes back in file; for FreeFormat it comes back in the
  // message only.
  const std::vector<Case> cases = {
      {"FreeFormat", "free.aps", [&] { h.script().answer_file(at("free.aps")); }, false},
      {"q_velmorFormat", "q_velmor.sat", [&] { h.script().expect_shown(164).press(164, 1).answer_file(at("q_velmor.sat")); },
       true},
      {"DicvolFormat  ", "rutile_cu.dic",
       [&] { h.script().expect_shown(150).set_int(150, 1384, 12).press(150, 1).answer_file(at("rutile_cu.dic")); }, true},
      {"ItoFormat", "rutile_cu.ito", [&] { h.script().expect_shown(167).press(167, 1).answer_file(at("rutile_cu.ito")); },
       true},
      {"TreorFormat", "rutile_cu.inp",
       [&] {
         h.script().expect_shown(168).set_real(168, 1607, 0.0).set_real(168, 1609, 0.0).set_real(168, 1613, 0.0)
             .press(168, 1).answer_file(at("rutile_cu.inp"));
       },
       true},
  };
  for (const Case& c : cases) {
    c.answers();
    // Both start with wrong values, so a writer that forgets to set them fails the checks.
    bool error = true;
    std::string file = "old";
    const std::string message = write(c.kind, error, file);
    EXPECT_TRUE(h.passed()) << c.kind << h.report();
    EXPECT_FALSE(error) << c.kind << ": " << message;
    EXPECT_EQ(message, at(c.golden));
    EXPECT_EQ(file, c.named ? at(c.golden) : "");
    EXPECT_EQ(read_file(at(c.golden)), read_file(Golden + c.golden)) << c.kind;
  }
}

TEST_F(Peak_Lists, PresetsOfTheDialogs) {
  std::string head, cell, lattice;
  df::Split_Q_Velmor_Title("Mn3O4  SPGR: I 41/a m d  CELL: 5.76 5.76 9.46", head, cell, lattice);
  EXPECT_EQ(head, "Mn3O4  SPGR: I 41/a m d");
  EXPECT_EQ(cell, "");  // "SPGR:" before "CELL:"
  df::Split_Q_Velmor_Title("plain title   ", head, cell, lattice);
  EXPECT_EQ(head, "plain title");
  // Without CELL: or SPGR: in the title, a primitive lattice and a preset cell are used instead.
  EXPECT_EQ(lattice, " P");
  EXPECT_EQ(cell, "   5.5000  5.5000  6.0000   90.0   90.0   90.0");

  struct W {
    int type;
    double w1, w2, r, field, ito;
  };
  // Type 1 takes the wavelength passed in for every column, with ratio 1. Types 2 to 4 ignore it
  // and use fixed pairs with ratio 0.5. The ITO value is not uniformly the first line: type 2
  // gives w1, type 3 gives w2.
  for (const W& w : std::vector<W>{{1, 1.5f, 1.5f, 1.0, 1.5f, 1.5f},
                                   {2, 1.540599, 1.54439, 0.5, 1.540599, 1.540599},
                                   {3, 0.70926, 0.71354, 0.5, 0.70926, 0.71354},
                                   {4, 1.78892, 1.79285, 0.5, 1.78892, 1.79278},
                                   {7, 0.0, 0.0, 0.0, 1.540599, 0.0}}) {
    // 1.5 is exact in both float and double, so the type 1 row can be compared for equality
    // without a tolerance.
    const auto v = df::Peak_List_Wavelengths_For(w.type, 1.5f);
    EXPECT_EQ(v.w1, w.w1) << w.type;
    EXPECT_EQ(v.w2, w.w2) << w.type;
    EXPECT_EQ(v.ratio, w.r) << w.type;
    EXPECT_EQ(v.field, w.field) << w.type;
    EXPECT_EQ(v.ito, w.ito) << w.type;
  }
  // Each number is padded to two places with a blank, the day before the month, and the blank in
  // front of the 3 must survive.
  EXPECT_EQ(df::Peak_List_Date_Text(), " 3/ 7/2026 at  9: 5: 4");  // trimmed at the end only
}

TEST_F(Peak_Lists, ParticularLines) {
  // ITO below 0.001: "9" in place of the parameter line.
  df::Ito_Parameters ito;
  ito.wavelength = 0.0005;
  EXPECT_EQ(df::Ito_Lines(ito)[1], "9");
  EXPECT_EQ(df::Ito_Lines(ito)[0], "ITO input parameters");
  // The list keyword follows the x-space.
  for (auto [xs, key] : std::vector<std::pair<const char*, const char*>>{
           {"d-space", "D_LIST     20"}, {"TOF", "TOF_LIST     20"}, {"s-space", "D*_LIST     20"}}) {
    // The builder reads the x-space from this global, so it is set before each call. The 20 in
    // each keyword line is the number of peaks loaded by SetUp.
    ps::Present_XSpace = xs;
    const auto lines = df::Q_Velmor_Lines({});
    EXPECT_NE(std::find(lines.begin(), lines.end(), key), lines.end()) << xs;
  }
  ps::Present_XSpace = "other";  // no list line: the header lines and the peaks
  // 11 header lines and 20 peaks make 31; a keyword line slipping in for an unknown x-space would
  // make it 32.
  EXPECT_EQ(df::Q_Velmor_Lines({}).size(), 11u + 20u);
  // TREOR: a positive Beta_max and figure of merit write their lines.
  df::Treor_Parameters t;
  // Only the wavelength is set, so the 125.00 and 10. expected below are the defaults of the
  // parameters.
  t.wavelength = 1.5406;
  const auto lines = df::Treor_Lines(t, df::Peak_List_Wavelengths_For(2, 1.5));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  MONO=125.00,"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  MERIT=  10.,"), lines.end());
}

TEST_F(Peak_Lists, RefusalsAndCancels) {
  bool error = false;
  std::string file;
  // No script is queued, so an unknown kind has to be refused before a dialog opens.
  EXPECT_EQ(write("Whatever", error, file), "File format unknow!");
  EXPECT_TRUE(error);
  h.script().expect_shown(150).press(150, 2);
  EXPECT_EQ(write("DicvolFormat", error, file), "Cancelled");
  // Here the dialog is accepted and the file chooser is cancelled; the message is the same as for
  // a cancelled dialog.
  h.script().press(167, 1).cancel_file();
  EXPECT_EQ(write("ItoFormat", error, file), "Cancelled");
  write_file(at("kept.aps"), "earlier\n");
  h.script().answer_file(at("kept.aps")).expect_box("Over Write this file?").answer_box(2);
  EXPECT_EQ(write("FreeFormat", error, file), "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file(at("kept.aps")), "earlier\n");
  // A name longer than the 200 characters a name is kept in: refused, and
  // neither it nor the name cut to 200 is written.
  const std::string folder = at("long");
  fs::create_directory(folder);
  // Keeps the subtraction below from wrapping round, and leaves the cut at 200 characters inside
  // this folder, so the emptiness check would catch a file under the shortened name too.
  ASSERT_LT(folder.size(), 150u);
  // 206 characters of folder and p, a slash and ".aps" make 211, which is over the limit of 200.
  const std::string long_name = folder + "/" + std::string(206 - folder.size(), 'p') + ".aps";
  h.script().answer_file(long_name).expect_box("Error Message").answer_box(1);
  EXPECT_EQ(write("FreeFormat", error, file), "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(fs::is_empty(folder));
  // With no peaks the writer gives up before its dialog, so nothing is queued.
  ps::Selected_Peak_List.count = 0;
  EXPECT_EQ(write("DicvolFormat", error, file), "No peaks has been selected");
  EXPECT_TRUE(error);
}

TEST_F(Peak_Lists, NonFiniteNumbersAreRefused) {
  // Common number parsers accept "nan" and "inf", so a successful parse is not enough. The refusal
  // is quiet: each field keeps its preset and the file is still written.
  h.script().expect_shown(168).set_text(168, 1611, "nan").set_text(168, 1608, "inf").press(168, 1)
      .answer_file(at("t.inp"));
  bool error = true;
  std::string file;
  write("TreorFormat", error, file);
  ASSERT_FALSE(error);
  const std::string text = read_file(at("t.inp"));
  EXPECT_NE(text.find("  WAVE= 1.54060,"), std::string::npos) << text;  // the preset stays
  EXPECT_NE(text.find("  VOL=  1500.,"), std::string::npos) << text;
}

TEST_F(Peak_Lists, AFailedWriteReplacesNothing) {
  for (auto [kind, dialog, message] : std::vector<std::tuple<const char*, int, const char*>>{
           {"q_velmorFormat", 164, "Unable to write Satellites data file!"},
           {"FreeFormat", 0, "Unable to write peaks data file!"}}) {
    const std::string target = at("full.txt");
    write_file(target, "earlier\n");
    // On Linux /dev/full can be opened, but data written to it fails as on a full disk. Planting a
    // link to it under the writer's temporary name makes the write fail before the target is
    // replaced, and relies on that name being predictable.
    fs::create_symlink("/dev/full", df::Text_File_Writer::Temporary_Name(target));
    // 0 stands for a kind that asks no dialog before the file chooser.
    if (dialog) h.script().press(dialog, 1);
    h.script().answer_file(target).answer_box(1);
    bool error = false;
    std::string file;
    EXPECT_EQ(write(kind, error, file), message);
    EXPECT_TRUE(error);
    EXPECT_EQ(read_file(target), "earlier\n");
    // After the failure the temporary name must be gone as well, so that nothing is left beside
    // the target.
    EXPECT_FALSE(fs::is_symlink(df::Text_File_Writer::Temporary_Name(target)));
  }
}

}  // namespace
