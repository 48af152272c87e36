// Grelland played by script on the headless kit: the start state, the atom
// grid, View Results, a cancelled Open, the template flow, a calculation
// with the plotter, Save as, the notes beside the atoms, the questions
// before changes are discarded, the dialog's read errors, and the plotter
// started by argument vector.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "calculators/powder_calculator/tests/powder_fixture.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"

namespace {

using namespace powder_test;
using qv::guikit_session::Script;

class Shell : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    // The plotter is the suite's: a stand-in in the installation folder.
    fs::create_directories("installed");
    fs::copy_file(QV_FAKE_PLOTTER, "installed/Serapont-2006");
    setenv("QUORVANE", (fs::current_path() / "installed").c_str(), 1);
    h = std::make_unique<qv::guikit_session::test::Harness>(pc::Powder_Resources());
  }
  void TearDown() override {
    h.reset();
    unsetenv("QUORVANE");
    Scratch::TearDown();
  }
  static std::string plotter() { return (fs::current_path() / "installed" / "Serapont-2006").string(); }
  Script& script() { return h->script(); }
  int run() {
    try {
      return pc::Powder_Pattern_Main();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
      return -1;
    }
  }
  void passed() { EXPECT_TRUE(h->passed()) << h->report(); }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

constexpr int D = 102;

TEST_F(Shell, StartStateAtomGridViewResultsAndCancelledOpen) {
  auto& s = script();
  for (int c : {40005, 40003, 40006, 40007, 40009}) s.expect_menu(c, {"greyed"});
  for (int c : {40004, 40014, 40002, 40008, 40013, 40011, 40012}) s.expect_menu(c, {"enabled"});
  s.expect_state(D, 1002, "disabled").expect_state(D, 1034, "disabled");
  s.command(40013).expect_box("Information Message", "The file .powder does not exist!").answer_box(1);
  // A cancelled Open changes nothing and the program goes on.
  s.command(40002).cancel_file();
  s.expect_menu(40009, {"greyed"}).expect_state(D, 1002, "disabled");
  s.command(40004).expect_menu(40009, {"enabled"}).expect_state(D, 1002, "enabled");
  s.expect_text(D, 1042, fs::current_path().string());
  s.set_int(D, 1033, 3).expect_state(D, 1034, "enabled").expect_rows(D, 1034, 9);
  s.expect_cell_state(D, 1034, 1, 3, "enabled").expect_cell_state(D, 1034, 7, 4, "readonly");
  s.expect_cell_state(D, 1034, 1, 9, "readonly");
  s.set_int(D, 1033, 12).expect_rows(D, 1034, 12).expect_cell_state(D, 1034, 7, 12, "enabled");
  s.set_int(D, 1033, 0).expect_state(D, 1034, "disabled");
  s.check(D, 1037, true).expect_state(D, 1031, "enabled").expect_state(D, 1028, "enabled");
  s.check(D, 1037, false).expect_state(D, 1031, "disabled");
  s.command(40007).command(40011).command(40012);  // Print, Manual and About do nothing
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
}

TEST_F(Shell, TemplateCalculationResultsAndSaveAs) {
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.expect_text(D, 1045, "abc_velnar.dat").expect_text(D, 1013, "P m -3 m").expect_rows(D, 1034, 5);
  s.expect_cell_state(D, 1034, 1, 4, "readonly").expect_cell(D, 1034, 1, 3, "O");
  // The site multiplicities, as the listing gives them, shown and not edited.
  s.expect_cell(D, 1034, 8, 1, "1").expect_cell(D, 1034, 8, 3, "3").expect_cell_state(D, 1034, 8, 3, "readonly");
  s.command(40009).expect_run({plotter(), "abc_velnar.xys"});
  s.command(40013).close(60001);
  s.command(40006).answer_file("copy1.cfl");
  s.command(40006).answer_file("copy2.cfl");
  s.command(40003).answer_file("copy3.cfl");  // the code stays blank: Save asks too
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(fs::exists("abc.cfl"));
  EXPECT_TRUE(fs::exists("abc.powder"));
  const auto pattern = read_file("abc_velnar.dat");
  EXPECT_EQ(pattern.rfind("!Powder diffraction pattern calculation for SrTiO3  => lambda,Ls,Gs:", 0), 0u);
  const std::string copy = read_file("copy1.cfl");
  EXPECT_FALSE(copy.empty());
  EXPECT_EQ(read_file("copy2.cfl"), copy);
  EXPECT_EQ(read_file("copy3.cfl"), copy);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Velnar Text Editor"));
  // The plotter's copy: x, y and sigma, a format it opens without a question.
  const auto xys = read_file("abc_velnar.xys");
  EXPECT_EQ(xys.rfind("XYDATA", 0), 0u) << xys.substr(0, 200);
}

// The plotter's copy of the pattern (stem.xys) over a file Grelland did not
// write (a measured pattern of that name): asked about by its name; No hands
// the plotter the pattern file itself and keeps the other, Yes replaces it,
// and the copy written is replaced again without a question.
TEST_F(Shell, ThePlottersCopyReplacesNoOtherPatternUnasked) {
  std::ofstream("abc_velnar.xys") << "XYDATA a measured pattern\n";
  const std::string question = "abc_velnar.xys already exists. Do you want to replace it?";
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.command(40009).expect_box("Powder Pattern Calculator", question).answer_box(2);
  s.expect_run({plotter(), "abc_velnar.dat"});
  s.command(40009).expect_box("Powder Pattern Calculator", question).answer_box(1);
  s.expect_run({plotter(), "abc_velnar.xys"});
  s.command(40009).expect_run({plotter(), "abc_velnar.xys"});
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file("abc_velnar.xys").find("a measured pattern"), std::string::npos);
}

TEST_F(Shell, ACifReadAfterAnotherJobKeepsNothingOfIt) {
  fs::copy_file(fs::path(QV_POWDER_DATA) / "P21c_cctbx.cif", "P21c_cctbx.cif");
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.expect_text(D, 1002, "Powder diffraction pattern calculation for SrTiO3").expect_text(D, 1045, "abc_velnar.dat");
  s.command(40009).expect_run({plotter(), "abc_velnar.xys"});
  s.command(40002).answer_file("P21c_cctbx.cif");
  s.expect_text(D, 1002, "Powder pattern calculation from P21c_cctbx.cif");
  s.expect_text(D, 1045, "P21c_cctbx_velnar.dat").expect_cell(D, 1034, 1, 1, "Mn1");
  s.command(40009).expect_run({plotter(), "P21c_cctbx_velnar.xys"});
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(fs::exists("P21c_cctbx_velnar.dat"));
  EXPECT_EQ(read_file("P21c_cctbx_velnar.dat").find("SrTiO3"), std::string::npos);
  EXPECT_NE(read_file("abc_velnar.dat").find("SrTiO3"), std::string::npos);
}

// The notes beside the atoms (field 1047): how Occ is read, of the job
// opened and then of each calculation, and what a CIF's anisotropic atom
// was given.
TEST_F(Shell, TheNotesSayHowTheAtomsAreRead) {
  fs::copy_file(fs::path(QV_EXAMPLES) / "crystal_calculator" / "rocksalt.cfl", "rocksalt.cfl");
  fs::copy_file(fs::path(QV_EXAMPLES) / "cif_to_pcr" / "quartz.cif", "quartz.cif");
  auto& s = script();
  s.command(40002).answer_file("rocksalt.cfl");
  s.expect_cell(D, 1034, 7, 1, "1.0000").expect_text(D, 1047, "Occ read as the site's occupancy: a full site is 1");
  // The same sites typed as their shares 4/192.
  s.set_cell(D, 1034, 7, 1, "0.0208333").set_cell(D, 1034, 7, 2, "0.0208333");
  s.command(40009).expect_run({plotter(), "rocksalt_velnar.xys"});
  s.expect_text(D, 1047, "Occ read as the site's share of the 192 general positions: occupancy x Mult / 192");
  s.command(40002).expect_box("Powder Pattern Calculator").answer_box(2).answer_file("quartz.cif");
  s.expect_cell(D, 1034, 6, 2, "1.1054");
  s.expect_text(D, 1047,
                "Occ read as the site's share of the 6 general positions: occupancy x Mult / 6\n"
                "quartz.cif: O12 anisotropic: Biso 1.1054 = 8 pi^2 x U_iso_or_equiv 0.0140 (isotropic in the calculation)");
  s.command(40004).expect_text(D, 1047, "");
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  // The listing says it too.
  const std::string listing = read_file("rocksalt.powder");
  EXPECT_NE(listing.find("    Occ: occupancy x Mult / 192, the site's share of the general positions\n"), std::string::npos);
}

TEST_F(Shell, ChangesAreNotDiscardedWithoutAQuestion) {
  auto& s = script();
  s.command(40014).answer_file("job.cfl");
  s.set_text(D, 1002, "Changed title");
  s.command(40004).expect_box("Powder Pattern Calculator").answer_box(3);  // Cancel: nothing changes
  s.expect_text(D, 1002, "Changed title").expect_text(D, 1045, "job_velnar.dat");
  s.command(40002).expect_box("Powder Pattern Calculator").answer_box(2).answer_file("job.cfl");  // No: discarded
  s.expect_text(D, 1002, "Powder diffraction pattern calculation for SrTiO3");
  s.set_text(D, 1002, "Third title").set_cell(D, 1019, 2, 1, "0.025");
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(1);  // Yes: saved, then the end
  EXPECT_EQ(run(), 0);
  passed();
  const auto form_job = pc::Powder_Input_Lines();
  const std::string saved = read_file("job.cfl");
  EXPECT_NE(saved.find("Title  Third title\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("0.0250"), std::string::npos) << saved;
  reset_job();
  pc::Powder_Job.Input_File = "job.cfl";
  pc::Read_Powder_Input();
  ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
  EXPECT_EQ(pc::Powder_Input_Lines(), form_job);
}

TEST_F(Shell, EveryGroupThatDoesNotReadSaysSo) {
  struct Case {
    int field, column;  // column 0: a plain field
    const char* bad;
    const char* good;
    const char* message;
  };
  const Case cases[] = {
      {1013, 0, "P 7 x", "P m -3 m", ""},
      {1004, 1, "x", "3.9", "Problems reading cell parameters!"},
      {1004, 4, "180", "90", "Cell parameters (a, b, c, Alpha, Beta, Gamma):  Bad cell parameters"},
      {1031, 0, "x", "0.1", "Problem reading Random distortion parameter!"},
      {1028, 2, "", "1", "Problem reading the SuperCell dimensions!"},
      {1034, 3, "x", "0.5", "Problem reading atoms parameters!"},
      {1017, 0, "x", "1.56", "Problem reading wavelength value!"},
      {1017, 0, "0", "1.56", "Wavelength: the wavelength must be above 0"},
      {1018, 3, "x", "0.12", "Problem reading UVW, X parameters!"},
      {1019, 2, "x", "0.05", "Problem reading Thmin, Step, Thmax parameters!"},
      {1019, 2, "0", "0.05", "Range: the Step must be above 0"},
      {1019, 3, "0.5", "140", "Range: T_max must be above T_min"},
      {1023, 0, "x", "20", "Problem reading Background level!"},
      {1038, 0, "x", "4900", "Problem reading Lorentzian/Gaussian size parameter!"},
      {1039, 0, "0", "4900", "Size: the Gaussian size must be above 0"},
      {1033, 0, "0", "3", "No atoms was defined!"},
  };
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.check(D, 1037, true).set_text(D, 1031, "0.1");
  for (int col = 1; col <= 3; ++col) s.set_cell(D, 1028, col, 1, "1");
  for (const Case& c : cases) {
    if (c.column == 0 && c.field == 1033) s.set_int(D, 1033, 0);
    else if (c.column == 0) s.set_text(D, c.field, c.bad);
    else s.set_cell(D, c.field, c.column, 1, c.bad);
    s.command(40009);
    if (*c.message) s.expect_box("Error Message", c.message);
    else s.expect_box("Error Message");
    s.answer_box(1);
    if (c.column == 0 && c.field == 1033) s.set_int(D, 1033, 3);
    else if (c.column == 0) s.set_text(D, c.field, c.good);
    else s.set_cell(D, c.field, c.column, 1, c.good);
  }
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_FALSE(fs::exists("abc_velnar.dat"));  // no calculation ran
}

TEST_F(Shell, CancelledTemplateAndClose) {
  auto& s = script();
  s.command(40014).cancel_file();  // nothing is written or loaded
  s.expect_menu(40009, {"greyed"});
  s.command(40014).answer_file("abc.cfl");
  s.set_text(D, 1002, "Closed job");
  s.command(40005);  // Close saves what the dialog shows, then empties it
  s.expect_menu(40009, {"greyed"}).expect_state(D, 1002, "disabled").expect_text(D, 1002, "");
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_FALSE(fs::exists("SrTiO3_Template.cfl"));
  EXPECT_EQ(read_file("abc.cfl").rfind("Title  Closed job\n", 0), 0u);
}

// The template is written as a .cfl job file: a bare name gets .cfl and
// reads back as the job (it was written under the bare name, which the
// reader then refused), and a CIF's name is refused, the CIF kept.
TEST_F(Shell, TheTemplateIsWrittenAsACflFile) {
  fs::copy_file(fs::path(QV_EXAMPLES) / "cif_to_pcr" / "quartz.cif", "quartz.cif");
  const std::string quartz = read_file("quartz.cif");
  auto& s = script();
  s.command(40014).answer_file("quartz.cif");
  s.expect_box("Error Message", "The template is not written: quartz.cif is not a .cfl file. Grelland writes a job "
                                "only as a .cfl file, so that no CIF or other file is replaced by it")
      .answer_box(1);
  s.expect_menu(40009, {"greyed"});
  s.command(40014).answer_file("tpl");
  s.expect_text(D, 1045, "tpl_velnar.dat").expect_text(D, 1013, "P m -3 m").expect_menu(40009, {"enabled"});
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file("quartz.cif"), quartz);
  EXPECT_TRUE(fs::exists("tpl.cfl"));
  EXPECT_FALSE(fs::exists("tpl"));
}

// Save writes without a question only into the job's own file: a .cfl
// file that Grelland writes back whole, or one it wrote in this run. A job
// opened from another program's .cfl (rocksalt.cfl's comment, Spin and
// Charge) or from a CIF asks for a name, its stem and .cfl offered, and
// the file it was read from, or another of that name, is left byte for
// byte; the file written becomes the job's own, which the next Save
// writes in place.
TEST_F(Shell, SaveReplacesNoFileGrellandDidNotWrite) {
  fs::copy_file(fs::path(QV_EXAMPLES) / "crystal_calculator" / "rocksalt.cfl", "rocksalt.cfl");
  fs::copy_file(fs::path(QV_POWDER_DATA) / "P21c_cctbx.cif", "P21c_cctbx.cif");
  fs::copy_file(fs::path(QV_EXAMPLES) / "cif_to_pcr" / "quartz.cif", "quartz.cif");
  const std::string rocksalt = read_file("rocksalt.cfl");
  const std::string other = "Title  another program's job\nCell 5 5 5 90 90 90\nSpgr P 1\nAtom A C 0 0 0\nFourier 12\n";
  write_file("P21c_cctbx.cfl", other);
  const std::string cwd = fs::current_path().string();
  const auto offered = [&](const std::string& name) {
    return qv::guikit_session::test::transcript_has(
        "chooser save \"Powder Pattern Calculation\" filter=\"Powder Pattern Calculation File|*.cfl|\" initial=\"" +
        cwd + "/" + name + "\"");
  };
  auto& s = script();
  s.command(40002).answer_file("rocksalt.cfl");
  s.set_text(D, 1002, "Rock salt for Grelland");
  s.command(40003).answer_file("nacl.cfl");
  s.set_text(D, 1002, "Rock salt again");
  s.command(40003);  // nacl.cfl is the job's own now: no question
  // A CIF job: its stem's .cfl is another program's file.
  s.command(40002).answer_file("P21c_cctbx.cif");
  s.command(40003).cancel_file();
  s.command(40005).cancel_file();  // Close whose save is cancelled keeps the job
  s.expect_menu(40009, {"enabled"});
  // A name of another kind is refused; a bare name gets .cfl, asking
  // before it replaces a file.
  s.command(40003).answer_file("P21c_cctbx.cif");
  s.expect_box("Error Message", "The job is not saved: P21c_cctbx.cif is not a .cfl file. Grelland writes a job only "
                                "as a .cfl file, so that no CIF or other file is replaced by it").answer_box(1);
  s.command(40003).answer_file("P21c_cctbx");
  s.expect_box("Powder Pattern Calculation", "P21c_cctbx.cfl already exists. Do you want to replace it?").answer_box(2);
  s.command(40003).answer_file("mn");
  // A CIF whose stem names no file yet: its .cfl replaces nothing and is
  // written without a question.
  s.command(40002).answer_file("quartz.cif");
  s.command(40003);
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(offered("rocksalt.cfl"));
  EXPECT_TRUE(offered("P21c_cctbx.cfl"));
  EXPECT_EQ(read_file("rocksalt.cfl"), rocksalt);
  EXPECT_EQ(read_file("P21c_cctbx.cfl"), other);
  EXPECT_EQ(read_file("nacl.cfl").rfind("Title  Rock salt again\n", 0), 0u);
  EXPECT_EQ(read_file("mn.cfl").rfind("Title  Powder pattern calculation from P21c_cctbx.cif\n", 0), 0u);
  EXPECT_NE(read_file("P21c_cctbx.cif").find("data_"), std::string::npos);
  EXPECT_EQ(read_file("quartz.cfl").rfind("Title  Powder pattern calculation from quartz.cif\n", 0), 0u);
}

TEST_F(Shell, NoMoreThanAHundredAtomRows) {
  std::string job = "Cell 10 10 10 90 90 90\nSpgr P 1\n";
  for (int i = 0; i < 120; ++i)
    job += "Atom C" + std::to_string(i) + " C " + std::to_string(i / 130.0) + " 0.1 0.2 0.5 1.0\n";
  write_file("big.cfl", job);
  auto& s = script();
  s.command(40002).answer_file("big.cfl");
  s.expect_box("Warning Message",
               "The job holds 120 atoms: the dialog shows the first 100, and a save or a calculation keeps only those")
      .answer_box(1);
  s.expect_rows(D, 1034, 100).expect_cell(D, 1034, 1, 100, "C99");
  // Saved as read from the dialog, its hundred atoms: big.cfl is no file
  // Grelland writes back whole (its figures, its twenty atoms more), so
  // Save asks, offering it, and the user takes it.
  s.command(40003).answer_file("big.cfl");
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  reset_job();
  pc::Powder_Job.Input_File = "big.cfl";
  pc::Read_Powder_Input();
  EXPECT_EQ(pc::Powder_Job.Atom_List.N_Atoms, 100);
}

class Plotter : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    old_path = getenv("PATH") ? getenv("PATH") : "";
    unsetenv("QUORVANE");
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("GRELLAND_FAKE_RECORD");
    Shell::TearDown();
  }
  std::string old_path;
};

TEST_F(Plotter, StartedByArgumentVectorInTheWorkDirectory) {
  fs::create_directories("bin");
  fs::create_directories("work dir");
  fs::copy_file(QV_FAKE_PLOTTER, "bin/Serapont-2006");
  setenv("PATH", (fs::current_path() / "bin").string().c_str(), 1);
  const fs::path record = fs::current_path() / "record.txt";
  setenv("GRELLAND_FAKE_RECORD", record.c_str(), 1);
  const fs::path work = fs::current_path() / "work dir";
  const fs::path plotter = fs::current_path() / "bin" / "Serapont-2006";  // found on PATH
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.set_text(D, 1042, work.string()).set_text(D, 1045, "my pattern;rm -f x.dat");
  s.command(40009).command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_file(record), "dir=" + work.string() + "\narg=" + plotter.string() + "\narg=my pattern;rm -f x.xys\n");
  EXPECT_TRUE(fs::exists(work / "my pattern;rm -f x.dat"));
}

TEST_F(Plotter, APlotterThatCannotStartIsAWarning) {
  setenv("PATH", (fs::current_path() / "nowhere").string().c_str(), 1);
  unsetenv("QUORVANE");
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.command(40009).expect_box("Warning Message").answer_box(1);
  s.command(40008);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "The pattern is in abc_velnar.dat; the plotter Serapont-2006 could not be started: Serapont-2006 is not "
      "beside this program ("));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("), in QUORVANE (unset) or on PATH"));
  EXPECT_TRUE(fs::exists("abc_velnar.dat"));
  EXPECT_TRUE(fs::exists("abc.powder"));
}

TEST_F(Plotter, FoundInTheSuiteDirectory) {
  fs::create_directories("suite");
  fs::copy_file(QV_FAKE_PLOTTER, "suite/Serapont-2006");
  setenv("PATH", (fs::current_path() / "nowhere").string().c_str(), 1);
  const fs::path suite = fs::current_path() / "suite";
  setenv("QUORVANE", suite.c_str(), 1);
  const fs::path record = fs::current_path() / "record.txt";
  setenv("GRELLAND_FAKE_RECORD", record.c_str(), 1);
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.command(40009).command(40008);
  EXPECT_EQ(run(), 0);
  unsetenv("QUORVANE");
  passed();
  for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_file(record), "dir=" + fs::current_path().string() + "\narg=" + (suite / "Serapont-2006").string() +
                                   "\narg=abc_velnar.xys\n");
}

TEST_F(Plotter, AFileThatCannotBeWrittenStopsBeforeThePlotter) {
  auto& s = script();
  s.command(40014).answer_file("abc.cfl");
  s.set_text(D, 1045, "no_dir/out.dat");
  s.command(40009).expect_box("Error Message").answer_box(1);
  s.command(40008).expect_box("Powder Pattern Calculator").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("no_dir/out.dat"));
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("installed/Serapont-2006"));
}

}  // namespace
