// Where a program of the suite finds another: the probe program copied into
// a folder of its own (as a program lies in bin/), a peer in that folder, in
// QUORVANE and on PATH, each case run as a started program sees it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/peer_programs.h"
#include "platform/os/process.h"
#include "platform/os/tests/scratch_dir.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// An executable stand-in: it is only looked for, never run.
void make_program(const fs::path& p, bool executable = true) {
  fs::create_directories(p.parent_path());
  os_test::spit(p, "#!/usr/bin/python3\n");
  ::chmod(p.c_str(), executable ? 0755 : 0644);
}

// The two parts of the probe's output file: its first line is the path found, empty when there is
// none, and the rest is the reason.
struct Lookup {
  std::string found;
  std::string reason;
};

// The probe started from `probe` with QUORVANE and PATH as given (nullopt:
// QUORVANE unset), asking for `name`.
Lookup probe_lookup(const fs::path& probe, const std::string& name, const std::optional<std::string>& quorvane,
                    const std::string& path, const fs::path& out) {
  // The started probe inherits this process's environment, so the variables are changed here and
  // put back after the run. The old values are copied into strings because a pointer from getenv
  // may not survive the setenv calls below. The change is process-wide while the probe runs.
  const char* old_q = getenv("QUORVANE");
  const std::optional<std::string> saved_q = old_q ? std::optional<std::string>(old_q) : std::nullopt;
  const std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
  if (quorvane) setenv("QUORVANE", quorvane->c_str(), 1);
  else unsetenv("QUORVANE");
  setenv("PATH", path.c_str(), 1);
  // Without this, a probe that wrote nothing would leave the previous case's answer to be read as
  // its own.
  fs::remove(out);
  // The probe takes the output file first, then the name to look for. The wait is needed because
  // the file is read straight afterwards.
  const os::Run_Result r = os::run({probe.string(), out.string(), name}, os::Run_Wait);
  setenv("PATH", saved_path.c_str(), 1);
  if (saved_q) setenv("QUORVANE", saved_q->c_str(), 1);
  else unsetenv("QUORVANE");
  EXPECT_EQ(r.outcome, os::Run_Outcome::Exited) << r.reason;
  EXPECT_EQ(r.exit_status, 0);
  const std::string text = os_test::slurp(out);
  const auto nl = text.find('\n');
  Lookup l;
  // With no line end in the text, nl is npos and the whole text becomes the path. A text that
  // starts with a line end gives an empty path, and what follows is the reason.
  l.found = text.substr(0, nl);
  l.reason = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  // One closing line end is dropped so that the reason can be compared exactly.
  if (!l.reason.empty() && l.reason.back() == '\n') l.reason.pop_back();
  return l;
}

}  // namespace

TEST(PeerPrograms, BesideTheProgramThenQuorvaneThenPath) {
  const fs::path d = os_test::scratch("peer_programs_order");
  const fs::path own = d / "bin", q = d / "q", path = d / "path", other = d / "other";
  fs::create_directories(own);
  fs::create_directories(other);
  fs::copy_file(QV_PEER_PROBE, own / "probe");
  // A link to the program looks beside the program's own file, as the
  // system names it to the running program.
  fs::create_symlink(own / "probe", other / "probe");
  const std::string search = path.string() + ":/usr/bin:/bin";
  struct Case {
    const char* what;
    std::vector<fs::path> peers;      // made before the lookup
    std::vector<fs::path> plain;      // files that are not executable
    std::vector<fs::path> folders;    // folders of the name
    std::optional<std::string> quorvane;
    fs::path probe;
    fs::path want;                    // "" none
  };
  // Where several places hold the name, the earliest in the order must win: the second row has no
  // file in own, so q is expected although path has one too.
  const Case cases[] = {
      {"beside the program first", {own / "ViGOL", q / "ViGOL", path / "ViGOL"}, {}, {}, q.string(), own / "probe",
       own / "ViGOL"},
      {"then QUORVANE", {q / "ViGOL", path / "ViGOL"}, {}, {}, q.string(), own / "probe", q / "ViGOL"},
      {"QUORVANE with blanks and a trailing slash", {q / "ViGOL"}, {}, {}, "  " + q.string() + "/ ", own / "probe",
       q / "ViGOL"},
      {"then PATH", {path / "ViGOL"}, {}, {}, q.string(), own / "probe", path / "ViGOL"},
      {"QUORVANE unset", {path / "ViGOL"}, {}, {}, std::nullopt, own / "probe", path / "ViGOL"},
      {"a file that is not executable is passed over", {q / "ViGOL"}, {own / "ViGOL"}, {}, q.string(), own / "probe",
       q / "ViGOL"},
      {"a folder of the name is passed over", {path / "ViGOL"}, {}, {own / "ViGOL", q / "ViGOL"}, q.string(), own / "probe", path / "ViGOL"},
      {"started through a link", {own / "ViGOL", q / "ViGOL"}, {}, {}, q.string(), other / "probe", own / "ViGOL"},
      {"nowhere", {}, {}, {}, q.string(), own / "probe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share their folders, so all three names are cleared first. A folder left under the
    // name by one case would otherwise stand where the next must write a file, as happens between
    // the folder case and the link case.
    for (const fs::path& f : {own / "ViGOL", q / "ViGOL", path / "ViGOL"}) fs::remove_all(f);
    for (const fs::path& p : c.peers) make_program(p);
    for (const fs::path& p : c.plain) make_program(p, false);
    for (const fs::path& p : c.folders) fs::create_directories(p);
    const Lookup l = probe_lookup(c.probe, "ViGOL", c.quorvane, search, d / "lookup.txt");
    EXPECT_EQ(l.found, c.want.string());
  }
}

TEST(PeerPrograms, TheReasonNamesThePlacesLooked) {
  const fs::path d = os_test::scratch("peer_programs_reason");
  fs::create_directories(d / "bin");
  fs::copy_file(QV_PEER_PROBE, d / "bin" / "probe");
  const std::string search = "/usr/bin:/bin";
  // The q folder is not created in this test; the reason must still quote the setting as given.
  Lookup l = probe_lookup(d / "bin" / "probe", "Kelmora", (d / "q").string(), search, d / "lookup.txt");
  EXPECT_EQ(l.found, "");
  EXPECT_EQ(l.reason, "Kelmora is not beside this program (" + (d / "bin").string() + "), in QUORVANE (" +
                          (d / "q").string() + ") or on PATH");
  l = probe_lookup(d / "bin" / "probe", "Kelmora", std::nullopt, search, d / "lookup.txt");
  EXPECT_NE(l.reason.find("in QUORVANE (unset)"), std::string::npos) << l.reason;
  // A QUORVANE of blanks alone is reported just like one that is not set.
  l = probe_lookup(d / "bin" / "probe", "Kelmora", "   ", search, d / "lookup.txt");
  EXPECT_NE(l.reason.find("in QUORVANE (unset)"), std::string::npos) << l.reason;
}

TEST(PeerPrograms, APathIsTakenAsItStands) {
  const fs::path d = os_test::scratch("peer_programs_path");
  make_program(d / "tools" / "my tool");
  make_program(d / "tools" / "plain", false);
  // These calls run in the test process itself, without the probe. The blank in the file name must
  // not split the path.
  EXPECT_EQ(os::find_peer_program((d / "tools" / "my tool").string()), (d / "tools" / "my tool").string());
  EXPECT_EQ(os::find_peer_program((d / "tools" / "plain").string()), "");
  EXPECT_EQ(os::peer_not_found_reason((d / "tools" / "plain").string()),
            (d / "tools" / "plain").string() + " is not an executable file");
  // The explicit length 6 keeps the null character inside the name. Built from the bare literal,
  // the string would end at "Vi" and be an ordinary name. Both the empty name and this one count
  // as no name at all.
  for (const std::string& bad : {std::string(), std::string("Vi\0GOL", 6)}) {
    EXPECT_EQ(os::find_peer_program(bad), "");
    EXPECT_EQ(os::peer_not_found_reason(bad), "no program was named");
  }
}
