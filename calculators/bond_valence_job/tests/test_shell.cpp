// gvark_nel played by script on the headless kit: the command line, the
// dialog's grids and checks, Browse, the operator list, Save as, the
// questions before unsaved changes are dropped, and the result windows.
#include <unistd.h>

#include "calculators/bond_valence_job/tests/bv_fixture.h"

namespace {

using namespace bv_test;
constexpr int D = 101;

class Shell : public Scratch {};

TEST_F(Shell, CommandLineNamesTheJobByItsLastExtension) {
  struct Case {
    const char* argument;
    const char* path;
    const char* code;
  };
  const Case cases[] = {
      {"/work/pbso4.cfl", "/work/pbso4", "pbso4"},
      {"/data/my.data/x.cfl", "/data/my.data/x", "x"},
      {"a.b.cfl", "a.b", "a.b"},
      {"pbso4", "", ""},
      {"/data/my.data/x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    set_arguments({c.argument});
    bj::Take_Job_From_Command_Line();
    EXPECT_EQ(bj::Bond_Valence_Job.Job_Path.trimmed(), c.path);
    EXPECT_EQ(bj::Bond_Valence_Job.Job_Code.trimmed(), c.code);
  }
}

TEST_F(Shell, AJobElsewhereIsReadFromItsOwnFolder) {
  // Started in one folder on a job in another whose name holds a dot: the
  // job's folder becomes current, and the dialog shows the job and that folder.
  fs::create_directories("jobs.v2");
  write_file("jobs.v2/rutile.cfl", std::string(Rutile_Structure) + "DISTANCE\n");
  fs::create_directories("elsewhere");
  fs::current_path("elsewhere");
  set_arguments({(dir / "jobs.v2" / "rutile.cfl").string()});
  auto& s = script();
  s.expect_text(D, 1002, "rutile").expect_text(D, 1022, (dir / "jobs.v2").string());
  s.expect_text(D, 1006, "P 42/m n m").expect_check(D, 1009, true).expect_rows(D, 1013, 2);
  s.expect_cell(D, 1013, 1, 2, "O   O-2   0.30480  0.30480  0.00000  0.50  0.250");
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(fs::current_path(), dir / "jobs.v2");
}

TEST_F(Shell, GridsFollowTheirCounts) {
  write_file("job.cfl", std::string(Rutile_Structure) + "BVPARM Ti+4 O-2 1.815 0.37\nBVPARM Ti+4 O-2 1.790 0.37\n");
  set_arguments({"job.cfl"});
  auto& s = script();
  s.expect_rows(D, 1015, 2).expect_cell(D, 1015, 1, 2, "TI+4 O-2 1.790 0.37").expect_state(D, 1033, "disabled");
  // A count above the grid's rows: Save reports it and writes nothing.
  s.set_int(D, 1020, 10001).expect_rows(D, 1013, 10000);
  s.command(40008).expect_box("Error Message", "Maybe some cells of the Atom information lines are not defined")
      .answer_box(1);
  // Count 0 disables the grid and leaves it 3 rows; a Save writes no atom lines.
  s.set_int(D, 1020, 0).expect_state(D, 1013, "disabled").expect_rows(D, 1013, 3);
  // Parameters 2 -> 3 add a row; its empty cell writes the keyword alone.
  s.set_int(D, 1025, 3).expect_rows(D, 1015, 3).expect_state(D, 1015, "enabled");
  s.set_cell(D, 1015, 1, 1, "TI+4 O-2 1.815 0.37").set_cell(D, 1015, 1, 2, "TI+4 O-2 1.790 0.37");
  s.command(40008);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  const std::string out = read_file("job.cfl");
  EXPECT_EQ(out.find("Atom"), std::string::npos) << out;
  EXPECT_NE(out.find("\nBVPARM TI+4 O-2 1.815 0.37\nBVPARM TI+4 O-2 1.790 0.37\nBVPARM \n"), std::string::npos) << out;
}

TEST_F(Shell, OperatorListShownAndTheSwitchNeverTaken) {
  write_file("ops.cfl",
             "Title by operators\nCell 7 8 9 90 100 90\n"
             "Symm x,y,z\nSymm -x,-y,-z\n"
             "Atom Fe Fe+3 0.1 0.2 0.3 0.5 1\nAtom O O-2 0.3 0.1 0.4 0.5 1\n");
  set_arguments({"ops.cfl"});
  auto& s = script();
  s.expect_check(D, 1044, true).expect_text(107, 1046, "Symm  x,y,z\r Symm  -x,-y,-z\r ");
  s.press(D, 1043).expect_shown(107).expect_state(107, 1046, "readonly").press(107, 1);
  s.check(D, 1044, false).set_text(D, 1006, "P 1");
  s.command(40008).command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  const std::string out = read_file("ops.cfl");
  EXPECT_NE(out.find("Symm  x,y,z\nSymm  -x,-y,-z\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Spgr"), std::string::npos) << out;
}

// A cell written in the library's wide columns shows its six numbers one
// blank apart, so the field shows them all; saved unchanged, the line keeps
// its spacing; edited, it is written as typed.
TEST_F(Shell, TheCellFieldShowsAllSixNumbers) {
  const std::string wide = "Cell  4.59400         4.59400         2.95900         90.0000         90.0000         90.0000";
  write_file("job.cfl", "Title Rutile\n" + wide + "\nSpgr  P 42/m n m\nAtom Ti TI+4 0 0 0 0.5 1\n");
  set_arguments({"job.cfl"});
  auto& s = script();
  s.expect_text(D, 1012, "4.59400 4.59400 2.95900 90.0000 90.0000 90.0000");
  s.command(40008);
  s.expect_text(D, 1012, "4.59400 4.59400 2.95900 90.0000 90.0000 90.0000");
  s.set_text(D, 1012, "4.6 4.6 2.96 90 90 90");
  s.command(40009).answer_file((dir / "edited.cfl").string());
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_NE(read_file("job.cfl").find("\n" + wide + "\n"), std::string::npos) << read_file("job.cfl");
  EXPECT_NE(read_file("edited.cfl").find("\nCell  4.6 4.6 2.96 90 90 90\n"), std::string::npos) << read_file("edited.cfl");
}

TEST_F(Shell, BrowseSaveAsAndTheChecks) {
  write_file("job.cfl", Rutile_Structure);
  fs::create_directories("other");
  set_arguments({"job.cfl"});
  auto& s = script();
  // Browse cancelled changes nothing; the next Save writes where it was.
  s.press(D, 1023).cancel_dir().expect_text(D, 1022, dir.string());
  s.command(40008);
  // Browse to another folder: Save writes there.
  s.press(D, 1023).answer_dir((dir / "other").string()).expect_text(D, 1022, (dir / "other").string());
  s.set_text(D, 1004, "In the other folder");
  s.command(40008);
  // Save as cancelled writes nothing; answered, it names the job anew.
  s.set_text(D, 1004, "Copied");
  s.command(40009).cancel_file();
  s.command(40009).answer_file((dir / "copy.cfl").string()).expect_text(D, 1002, "copy");
  // Open cancelled: the dialog stays, and the next Save writes what it shows.
  s.command(40006).cancel_file().expect_text(D, 1002, "copy");
  s.set_text(D, 1004, "After a cancelled Open");
  s.command(40008);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file(dir / "job.cfl").rfind("Title Rutile TiO2\n!", 0), 0u);
  EXPECT_EQ(read_file(dir / "other" / "job.cfl").rfind("Title In the other folder\n", 0), 0u);
  EXPECT_EQ(read_file(dir / "copy.cfl").rfind("Title After a cancelled Open\n", 0), 0u);
  // Every chooser is titled as the window is.
  for (const char* mode : {"save", "open"})
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(std::string("chooser ") + mode + " \"Vark_Nel GUI-Interface\""))
        << mode;
}

// Save as whose write fails (job2.cfl a folder, for root too; a read-only
// folder for anyone else): the box, and the job keeps its code and its
// folder, which the dialog shows; the next Save writes the job's own file.
TEST_F(Shell, AFailedSaveAsKeepsTheJobsNameAndFolder) {
  write_file("job.cfl", Rutile_Structure);
  fs::create_directories("elsewhere/job2.cfl");
  set_arguments({"job.cfl"});
  auto& s = script();
  s.set_text(D, 1004, "Saved after the failure");
  s.command(40009).answer_file((dir / "elsewhere" / "job2").string());
  s.expect_box("Vark_Nel GUI-Interface", "job2.cfl already exists. Do you want to replace it?").answer_box(1);
  s.expect_box("Error Message").answer_box(1);
  s.expect_text(D, 1002, "job").expect_text(D, 1022, dir.string());
  s.command(40008);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file(dir / "job.cfl").rfind("Title Saved after the failure\n", 0), 0u);
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere" / "job2.cfl"));
}

TEST_F(Shell, UnsavedChangesAreNotDroppedWithoutAQuestion) {
  write_file("job.cfl", std::string(Rutile_Structure) + "DISTANCE\n");
  set_arguments({"job.cfl"});
  auto& s = script();
  s.command(40005);  // no change yet: New asks nothing
  s.command(40006).answer_file("job.cfl");
  s.set_text(D, 1004, "Edited");
  s.command(40005).expect_box("Vark_Nel GUI-Interface", "The job has changes that are not saved. Save them?")
      .answer_box(3);  // Cancel: nothing changes
  s.expect_text(D, 1004, "Edited").expect_text(D, 1002, "job");
  s.command(40006).expect_box("Vark_Nel GUI-Interface").answer_box(2).answer_file("job.cfl");  // No: dropped
  s.expect_text(D, 1004, "Rutile TiO2");
  s.set_text(D, 1004, "Kept").check(D, 1009, false).set_text(D, 1014, " 2.900 0.000");
  s.command(40011).expect_box("Vark_Nel GUI-Interface").answer_box(1);  // Yes: saved, then the end
  EXPECT_EQ(run(), 0);
  passed();
  // The file reads back equal to the form as it was left.
  bj::Reset_Bond_Valence_Job();
  bj::Bond_Valence_Job.Job_Code = "job";
  ASSERT_TRUE(bj::Read_Bond_Valence_Cfl());
  EXPECT_EQ(bj::Bond_Valence_Job.Title.trimmed(), "Kept");
  EXPECT_EQ(bj::Bond_Valence_Job.Distances, 0);
  EXPECT_EQ(bj::Bond_Valence_Job.Dmax_Text.trimmed(), " 2.900 0.000");
  EXPECT_EQ(bj::Bond_Valence_Job.N_Atoms, 2);
}

TEST_F(Shell, ResultWindowsAndMissingFiles) {
  write_file("job.cfl", Rutile_Structure);
  write_file("job_sum.bvs", "summary\n");
  write_file("Tlvx_Restraints.tpcr", "restraints\n");
  set_arguments({"job.cfl"});
  auto& s = script();
  s.command(40007).expect_box("Information Message", "The file job.bvs does not exist!").answer_box(1);
  s.command(40014).close(60001);
  s.command(40010).close(60002);
  // A close of the main window while a text window is open ends only the text window.
  s.command(40014).close(0);
  s.command(40015);  // no VESTA program: nothing
  s.command(40003);  // QUORVANE unset: no help
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("command ["));
}

// Exit (menu or toolbar) chosen while a text window is open closes it and
// ends the program, asking first about unsaved work.
TEST_F(Shell, ExitEndsTheProgramWhileATextWindowIsOpen) {
  write_file("job.cfl", Rutile_Structure);
  write_file("job_sum.bvs", "summary\n");
  for (const int exit : {40004, 40011}) {
    SCOPED_TRACE(exit);
    set_arguments({"job.cfl"});
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
    script().command(40014).command(exit);
    EXPECT_EQ(run(), 0);
    passed();
  }
  set_arguments({"job.cfl"});
  h.reset();
  h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
  auto& s = script();
  s.set_text(D, 1004, "Edited").command(40014).command(40004);
  s.expect_box("Vark_Nel GUI-Interface", "The job has changes that are not saved. Save them?").answer_box(3);
  s.expect_text(D, 1004, "Edited").command(40004).expect_box("Vark_Nel GUI-Interface").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
}

TEST_F(Shell, HelpOpensTheHtmlPageUnderTheInstallation) {
  fs::create_directories("install/Html");
  write_file("install/Html/vark_nel.html", "<html></html>\n");
  setenv("QUORVANE", (dir / "install").c_str(), 1);
  put_fakes({"xdg-open"});
  script().command(40003).command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  unsetenv("QUORVANE");
  const std::string page = (dir / "install" / "Html" / "vark_nel.html").string();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(page));
  for (int i = 0; i < 100 && record().find(page) == std::string::npos; ++i) usleep(20000);
  EXPECT_NE(record().find("\narg=xdg-open\narg=" + page + "\n"), std::string::npos) << record();
}

}  // namespace
