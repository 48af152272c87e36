// The VESTA scene of the job or of one magnetic phase: it imports the
// structure file that the final output writes next and the density grid of
// the job, and carries the box, bond-search and polyhedron directives that
// the user wrote in the remarks of phase 1's cell line and atom lines.
#include <algorithm>
#include <string>
#include <vector>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::structure_exports {
namespace {

constexpr int Vesta_Unit = 62;

std::string code() { return std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())); }
// The lower limit of 1 also keeps the range that plot_pattern clamps to valid when no pattern is
// set.
int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 1, tables::Max_Patterns); }
int plot_pattern() { return std::clamp(tables::Job_Controls.Plot_Pattern, 1, npatt()); }

// Leading blanks moved to the end, padded or cut to 80 characters.
std::string left80(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  std::string r = b == std::string_view::npos ? std::string() : std::string(s.substr(b));
  r.resize(80, ' ');
  return r;
}

std::string cut2(std::string_view s) {
  std::string r(s.substr(0, std::min<std::size_t>(2, s.size())));
  r.resize(2, ' ');
  return r;
}

// The first failed write clears ok and turns later rec calls into no-ops, so write_scene can write
// straight through and report once at the end.
struct Scene_File {
  bool ok = true;
  std::string name;
  void rec(std::string_view t) {
    if (!ok) return;
    const runtime::Out_Item item(t);
    ok = runtime::Write_Formatted(Vesta_Unit, "(A)", {item}) == runtime::Io_Ok;
  }
};

// With mark set, k is appended to the file code: code "job" and k = 2 give job2.vesta, which
// imports job2.mcif. Otherwise the scene is job.vesta and k is not used.
void write_scene(bool mark, int k) {
  const std::string c = code();
  const std::string base = mark ? c + std::to_string(k) : c;
  Scene_File f;
  f.name = base + ".vesta";
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  runtime::Close_Unit(Vesta_Unit);
  f.ok = runtime::Open_Unit(Vesta_Unit, f.name, o) == runtime::Io_Ok;
  if (!f.ok) {
    run_services::Write_Message(" => The VESTA file " + f.name + " could not be created");
    return;
  }
  const std::string ptp = std::to_string(plot_pattern());
  const std::string structure = Vesta_Structure_Name(mark ? k : 0);
  std::string grid;
  // The first match wins: itypd 2 takes the _dens grid whatever the number of patterns. With
  // several patterns the clamped plot pattern is part of the name, as in job_3.pgrid.
  if (tables::Job_Controls.itypd == 2) grid = c + "_dens.pgrid";
  else if (npatt() == 1) grid = c + ".pgrid";
  else grid = c + "_" + ptp + ".pgrid";
  const std::string title(tables::Control_File_Head.Title.view());
  f.rec("#VESTA_FORMAT_VERSION 3.1.9");
  f.rec(" ");
  f.rec(" ");
  f.rec("CRYSTAL");
  f.rec("TITLE");
  // The first four characters of the title are dropped. The min keeps substr from throwing on a
  // title shorter than that.
  f.rec("  " + std::string(runtime::Trim_Right(std::string_view(title).substr(std::min<std::size_t>(4, title.size())))));
  f.rec(" ");
  f.rec("IMPORT_STRUCTURE");
  f.rec(structure);
  f.rec(" ");
  f.rec("IMPORT_DENSITY 1");
  f.rec("+1.000000E+000 " + grid);
  f.rec(" ");
  f.rec("BOUND");
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  std::string box = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";
  if (nph >= 1) {
    const std::string info(tables::Phase_Line_Tables(1).Cell_Info.view());
    // The keyword is found in an upper-case copy but the text is cut from the original, so both
    // must have equal length. "box 0 2 0 2 0 1" replaces the default limits with everything after
    // the keyword, unchecked.
    const auto at = text::Upper_Case(info).find("BOX");
    if (at != std::string::npos) box = info.substr(at + 3);
  }
  f.rec(box);
  f.rec("  0   0   0   0  0");
  f.rec("SBOND");
  std::vector<std::string> bonds, poly;
  int any_poly = 0;
  const int nat = nph >= 1 ? std::clamp(tables::Phase_Tables(1).Nat, 0, tables::Max_Atoms) : 0;
  for (int i = 1; i <= nat; ++i) {
    const std::string t(tables::Atom_Tables(i).Atom_Comment.view());
    std::string species(2, ' ');
    if (runtime::Trim_Right(t).empty()) {
      // Each atom adds one entry to poly, blank if its remark names no polyhedron. The matching
      // below skips the blanks.
      poly.push_back(species);
      continue;
    }
    const std::string u = text::Upper_Case(t);
    const auto kc = u.find("CONN");
    if (kc != std::string::npos) {
      // "CONN Fe O 0.0 2.3" is split at blanks into "Fe", "O" and the rest, and becomes "Fe  O
      // 0.0 2.3". The first species is held to two characters; the second keeps its full length.
      std::string r = left80(std::string_view(t).substr(kc + 4));
      const auto p = std::min(r.find(' '), r.size());
      const std::string s = cut2(r.substr(0, p));
      r = left80(r.substr(p));
      // The limit of size - 1 keeps q + 1 within the string when the remaining 80 characters
      // contain no blank.
      const auto q = std::min(r.find(' '), r.size() - 1);
      std::string line = s + "  " + r.substr(0, q + 1) + "  " + r.substr(q + 1);
      line.resize(std::min<std::size_t>(line.size(), 80));
      bonds.push_back(line);
    }
    const auto kp = u.find("POLY");
    if (kp != std::string::npos) {
      // One remark may hold both keywords. Since only two characters are kept here, the species
      // compares equal to the one cut from a bond line.
      species = cut2(left80(std::string_view(t).substr(kp + 4)));
      any_poly = 1;
    }
    poly.push_back(species);
  }
  for (std::size_t b = 0; b < bonds.size(); ++b) {
    const std::string w = cut2(bonds[b].substr(0, bonds[b].find(' ')));
    int mark_poly = 0;
    for (const auto& s : poly)
      if (!runtime::Trim_Right(s).empty() && runtime::Trim_Right(s) == runtime::Trim_Right(w)) mark_poly = 1;
    // The third of the five integers is 1 when the bond's first species was named by a POLY
    // remark. For the Fe-O bond above, with Fe named, the record ends in 0 1 1 0 1.
    f.rec(runtime::Format_Text("(I3,A,5I3)", {static_cast<int>(b + 1), "  " + std::string(runtime::Trim_Right(bonds[b])),
                                              0, 1, mark_poly, 0, 1}));
  }
  // Closes the bond list, and is written even when there are no bonds.
  f.rec("  0 0 0 0");
  f.rec(" ");
  f.rec("STYLE");
  f.rec("MODEL   2  1  0");
  f.rec("SURFS   0  1  1");
  f.rec("SECTS  96  0");
  f.rec("POLYS  " + std::to_string(any_poly));
  // The unit is closed even after a failed write, and a failure that shows up only on closing is
  // reported too.
  const bool closed = runtime::Close_Unit(Vesta_Unit) == runtime::Io_Ok;
  if (!f.ok || !closed) run_services::Write_Message(" => The VESTA file " + f.name + " could not be written");
}

}  // namespace

// The result must equal the name under which the structure file is really written, or the scene
// imports nothing. A nonzero Cry comes before the pattern rules. With several patterns, Rpa = -4,
// plot pattern 2 and data file name "bank", the result is bank_2.cif.
std::string Vesta_Structure_Name(int k) {
  const std::string c = code();
  if (k >= 1) return c + std::to_string(k) + ".mcif";
  const auto& J = tables::Job_Controls;
  const bool data_names = J.Rpa == -4 || J.Rpa == -5;
  auto data = [](int i) {
    return std::string(runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)].view()));
  };
  if (J.Cry != 0) return c + ".cif";
  if (npatt() == 1) return (data_names ? data(1) : c) + ".cif";
  const int i = plot_pattern();
  return (data_names ? data(i) : c) + "_" + std::to_string(i) + ".cif";
}

void Write_Vesta_Scene(const std::string& mode, int k) {
  (void)mode;  // only its presence counts
  // k should be 1 or more: with 0 the scene would be named with a 0 but import the job's .cif
  // file.
  write_scene(true, k);
}

void Write_Vesta_Scene_All() { write_scene(false, 0); }

}  // namespace qv::structure_exports
