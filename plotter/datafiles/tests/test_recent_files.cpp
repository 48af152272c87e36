// The recent-file list: its swap rule and its memory file.
#include "plotter/datafiles/recent_files.h"

#include <vector>

#include "datafiles_fixture.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

std::vector<std::string> entries() {
  std::vector<std::string> v;
  for (const auto& e : ps::Plotter_Configuration.Recent_Files) v.emplace_back(e.trimmed());
  return v;
}

using Recent = Files_Test;

TEST_F(Recent, SwapRuleNotRotation) {
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) df::Add_Recent_File(n);
  EXPECT_EQ(entries(), (std::vector<std::string>{"f", "e", "d", "c", "b"}));
  ps::Reset_Plot_State();
  for (const char* n : {"e", "d", "c", "b", "a"}) df::Add_Recent_File(n);
  df::Add_Recent_File("c");
  EXPECT_EQ(entries(), (std::vector<std::string>{"c", "b", "a", "d", "e"}));
  df::Add_Recent_File("c   ");
  EXPECT_EQ(entries(), (std::vector<std::string>{"c", "b", "a", "d", "e"}));
  df::Add_Recent_File("C");  // case counts
  EXPECT_EQ(entries()[0], "C");
  // A name longer than an entry is not entered (cut, it would name another
  // file); one of 200 characters is.
  df::Add_Recent_File(std::string(250, 'x'));
  EXPECT_EQ(entries()[0], "C");
  df::Add_Recent_File(std::string(200, 'x'));
  EXPECT_EQ(entries()[0], std::string(200, 'x'));
  EXPECT_EQ(entries()[1], "C");
}

TEST_F(Recent, MemoryFile) {
  const fs::path memory = dir / "serapont.mlf";
  // Missing: nothing happens.
  df::Load_Recent_Files();
  EXPECT_EQ(entries(), (std::vector<std::string>(5, "-")));
  // Entries 1 to 4: a name, a name of 230 characters (not taken: "-"), a
  // name whose text starts after column 200 (taken whole), a name of 200.
  const std::string late = std::string(210, ' ') + "/data/late.xy";
  write_file(memory, "/data/one.dat\n" + std::string(230, 'z') + "\n" + late + "\n" + std::string(200, 'w') + "\n");
  df::Load_Recent_Files();
  EXPECT_EQ(entries(), (std::vector<std::string>{"/data/one.dat", "-", "/data/late.xy", std::string(200, 'w'), "-"}));
  df::Add_Recent_File("/data/two.xy");
  df::Save_Recent_Files();
  EXPECT_EQ(read_file(memory), "/data/two.xy\n/data/one.dat\n-\n/data/late.xy\n" + std::string(200, 'w') + "\n");
  ps::Reset_Plot_State();
  ps::Plotter_Configuration.Settings_Dir = dir.string();
  df::Load_Recent_Files();
  EXPECT_EQ(entries()[0], "/data/two.xy");
  // An unwritable settings directory is silent.
  ps::Plotter_Configuration.Settings_Dir = (dir / "missing").string();
  df::Save_Recent_Files();
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
