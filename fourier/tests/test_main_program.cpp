// The main program: the start-up with and without a file, the command
// table, the About box, help, the exit sequence with its two questions and
// the close requests of the main and the output windows.
#include "fourier/tests/fourier_fixture.h"
#include "platform/guikit/windows.h"

using namespace fourier_test;

class MainProgram : public Fixture {
 protected:
  int run(const std::vector<std::string>& args, const std::string& steps) {
    std::vector<const char*> argv{"VLumeria"};
    for (const auto& a : args) argv.push_back(a.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    script(steps);
    return fr::Fourier_Map_Main();
  }
};

TEST_F(MainProgram, MissingFileThenQuit) {
  EXPECT_EQ(run({"missing.inp"}, "answer-box ok\ncommand 40024\n"), 0);
  EXPECT_TRUE(box_has("Input Control File Not Found"));
  EXPECT_TRUE(fr::Program_Ending);
  EXPECT_TRUE(fr::Density.Rho.empty());
  // Quitting wrote the last directory.
  EXPECT_EQ(read(dir / "home" / ".vlumeria_dir"), work().string() + "\n");
  passed();
}

TEST_F(MainProgram, CommandLineBinaryFileIsLoaded) {
  fs::copy_file(Data / "rutile.bin", work() / "rutile.bin");
  // The map window opens on the map; the close request leaves it, the next
  // one (the script at its end) the program.
  EXPECT_EQ(run({"rutile.bin"}, "expect-toolbar 40072 checked\nclose 0\n"), 0);
  EXPECT_TRUE(fr::Program_Ending);
  EXPECT_EQ(fr::Density.Rho, floats(Data / "rutile.f32"));
  EXPECT_EQ(fr::Input_Kind, 1);
  passed();
}

TEST_F(MainProgram, AboutHelpAndExitQuestions) {
  fs::create_directories(dir / "suite" / "Html");
  write(dir / "suite" / "Html" / "fourier.html", "<html></html>\n");
  setenv("QUORVANE", (dir / "suite").c_str(), 1);
  const std::string steps =
      "command 40016\n"
      "expect-shown 113\n"
      "expect-text 113 1033 \"1.0.0\"\n"
      "press 113 1\n"
      "command 40029\n"
      "answer-box ok\n"  // no help viewer on this PATH: the kit says so
      "command 40007\n"
      "answer-box no\n"
      "answer-box yes\n";
  std::vector<const char*> argv{"VLumeria"};
  qv::runtime::Set_Command_Arguments(1, argv.data());
  script(steps);
  fr::Fourier_Map_Start_Up();
  fr::Input_Modified = true;
  fr::Settings_Modified = true;
  fr::Fourier_Map_Message_Loop();
  EXPECT_TRUE(box_has("suite/Html/fourier.html"));
  EXPECT_TRUE(box_has("\"Do you want to save the last modifications?\" -> 2"));
  EXPECT_TRUE(box_has("\"Do you want to save the present settings?\" -> 1"));
  EXPECT_TRUE(fs::exists(dir / "home" / ".zqs" / "vlumeria.set"));
  EXPECT_EQ(fr::Program_Dir.trimmed(), (dir / "suite").string());
  passed();
  EXPECT_FALSE(fr::Run_Main_Command(40099));
}

TEST_F(MainProgram, ClosingTheOutputWindow) {
  write(work() / "x.inp", "end\n");
  write(work() / "x.out", "the listing\n");
  std::vector<const char*> argv{"VLumeria"};
  qv::runtime::Set_Command_Arguments(1, argv.data());
  script("");
  fr::Fourier_Map_Start_Up();
  fr::Model.Work_Dir = work().string();
  fr::Model.Input_File = "x.inp";
  fr::View_Fourier_Output();
  ASSERT_GT(fr::Output_Window, 0);
  const int w = fr::Output_Window;
  script("close " + std::to_string(w) + "\ncommand 40024\n");
  fr::Fourier_Map_Message_Loop();
  EXPECT_EQ(fr::Output_Window, -1);
  EXPECT_FALSE(qv::guikit::window_exists(w));
  passed();
}

TEST_F(MainProgram, FileInAnotherDirectoryAndOverlongNames) {
  fs::create_directories(work() / "maps");
  fs::copy_file(Data / "triclinic.bin", work() / "maps" / "t.bin");
  EXPECT_EQ(run({"maps/t.bin"}, "toolbar 0 40033\ncommand 40024\n"), 0);
  EXPECT_EQ(fr::Model.Work_Dir.trimmed(), (work() / "maps").string());
  EXPECT_EQ(fr::Density.Rho, floats(Data / "triclinic.f32"));
  passed();
  reset_program();
  EXPECT_EQ(run({std::string(151, 'a') + ".inp"}, "answer-box ok\ncommand 40024\n"), 0);
  EXPECT_TRUE(box_has("longer than 150 characters: nothing is loaded"));
  EXPECT_TRUE(fr::Model.File_Code.is_blank());
  passed();
}
