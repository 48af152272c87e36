// The whole program on the headless kit: the message loop polls box 1027
// after every message, runs the buttons and ends on a close request or
// Exit; a database that cannot be loaded is reported and ends the program.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"

namespace {

using namespace moltheo_test;
namespace fs = std::filesystem;

class Main_Loop : public Moltheo {
 protected:
  void SetUp() override {
    h = std::make_unique<qv::guikit_session::test::Harness>(mc::Magnetic_Resources());
    mc::Reset_Module_Data();
    dir = fs::absolute(std::string("scratch_moltheo_main_loop_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
    if (!qv::magnetic::Magnetic_Database_Allocated) qv::magnetic::Load_Magnetic_Database_Text();
    Moltheo::TearDown();
  }
  fs::path dir, old;
};

TEST_F(Main_Loop, TickGoAndClose) {
  script()
      .expect_shown(mc::Main_Dialog)
      .check(mc::Main_Dialog, mc::F_Write_File, true)
      .set_text(mc::Main_Dialog, mc::F_Group, "Pn'ma'")
      .press(mc::Main_Dialog, mc::F_Go)
      .expect_text(mc::Main_Dialog, mc::F_Number, "546")
      .check(mc::Main_Dialog, mc::F_Write_File, false)
      .press(mc::Main_Dialog, mc::F_Go)
      .close(0);
  EXPECT_EQ(mc::Magnetic_Symmetry_Main(), 0);
  std::ifstream in("Tor_Pelu.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string file = s.str();
  EXPECT_EQ(file.find("        Output of the program Moltheo\n"), 48u);
  // One Go! went to the file: the second came after the box was cleared.
  const std::size_t first = file.find("Setting: ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(file.find("Setting: ", first + 1), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 3), "\r\n\n");
}

TEST_F(Main_Loop, ExitEndsTheProgram) {
  script().press(mc::Main_Dialog, mc::F_Exit);
  EXPECT_EQ(mc::Magnetic_Symmetry_Main(), 0);
  EXPECT_FALSE(fs::exists("Tor_Pelu.txt"));
}

TEST_F(Main_Loop, AMissingDatabaseEndsTheProgram) {
  qv::magnetic::Free_Magnetic_Database();
  const char* before = std::getenv("QUORVANE");
  const std::string saved = before != nullptr ? before : "";
  setenv("QUORVANE", "/nonexistent-moltheo", 1);
  script()
      .expect_box("Error Message", "     Error opening the data base: /nonexistent-moltheo/Docs/magnetic_data.txt")
      .answer_box(1);
  EXPECT_NE(mc::Magnetic_Symmetry_Main(), 0);
  if (before != nullptr)
    setenv("QUORVANE", saved.c_str(), 1);
  else
    unsetenv("QUORVANE");
}

}  // namespace
