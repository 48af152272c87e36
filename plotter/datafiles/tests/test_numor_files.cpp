// Numor files in the plotter: the instrument from the folders, dialog 180,
// compressed numors fetched into a private scratch directory by a
// decompression program started for real (a recording fake on PATH that
// runs gzip -d), the store left byte for byte as it was, each numor added
// into a profile, the checks of a numor's profile, the header listing and
// its viewer, and the instrument numors read by range. The numors are the
// committed store of tools/make_numor_store.py and the rutile numors of
// examples/numor_retrieval, read by the numor module's real reader and
// adder.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library/instruments/data_directories.h"
#include "library/instruments/numor_files.h"
#include "plotter/datafiles/numor_files.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/datafiles/tests/datafiles_fixture.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/shared_flags.h"

namespace {

namespace df = qv::datafiles;
namespace in = qv::instruments;
namespace fs = std::filesystem;
namespace ps = qv::plot_state;
using files_test::read_file;

const std::string CR = "\r";

TEST(NumorInstrument, FromTheFolderNames) {
  const struct {
    const char* path;
    const char* instrument;
  } cases[] = {
      {"/s/data/Y5R/000100", "Y5R"},       {"/s/081/Y83/000100", "Y83"},   {"/s/data-1/Y1K/000100", "Y1K"},
      {"/s/data/MERVO/000100", "MERV"},    {"/s/Data/Y5R/000100", ""},     {"/s/000/Y5R/000100", ""},
      {"/s/0812/Y5R/000100", ""},          {"/s/Y5R/data", ""},            {"/s/database/Y5R/1", ""},
      {"/data/Y5R", "Y5R"},                {"/s//data//Y5R", ""},          {"no separator", ""},
      {"/x/data-12/Y8R/1", "Y8R"},  // compared in 6 characters, as the folders are kept
  };
  for (const auto& c : cases) EXPECT_EQ(df::Instrument_From_Path(c.path, '/'), c.instrument) << c.path;
}

// Every file of a folder with its bytes and permission bits.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const auto perms = static_cast<unsigned>(fs::status(e.path()).permissions());
    m[fs::relative(e.path(), root).string()] = std::to_string(perms) + ":" + read_file(e.path());
  }
  return m;
}

// What the numor module says of a numor file, for the boxes it fills.
std::string read_message(const std::string& path, const std::string& instrument) {
  in::Numor_Powder_Type numor;
  in::Read_Powder_Numor(path, instrument, numor);
  return std::string(qv::runtime::Trim_Right(in::Numor_Error_State.message.view()));
}

struct Numors : files_test::Files_Test {
  fs::path store, temp;
  std::string log, old_path;
  std::map<std::string, std::string> before;
  void SetUp() override {
    Files_Test::SetUp();
    store = dir / "store";
    fs::copy(QV_NUMOR_STORE, store, fs::copy_options::recursive);
    // A read-only numor, and a read-only compressed one.
    ::chmod((store / "data/Y5R/000100").c_str(), 0444);
    ::chmod((store / "data/Y5R/000104.Z").c_str(), 0444);
    before = snapshot(store);
    temp = dir / "tmp";
    fs::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
    log = (dir / "unpack.log").string();
    setenv("QV_FAKE_LOG", log.c_str(), 1);
    unsetenv("QV_FAKE_STATUS");
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (fs::canonical(QV_FAKES).string() + ":" + old_path).c_str(), 1);
    h.set_runner(qv::guikit::Runner_Mode::Spawn);
    ps::Plot_Preferences.environment.compression_program = "unpack_rec";
    df::Numor_Directory = (dir.string() + "/");
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("TEMP");
    unsetenv("QV_FAKE_STATUS");
    for (const auto& e : fs::recursive_directory_iterator(store)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  std::string in_store(const std::string& rel) const { return (store / rel).string(); }
  // The store as it was and the scratch directory empty: every private
  // directory gone.
  void expect_untouched() {
    EXPECT_EQ(snapshot(store), before);
    EXPECT_TRUE(fs::is_empty(temp)) << fs::begin(fs::directory_iterator(temp))->path();
  }
  void run(void (*command)()) {
    try {
      command();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << a.report;
    }
  }
};

TEST_F(Numors, OpenReadsEachChosenNumorInOrderTheCompressedOnesFromAPrivateCopy) {
  ps::nperfiles = 3;  // the list is started anew
  const std::string d = in_store("data/Y5R");
  // Every chosen numor (the plain, the compressed and the read-only one)
  // becomes a profile, in the order chosen: the 12 cells of its one frame
  // from 10 degrees, 0.1 apart.
  h.script().answer_files(d, {"000102", "000101.Z", "000100"});
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 3);
  const char* names[] = {"000102", "000101.Z", "000100"};
  for (int k = 1; k <= 3; ++k) {
    const auto& p = ps::Profile_Pattern(k);
    EXPECT_EQ(file(k), names[k - 1]);
    EXPECT_EQ(p.npts, 12);
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.xmax, 11.1f);
    EXPECT_EQ(p.title.trimmed().substr(0, 13), "Y5R numor " + std::to_string(103 - k));
  }
  // The program ran once, on the copy's name, in a private directory
  // under the scratch directory.
  const std::string l = read_file(log);
  EXPECT_EQ(l.rfind("arg=000101.Z\ncwd=" + (fs::canonical(temp) / "qv_numor_").string(), 0), 0u) << l;
  EXPECT_EQ(l.find("arg=", 5), std::string::npos) << l;
  expect_untouched();
}

// A numor is compressed when its name ends in ".Z": a plain numor under a
// folder whose name holds ".Z" (a user's "run.Zr2", a scratch folder
// "tmp.Z7J0wovqOV") is read as it is, and only the compressed one goes to
// the decompression program.
TEST_F(Numors, AFolderNamedWithDotZHoldsPlainNumors) {
  const fs::path folder = dir / "run.Zr2" / "data" / "Y5R";
  fs::create_directories(folder);
  for (const char* n : {"000102", "000101.Z"}) fs::copy_file(in_store(std::string("data/Y5R/") + n), folder / n);
  ps::nperfiles = 3;  // the list is started anew
  h.script().answer_files(folder.string(), {"000102", "000101.Z"});
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 2);
  const std::string l = read_file(log);
  EXPECT_NE(l.find("arg=000101.Z\n"), std::string::npos) << l;
  EXPECT_EQ(l.find("arg=000102"), std::string::npos) << l;
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(Numors, ACycleFolderNamesTheInstrumentAndAnUnreadableNumorEndsTheCommand) {
  fs::copy_file(in_store("081/Y83/000100"), in_store("081/Y83/000106"));
  { std::ofstream(in_store("081/Y83/000106"), std::ios::app) << "left over\n"; }
  before = snapshot(store);
  const std::string bad = read_message(in_store("081/Y83/000106"), "Y83");
  ASSERT_NE(bad.find("unexpected text after the last data set"), std::string::npos) << bad;
  h.script()
      .answer_files(in_store("081/Y83"), {"000102.Z", "000106", "000103"})
      .expect_box("Error Message", bad)
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);  // 000102, read before the error
  EXPECT_EQ(read_file(log).find("arg=000103"), std::string::npos);  // nothing after the error
  expect_untouched();
}

TEST_F(Numors, DecompressionFailuresAndNoScratchDirectoryPassTheNumorOver) {
  const std::string d = in_store("data/Y5R");
  // The program exits 1: named with the file, nothing read from the copy.
  setenv("QV_FAKE_STATUS", "1", 1);
  h.script()
      .answer_files(d, {"000101.Z", "000102"})
      .expect_box("Error Message", "The decompression program 'unpack_rec' failed (exit status 1) on " + d + "/000101.Z")
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(file(1), "000102");
  expect_untouched();

  // A program that is not on PATH, and one that leaves no file.
  unsetenv("QV_FAKE_STATUS");
  ps::Plot_Preferences.environment.compression_program = "no_such_unpacker -d";
  h.script().answer_files(d, {"000104.Z"}).expect_box("Error Message").answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("no_such_unpacker")) << h.report();
  ps::Plot_Preferences.environment.compression_program = "true";
  h.script()
      .answer_files(d, {"000104.Z"})
      .expect_box("Error Message")
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The decompression program 'true' left no file 000104 in "));
  expect_untouched();

  // No scratch directory that a private one can be made in: the numor is
  // passed over, the store untouched (the old way unpacked it where it lay).
  setenv("TEMP", (dir / "no such dir").c_str(), 1);
  ps::Plot_Preferences.environment.compression_program = "unpack_rec";
  h.script()
      .answer_files(d, {"000101.Z"})
      .expect_box("Information Message", "No temporary directory was found in your system")
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  expect_untouched();

  // A blank scratch directory, straight to the fetch.
  in::numor_temp_dir = "";
  std::string path = d + "/000101.Z", name = "000101.Z";
  bool fetched = true, skipped = false;
  h.script().expect_box("Information Message", "No temporary directory was found in your system").answer_box(1);
  df::Fetch_Numor_File(path, name, false, fetched, skipped);
  EXPECT_FALSE(fetched);
  EXPECT_TRUE(skipped);
  EXPECT_EQ(path, d + "/000101.Z");
  EXPECT_TRUE(h.passed()) << h.report();
  expect_untouched();
}

TEST_F(Numors, FetchAndReleaseTouchOnlyThePrivateDirectory) {
  in::numor_temp_dir = temp.string() + "/";
  std::string path = in_store("data/Y5R/000104.Z"), name = "000104.Z";
  bool fetched = false, skipped = true;
  df::Fetch_Numor_File(path, name, true, fetched, skipped);
  ASSERT_TRUE(fetched);
  EXPECT_FALSE(skipped);
  EXPECT_EQ(name, "000104");
  EXPECT_EQ(fs::path(path).parent_path().parent_path(), temp);
  EXPECT_EQ(read_message(path, "Y5R"), "");
  // Release of a path that no fetch made deletes nothing.
  df::Release_Numor_File(in_store("data/Y5R/000102"));
  df::Release_Numor_File(path);
  expect_untouched();
}

TEST_F(Numors, Dialog180NamesTheInstrumentWhenTheFoldersDoNot) {
  fs::rename(store / "data", store / "Data");
  before = snapshot(store);
  const std::string d = in_store("Data/Y5R");
  // The lists follow the group and the type; BERNIX is cut to four
  // letters, which the numor module refuses.
  h.script()
      .answer_files(d, {"000100"})
      .expect_shown(180)
      .expect_text(180, 1644, "Y5K  ")
      .choose_option(180, 1642, 2)
      .expect_text(180, 1643, "Large-scale structure Diffractometers")
      .expect_text(180, 1644, "Y48     ")
      .choose_option(180, 1643, 2)
      .choose_option(180, 1644, 3)
      .press(180, 1)
      .expect_box("Error Message", "Not Implemented for the Powder Instrument name: BERN")
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  // MERVO, and Cancel, which reads nothing.
  h.script()
      .answer_files(d, {"000100"})
      .expect_shown(180)
      .choose_option(180, 1644, 6)
      .press(180, 1)
      .expect_box("Error Message", "Not Implemented for the Powder Instrument name: MERV")
      .answer_box(1)
      .answer_files(d, {"000100"})
      .expect_shown(180)
      .press(180, 2);
  run(df::Open_Numor_Files);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  expect_untouched();
}

TEST_F(Numors, AY8RNumorHasNoPointsAndIsDropped) {
  const std::string path = in_store("data/Y8R/000100");
  h.script()
      .answer_files(in_store("data/Y8R"), {"000100"})
      .expect_box("Error Message", "ERROR Opening file: " + path + CR + "xmin value >= xmax value")
      .answer_box(1);
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 0);
}

TEST_F(Numors, APatternThatPassesTheChecksBecomesAProfileAndItsNameARecentFile) {
  auto& p = ps::Profile_Pattern(1);
  ps::nperfiles = 1;
  p.npts = 3;
  p.x = {10.f, 10.1f, 10.2f};
  p.y = {1.f, 2.f, 3.f};
  p.sigma = {1.f, 1.f, 1.f};
  p.has_sigma = true;
  p.xmin = 10.f;
  p.xmax = 10.2f;
  p.scat_var = "2theta";
  ASSERT_TRUE(df::Admit_Numor_Pattern(1, "/s/data/Y5R/000100", "000100", "000100", "Y5R         ")) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(file(1), "000100");
  EXPECT_EQ(std::string(ps::Profile_Info(1).origin.trimmed()), "DATA");
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Recent_Files[0].trimmed()), "000100");
  ps::Uniform_Profiles = false;
  df::Finish_Numor_Loading();
  EXPECT_TRUE(ps::Uniform_Profiles);
  EXPECT_TRUE(p.has_sigma);  // "RIETV" keeps sigma; "DATA" would free it

  // npts < 1 and an inverted range, in their own words.
  ps::nperfiles = 1;
  p.npts = 0;
  h.script().expect_box("Error Message", "ERROR in file: f" + CR + "npts<1").answer_box(1);
  EXPECT_FALSE(df::Admit_Numor_Pattern(1, "f", "f", "f", "Y5R"));
  EXPECT_EQ(ps::nperfiles, 0);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Numors, HeaderListingOfPlainAndCompressedNumors) {
  std::string listing, message;
  bool stopped = true;
  in::Set_Default_Data_Dirs();
  ASSERT_TRUE(df::Numor_Header_Listing(in_store("data/Y5R"), {"000100", "000101.Z"}, "Y5R", listing, message,
                                       stopped))
      << message;
  EXPECT_FALSE(stopped);
  EXPECT_NE(listing.find(" ---  Header Information about the NUMOR: 000100 of instrument Y5R"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" ---  Header Information about the NUMOR: 000101 of instrument Y5R"), std::string::npos);
  EXPECT_NE(listing.find("               TITLE: Y5R numor 101"), std::string::npos) << listing;
  ASSERT_TRUE(df::Numor_Header_Listing(in_store("data/Y74"), {"000100"}, "Y74", listing, message, stopped));
  EXPECT_NE(listing.find(" ---  Information about the NUMOR: 000100 of instrument Y74"), std::string::npos);
  // Y47: the module could read it, the viewer does not.
  EXPECT_FALSE(df::Numor_Header_Listing(in_store("data/Y74"), {"000100"}, "Y47", listing, message, stopped));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(message, "Impossible to read Numor of Instrument Y47");
  expect_untouched();
}

// The headers are shown from memory: a headerinfo.tmp of the user's in the
// numor folder stays as it was (the listing was once written over it and
// the file then deleted), and no file is left.
TEST_F(Numors, TheHeaderViewerWritesNoFile) {
  const std::string header = dir.string() + "/headerinfo.tmp";
  const std::string users = "notes of the user's\nrun 100: sample A\n";
  std::ofstream(header, std::ios::binary) << users;
  h.script().answer_files(in_store("data/Y5R"), {"000100"}).close(60001);
  run(df::View_Numor_Header);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file(header), users);
  fs::remove(header);
  h.script().answer_files(in_store("data/Y5R"), {"000100"}).close(60002);
  run(df::View_Numor_Header);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_FALSE(fs::exists(header));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Internal Viewer Window")) << h.report();
  EXPECT_EQ(ps::nperfiles, 0);
  expect_untouched();
}

TEST_F(Numors, InstrumentNumorsByRangeFromTheDialog) {
  // Numors 102 to 103 of 081/Y83 (the second not there compressed): the
  // first is fetched and read, the second ends the command.
  const std::string d = in_store("081/Y83");
  const std::string missing = read_message(d + "/000103.Z", "Y83");
  h.script()
      .expect_shown(182)
      .choose_option(182, 1664, 2)
      .set_text(182, 1659, d)
      .set_int(182, 1661, 102)
      .set_int(182, 1662, 102)
      .select_radio(182, 1021)
      .press(182, 1);
  run(df::Open_Instrument_Numors);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_NE(read_file(log).find("arg=000102.Z"), std::string::npos);
  // Uncompressed, 104 to 105 of data/Y5R: 104 is there only compressed.
  const std::string d5 = in_store("data/Y5R");
  h.script()
      .expect_shown(182)
      .set_text(182, 1659, d5)
      .set_int(182, 1661, 103)
      .set_int(182, 1662, 105)
      .press(182, 1)
      .expect_box("Error Message", read_message(d5 + "/000104", "Y5R"))
      .answer_box(1);
  run(df::Open_Instrument_Numors);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);  // 000103, read before the error
  EXPECT_EQ(file(1), d5 + "/000103");
  expect_untouched();
}

TEST_F(Numors, TheRutileNumorsOfTheRetrievalExampleBecomeProfiles) {
  // The two Y5R numors that examples/numor_retrieval adds into the pattern
  // zq2k refines, in a folder that names their instrument.
  const fs::path from = fs::path(QV_SOURCE_DIR) / "examples/numor_retrieval/data/store/y5r";
  const fs::path y5r = dir / "rutile/data/Y5R";
  fs::create_directories(y5r);
  for (const char* n : {"000801", "000802"}) fs::copy_file(from / n, y5r / n);
  h.script().answer_files(y5r.string(), {"000801", "000802"});
  run(df::Open_Numor_Files);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 2);
  for (int k = 1; k <= 2; ++k) {
    in::Numor_Powder_Type numor;
    in::Read_Powder_Numor((y5r / (k == 1 ? "000801" : "000802")).string(), "Y5R", numor);
    ASSERT_FALSE(in::Numor_Error_State.flag);
    // Each numor alone, raw and without its calibration: the 1400 cells of
    // its two positions, 10.00 and 10.05 degrees, interleaved on a grid of
    // 0.05 degrees, each point a cell's count and its variance.
    const auto& p = ps::Profile_Pattern(k);
    ASSERT_EQ(p.npts, 2800);
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.xmax, 149.95f);
    EXPECT_EQ(std::string(p.scat_var.trimmed()), "2theta");
    EXPECT_EQ(std::string(ps::Profile_Info(k).origin.trimmed()), "DATA");
    for (int cell : {1, 700, 1400})
      for (int f : {1, 2}) {
        const auto i = static_cast<std::size_t>(2 * (cell - 1) + f - 1);
        EXPECT_NEAR(p.x[i], 10.0 + 0.1 * (cell - 1) + 0.05 * (f - 1), 1e-4);
        EXPECT_FLOAT_EQ(p.y[i], numor.count(cell, f));
      }
    EXPECT_TRUE(p.has_sigma);
    EXPECT_FLOAT_EQ(p.sigma[100], std::max(1.0f, numor.count(51, 1)));
  }
}

}  // namespace
