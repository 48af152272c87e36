// The runs: Vark_Nel by argument vector in the job's folder, waited for
// under box 105, its result shown; a run that fails or cannot start shows
// no old result as new; VESTA from the settings' line split into words.
// Recording stand-ins on PATH take the programs' places.
#include <chrono>
#include <thread>

#include "calculators/bond_valence_job/tests/bv_fixture.h"
#include "platform/guikit/dialogs.h"

namespace {

using namespace bv_test;
constexpr int D = 101;

class Runs : public Scratch {
 protected:
  void job(const std::string& code) {
    fs::create_directories("work dir");
    write_file("work dir/" + code + ".cfl", std::string(Rutile_Structure) + "DISTANCE\n");
    set_arguments({(dir / "work dir" / (code + ".cfl")).string()});
  }
  std::string wait_record() {
    for (int i = 0; i < 100 && !fs::exists(dir / "record.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return record();
  }
  // A new session (the one before it ended first).
  void fresh() {
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
  }
  void settings(const std::string& vesta_line) {
    fs::create_directories(dir / "home" / ".zqs");
    write_file(dir / "home" / ".zqs" / "ziv.set", "! Executable VESTA program\n" + vesta_line + "\n");
  }
};

TEST_F(Runs, VarkNelRunsInTheJobFolderAndItsResultIsShown) {
  put_fakes({"vark_nel"});
  job("pbso4");
  auto& s = script();
  s.set_text(D, 1004, "Run title");
  s.command(40002).expect_cursor("arrow").close(60001);
  s.expect_text(D, 1004, "Run title");  // reloaded from the file just written
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  const fs::path work = dir / "work dir";
  EXPECT_EQ(record(), "dir=" + work.string() + "\narg=vark_nel\narg=pbso4\n");
  EXPECT_EQ(read_file(work / "pbso4.bvs"), "Fake Vark_Nel result for pbso4.cfl (read)\n");
  EXPECT_EQ(read_file(work / "pbso4.cfl").rfind("Title Run title\n", 0), 0u);
  // The busy cursor and box 105 around the waited run, then removed.
  const auto& t = qv::guikit_session::transcript();
  auto at = [&](std::string_view part) {
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].find(part) != std::string::npos) return static_cast<long>(i);
    return -1L;
  };
  const long busy = at("cursor busy"), box = at("dialog 105 shown"), cmd = at("command [\"vark_nel\""),
             arrow = at("cursor arrow"), window = at("Vark_Nel Text Editor");
  ASSERT_GE(busy, 0);
  EXPECT_LT(busy, box);
  EXPECT_LT(box, cmd);
  EXPECT_LT(cmd, arrow);
  EXPECT_LT(arrow, window);
  EXPECT_NE(t[static_cast<std::size_t>(cmd)].find("wait=yes"), std::string::npos);
  EXPECT_FALSE(qv::guikit::dialog_shown(105));
}

// A job opened from another program's .cfl (Grelland's, with Lambda,
// Pattern, Jobtype) is never written over it: Run and Save ask for a
// name, the job's .cfl offered, and a cancel writes and runs nothing; the
// file saved becomes the job's own, which the next Save and Run write in
// place. A name of another kind is refused; a bare one gets .cfl, asking
// before it replaces a file.
TEST_F(Runs, SaveAndRunReplaceNoFileOfAnotherProgram) {
  const std::string grelland =
      "Title  Rutile for the powder pattern\n"
      "Cell     4.5940    4.5940    2.9590     90.00     90.00     90.00\n"
      "Spgr P 42/m n m\n"
      "Jobtype   X-rays\n"
      "Lambda      1.54060\n"
      "Pattern       5.0000      0.0200    120.0000\n"
      "Atom Ti       Ti        0.0000        0.0000        0.0000      0.4000     0.1250000\n"
      "Atom O         O        0.3048        0.3048        0.0000      0.5000     0.2500000\n";
  write_file("rutile.cfl", grelland);
  write_file("rutile.cif", "data_rutile\n");
  set_arguments({(dir / "rutile.cfl").string()});
  auto& s = script();
  s.command(40002).cancel_file();  // Run: nothing written, nothing run
  s.command(40008).answer_file("rutile.cif");
  s.expect_box("Error Message", "The job is not saved: rutile.cif is not a .cfl file. The job is saved as a .cfl file, "
                                "so that no CIF or other file is replaced by it").answer_box(1);
  s.command(40008).answer_file("rutile");
  s.expect_box("Vark_Nel GUI-Interface", "rutile.cfl already exists. Do you want to replace it?").answer_box(2);
  s.command(40008).answer_file((dir / "rutile_bv.cfl").string()).expect_text(D, 1002, "rutile_bv");
  s.set_text(D, 1004, "Rutile for Vark_Nel");
  s.command(40008);  // its own file now: no question
  s.command(40002).expect_run({"vark_nel", "rutile_bv"}, 0);
  s.expect_box("Information Message", "The file rutile_bv.bvs does not exist!").answer_box(1);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file("rutile.cfl"), grelland);
  EXPECT_EQ(read_file("rutile.cif"), "data_rutile\n");
  EXPECT_EQ(read_file("rutile_bv.cfl").rfind("Title Rutile for Vark_Nel\n", 0), 0u) << read_file("rutile_bv.cfl");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "chooser save \"Vark_Nel GUI-Interface\" filter=\"Vark_Nel Input File|*.cfl|\" initial=\"rutile.cfl\" -> cancel"));
}

TEST_F(Runs, ACodeWithABlankStaysOneArgument) {
  job("my job;ls");
  auto& s = script();
  s.command(40002).expect_run({"vark_nel", "my job;ls"}, 0);
  s.expect_box("Information Message", "The file my job;ls.bvs does not exist!").answer_box(1);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
}

TEST_F(Runs, ANewJobWithoutACodeIsNeitherWrittenNorRun) {
  auto& s = script();
  s.command(40002).expect_box("Error Message", "The code of files is blank: type a code before the job is written")
      .answer_box(1);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_FALSE(fs::exists(".cfl"));
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("command ["));
}

TEST_F(Runs, AFailedCheckRunsNothingAndKeepsTheEdits) {
  job("pbso4");
  auto& s = script();
  s.set_text(D, 1004, "Edited title").set_int(D, 1020, 10001);
  s.command(40002).expect_box("Error Message", "Maybe some cells of the Atom information lines are not defined")
      .answer_box(1);
  s.expect_text(D, 1004, "Edited title");
  s.command(40004).expect_box("Vark_Nel GUI-Interface").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("command ["));
  EXPECT_EQ(read_file(dir / "work dir" / "pbso4.cfl").rfind("Title Rutile TiO2\n", 0), 0u);
}

TEST_F(Runs, NoOldResultIsShownAfterARunThatFailed) {
  struct Case {
    bool present;
    const char* status;
    const char* message;
  };
  const Case cases[] = {
      {false, "0", "vark_nel is the outside bond-valence program, which this suite does not ship: install it on PATH"},
      {true, "3", "The program vark_nel ended with status 3 => vark_nel did not run: the results shown are not from this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fresh();
    fs::remove_all(dir / "bin");
    put_fakes(c.present ? std::vector<std::string>{"vark_nel"} : std::vector<std::string>{});
    setenv("BV_FAKE_STATUS", c.status, 1);
    job("pbso4");
    write_file(dir / "work dir" / "pbso4.bvs", "an old result\n");
    auto& s = script();
    s.command(40002).expect_box("Error Message").answer_box(1);
    s.command(40004);
    EXPECT_EQ(run(), 0);
    passed();
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(c.message));
    EXPECT_FALSE(qv::guikit_session::test::transcript_has("Vark_Nel Text Editor"));
    fs::current_path(dir);
  }
}

TEST_F(Runs, VestaFromTheSettingsLineWithOrWithoutQuotes) {
  put_fakes({});
  fs::create_directories(dir / "vesta bin");
  fs::copy_file(QV_FAKE_PROGRAM, dir / "vesta bin" / "VESTA");
  const std::string program = (dir / "vesta bin" / "VESTA").string();
  for (const std::string line : {"  VESTA = \"" + program + "\"", "VESTA=\"" + program + "\"  "}) {
    SCOPED_TRACE(line);
    fresh();
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    fs::remove(dir / "record.txt");
    settings(line);
    job("pbso4");
    auto& s = script();
    s.command(40015).expect_box("Info_Message", "The file: pbso4_str.vesta does not exist!").answer_box(1);
    s.command(40004);
    EXPECT_EQ(run(), 0);
    passed();
    write_file(dir / "work dir" / "pbso4_str.vesta", "#VESTA_FORMAT_VERSION\n");
    fresh();
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    script().command(40015).command(40004);
    EXPECT_EQ(run(), 0);
    passed();
    EXPECT_EQ(wait_record(), "dir=" + (dir / "work dir").string() + "\narg=" + program + "\narg=pbso4_str.vesta\n");
    fs::remove(dir / "work dir" / "pbso4_str.vesta");
    fs::current_path(dir);
  }
  // Without quotes the setting is split at its blanks: a program without
  // blanks gives the same vector.
  fs::copy_file(QV_FAKE_PROGRAM, dir / "bin" / "VESTA");
  settings("VESTA = " + (dir / "bin" / "VESTA").string());
  job("pbso4");
  write_file(dir / "work dir" / "pbso4_str.vesta", "#VESTA_FORMAT_VERSION\n");
  fs::remove(dir / "record.txt");
  fresh();
  h->set_runner(qv::guikit::Runner_Mode::Spawn);
  script().command(40015).command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(wait_record(),
            "dir=" + (dir / "work dir").string() + "\narg=" + (dir / "bin" / "VESTA").string() + "\narg=pbso4_str.vesta\n");
  // A VESTA that cannot be started says so.
  fs::current_path(dir);
  settings("VESTA = " + (dir / "nowhere" / "VESTA").string());
  fresh();
  h->set_runner(qv::guikit::Runner_Mode::Spawn);
  script().command(40015).expect_box("Error Message").answer_box(1).command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("could not be started"));
}

}  // namespace
