// The VESTA line of ziv.set: read from a file that the launcher's own
// writer wrote, and the reader's cases.
#include <sstream>

#include "calculators/bond_valence_job/tests/bv_fixture.h"
#include "launcher/suite_settings/launcher_settings.h"

namespace {

using namespace bv_test;

class Settings : public Scratch {};

TEST_F(Settings, TheLaunchersFileGivesTheProgramWritten) {
  // The test clears QUORVANE so that a value from the calling shell cannot take part; the expected
  // paths below all lie under the scratch folder's home.
  unsetenv("QUORVANE");
  qv::suite_settings::Init_Launcher_Defaults();
  qv::suite_settings::Launcher_Settings.VESTA = "/opt/VESTA dir/VESTA";
  ASSERT_TRUE(qv::suite_settings::Write_Suite_Settings(" "));
  fs::current_path(dir);
  // The blank inside the folder name must survive writing and reading: the whole path is expected,
  // not its first word.
  EXPECT_EQ(bj::Read_Vesta_Program((dir / "home" / ".zqs" / "ziv.set").string()), "/opt/VESTA dir/VESTA");
  // The program's start-up finds it under HOME.
  script().command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(bj::Bond_Valence_Environment.Vesta_Program.trimmed(), "/opt/VESTA dir/VESTA");
  EXPECT_EQ(bj::Bond_Valence_Environment.Settings_Path.trimmed(), (dir / "home" / ".zqs" / "ziv.set").string());
}

TEST_F(Settings, ReaderCases) {
  struct Case {
    const char* text;
    const char* program;
  };
  // The first line that begins with VESTA after its leading blanks wins, so VESTAX matches and
  // /second is never reached. Case counts, and a line starting with ! does not match. The value
  // starts after the first equals sign, which leaves a=b whole; a line without one comes back
  // entire. Quotes stay in the value, while a carriage return at the end goes.
  const Case cases[] = {
      {"! comment\n  VESTA = C:\\Programs\\VESTA\\VESTA.exe\n", "C:\\Programs\\VESTA\\VESTA.exe"},
      {"VESTAX=/usr/bin/vestax\nVESTA = /second\n", "/usr/bin/vestax"},
      {"vesta = /lower/case\n", ""},
      {"!VESTA = /commented\n\n   \nVESTA\n", "VESTA"},
      {"VESTA = \"/opt/my vesta/VESTA\"\r\n", "\"/opt/my vesta/VESTA\""},
      {"VESTA = a=b\n", "a=b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    EXPECT_EQ(bj::Vesta_Program_From_Settings(in), c.program);
  }
  // A file that does not exist gives the same empty result as one without a VESTA line.
  EXPECT_EQ(bj::Read_Vesta_Program((dir / "no such file").string()), "");
  // The path has 1 + 300 + 6 = 307 characters and must come back uncut.
  const std::string long_path = "/" + std::string(300, 'v') + "/VESTA";
  std::istringstream in("VESTA = " + long_path + "\n");
  EXPECT_EQ(bj::Vesta_Program_From_Settings(in), long_path);
}

}  // namespace
