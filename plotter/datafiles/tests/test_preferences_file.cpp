// The preferences file: the file of the start values against the golden
// file of tools/make_prf_files.py, write and read back, the optional lines
// 14 and 15, the reads that stop and those that go on, the atomic write.
#include "plotter/datafiles/preferences_file.h"

#include <cstdlib>

#include "datafiles_fixture.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/plot_state/plot_preferences.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

struct Prefs : Files_Test {
  std::string home_before;
  fs::path home;
  void SetUp() override {
    Files_Test::SetUp();
    const char* h = std::getenv("HOME");
    home_before = h ? h : "";
    home = dir / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    // The start values of a Linux start-up.
    ps::Plot_Preferences = ps::Default_Plot_Preferences();
    auto& e = ps::Plot_Preferences.environment;
    e.Install_Dir.blank();
    e.editor_program = "gedit";
    e.browser_program = "firefox";
    e.pdf_reader = "acroread";
    e.compression_program = "gzip";
    e.refinement_program = "wzq2k";
    e.console_prefix = "xterm -e";
  }
  void TearDown() override {
    ::setenv("HOME", home_before.c_str(), 1);
    ps::Plot_Preferences = ps::Default_Plot_Preferences();
  }
  fs::path file() const { return home / ".zqs" / "srpnt050.set"; }
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream s(read_file(file()));
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
  }
  void write_lines(const std::vector<std::string>& v) const {
    std::string t;
    for (const auto& l : v) t += l + "\n";
    write_file(file(), t);
  }
  void read_back(bool& failed, std::string& message) const { df::Read_Preferences_File(file().string(), failed, message); }
};

TEST_F(Prefs, StartValuesWrittenAsTheGoldenFileAndReadBack) {
  bool failed = true;
  std::string message;
  df::Write_Preferences_File(failed, message, "global");
  ASSERT_FALSE(failed) << message;
  const std::string written = read_file(file());
  const std::string golden = read_file(fs::path(QV_DATA_DIR) / "prefs_golden.set");
  EXPECT_EQ(written, golden);
  // One value moved in the golden file is told apart.
  std::string moved = golden;
  moved[moved.find("  800")] = '1';
  EXPECT_NE(written, moved);
  // "local" is the same file on Linux.
  EXPECT_EQ(df::Preferences_File_Path("local"), file().string());
  // Every value changed, written, the record reset and read back, written
  // again: the two files are equal and so are the values.
  auto& p = ps::Plot_Preferences;
  p.main_window.Window_Width = 1024;
  p.main_window.save_recent_files = false;
  p.environment.always_save_context = true;
  p.environment.Install_Dir = "/opt/quorvane";
  p.environment.pdf_reader = "evince";
  p.environment.refinement_program = "zq2k";
  p.profile_styles[11].marker_size = 9;
  p.profile_styles[3].match_colour = false;
  p.graph2d.title_multi = "Many";
  p.graph2d.scale_y.size = 14;
  p.prf.excluded_colour = ps::Rgb(1, 2, 3);
  p.prf.hide_negative = false;
  p.contour2d.custom_colours[19] = 77;
  p.graph3d.background = 5;
  p.surface3d.graph_type = 4;
  p.quickview.excluded_colour = 6;
  df::Write_Preferences_File(failed, message, "local");
  ASSERT_FALSE(failed);
  const std::string first = read_file(file());
  const ps::Plot_Preferences_Type changed = p;
  p = ps::Default_Plot_Preferences();
  read_back(failed, message);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(p.main_window.Window_Width, 1024);
  EXPECT_FALSE(p.main_window.save_recent_files);
  EXPECT_EQ(p.environment.Install_Dir.trimmed(), "/opt/quorvane");
  EXPECT_EQ(p.environment.pdf_reader.trimmed(), "evince");
  EXPECT_EQ(p.environment.refinement_program.trimmed(), "zq2k");
  EXPECT_EQ(p.environment.console_prefix.trimmed(), "xterm -e");
  EXPECT_EQ(p.profile_styles[11].marker_size, 9);
  EXPECT_FALSE(p.profile_styles[3].match_colour);
  EXPECT_EQ(p.graph2d.title_multi.trimmed(), "Many");
  EXPECT_EQ(p.prf.excluded_colour, ps::Rgb(1, 2, 3));
  EXPECT_EQ(p.contour2d.custom_colours[19], 77);
  EXPECT_EQ(p.quickview.excluded_colour, changed.quickview.excluded_colour);
  df::Write_Preferences_File(failed, message, "local");
  EXPECT_EQ(read_file(file()), first);
}

TEST_F(Prefs, OptionalLinesAndFailures) {
  bool failed = false;
  std::string message;
  df::Write_Preferences_File(failed, message, "global");
  const std::vector<std::string> good = lines();
  ASSERT_EQ(good.size(), 59u);
  auto& env = ps::Plot_Preferences.environment;

  // Without lines 14 and 15: the two values keep what they held.
  std::vector<std::string> old = good;
  old.erase(old.begin() + 13, old.begin() + 15);
  write_lines(old);
  env.refinement_program = "kept";
  env.console_prefix = "kept too";
  read_back(failed, message);
  EXPECT_FALSE(failed) << message;
  EXPECT_EQ(env.refinement_program.trimmed(), "kept");
  EXPECT_EQ(env.console_prefix.trimmed(), "kept too");

  // Both later lines are read as the writer wrote them, whatever they name,
  // blank ones included (a blank value keeps what the field held); a single
  // later line is line 14 when it names "zq2k", else line 15.
  {
    env.refinement_program = "myrefine";
    env.console_prefix = "";
    df::Write_Preferences_File(failed, message, "global");
    ASSERT_FALSE(failed) << message;
    env.refinement_program = "kept";
    env.console_prefix = "kept too";
    read_back(failed, message);
    EXPECT_FALSE(failed) << message;
    EXPECT_EQ(env.refinement_program.trimmed(), "myrefine");
    EXPECT_EQ(env.console_prefix.trimmed(), "kept too");
    env.refinement_program = "";
    df::Write_Preferences_File(failed, message, "global");
    env.refinement_program = "kept";
    read_back(failed, message);
    EXPECT_FALSE(failed) << message;
    EXPECT_EQ(env.refinement_program.trimmed(), "kept");
    std::vector<std::string> one = good;
    one.erase(one.begin() + 14);
    write_lines(one);
    read_back(failed, message);
    EXPECT_FALSE(failed) << message;
    EXPECT_EQ(env.refinement_program.trimmed(), "wzq2k");
    one = good;
    one.erase(one.begin() + 13);
    write_lines(one);
    env.refinement_program = "kept";
    read_back(failed, message);
    EXPECT_FALSE(failed) << message;
    EXPECT_EQ(env.refinement_program.trimmed(), "kept");
    EXPECT_EQ(env.console_prefix.trimmed(), "xterm -e");
  }

  struct Row {
    std::vector<std::string> lines;
    std::string message;
  };
  auto with = [&](int line, const std::string& text) {
    std::vector<std::string> v = good;
    v[std::size_t(line - 1)] = text;
    return v;
  };
  auto cut = [&](int last) { return std::vector<std::string>(good.begin(), good.begin() + last); };
  const Row rows[] = {
      {cut(13), "Error reading enviroment preferences values"},
      {cut(0), "Error reading line 1 of header"},
      {cut(3), "Error reading main window preferences values"},
      {with(4, "*****  500   8571010     16711680  T"), "Error reading main window preferences values"},
      {with(38, "        12  abc"), "Error reading graphic 2D preferences values"},
      {cut(42), "Error reading PRF preferences values"},
      {cut(58), "Error reading QuickView preferences values"},
  };
  for (const Row& r : rows) {
    write_lines(r.lines);
    read_back(failed, message);
    EXPECT_TRUE(failed) << r.message;
    EXPECT_EQ(message, r.message);
  }
  // A malformed number on line 33 leaves the title's values after it and
  // goes on.
  ps::Plot_Preferences.graph2d.title.placement = 5;
  ps::Plot_Preferences.graph2d.title.size = 99;
  write_lines(with(33, "   8388736         3    x    "));
  read_back(failed, message);
  EXPECT_FALSE(failed) << message;
  EXPECT_EQ(ps::Plot_Preferences.graph2d.title.placement, 3);
  EXPECT_EQ(ps::Plot_Preferences.graph2d.title.size, 99);
  // The titles are not compared.
  write_lines(with(16, "<-- edited -->"));
  read_back(failed, message);
  EXPECT_FALSE(failed);
  df::Read_Preferences_File((dir / "none.set").string(), failed, message);
  EXPECT_EQ(message, "Unable to read setting file");
}

TEST_F(Prefs, WrittenWholeOrNotAtAll) {
  bool failed = false;
  std::string message;
  // Sizes of 100000 and more are written within the field.
  ps::Plot_Preferences.main_window.Window_Width = 123456;
  ps::Plot_Preferences.main_window.Window_Height = 0;
  df::Write_Preferences_File(failed, message, "global");
  ASSERT_FALSE(failed);
  EXPECT_EQ(lines()[3].substr(0, 10), "99999    1");
  read_back(failed, message);
  EXPECT_FALSE(failed) << message;
  EXPECT_EQ(ps::Plot_Preferences.main_window.Window_Width, 99999);
  // The temporary file cannot be made (a directory holds its name): failed,
  // the old file kept.
  const std::string before = read_file(file());
  const fs::path temporary = df::Text_File_Writer::Temporary_Name(file().string());
  fs::create_directory(temporary);
  ps::Plot_Preferences.main_window.Window_Width = 640;
  df::Write_Preferences_File(failed, message, "local");
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Unable to write setting file");
  EXPECT_EQ(read_file(file()), before);
  fs::remove(temporary);
  // Without HOME there is no file to write.
  ::unsetenv("HOME");
  df::Write_Preferences_File(failed, message, "global");
  EXPECT_TRUE(failed);
}

}  // namespace
