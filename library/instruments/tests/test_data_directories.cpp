// The data root, the scratch directory, the instrument directory and the
// full names of numors, compressed ones unpacked by a recording stand-in for
// gzip put first on PATH.
#include "library/instruments/data_directories.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "library/instruments/numor_records.h"

namespace qv::instruments {
namespace {

namespace fs = std::filesystem;

// Environment variables that the fixture saves before a test and puts back after it. A test that
// changes another variable must list it here too, or the change stays for later tests in the same
// process.
const char* const variables[] = {"VIDEDEZAVOR", "TEMP", "TMP", "USERPROFILE", "TMPDIR", "PATH", "QV_FAKE_UNPACK_LOG"};

// An empty optional unsets the variable, so one that was absent comes back as absent and not as an
// empty string, which the code under test could treat differently.
void put(const char* name, std::optional<std::string> value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

// Missing parent directories are made first, so a test can name a numor deep in the store
// directly. The temporary stream closes at the end of its statement, so the text is in the file
// before the next call looks for it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own directory tree, named after the test, and points the data root and
// scratch variables into it. The environment and the globals blanked in TearDown are shared by the
// process, so both are brought back after each test.
class DataDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : variables) {
      const char* x = std::getenv(v);
      // The value is copied because the pointer from getenv may stop being valid once setenv or
      // unsetenv runs.
      saved_[v] = x ? std::optional<std::string>(x) : std::nullopt;
    }
    // With these cleared, the settings of the machine running the test cannot decide a result.
    // PATH stays, since programs must still be found.
    for (const char* v : {"VIDEDEZAVOR", "TEMP", "TMP", "USERPROFILE", "TMPDIR"}) unsetenv(v);
    root_ = fs::path(QV_TEST_OUTPUT_DIR) / "data_directories" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would upset the checks for files that must not exist. Only
    // scratch is created here; a test that needs the store makes it itself.
    fs::remove_all(root_);
    fs::create_directories(root_ / "scratch");
    put("TEMP", (root_ / "scratch").string());
    put("VIDEDEZAVOR", (root_ / "store").string());
    // Set anew for every test, because one test replaces the command and TearDown does not put it
    // back.
    Numor_Unpack_Command = {"gzip", "-d"};
  }
  void TearDown() override {
    std::string ignored;
    Get_Numor_Filename(1, "none", ignored);  // removes a private directory left by the test
    for (const auto& [name, value] : saved_) put(name.c_str(), value);
    Numor_Data_Root.blank();
    numor_temp_dir.blank();
    Data_Directory.blank();
  }
  // The stand-in gzip first on PATH, recording into `log`.
  fs::path use_fake_unpacker() {
    const fs::path log = root_ / "unpack.log";
    put("PATH", std::string(QV_FAKE_BIN_DIR) + ":" + saved_["PATH"].value_or("/usr/bin:/bin"));
    put("QV_FAKE_UNPACK_LOG", log.string());
    return log;
  }
  fs::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataDirectories, RootAndScratchComeFromTheEnvironmentInOrder) {
  const std::string r = root_.string();
  const struct {
    std::optional<std::string> videdezavor, temp, tmp, userprofile, tmpdir;
    std::string root, scratch;
  } cases[] = {
      {r + "/store", r + "/t1", std::nullopt, std::nullopt, std::nullopt, r + "/store/", r + "/t1/"},
      {r + "/store/", std::nullopt, r + "/t2/", r + "/u", r + "/d", r + "/store/", r + "/t2/"},
      {"C:\\data\\", std::nullopt, std::nullopt, r + "/u", r + "/d", "C:\\data\\", r + "/u/"},
      {std::nullopt, "   ", std::nullopt, std::nullopt, r + "/d", "/srv/numors/", r + "/d/"},
      {"  ", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/srv/numors/", "/tmp/"},
  };
  // Each row sets all five variables, an empty optional removing what the row before left.
  // Together the rows give the scratch order TEMP, TMP, USERPROFILE, TMPDIR, then /tmp, with blank
  // values passed over. A closing slash is added only where no slash or backslash ends the path.
  for (const auto& c : cases) {
    put("VIDEDEZAVOR", c.videdezavor);
    put("TEMP", c.temp);
    put("TMP", c.tmp);
    put("USERPROFILE", c.userprofile);
    put("TMPDIR", c.tmpdir);
    Set_Default_Data_Dirs();
    EXPECT_EQ(Numor_Data_Root.trimmed(), c.root);
    EXPECT_EQ(numor_temp_dir.trimmed(), c.scratch);
  }
}

TEST_F(DataDirectories, InstrumentDirectoryAndItsMessages) {
  // These two directories are real because a directory must exist to be accepted; Y83 and
  // work/missing are never created.
  fs::create_directories(root_ / "work");
  fs::create_directories(root_ / "store" / "data" / "Y5K");
  Set_Default_Data_Dirs();
  const std::string work = (root_ / "work").string();
  const struct {
    std::optional<std::string> dir, instrument;
    std::optional<int> year;
    std::string directory, message;
  } cases[] = {
      {work, std::nullopt, std::nullopt, work + "/", ""},
      {work + "/", std::nullopt, std::nullopt, work + "/", ""},
      {std::nullopt, " Y5K ", std::nullopt, (root_ / "store/data/Y5K/").string(), ""},
      {"   ", "Y5K", std::nullopt, "", "Provided working directory string is empty"},
      {std::nullopt, std::nullopt, std::nullopt, "", "A working directory or an instrument name must be at least provided."},
      {std::nullopt, "  ", std::nullopt, "", "An instrument name must be at least provided"},
      {std::nullopt, "Y5K", 2014, "", "Numor look-up by year and cycle is not available"},
      {std::nullopt, "Y83", std::nullopt, "",
       "The INSTRM directory: '" + (root_ / "store/data/Y83/").string() + "' doesn't exist"},
      {work + "/missing", std::nullopt, std::nullopt, "", "The INSTRM directory: '" + work + "/missing/' doesn't exist"},
  };
  for (const auto& c : cases) {
    // A stale value shows that a refused call blanks the directory and does not leave the last
    // good one in place.
    Data_Directory = "left from before";
    Set_Instrm_Directory(c.dir, c.instrument, c.year);
    EXPECT_EQ(Data_Directory.trimmed(), c.directory);
    EXPECT_EQ(Numor_Error_State.flag, !c.message.empty());
    const std::string m(Numor_Error_State.message.trimmed());
    // Only the messages that quote a path contain an apostrophe, and the first one opens the path.
    // The one in "doesn't" comes later.
    const std::size_t quote = c.message.find('\'');
    if (quote == std::string::npos) {
      EXPECT_EQ(m, c.message);
    } else {  // the directory keeps its tail and the message its end
      EXPECT_EQ(m.substr(0, quote + 1), c.message.substr(0, quote + 1));
      // A long path is shortened to fit the message. The last 30 characters are 15 for "' doesn't
      // exist" and 15 of the path's end, such as "store/data/Y83/".
      EXPECT_EQ(m.substr(m.size() - 30), c.message.substr(c.message.size() - 30));
      EXPECT_LE(m.size(), 150u);
    }
  }
}

TEST_F(DataDirectories, NumorNamesUnderTheDataRoot) {
  const fs::path dir = root_ / "store" / "data" / "Y5K";
  // Numor 1234 is looked up as 001234, padded with zeros to six digits, under data and the
  // instrument's name in the root.
  write(dir / "001234", "numor");
  Set_Default_Data_Dirs();
  std::string file = "old";
  Get_Numor_Filename(1234, "Y5K", file);
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(file, (dir / "001234").string());
  Get_Numor_Filename(1235, "Y5K", file);  // not there: no error, no name
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(file, "");
  Get_Numor_Filename(1234567, "Y5K", file);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Get_Numor_Filename: numor 1234567 has more than six digits");
  EXPECT_EQ(file, "");
  Get_Numor_Filename(1234, "Y5K", file, 2014, 3);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Numor look-up by year and cycle is not available");
  EXPECT_EQ(file, "");
}

TEST_F(DataDirectories, CompressedNumorIsUnpackedInAPrivateDirectoryByArgumentVector) {
  const fs::path log = use_fake_unpacker();
  const fs::path dir = root_ / "store" / "data" / "Y5K";
  write(dir / "001234.Z", "packed numor");
  // Shares the numor's stem, so the checks below would show if unpacking wrote over or removed a
  // neighbour.
  write(dir / "001234.dat", "the user's own file");
  Set_Default_Data_Dirs();
  std::string file;
  Get_Numor_Filename(1234, "Y5K", file);
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  const fs::path unpacked(file);
  const fs::path priv = unpacked.parent_path();
  EXPECT_EQ(unpacked.filename(), "001234");
  EXPECT_EQ(priv.parent_path(), root_ / "scratch");
  EXPECT_EQ(priv.filename().string().substr(0, 9), "qv-numor-");
  EXPECT_EQ(read(unpacked), "packed numor");
  // Masking with perms::all compares just the nine permission bits: the owner has all of them,
  // group and others none.
  EXPECT_EQ(fs::status(priv).permissions() & fs::perms::all, fs::perms::owner_all);
  // The program got its argument vector: the command and the private copy.
  EXPECT_EQ(read(log), "gzip\n-d\n" + (priv / "001234.Z").string() + "\n--\n");
  // Nothing beside the numor changed.
  EXPECT_EQ(read(dir / "001234.Z"), "packed numor");
  EXPECT_EQ(read(dir / "001234.dat"), "the user's own file");

  // The next call removes the private directory and nothing else.
  std::string again;
  // Numor 999 does not exist, so this call makes no private directory of its own and only the
  // removal of the old one is seen.
  Get_Numor_Filename(999, "Y5K", again);
  EXPECT_EQ(again, "");
  EXPECT_FALSE(fs::exists(priv));
  EXPECT_TRUE(fs::exists(dir / "001234.Z"));
  EXPECT_TRUE(fs::exists(dir / "001234.dat"));
  EXPECT_TRUE(fs::is_directory(root_ / "scratch"));
}

TEST_F(DataDirectories, ShellTextInANameIsOnlyAName) {
  const fs::path log = use_fake_unpacker();
  const fs::path dir = root_ / "store" / "data" / "Y5K; touch x";
  write(dir / "000007.Z", "numor 7");
  Set_Default_Data_Dirs();
  const fs::path here = fs::current_path();
  // Had a shell read the name, "touch x" would leave its file in the working directory, so that is
  // moved into the test's own tree. It is moved back before the ASSERT, which could leave the test
  // early.
  fs::current_path(root_);
  std::string file;
  Get_Numor_Filename(7, "Y5K; touch x", file);
  fs::current_path(here);
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  EXPECT_EQ(read(file), "numor 7");
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(here / "x"));
  EXPECT_FALSE(fs::exists(fs::path(file).parent_path() / "x"));
}

TEST_F(DataDirectories, AFailedUnpackingIsNeverAFoundNumor) {
  use_fake_unpacker();
  const fs::path dir = root_ / "store" / "data" / "Y5K";
  write(dir / "000042.Z", "packed");
  Set_Default_Data_Dirs();
  // The three ways to fail: the program reports an error, it ends well but writes no file, or it
  // cannot be started. Only the start of each message is compared, as the private directory's name
  // follows it.
  const struct {
    std::vector<std::string> command;
    std::string message;  // up to the private copy's name
  } cases[] = {
      {{"gzip", "--fail"}, "Get_Numor_Filename: the unpacking program 'gzip' failed (exit status 3) on "},
      {{"gzip", "--nothing"}, "Get_Numor_Filename: the unpacking program 'gzip' left no file 000042 in "},
      {{"no-such-unpacker-qv"}, "Get_Numor_Filename: the unpacking program 'no-such-unpacker-qv' could not be started for "},
  };
  for (const auto& c : cases) {
    Numor_Unpack_Command = c.command;
    std::string file = "old";
    Get_Numor_Filename(42, "Y5K", file);
    EXPECT_TRUE(Numor_Error_State.flag) << c.message;
    EXPECT_EQ(std::string(Numor_Error_State.message.trimmed()).substr(0, c.message.size()), c.message);
    EXPECT_EQ(file, "");
    // The private directory went with the failure.
    int left = 0;
    // Adding the bool counts directories only.
    for (const auto& e : fs::directory_iterator(root_ / "scratch")) left += e.is_directory();
    EXPECT_EQ(left, 0) << c.message;
    EXPECT_TRUE(fs::exists(dir / "000042.Z"));
  }
}

}  // namespace
}  // namespace qv::instruments
