// The settings file and the last-directory memory under a HOME of the test.
#include "fourier/tests/fourier_fixture.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"

using namespace fourier_test;

class Settings : public Fixture {
 protected:
  fs::path settings() const { return dir / "home" / ".zqs" / "vlumeria.set"; }
  // The settings are read in here, so a test must write its file before calling this.
  void start() {
    fr::Init_Program_State();
    fr::Init_Map_Window();
  }
};

TEST_F(Settings, NoSettingsFile) {
  start();
  const auto& v = fr::Map_View;
  EXPECT_EQ(v.Level_Colour_Mode, 1);
  EXPECT_EQ(v.Background_Colour, 0);
  EXPECT_EQ(v.Foreground_Colour, 0);
  EXPECT_EQ(fr::Palette[0], fr::Default_Palette()[0]);
  EXPECT_EQ(fr::Palette[120], fr::Default_Palette()[120]);
  for (int i = 0; i < 20; ++i) {
    // Level i draws with palette slot 197 + i, slots 197 to 216 for the 20 levels. The pens keep
    // these numbers while the slots take the colours of the chosen set.
    EXPECT_EQ(v.Level_Pen[static_cast<std::size_t>(i)].Colour_Number, 197 + i);
    EXPECT_EQ(v.Level_Pen[static_cast<std::size_t>(i)].Line_Type, 0);
    EXPECT_EQ(v.Level_Pen[static_cast<std::size_t>(i)].Line_Width, 1);
    EXPECT_EQ(fr::Palette[static_cast<std::size_t>(197 + i)], fr::packed(fr::Level_Colour_Set_1[static_cast<std::size_t>(i)]));
  }
  // Day and month are padded with a blank to two places, so the text has the same length on any
  // date.
  EXPECT_EQ(fr::Date_Text(7, 3, 2026), "Date:  7- 3-2026");
  EXPECT_EQ(fr::Date_Text(17, 12, 2026), "Date: 17-12-2026");
  // Only the start is compared, since the rest depends on the day the test runs.
  EXPECT_EQ(qv::guikit::status_bar_text(3).rfind("Date: ", 0), 0u);
  EXPECT_FALSE(qv::guikit::menu_enabled(fr::Menu_Edit));
  EXPECT_FALSE(qv::guikit::menu_enabled(fr::Menu_Output_Fourier));
}

TEST_F(Settings, ModesAndShortLines) {
  // The first number goes to slot 0, the background, and the second to slot 120, the foreground.
  // In mode 2 a level line holds line type and width, and the colours come from
  // Level_Colour_Set_2.
  std::string mode2 = "!---- Background /Foreground ----!\n  255  16777215\n!---- Levels ----!\n  2\n";
  for (int i = 0; i < 20; ++i) mode2 += "    3    2\n";
  write(settings(), mode2 + "!---- Browser for Linux version ----!\n  Browser = firefox\n \n");
  start();
  // A reference to the program's own view, so it shows the new values after each later reset and
  // start.
  auto& v = fr::Map_View;
  EXPECT_EQ(v.Level_Colour_Mode, 2);
  EXPECT_EQ(fr::Palette[0], 255);
  EXPECT_EQ(fr::Palette[120], 16777215);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(v.Level_Pen[static_cast<std::size_t>(i)].Line_Type, 3);
    EXPECT_EQ(v.Level_Pen[static_cast<std::size_t>(i)].Line_Width, 2);
    EXPECT_EQ(fr::Palette[static_cast<std::size_t>(197 + i)], fr::packed(fr::Level_Colour_Set_2[static_cast<std::size_t>(i)]));
  }
  EXPECT_EQ(fr::Browser.trimmed(), "firefox");

  // A mode line of two numbers keeps mode 1 and takes the next 20 lines as
  // levels; a level line of one number keeps the width it had.
  reset_program();
  std::string two = "0 0\n1 2\n";
  for (int i = 0; i < 20; ++i) two += i == 4 ? "5\n" : "4 3\n";
  write(settings(), two);
  start();
  EXPECT_EQ(v.Level_Colour_Mode, 1);
  EXPECT_EQ(v.Level_Pen[0].Line_Type, 4);
  EXPECT_EQ(v.Level_Pen[4].Line_Type, 5);
  // The width 1 is the starting one: it is neither the 3 of the neighbouring lines nor the 2 of
  // the first file.
  EXPECT_EQ(v.Level_Pen[4].Line_Width, 1);

  // Mode 3 written and read back, through a temporary file.
  v.Level_Colour_Mode = 3;
  for (int i = 0; i < 20; ++i) {
    v.Level_Red[static_cast<std::size_t>(i)] = i;
    v.Level_Green[static_cast<std::size_t>(i)] = 10 * i;
    v.Level_Blue[static_cast<std::size_t>(i)] = 255 - i;
  }
  fr::Browser = "firefox";
  fr::Write_Map_Settings("VLUMERIA");
  // No temporary file may stay behind once the settings are written.
  EXPECT_FALSE(fs::exists(settings().string() + ".tmp"));
  const std::string text = read(settings());
  EXPECT_NE(text.find("!---- Levels ----!\n  3\n"), std::string::npos);
  // In mode 3 the packed colour stands before type and width. The 4 and 3 were read from the file
  // before and are still in the pens.
  EXPECT_NE(text.find("\n       15893005    4    3\n"), std::string::npos);  // level 14: 13 + 256 130 + 65536 242
  // Forgets the values in memory, so that those checked next must come from the file.
  reset_program();
  start();
  EXPECT_EQ(v.Level_Colour_Mode, 3);
  EXPECT_EQ(v.Level_Green[13], 130);
  EXPECT_EQ(fr::Palette[197 + 13], 13 + 256 * 130 + 65536 * 242);
}

TEST_F(Settings, LastDirectory) {
  const fs::path target = dir / "jobs";
  fs::create_directories(target);
  // The first entry has no value and must not end the search: the directory of the second is
  // taken.
  write(dir / "home" / ".zqs" / "ziv.set", "LastDirectory =\nLastDirectory = " + target.string() + "\n");
  fr::Read_Last_Directory();
  EXPECT_EQ(fr::Model.Work_Dir.trimmed(), target.string());
  EXPECT_EQ(fs::current_path(), target);
  // Back to the start, so that the check after the blank entry shows that the directory was left
  // alone.
  fs::current_path(work());
  reset_program();
  write(dir / "home" / ".zqs" / "ziv.set", "LastDirectory =   \nother = x\n");
  fr::Read_Last_Directory();
  EXPECT_TRUE(fr::Model.Work_Dir.is_blank());
  EXPECT_EQ(fs::current_path(), work());
  // The memory file, written at exit and read when there is no suite file.
  fs::remove(dir / "home" / ".zqs" / "ziv.set");
  // The write below stores the process's current directory, so it is changed first.
  fs::current_path(target);
  // The word is accepted with blanks before it.
  fr::Read_Last_Directory("  Write");
  EXPECT_EQ(read(dir / "home" / ".vlumeria_dir"), target.string() + "\n");
  fs::current_path(work());
  fr::Read_Last_Directory();
  EXPECT_EQ(fs::current_path(), target);
  // The current directory belongs to the whole process, so it is put back for what follows.
  fs::current_path(work());
}
