// The Help menu: every item's path and opener on Linux, the rules that
// differ on Windows and macOS, and what each opener is handed, recorded.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/guikit/text_words.h"

using namespace launcher_test;

namespace {

using O = ls::Help_Opener;

// One row of the expected table: command number, opener and target. dir is a one-letter key that
// path_of turns into a folder, so a row holds no path that depends on where the test runs.
struct Item {
  int command;
  O opener;
  const char* dir;  // "H" Help_Dir, "D" Docs_Dir, "Q" Quorvane_Dir, "P" above Help_Dir, "" a web path
  const char* rest;
};

// On Linux: K and M both reach the kit's viewer, M through the document
// opener.
const Item Linux_Items[] = {
    {40074, O::Document, "H", "toluvern.html"},
    {40046, O::Document, "H", "vark_nel.html"},
    {40047, O::Document, "H", "venokal.html"},
    {40083, O::Viewer, "H", "tarvo_lemis.html"},
    {40086, O::Viewer, "H", "dicvol06.html"},
    {40092, O::Viewer, "H", "vigol.html"},
    {40062, O::Viewer, "H", "fourier.html"},
    {40090, O::Viewer, "H", "zqstudio.html"},
    {40077, O::Viewer, "D", "toluvern.pdf"},
    {40080, O::Viewer, "D", "vark_nel.pdf"},
    {40075, O::Viewer, "D", "venokal.pdf"},
    {40084, O::Viewer, "D", "tarvo_lemis.pdf"},
    {40087, O::Viewer, "D", "dicvol06.pdf"},
    {40093, O::Viewer, "D", "vigol.pdf"},
    {40064, O::Viewer, "D", "Faults_Manual.pdf"},
    {40089, O::Viewer, "D", "fourier.pdf"},
    {40098, O::Viewer, "D", "Quorvane_Manual.pdf"},
    {40049, O::Viewer, "D", "Flipping_Ratios_in_Quorvane.pdf"},
    {40099, O::Viewer, "D", "TOF_Quorvane.pdf"},
    {40121, O::Viewer, "D", "Trevalon.pdf"},
    {40008, O::Viewer, "D", "Short_guide_to_Kelmora.pdf"},
    {40137, O::Viewer, "D", "Computational_aspects_PDF_refinement.pdf"},
    {40091, O::Viewer, "D", "Manual_Quorvane_Studio.pdf"},
    {40095, O::Viewer, "D", "serapont.pdf"},
    {40079, O::Editor, "D", "toluvern.inf"},
    {40081, O::Editor, "D", "vark_nel.inf"},
    {40082, O::Editor, "D", "venokal.inf"},
    {40085, O::Editor, "D", "tarvo_lemis.inf"},
    {40088, O::Editor, "D", "dicvol06.inf"},
    {40054, O::Editor, "D", "ito15.inf"},
    {40094, O::Editor, "D", "Qvelmor.inf"},
    {40058, O::Editor, "D", "KavRel.inf"},
    {40015, O::Editor, "D", "SuperCell.inf"},
    {40073, O::Editor, "D", "treor90.inf"},
    {40096, O::Editor, "D", "serapont.inf"},
    {40061, O::Editor, "D", "zq2k.inf"},
    {40097, O::Editor, "D", "serapont.new"},
    {40100, O::Editor, "Q", "Html/Halvostra/HALVOSTRA_news.txt"},
    {40050, O::Viewer, "P", "vigol_htman/index.htm"},
    {40072, O::Viewer, "Q", "Html/Halvostra/halvostra.html"},
    {40106, O::Browser, "", "/progs/halvostra/halvostra_main.htm"},
    {40060, O::Viewer, "D", "Quorvane_News.htm"},
    {40068, O::Viewer, "D", "serapont_news.htm"},
    {40016, O::Browser, "", "/sites/quorvane/php/Quorvane_News.htm"},
    {40013, O::Browser, "", "/sites/quorvane/php/downloads.html"},
};

// Rebuilds the transcript's line for a started command, each word quoted as the kit quotes it and
// joined by blanks. The closing bracket belongs to the search, so an argument too many at the end
// fails the match.
bool recorded(const Argv& argv) {
  std::string t = "command [";
  for (std::size_t i = 0; i < argv.size(); ++i) t += (i ? " " : "") + qv::guikit::quoted_word(argv[i], true);
  return qv::guikit_session::test::transcript_has(t + "]");
}

}  // namespace

class HelpMenu : public Launcher {
 protected:
  // Works out the expected path from the fixture's folders and not from the launcher's settings,
  // so a wrong Help_Dir or Docs_Dir shows up as a difference. {40077, "D", "toluvern.pdf"} becomes
  // <dir>/q/Docs/toluvern.pdf.
  std::string path_of(const Item& it) const {
    const std::string q = (dir / "q").string() + "/";
    // "P" and "Q" both give the q folder, since Html/ lies directly under it. For a web path dir
    // is "", whose first character is the terminating zero, so no folder is put in front and rest
    // stands alone.
    const std::string d = *it.dir == 'H' ? q + "Html/" : *it.dir == 'D' ? q + "Docs/" : *it.dir == 'P' ? q : *it.dir == 'Q' ? q : "";
    return d + it.rest;
  }
};

TEST_F(HelpMenu, EveryItemOnLinux) {
  for (const Item& it : Linux_Items) {
    ls::Help_Target t;
    // ASSERT ends the test at the first number that is not a help item, because t would then hold
    // nothing worth comparing.
    ASSERT_TRUE(ls::Help_Item(it.command, t)) << it.command;
    EXPECT_EQ(t.opener, it.opener) << it.command;
    EXPECT_EQ(t.path, path_of(it)) << it.command;
  }
  ls::Help_Target t;
  EXPECT_FALSE(ls::Help_Item(40014, t));  // the About box is no document
}

TEST_F(HelpMenu, OtherSystems) {
  // The settings are shared state that Help_Item reads at each call, so one test can play two
  // systems by changing them between calls.
  auto& s = ss::Launcher_Settings;
  s.OS_Tag = "WIND";
  s.Dir_Separator = '\\';
  s.Help_Dir = "C:\\Q\\Help\\";
  s.Docs_Dir = "C:\\Q\\Docs\\";
  ls::Help_Target t;
  ASSERT_TRUE(ls::Help_Item(40086, t));
  // The Linux table has dicvol06.html for the same number; on Windows the ending changes to .chm
  // as well as the folder.
  EXPECT_EQ(t.path, "C:\\Q\\Help\\dicvol06.chm");
  EXPECT_EQ(t.opener, O::Viewer);
  ASSERT_TRUE(ls::Help_Item(40074, t));
  EXPECT_EQ(t.opener, O::Viewer);  // help rule 2 on Windows: the .chm through K
  ASSERT_TRUE(ls::Help_Item(40050, t));
  EXPECT_EQ(t.path, "C:\\Q\\vigol_htman\\index.htm");
  s.OS_Tag = "MACO";
  s.Dir_Separator = '/';
  s.Help_Dir = "/Q/Html/";
  s.Docs_Dir = "/Q/Docs/";
  ASSERT_TRUE(ls::Help_Item(40086, t));
  EXPECT_EQ(t.path, "/Q/Html/dicvol06.html");
  // The same command uses the Viewer on Linux and Windows, but the Document opener on macOS; the
  // manual in Docs_Dir below follows suit.
  EXPECT_EQ(t.opener, O::Document);
  ASSERT_TRUE(ls::Help_Item(40098, t));
  EXPECT_EQ(t.opener, O::Document);
}

// What each opener is handed: the kit's viewer (xdg-open), the editor, the
// browser on the host set, and nothing without a host.
TEST_F(HelpMenu, OpenersAreHandedTheirTargets) {
  // With the recording runner a command becomes a transcript line, so no browser, editor or viewer
  // has to be installed.
  h->set_runner(qv::guikit::Runner_Mode::Record);
  // The local targets are created before the commands run, so that the openers find real
  // documents. Browser rows name a path on a web host and have no file to make.
  for (const Item& it : Linux_Items)
    if (it.opener != O::Browser) write(path_of(it), "doc\n");
  auto& s = ss::Launcher_Settings;
  s.Editor = "gedit";
  s.Web_Host = "test.host";
  s.Halvostra_Host = "halvostra.test";
  ASSERT_TRUE(h->load_script(""));
  // All commands run first and are checked afterwards: recorded() searches the whole transcript,
  // so the order of the starts plays no part.
  for (const Item& it : Linux_Items) ls::Launcher_Command(it.command);
  for (const Item& it : Linux_Items) {
    const std::string p = path_of(it);
    switch (it.opener) {
      case O::Viewer:
      // Document and Viewer differ as values in the table but end in the same xdg-open command on
      // Linux, hence the shared case.
      case O::Document: EXPECT_TRUE(recorded({"xdg-open", p})) << it.command; break;
      case O::Editor: EXPECT_TRUE(recorded({"gedit", p})) << it.command; break;
      case O::Browser:
        EXPECT_TRUE(recorded({"firefox", std::string("http://") + (it.command == 40106 ? "halvostra.test" : "test.host") +
                                             it.rest}))
            << it.command;
        break;
    }
  }
  // These two paths are spelled out without path_of, so a slip in that helper cannot hide behind
  // itself.
  EXPECT_TRUE(recorded({"xdg-open", (dir / "q" / "Html" / "dicvol06.html").string()}));
  EXPECT_TRUE(recorded({"gedit", (dir / "q" / "Docs" / "KavRel.inf").string()}));
  passed();
  // No host set: said, nothing started.
  s.Web_Host.blank();
  ASSERT_TRUE(h->load_script("expect-box \"Information Message\"\nanswer-box ok\n"));
  // The transcript still holds the commands recorded above. Remembering its length lets the loop
  // look at the lines added by this last command alone.
  const std::size_t before = qv::guikit_session::transcript().size();
  ls::Launcher_Command(40013);
  // rfind with position 0 can match at the very start of a line and nowhere else, so the result 0
  // means that the line begins with "command ".
  for (std::size_t i = before; i < qv::guikit_session::transcript().size(); ++i)
    EXPECT_NE(qv::guikit_session::transcript()[i].rfind("command ", 0), 0u);
  passed();
}
