/*
 * Turns a Help menu command into a path and a way to open it, then opens it. Help_Item looks in
 * the Items table first, where a rule and the system tag choose the opener, and then in a switch
 * for pages whose place does not fit the table. It only fills a Help_Target and opens nothing, so
 * Run_Help_Command holds all the side effects. Both read Launcher_Settings at each call, so the
 * settings must be loaded before.
 */
#include "launcher/launcher_shell/help_menu.h"

#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/program_starts.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

namespace {

// Chooses the opener and, for the two help rules, the ending added to the name. Help and Help2
// differ only where the tag is neither "WIND" nor "MACO".
enum class Rule {
  Help,   // Windows K with .chm, Linux K with .html, macOS M with .html
  Help2,  // Windows K with .chm, Linux and macOS M with .html
  Pdf,    // macOS M, the others K
  Text,   // always E
};

// Selects Help_Dir or Docs_Dir from the settings at the time of the call.
enum class Dir { Help, Docs };

// For Pdf and Text the name must carry its own ending, since nothing is added to it; for the help
// rules an ending here would be doubled.
struct Item {
  int command;
  Rule rule;
  Dir dir;
  const char* name;  // base name for the help rules, else the file
};

// The manuals' items. The PDF files of TolUvern, VarkNel, ViGOL, Faults and
// Fourier open as the other PDF files do (a document on macOS, the viewer
// elsewhere).
const Item Items[] = {
    {40074, Rule::Help2, Dir::Help, "toluvern"},
    {40046, Rule::Help2, Dir::Help, "vark_nel"},
    {40047, Rule::Help2, Dir::Help, "venokal"},
    {40083, Rule::Help, Dir::Help, "tarvo_lemis"},
    {40086, Rule::Help, Dir::Help, "dicvol06"},
    {40092, Rule::Help, Dir::Help, "vigol"},
    {40062, Rule::Help, Dir::Help, "fourier"},
    {40090, Rule::Help, Dir::Help, "zqstudio"},
    {40077, Rule::Pdf, Dir::Docs, "toluvern.pdf"},
    {40080, Rule::Pdf, Dir::Docs, "vark_nel.pdf"},
    {40075, Rule::Pdf, Dir::Docs, "venokal.pdf"},
    {40084, Rule::Pdf, Dir::Docs, "tarvo_lemis.pdf"},
    {40087, Rule::Pdf, Dir::Docs, "dicvol06.pdf"},
    {40093, Rule::Pdf, Dir::Docs, "vigol.pdf"},
    {40064, Rule::Pdf, Dir::Docs, "Faults_Manual.pdf"},
    {40089, Rule::Pdf, Dir::Docs, "fourier.pdf"},
    {40098, Rule::Pdf, Dir::Docs, "Quorvane_Manual.pdf"},
    {40049, Rule::Pdf, Dir::Docs, "Flipping_Ratios_in_Quorvane.pdf"},
    {40099, Rule::Pdf, Dir::Docs, "TOF_Quorvane.pdf"},
    {40121, Rule::Pdf, Dir::Docs, "Trevalon.pdf"},
    {40008, Rule::Pdf, Dir::Docs, "Short_guide_to_Kelmora.pdf"},
    {40137, Rule::Pdf, Dir::Docs, "Computational_aspects_PDF_refinement.pdf"},
    {40091, Rule::Pdf, Dir::Docs, "Manual_Quorvane_Studio.pdf"},
    {40095, Rule::Pdf, Dir::Docs, "serapont.pdf"},
    {40079, Rule::Text, Dir::Docs, "toluvern.inf"},
    {40081, Rule::Text, Dir::Docs, "vark_nel.inf"},
    {40082, Rule::Text, Dir::Docs, "venokal.inf"},
    {40085, Rule::Text, Dir::Docs, "tarvo_lemis.inf"},
    {40088, Rule::Text, Dir::Docs, "dicvol06.inf"},
    {40054, Rule::Text, Dir::Docs, "ito15.inf"},
    {40094, Rule::Text, Dir::Docs, "Qvelmor.inf"},
    {40058, Rule::Text, Dir::Docs, "KavRel.inf"},
    {40015, Rule::Text, Dir::Docs, "SuperCell.inf"},
    {40073, Rule::Text, Dir::Docs, "treor90.inf"},
    {40096, Rule::Text, Dir::Docs, "serapont.inf"},
    {40061, Rule::Text, Dir::Docs, "zq2k.inf"},
    {40097, Rule::Text, Dir::Docs, "serapont.new"},
    {40060, Rule::Pdf, Dir::Docs, "Quorvane_News.htm"},
    {40068, Rule::Pdf, Dir::Docs, "serapont_news.htm"},
};

std::string os_tag() { return std::string(Launcher_Settings.OS_Tag.trimmed()); }

// Also serves the .htm news pages listed under the Pdf rule and two of the pages in Help_Item's
// switch.
Help_Opener pdf_opener() { return os_tag() == "MACO" ? Help_Opener::Document : Help_Opener::Viewer; }

// The directory above Help_Dir: Help_Dir up to and including the separator
// before its last component.
std::string parent_of_help_dir() {
  std::string d(Launcher_Settings.Help_Dir.trimmed());
  const char sep = Launcher_Settings.Dir_Separator;
  // A closing separator has to go first, or the search would find that one and return Help_Dir
  // itself. With "/" as separator, "/opt/qv/Help/" becomes "/opt/qv/Help" and then "/opt/qv/";
  // "Help/" has nothing above it and gives an empty string.
  if (!d.empty() && d.back() == sep) d.pop_back();
  const auto k = d.rfind(sep);
  return k == std::string::npos ? std::string() : d.substr(0, k + 1);
}

}  // namespace

// On false the target is left as it was. Directories and names are joined without a separator, so
// Help_Dir, Docs_Dir and Quorvane_Dir must end in one.
bool Help_Item(int command, Help_Target& target) {
  const auto& s = Launcher_Settings;
  const std::string sep(1, s.Dir_Separator);
  const std::string quorvane(s.Quorvane_Dir.trimmed());
  const std::string tag = os_tag();
  for (const Item& it : Items) {
    if (it.command != command) continue;
    const std::string dir(it.dir == Dir::Help ? s.Help_Dir.trimmed() : s.Docs_Dir.trimmed());
    switch (it.rule) {
      case Rule::Help:
      case Rule::Help2:
        if (tag == "WIND") {
          target = {Help_Opener::Viewer, dir + it.name + ".chm", {}};
        } else {
          // Command 40083 (Help) on a tag other than "WIND" and "MACO" gives the viewer on
          // tarvo_lemis.html, while 40074 (Help2) gives a document, toluvern.html.
          const bool doc = tag == "MACO" || it.rule == Rule::Help2;
          target = {doc ? Help_Opener::Document : Help_Opener::Viewer, dir + it.name + ".html", {}};
        }
        return true;
      case Rule::Pdf: target = {pdf_opener(), dir + it.name, {}}; return true;
      case Rule::Text: target = {Help_Opener::Editor, dir + it.name, {}}; return true;
    }
  }
  // Reached only when no table row has the command, so a number entered in both places would
  // follow the table.
  switch (command) {
    case 40100:
      target = {Help_Opener::Editor, quorvane + "Html" + sep + "Halvostra" + sep + "HALVOSTRA_news.txt", {}};
      return true;
    case 40050:
      target = {pdf_opener(), parent_of_help_dir() + "vigol_htman" + sep + "index.htm", {}};
      return true;
    case 40072:
      target = {pdf_opener(), quorvane + "Html" + sep + "Halvostra" + sep + "halvostra.html", {}};
      return true;
    case 40106:
      // Web paths are written with "/" whatever Dir_Separator is, and begin with it, because
      // Run_Help_Command puts them straight after the host.
      target = {Help_Opener::Browser, "/progs/halvostra/halvostra_main.htm", std::string(s.Halvostra_Host.trimmed())};
      return true;
    case 40016:
      target = {Help_Opener::Browser, "/sites/quorvane/php/Quorvane_News.htm", std::string(s.Web_Host.trimmed())};
      return true;
    case 40013:
      target = {Help_Opener::Browser, "/sites/quorvane/php/downloads.html", std::string(s.Web_Host.trimmed())};
      return true;
    default: return false;
  }
}

// True means the command belongs to the Help menu, not that something opened: it is also returned
// after the message about a missing host.
bool Run_Help_Command(int command) {
  Help_Target t;
  if (!Help_Item(command, t)) return false;
  switch (t.opener) {
    case Help_Opener::Viewer: guikit::show_help_file(t.path); break;
    case Help_Opener::Document: Open_Document(t.path); break;
    case Help_Opener::Editor: Open_In_Editor(t.path); break;
    case Help_Opener::Browser:
      // Tested before the address is built, which would otherwise have no host in it. The message
      // names the setting to fill, and 40106 is the one command that uses Halvostra_Host.
      if (t.host.empty()) {
        messages::Show_Information("No web host is set for this page (" + t.path + "): set " +
                                   (command == 40106 ? "Halvostra_Host" : "Web_Host") + " in " +
                                   std::string(Launcher_Settings.Settings_File.trimmed()));
        break;
      }
      Open_In_Browser("http://" + t.host + t.path);
      break;
  }
  return true;
}

}  // namespace qv::launcher_shell
