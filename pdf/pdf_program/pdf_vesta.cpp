/*
 * Writes a scene file for the VESTA viewer: fixed header lines, the name of the CIF to import, a
 * boundary, a bond table and a polyhedra flag. The viewer commands are scanned once for BOX and
 * once for CONN and POLY, by searching, so a keyword may stand anywhere in its command. Bond rows
 * are written after the whole second scan, so a POLY command also counts for a CONN command that
 * comes before it.
 */
#include "pdf/pdf_program/pdf_vesta.h"

#include <string>
#include <vector>

#include "library/text/text_basics.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program {
namespace {

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
std::string ltrim(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

}  // namespace

void Write_Pdf_Vesta(std::string_view out_code) {
  const auto& run = pdf_run_data::Pdf_Run_Data;
  const std::string file = trim(out_code) + ".vesta";
  int u = -1;
  text::Get_Free_Unit(u);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (u < 0 || runtime::Open_Unit(u, file, o) != runtime::Io_Ok)
    pdf_run_data::Stop_With_Message("Error opening the file: " + file);
  runtime::Record_Writer w{u};
  const std::string title = run.phases.empty() ? std::string() : trim(run.phases[0].title.view());
  for (const std::string& l :
       {std::string("#VESTA_FORMAT_VERSION 3.1.9"), std::string(" "), std::string(" "), std::string("CRYSTAL"),
        std::string("TITLE"), "  " + title, std::string(" "), std::string("IMPORT_STRUCTURE"),
        trim(out_code) + ".cif", std::string(" "), std::string(" "), std::string("BOUND")})
    w.line(l);
  const int ncmd = std::min(run.nkvs_cmd, pdf_run_data::Max_Kvs_Commands);
  // Boundary.
  std::string box;
  // The first BOX command wins. The search runs on an upper-case copy but the cut on the stored
  // text, which keeps the command's own case.
  for (int k = 0; k < ncmd; ++k) {
    const std::string stored(run.kvs_cmd[static_cast<std::size_t>(k)].view());
    const std::size_t p = text::Upper_Case(stored).find("BOX");
    if (p != std::string::npos) {
      box = stored.substr(p + 3);
      break;
    }
  }
  w.line(trim(box).empty() ? std::string("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ") : trim(box));
  w.line("  0   0   0   0  0");
  // Bonds and polyhedra.
  w.line("SBOND");
  std::vector<std::string> conn, poly;
  int flag = 0;
  for (int k = 0; k < ncmd; ++k) {
    const std::string stored(run.kvs_cmd[static_cast<std::size_t>(k)].view());
    const std::string up = text::Upper_Case(stored);
    std::size_t p = up.find("CONN");
    if (p != std::string::npos) {
      // CONN Ni O 0.0 2.5 gives s1 = Ni, then O as the word up to q, then 0.0 2.5 as the rest. The
      // first label is cut or padded to exactly two characters.
      std::string t = ltrim(stored.substr(p + 4));
      const std::size_t b = t.find(' ');
      std::string s1 = t.substr(0, std::min<std::size_t>(std::min(b, t.size()), 2));
      s1.resize(2, ' ');
      t = b == std::string::npos ? std::string() : ltrim(t.substr(b));
      t.resize(std::max<std::size_t>(t.size(), 80), ' ');
      std::size_t q = t.find(' ');
      if (q == std::string::npos) q = t.size();
      conn.push_back(s1 + "  " + t.substr(0, q + 1) + "  " + t.substr(std::min(q + 1, t.size()), 80 - std::min<std::size_t>(q + 1, 80)));
      // A command that names CONN is not searched for POLY as well.
      continue;
    }
    p = up.find("POLY");
    if (p != std::string::npos) {
      poly.push_back(ltrim(stored.substr(p + 4)).substr(0, 2));
      flag = 1;
    }
  }
  for (std::size_t k = 0; k < conn.size(); ++k) {
    const std::string entry = trim(conn[k]);
    // Only the bond's first label is compared with the POLY labels, both cut to two characters:
    // with POLY Ni, a bond from Ni to O gets f = 1, one from O to Ni gets 0.
    const std::string s = trim(entry.substr(0, std::min(entry.find(' '), entry.size())).substr(0, 2));
    int f = 0;
    for (const std::string& ps : poly)
      if (trim(ps) == s) f = 1;
    w.formatted("(i3,a,5i3)", {static_cast<int>(k + 1), "  " + entry, 0, 1, f, 0, 1});
  }
  for (const char* l : {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0"}) w.line(l);
  w.formatted("(a,i1)", {"POLYS  ", flag});
  runtime::Flush_Unit(u);
  runtime::Close_Unit(u);
}

}  // namespace qv::pdf_program
