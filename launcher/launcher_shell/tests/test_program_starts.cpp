// The programs started from the Programs menu and the toolbar, each as the
// started program receives it: the argument vector, its working directory,
// whether the launcher waited, and the message boxes; the viewers' file
// orders; the user tools; text that a shell would act on; a program that
// cannot be started; the Windows and macOS forms through the recording
// runner.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/guikit/text_words.h"

using namespace launcher_test;

namespace {

// One command under one set of conditions. An empty want says that nothing may start, an empty
// boxes that no message may appear; both are checked by count, so leaving one out is a claim and
// not a gap.
struct Row {
  std::string what;
  int command;
  std::string code;                 // "" no job
  std::vector<const char*> files;   // made in the working directory
  // An argument vector written out needs its own braces inside the list, as in {{bin("ViGOL"),
  // "abc.pcr"}}; console(...) already gives a whole vector and needs one pair.
  std::vector<Argv> want;           // the starts, in order
  // Each text is searched inside the box line with the same index, so a part is enough and the
  // variable rest, such as a path, can be left out.
  std::vector<std::string> boxes;   // parts of the box lines, in order
  std::string steps;                // answers
};

}  // namespace

class ProgramStarts : public Launcher {
 protected:
  // Plays the rows one after another in the same fixture, resetting the folder and the job for
  // each. Settings are not reset, so a change made before a call holds for all of its rows and for
  // later calls.
  void check(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      // Files left by an earlier row would change the choice in the next: the abc.inp of one
      // VLumeria row would win over the abc.bin that the following row expects.
      for (const auto& e : fs::directory_iterator(work())) fs::remove_all(e.path());
      // Rows with an empty code skip job(), so without this they would run on the job of the row
      // before.
      ls::Current_Code.blank();
      if (!r.code.empty()) job(r.code);
      for (const char* f : r.files) touch({f});
      const Outcome o = run(r.command, r.want.size(), r.steps);
      // The count is asserted before the loop indexes o.starts. A failure leaves check() at once,
      // so the rows after it in this table are not played.
      ASSERT_EQ(o.starts.size(), r.want.size());
      for (std::size_t i = 0; i < r.want.size(); ++i) {
        EXPECT_EQ(joined(o.starts[i].argv), joined(r.want[i]));
        // The programs get bare file names, which are right only if each is started in the working
        // directory.
        EXPECT_EQ(o.starts[i].cwd, work().string());
        EXPECT_FALSE(o.starts[i].waited);  // none of these is waited for
      }
      // The box lines are gathered into one text, so a failure prints what was really shown.
      std::string shown;
      for (const auto& b : o.boxes) shown += b + "\n";
      ASSERT_EQ(o.boxes.size(), r.boxes.size()) << shown;
      for (std::size_t i = 0; i < r.boxes.size(); ++i) EXPECT_NE(o.boxes[i].find(r.boxes[i]), std::string::npos) << shown;
      passed();
    }
  }
};

TEST_F(ProgramStarts, SuiteProgramsWithTheJobsFile) {
  // Rows with bin(...) start the program itself, those with console(...) run it in the terminal. A
  // file is passed only if one with a fitting ending exists; otherwise the program starts bare and
  // no box appears. VenoKal differs: abc.red makes it receive the code abc, not the file name. The
  // last rows give a job file to programs that must ignore it.
  check({
      {"ViGOL, no job", 40103, "", {}, {{bin("ViGOL")}}, {}, ""},
      {"ViGOL, no file of the job", 40103, "abc", {}, {{bin("ViGOL")}}, {}, ""},
      {"ViGOL", 40103, "abc", {"abc.pcr"}, {{bin("ViGOL"), "abc.pcr"}}, {}, ""},
      {"VLumeria, .inp before .bin", 40105, "abc", {"abc.inp", "abc.bin"}, {{bin("VLumeria"), "abc.inp"}}, {}, ""},
      {"VLumeria, .bin without .inp", 40105, "abc", {"abc.bin"}, {{bin("VLumeria"), "abc.bin"}}, {}, ""},
      {"gvark_nel", 40101, "abc", {"abc.cfl"}, {{bin("gvark_nel"), "abc.cfl"}}, {}, ""},
      {"gtoluvern", 40110, "abc", {"abc.smb"}, {{bin("gtoluvern"), "abc.smb"}}, {}, ""},
      {"VenoKal in a console, given the code", 40006, "abc", {"abc.red"}, {console("VenoKal", {"abc"})}, {}, ""},
      {"VenoKal, no control file", 40006, "abc", {"abc.cfl"}, {console("VenoKal")}, {}, ""},
      {"dicvol06 in a console", 40102, "abc", {"abc.dic"}, {console("dicvol06", {"abc.dic"})}, {}, ""},
      {"treor90 in a console", 40109, "abc", {"abc.inp"}, {console("treor90", {"abc.inp"})}, {}, ""},
      {"q_velmor", 40118, "abc", {"abc.sat"}, {console("q_velmor", {"abc.sat"})}, {}, ""},
      {"halvostra", 40067, "abc", {"abc.cfl"}, {console("halvostra", {"abc.cfl"})}, {}, ""},
      {"LumiKarCon", 40069, "abc", {"abc.cfl"}, {console("LumiKarCon", {"abc.cfl"})}, {}, ""},
      {"Trevalon, no job", 40120, "", {}, {console("Trevalon")}, {}, ""},
      {"Trevalon", 40120, "abc", {"abc.cfl"}, {console("Trevalon", {"abc.cfl"})}, {}, ""},
      {"Brisanto, .buf before .cif", 40132, "abc", {"abc.cif", "abc.buf"}, {console("Brisanto", {"abc.buf"})}, {}, ""},
      {"Brisanto, .cif alone", 40132, "abc", {"abc.cif"}, {console("Brisanto", {"abc.cif"})}, {}, ""},
      {"Tarmelo", 40123, "abc", {"abc.mcif"}, {console("Tarmelo", {"abc.mcif"})}, {}, ""},
      {"Zandilo", 40124, "abc", {"abc.cfl"}, {console("Zandilo", {"abc.cfl"})}, {}, ""},
      {"Faults", 40053, "abc", {"abc.flts"}, {console("Faults", {"abc.flts"})}, {}, ""},
      {"Kelmora", 40133, "abc", {"abc.cfl"}, {console("Kelmora", {"abc.cfl"})}, {}, ""},
      {"tarvo_lemis passes nothing", 40007, "abc", {"abc.pcr"}, {{bin("tarvo_lemis")}}, {}, ""},
      // The crystallographic calculator is the suite's LumiKarCon, in its
      // terminal, with no file (the suite has no windowed "lumikar").
      {"the calculator passes nothing", 40113, "abc", {"abc.cfl"}, {console("LumiKarCon")}, {}, ""},
      {"Tor_Pelu passes nothing", 40125, "abc", {"abc.cfl"}, {console("Tor_Pelu")}, {}, ""},
  });
}

TEST_F(ProgramStarts, RulesBCAndD) {
  // A copy in either folder could be found, so both are removed to make nvigol count as not
  // installed.
  fs::remove(dir / "q" / "nvigol");
  fs::remove(dir / "bin" / "nvigol");
  // The rows put competing files side by side to fix the order of choice. zq_studio takes abc.kvs,
  // then abc1.kvs, then abc.cfl, and says nothing if none exists. The plotter starts bare as well,
  // but with an error box. For a job abc_new it looks at the base name, so abc.prf is passed.
  // Order of files within a row does not matter.
  check({
      {"rule C without nvigol installed", 40119, "abc", {"abc.pcr"}, {},
       {"\"Sorry, this version of ViGOL is not implemented yet!\""}, "answer-box ok\n"},
      {"rule D on Linux: Serapont-2006 on the job", 40108, "abc", {"abc.prf"}, {{bin("Serapont-2006"), "abc.prf"}}, {},
       ""},
      {"rule D on Linux: Serapont-2006, no job", 40108, "", {}, {{bin("Serapont-2006")}}, {}, ""},
      {"zq_studio, no job", 40107, "", {}, {{bin("zq_studio")}}, {}, ""},
      {"zq_studio alone, no message", 40107, "abc", {}, {{bin("zq_studio")}}, {}, ""},
      {"zq_studio, .kvs first", 40107, "abc", {"abc.cfl", "abc1.kvs", "abc.kvs"}, {{bin("zq_studio"), "abc.kvs"}}, {}, ""},
      {"zq_studio, 1.kvs", 40107, "abc", {"abc.cfl", "abc1.kvs"}, {{bin("zq_studio"), "abc1.kvs"}}, {}, ""},
      {"zq_studio, only .cfl", 40107, "abc", {"abc.cfl"}, {{bin("zq_studio"), "abc.cfl"}}, {}, ""},
      {"plotter, no job", 40111, "", {}, {{bin("Serapont-2006")}}, {}, ""},
      {"plotter, nothing found", 40111, "abc", {"abc.pcr"}, {{bin("Serapont-2006")}},
       {"\"Error Message\" icon=exclamation buttons=ok \"Sorry, good file for Serapont-2006 not found!\""},
       "answer-box ok\n"},
      {"plotter, .prf before _1.prf", 40111, "abc", {"abc_1.prf", "abc.prf"}, {{bin("Serapont-2006"), "abc.prf"}}, {}, ""},
      {"plotter, .xy", 40111, "abc", {"abc.xy", "abc1.prf"}, {{bin("Serapont-2006"), "abc.xy"}}, {}, ""},
      {"plotter, 1.prf", 40111, "abc", {"abc1.prf", "abc_NP01.prf"}, {{bin("Serapont-2006"), "abc1.prf"}}, {}, ""},
      {"plotter, _NP01", 40111, "abc", {"abc_NP01.prf"}, {{bin("Serapont-2006"), "abc_NP01.prf"}}, {}, ""},
      {"plotter, _new: the base's .prf", 40111, "abc_new", {"abc.prf", "abc_NP01.prf"},
       {{bin("Serapont-2006"), "abc.prf"}}, {}, ""},
      {"plotter, _new: the base's _NP01", 40111, "abc_new", {"abc_NP01.prf"}, {{bin("Serapont-2006"), "abc_NP01.prf"}}, {},
       ""},
  });
  // The same command and job as the first row above, which got the message; with the program in
  // place it starts on abc.pcr instead and shows no box.
  fs::copy_file(QV_FAKE_PROGRAM, dir / "q" / "nvigol");
  check({{"rule C with nvigol installed", 40119, "abc", {"abc.pcr"}, {{q("nvigol"), "abc.pcr"}}, {}, ""}});
  // The one box of the error rows only counts once: each row sees its own.
  EXPECT_EQ(qv::guikit_session::test::transcript_has("Sorry, good file for Serapont-2006 not found!"), true);
}

TEST_F(ProgramStarts, OutsideProgramsAndVesta) {
  const std::string vesta = bin("VESTA");
  const std::string dys = bin("Dysnomia");
  Argv dys_console = xterm();
  dys_console.push_back(dys);
  // Copied before the file name is added, so that dys_console stays the bare form used by the rows
  // without parameters.
  Argv dys_job = dys_console;
  dys_job.push_back("abc_dys.prf");
  // VESTA takes .vesta, .cif, .pgrid, then 1.mcif, 2.mcif and 3.mcif. For abc_new the base name
  // counts if abc.cif exists: then abc.vesta is opened; without it abc_new.vesta is. Dysnomia asks
  // its question only if abc_dys.mem exists, and Yes adds abc_dys.prf only if that file exists
  // too, so Yes with the .mem file alone still starts it bare.
  check({
      {"terminal", 40011, "", {}, {{"xterm"}}, {}, ""},
      {"file manager without a job", 40122, "", {}, {{"gnome-open", work().string() + "/"}}, {}, ""},
      {"3DView", 40115, "abc", {}, {{bin("3dview")}}, {}, ""},
      {"VESTA, no job", 40116, "", {}, {{vesta}}, {}, ""},
      {"VESTA alone", 40116, "abc", {"abc.pcr"}, {{vesta}}, {}, ""},
      {"VESTA, .vesta first", 40116, "abc", {"abc.cif", "abc.vesta"}, {{vesta, "abc.vesta"}}, {}, ""},
      {"VESTA, .cif before .pgrid", 40116, "abc", {"abc.pgrid", "abc.cif", "abc1.mcif"}, {{vesta, "abc.cif"}}, {}, ""},
      {"VESTA, .pgrid", 40116, "abc", {"abc.pgrid", "abc1.mcif"}, {{vesta, "abc.pgrid"}}, {}, ""},
      {"VESTA, 1.mcif before 2.mcif", 40116, "abc", {"abc2.mcif", "abc1.mcif"}, {{vesta, "abc1.mcif"}}, {}, ""},
      {"VESTA, 3.mcif", 40116, "abc", {"abc3.mcif"}, {{vesta, "abc3.mcif"}}, {}, ""},
      {"VESTA, _new with the base's .cif", 40116, "abc_new", {"abc.vesta", "abc.cif", "abc_new.vesta"},
       {{vesta, "abc.vesta"}}, {}, ""},
      {"VESTA, _new without the base's .cif", 40116, "abc_new", {"abc.vesta", "abc_new.vesta"},
       {{vesta, "abc_new.vesta"}}, {}, ""},
      {"VESTA, _new: a missing own .vesta is not opened", 40116, "abc_new", {"abc.vesta", "abc_new.cif"},
       {{vesta, "abc_new.cif"}}, {}, ""},
      {"Dysnomia, no job", 40139, "", {}, {dys_console}, {}, ""},
      {"Dysnomia without _dys.mem: no question", 40139, "abc", {"abc_dys.prf"}, {dys_console}, {}, ""},
      {"Dysnomia, Yes", 40139, "abc", {"abc_dys.prf", "abc_dys.mem"}, {dys_job},
       {"icon=question buttons=yes-no \"Do you want to use parameters in *_dys.prf file?\" -> 1"},
       "answer-box yes\n"},
      {"Dysnomia, No", 40139, "abc", {"abc_dys.prf", "abc_dys.mem"}, {dys_console}, {"\"Run Dysnomia "},
       "answer-box no\n"},
      {"Dysnomia, only _dys.mem", 40139, "abc", {"abc_dys.mem"}, {dys_console}, {"\"Run Dysnomia "},
       "answer-box yes\n"},
  });
  // A blank VESTA or Dysnomia setting starts nothing, and its box names the
  // setting to fill in (Dysnomia's before any question about the job).
  ss::Launcher_Settings.VESTA.blank();
  // Both settings stay blank for the rest of this test, so rows that need a working VESTA or
  // Dysnomia have to come before this point.
  ss::Launcher_Settings.Dysnomia.blank();
  // The text stops before the settings file's path, which differs from run to run; the part up to
  // there is fixed.
  const std::string vesta_box =
      "\"Error Message\" icon=exclamation buttons=ok \"The program VESTA could not be started: the setting VESTA "
      "names no program; fill it in under Settings (it is kept in ";
  const std::string dys_box = "\"The program Dysnomia could not be started: the setting Dysnomia names no program";
  // The last row has both Dysnomia files, which normally bring up the yes-no question. Its one
  // expected box and its one answer, ok, show that the blank setting is noticed first.
  check({{"blank VESTA on the job's file", 40116, "abc", {"abc.cif"}, {}, {vesta_box}, "answer-box ok\n"},
         {"blank VESTA, no file of the job", 40116, "abc", {"abc.pcr"}, {}, {vesta_box}, "answer-box ok\n"},
         {"blank VESTA, no job", 40116, "", {}, {}, {vesta_box}, "answer-box ok\n"},
         {"blank Dysnomia, no job", 40139, "", {}, {}, {dys_box}, "answer-box ok\n"},
         {"blank Dysnomia, the job's files", 40139, "abc", {"abc_dys.prf", "abc_dys.mem"}, {}, {dys_box},
          "answer-box ok\n"}});
}

TEST_F(ProgramStarts, EditorUserToolsAndShellText) {
  // Tools are started from the working directory; a relative path keeps
  // the command within its 80 characters.
  fs::create_directories(dir / "bin" / "my tools");
  // The file name has a blank as well as its folder. copy_file carries the permissions over, so
  // the copy can be run like the original.
  fs::copy_file(QV_FAKE_PROGRAM, dir / "bin" / "my tools" / "plot it");
  const std::string tool = "../bin/my tools/plot it";
  auto& s = ss::Launcher_Settings;
  s.Tools_Count = 3;
  // The first value is the menu text, the second the command. Indexes 0, 1 and 2 belong to
  // commands 40117, 40112 and 40114.
  s.User_Tools[0] = {"POSIX", tool};
  s.User_Tools[1] = {"C style", "C:\\Tools\\my tool.exe"};
  // The quotes end the program's name, so what follows is split into options, and "a b" in quotes
  // of its own remains one argument.
  s.User_Tools[2] = {"Quoted", "\"" + tool + "\" -v --out \"a b\""};
  // The path has blanks and no quotes here, yet the program must be found whole and -n and -x must
  // arrive as separate arguments before the file name.
  s.Editor = tool + " -n -x";
  // In the second row the transcript shows each backslash doubled, and the C++ literal doubles
  // them again: four in the source stand for one in the tool's command. The last row also shows
  // that an editor with no matching file is given the job's name with .PCR.
  check({
      {"a POSIX path with blanks", 40117, "", {}, {{tool}}, {}, ""},
      {"a C:-style path with blanks, one element", 40112, "", {}, {},
       {"The program C:\\\\Tools\\\\my tool.exe could not be started: "}, "answer-box ok\n"},
      {"a quoted tool with options", 40114, "abc", {}, {{tool, "-v", "--out", "a b"}}, {}, ""},
      {"the editor with options on a name with a blank", 40003, "my job", {}, {{tool, "-n", "-x", "my job.PCR"}}, {},
       ""},
  });
  // A code and a tool that a shell would run: plain bytes, nothing happens.
  s.User_Tools[0] = {"Shell", "$(touch pwned)"};
  s.User_Tools[1] = {"Semicolon", "a;b"};
  // Job codes and tool commands are treated as names. The $(...) code is found as a file and
  // passed on as one argument; the same text as a tool is looked up as a program name, not found,
  // and reported in a box.
  check({
      {"a code holding $(...)", 40103, "$(touch pwned)", {"$(touch pwned).pcr"}, {{bin("ViGOL"), "$(touch pwned).pcr"}}, {},
       ""},
      {"a code holding ;", 40101, "a;b", {"a;b.cfl"}, {{bin("gvark_nel"), "a;b.cfl"}}, {}, ""},
      {"a tool holding $(...)", 40117, "", {}, {}, {"The program $(touch pwned) could not be started"},
       "answer-box ok\n"},
      {"a tool holding ;", 40112, "", {}, {}, {"The program a;b could not be started"}, "answer-box ok\n"},
  });
  // Had a shell run the text, the file pwned would lie in the folder it ran from, so both likely
  // folders are looked at.
  EXPECT_FALSE(fs::exists(work() / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // A missing program is named with the places looked in, and a console
  // program that is not there starts no terminal, which would only close.
  fs::remove(dir / "bin" / "gtoluvern");
  fs::remove(dir / "q" / "Kelmora");
  // Begins with the bracket that closes the program's own folder. That folder is not known to the
  // test, so the message is checked in two parts: the rows match up to the opening bracket, this
  // text from the closing one on.
  const std::string places = "), in QUORVANE (" + (dir / "q").string() + ") or on PATH";
  // The empty want in the Kelmora row is the point: the terminal exists and could be started, but
  // the program is looked for first.
  check({{"a program that is not there", 40110, "", {}, {},
          {"The program gtoluvern could not be started: gtoluvern is not beside this program ("}, "answer-box ok\n"},
         {"a console program that is not there", 40133, "abc", {"abc.cfl"}, {},
          {"The program Kelmora could not be started: Kelmora is not beside this program ("}, "answer-box ok\n"}});
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(places));
  // The terminal itself missing: the runner's reason, with the program named.
  fs::copy_file(QV_FAKE_PROGRAM, dir / "q" / "Kelmora");
  // Kelmora has been put back, so the search for it succeeds and the failure can only come from
  // the terminal named here.
  ss::Launcher_Settings.Prefix = "no-such-terminal -e";
  check({{"the terminal is not there", 40133, "abc", {"abc.cfl"}, {},
          {"The program Kelmora could not be started: no-such-terminal: "}, "answer-box ok\n"}});
}

// The forms of the other systems, composed the same way and checked
// through the recording runner only.
TEST_F(ProgramStarts, WindowsAndMacForms) {
  // cmd, osascript and open are not there to be run on Linux, so the commands are recorded and
  // compared as text.
  h->set_runner(qv::guikit::Runner_Mode::Record);
  const auto recorded = [](const Argv& argv) {
    std::string t = "command [";
    for (std::size_t i = 0; i < argv.size(); ++i) t += (i ? " " : "") + qv::guikit::quoted_word(argv[i], true);
    return qv::guikit_session::test::transcript_has(t + "]");
  };
  auto& s = ss::Launcher_Settings;
  // The commands below compose their form from these settings when they are called, so the tag and
  // prefix must be set first.
  s.OS_Tag = "WIND";
  s.Prefix = "cmd /t:0e /c";
  s.Dysnomia = "C:\\Program Files\\Dysnomia\\Dysnomia64.exe";
  s.Quorvane_Dir = "C:\\Q\\";
  job("abc");
  touch({"abc_dys.prf", "abc_dys.mem", "abc.dic", "abc.prf"});
  // One answer is enough for the Windows part: of its four commands only Dysnomia asks, because
  // both _dys files exist.
  ASSERT_TRUE(h->load_script("answer-box yes\n")) << h->report();
  ls::Launcher_Command(40139);
  ls::Launcher_Command(40102);
  ls::Launcher_Command(40108);
  // Trevalon is to be started without a job, which gives the plain /c form to set against
  // Dysnomia's.
  ls::Current_Code.blank();
  ls::Launcher_Command(40120);
  // The prefix has /c, but this form has /k and adds "&&" and "pause" after the file name. The
  // program path stays one element despite its blank. Trevalon, three lines down, keeps /c and
  // gets no pause.
  EXPECT_TRUE(recorded({"cmd", "/t:0e", "/k", "C:\\Program Files\\Dysnomia\\Dysnomia64.exe", "abc_dys.prf", "&&", "pause"}));
  // On Windows this program has another name, wdicvol06, and runs without cmd, where Linux puts
  // dicvol06 in a terminal. The plotting program likewise becomes serapont.
  EXPECT_TRUE(recorded({"wdicvol06", "abc.dic"}));
  EXPECT_TRUE(recorded({"serapont", "abc.prf"}));
  EXPECT_TRUE(recorded({"cmd", "/t:0e", "/c", "C:\\Q\\Trevalon"}));
  passed();
  s.OS_Tag = "MACO";
  ASSERT_TRUE(h->load_script("expect-run \"open\" \"" + (work() / "abc.prf").string() + "\"\n")) << h->report();
  // This path does not exist, so a dialog is expected in place of an open command; the quotes in
  // it test the escaping.
  ls::Open_Document("/x/it \"q\".pdf");
  ls::Open_Document((work() / "abc.prf").string());
  // Inside the AppleScript text a quote in the path needs a backslash, or it would end the string
  // early. The line break is likewise written as backslash and n, for AppleScript to read.
  EXPECT_TRUE(recorded({"osascript", "-e",
                        "display dialog \"File not found:\\n/x/it \\\"q\\\".pdf\" buttons {\"Okay\"} default button 1 "
                        "with icon 2"}));
  EXPECT_TRUE(recorded({"open", (work() / "abc.prf").string()}));
  passed();
}

TEST(QuoteCharacters, AreAllRemoved) {
  // Unescaped, the text is a'b"c\d''""\\e. Single quotes, double quotes and backslashes all go,
  // alone or in runs, and the letters close up to abcde.
  std::string t = "a'b\"c\\d''\"\"\\\\e";
  ls::Strip_Quote_Characters(t);
  EXPECT_EQ(t, "abcde");
}

// The viewers that no command calls, and the numbers that do nothing.
TEST_F(ProgramStarts, ViewersWithoutACommandAndEmptyNumbers) {
  ASSERT_TRUE(h->load_script(""));
  job("abc");
  // Each call, then the starts it made (waiting past the stand-in's delay).
  const auto after = [&](auto call) {
    // Starting from an empty log means that starts() gives the programs of this one call and none
    // from the calls before.
    fs::remove(log());
    call();
    // A fixed wait and not a loop that ends at the first start: several calls must start nothing,
    // and that can be seen only by letting the time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::vector<std::string> out;
    for (const auto& st : starts()) out.push_back(joined(st.argv));
    return out;
  };
  using V = std::vector<std::string>;
  touch({"abc.bin"});
  EXPECT_EQ(after([] { ls::Run_Fourier_Viewer_On_Job(false); }), V{joined({bin("VLumeria"), "abc.bin"})});
  touch({"abc.inp"});
  // abc.bin is still there, so this shows abc.inp winning and not just being found.
  EXPECT_EQ(after([] { ls::Run_Fourier_Viewer_On_Job(false); }), V{joined({bin("VLumeria"), "abc.inp"})});
  fs::remove(work() / "abc.inp");
  fs::remove(work() / "abc.bin");
  // Without a file the flag decides: false starts nothing, true starts the viewer bare.
  EXPECT_EQ(after([] { ls::Run_Fourier_Viewer_On_Job(false); }), V{});
  EXPECT_EQ(after([] { ls::Run_Fourier_Viewer_On_Job(true); }), V{joined({bin("VLumeria")})});
  touch({"abc_dys.prf", "abc_dys.mem"});
  Argv dys = xterm();
  dys.push_back(bin("Dysnomia"));
  // The flag stands in for the answer to the question, so no box appears. Both files exist in both
  // calls; false still leaves the .prf out.
  EXPECT_EQ(after([] { ls::Run_Dysnomia_If_Asked(false); }), V{joined(dys)});
  dys.push_back("abc_dys.prf");
  EXPECT_EQ(after([] { ls::Run_Dysnomia_If_Asked(true); }), V{joined(dys)});
  // Taken after the starts above, so that the numbers below can be shown to add no line at all.
  const std::size_t lines = qv::guikit_session::transcript().size();
  // All these numbers run inside one call of after, so a single wait covers them; a start by one
  // of them would make the list non-empty.
  EXPECT_EQ(after([] {
              for (int c : {40004, 40012, 40044, 40045, 40063, 40076, 40078, 40127, 40128, 40129, 40130, 40134,
                            40138, 40002, 40140, 39999})
                ls::Launcher_Command(c);
            }),
            V{});
  // No start is only half of the claim: an equal length also rules out a box or another recorded
  // action.
  EXPECT_EQ(qv::guikit_session::transcript().size(), lines);
  passed();
}
