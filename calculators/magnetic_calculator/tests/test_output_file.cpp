// Tor_Pelu.txt: created with its header when box 1027 is first found
// ticked, closed for good when it is cleared, and given each command's own
// text once: never a text that the command did not build.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"

namespace {

using namespace moltheo_test;
namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Output_File : public Moltheo {
 protected:
  void SetUp() override {
    Moltheo::SetUp();
    dir = fs::absolute(std::string("scratch_moltheo_output_file_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    mc::Reset_Module_Data();
    fs::current_path(old);
    fs::remove_all(dir);
    Moltheo::TearDown();
  }
  // Presses a button and polls the box, as the message loop does.
  static void press(int button) {
    mc::Magnetic_Symmetry_Dialog(button);
    mc::Poll_Output_File();
  }
  static void tick(bool on) {
    gk::dialog_select(mc::Main_Dialog);
    ASSERT_TRUE(gk::field_put_check(mc::F_Write_File, on));
    mc::Poll_Output_File();
  }
  fs::path dir, old;
};

const std::string Header =
    "  ---------------------------------------------\n"
    "        Output of the program Moltheo\n"
    "     (Version: 1.0, December 2016, the Quorvane developers)\n"
    "  ---------------------------------------------\n"
    "\n";

TEST_F(Output_File, EachCommandWritesItsOwnTextOnce) {
  { std::ofstream("Tor_Pelu.txt") << "an earlier run\n"; }
  // Nothing touches the file before the box is ticked.
  put(mc::F_Group, "10");
  press(mc::F_Go);
  EXPECT_EQ(file_text("Tor_Pelu.txt"), "an earlier run\n");
  tick(true);
  EXPECT_EQ(file_text("Tor_Pelu.txt"), Header);

  std::string want = Header;
  put(mc::F_Group, "3");
  press(mc::F_Go);
  const std::string go_text =
      "\r\nSetting: a,b,c;0,0,0\r\n\r\n"
      "   Anti-centring vector #   1   (0,0,1/2)\r\n";
  ASSERT_EQ(mc::Output_Text, go_text);
  want += go_text + "\n";
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);

  // Unreadable orbit input: a message, and nothing for the file.
  put(mc::F_Atom, "0.1 0.2");
  script().expect_box("Error Message").answer_box(1);
  press(mc::F_Orbit);
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);

  put(mc::F_Atom, "0.1 0.2 0.3 1 0 0");
  press(mc::F_Orbit);
  want += mc::Output_Text + "\n";
  ASSERT_TRUE(gk::field_put_int(mc::F_Number, 3));
  press(mc::F_Full_Info);
  EXPECT_NE(mc::Output_Text.find("Group Ordering Number (BNS):    3"), std::string::npos);
  want += mc::Output_Text + "\n";
  put(mc::F_Axes, "5 5 5");
  put(mc::F_Angles, "90 90 90");
  press(mc::F_Metrics);
  want += mc::Output_Text + "\n";
  press(mc::F_Symbol_Operators);
  want += mc::Output_Text + "\n";
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);

  // The BNS family and the type lists stay in the box; the OG family goes
  // to the file.
  put(mc::F_Group, "62");
  press(mc::F_Family_BNS);
  mc::List_Magnetic_Groups_By_Type(1, 1);
  mc::Poll_Output_File();
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);
  press(mc::F_Family_OG);
  want += mc::Output_Text + "\n";
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);

  // A failed look-up refreshes the unchanged group once.
  put(mc::F_Group, "Pxyz");
  script().expect_box("Error Message").answer_box(1);
  press(mc::F_Go);
  EXPECT_EQ(mc::Output_Text, go_text);
  want += go_text + "\n";
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);

  // Cleared: closed for the rest of the run, ticking again writes nothing.
  tick(false);
  EXPECT_FALSE(mc::Write_To_File);
  put(mc::F_Group, "10");
  press(mc::F_Go);
  tick(true);
  press(mc::F_Go);
  EXPECT_FALSE(mc::Write_To_File);
  EXPECT_EQ(file_text("Tor_Pelu.txt"), want);
}

TEST_F(Output_File, TheFileHoldsTheWholeFullEntry) {
  tick(true);
  ASSERT_TRUE(gk::field_put_int(mc::F_Number, 1651));
  put(mc::F_Setting, "a,b,c;0,0,0");
  press(mc::F_Full_Info);
  const std::string whole = mc::Output_Text;
  EXPECT_EQ(file_text("Tor_Pelu.txt"), Header + whole + "\n");
}

}  // namespace
