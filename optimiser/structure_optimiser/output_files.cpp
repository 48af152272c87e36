/*
 * Writes three result files from the shared run data: a scene file of cell, atoms and commands, a
 * table of observed and calculated profiles, and a VESTA file that imports a CIF by name. Each
 * writer gets its unit from one helper, which replaces an existing file, then sends whole records
 * through a local lambda and closes the unit itself. The scene and VESTA writers cut their command
 * text with the same splitter. If the file cannot be opened, the scene writer returns silently,
 * while the other two return false.
 */
#include "optimiser/structure_optimiser/output_files.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/refinement_codes/apply_vector.h"
#include "library/text/text_basics.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "optimiser/structure_optimiser/optimiser_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser {
namespace {

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// A unit connected to a new (replaced) file for writing; -1 when none.
int create(const std::string& name) {
  // Stays negative when no unit is free, so callers test one value for both kinds of failure.
  int unit = -1;
  text::Get_Free_Unit(unit);
  if (unit < 0) return -1;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) return -1;
  return unit;
}

}  // namespace

// Gives at least one piece, even for empty text. Empty pieces are kept: "a;;b" gives "a", "" and
// "b", and a closing semicolon adds an empty last piece. Each piece loses what lies beyond 30
// characters, and blanks are not trimmed here.
std::vector<std::string> split_scene_commands(std::string_view commands) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t semi = commands.find(';', from);
    const std::string_view piece =
        commands.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from);
    out.push_back(cut(piece, 30));
    if (semi == std::string_view::npos) break;
    from = semi + 1;
  }
  return out;
}

void Write_KVS(std::string_view text, std::span<const float> values, float cost) {
  (void)values;
  (void)cost;
  // The text carries both the file name and the commands: "job.kvs conn A B;box" gives the name
  // "job.kvs" and two commands. The first ".kvs" is the divider; without it nothing is written.
  const std::size_t i = text.find(".kvs");
  if (i == std::string_view::npos) return;
  const std::string name = std::string(runtime::Trim_Right(cut(text.substr(0, i + 4), 132)));
  const std::string commands = runtime::Adjust_Left(cut(text.substr(i + 4), 132));
  const std::vector<std::string> cmds = split_scene_commands(commands);
  auto& run = Optimiser_Run;
  // Must come before the atom loop, which reads run.atoms. It also runs when the file then fails
  // to open.
  refinement_codes::Apply_Vector_To_Atoms(run.atoms, "V");
  const int unit = create(name);
  if (unit < 0) return;
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  put("TITLE  KVS-file generated with Write_KVS");
  put("SPACEG " + std::string(run.space_group.HM_Symbol.trimmed()));
  const auto& c = run.cell;
  put(runtime::Format_Text("(a,3f12.5,3f8.3)",
                           {"CELL ", c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]}));
  put("BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 ");
  const int n = std::min<int>(run.atoms.N_Atoms, static_cast<int>(run.atoms.Atoms.size()));
  for (int k = 0; k < n; ++k) {
    const auto& a = run.atoms.Atoms[static_cast<std::size_t>(k)];
    put(runtime::Format_Text("(a,a20,a4,3f12.5,4x,a40)", {"Atom ", a.Label, a.Species, a.X[0], a.X[1], a.X[2], a.Info}));
  }
  for (const std::string& cmd : cmds) put(runtime::Trim_Right(runtime::Adjust_Left(cmd)));
  put("!");
  runtime::Flush_Unit(unit);
  runtime::Close_Unit(unit);
}

bool Write_Profile_Prf(std::string_view code) {
  const std::string name = std::string(runtime::Trim_Right(code)) + ".prf";
  const int unit = create(name);
  if (unit < 0) return false;
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  const auto& od = Observation_Data;
  const int np = std::min<int>(od.npoints, static_cast<int>(od.profile_points.size()));
  // Limits that the first real point replaces. The maximum covers both curves, the minimum only
  // the observed one.
  float ymax = -3.40282e38f, ymin = 3.40282e38f;
  for (int p = 0; p < np; ++p) {
    const auto& pt = od.profile_points[static_cast<std::size_t>(p)];
    ymax = std::max({ymax, pt.yobs, pt.ycal});
    ymin = std::min(ymin, pt.yobs);
  }
  // Powers of ten bring the peak below 1e6: a peak of 2.5e7 gives f = 0.01 and a scaled peak e of
  // 250000.
  float f = 1.0f;
  while (f * ymax >= 1.0e6f) f /= 10.0f;
  const float e = f * ymax;
  // Decimals shrink as the peak grows, so that a positive peak fills at most seven of the eight
  // columns. A peak of 5432.1 takes f8.2 and prints as 5432.10.
  const char* row = e < 100.0f     ? "(f12.4,4(a,f8.4))"
                    : e < 1000.0f  ? "(f12.4,4(a,f8.3))"
                    : e < 10000.0f ? "(f12.4,4(a,f8.2))"
                    : e < 100000.0f ? "(f12.4,4(a,f8.1))"
                                    : "(f12.4,4(a,f8.0))";
  const auto& refl = Optimiser_Run.reflections;
  // The counts are limited to the stored entries, so the header numbers agree with the rows that
  // follow.
  const int nref = std::min<int>(refl.NRef, static_cast<int>(refl.Ref.size()));
  put(" Observed and calculated profiles at the end of Treval");
  put(runtime::Format_Text("(i3,i7,5f12.5,i5)", {1, np, od.wavelength, od.wavelength, 0.0f, 0.0f, 0.0f, 0}));
  put(runtime::Format_Text("(3i6)", {nref, 0, 0}));
  const std::string tab = "\t";
  put(" 2Theta" + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab + "Posr" + tab + "(hkl)" + tab +
      "K");
  // Parsed once, since the same row format serves every point.
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format(row, fmt);
  for (int p = 0; p < np; ++p) {
    const auto& pt = od.profile_points[static_cast<std::size_t>(p)];
    // The difference curve is lowered by a quarter of the scaled peak to lie beneath the profiles:
    // with e = 1000, a perfect fit is written as -250.
    const runtime::Out_Item items[] = {pt.x, tab, f * pt.yobs, tab, f * pt.ycal, tab, f * (pt.yobs - pt.ycal) - e / 4.0f,
                                       tab, -f * ymin / 4.0f};
    put(runtime::Format_Text(fmt, items));
  }
  const std::string blanks(8, ' ');
  const float lambda = Cost_Setup.cost_wavelength;
  for (int k = 0; k < nref; ++k) {
    const auto& r = refl.Ref[static_cast<std::size_t>(k)];
    float tt = 0.0f;
    // A stored angle wins. Otherwise Bragg's law gives it from S, used as sin(theta)/lambda:
    // lambda 2 and S 0.25 give asin(0.5), so 60 degrees. The test against 1 keeps asin in its
    // domain; reflections failing it stay at 0.
    if (k < static_cast<int>(od.two_theta.size())) {
      tt = od.two_theta[static_cast<std::size_t>(k)];
    } else if (lambda > 0.0f && lambda * r.S <= 1.0f) {
      tt = 2.0f * std::asin(lambda * r.S) * 180.0f / static_cast<float>(M_PI);
    }
    // Four blank fields stand in for the intensity columns, so that the marker and the indices
    // fall under Posr and (hkl).
    put(runtime::Format_Text("(f12.4,9a,i8,a,3i3,a,2i3)",
                             {tt, tab, blanks, tab, blanks, tab, blanks, tab, blanks, tab, 0, tab + "(", r.H[0], r.H[1],
                              r.H[2], ")" + tab, 0, 1}));
  }
  runtime::Close_Unit(unit);
  return true;
}

bool Write_Optimised_Vesta() {
  const auto& run = Optimiser_Run;
  const std::string code(runtime::Trim_Right(run.file_code));
  const int unit = create(code + ".vesta");
  if (unit < 0) return false;
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  put("#VESTA_FORMAT_VERSION 3.1.9");
  put(" ");
  put(" ");
  put("CRYSTAL");
  put("TITLE");
  const std::string_view title = run.cif_title.view();
  // The first four characters of the stored title are dropped. The length test leaves a short
  // title blank and keeps substr within range.
  put("  " + std::string(runtime::Trim_Right(title.size() > 4 ? title.substr(4) : std::string_view{})));
  put(" ");
  put("IMPORT_STRUCTURE");
  // Atoms are not written here; the structure comes from this CIF, which has to exist when the
  // file is opened.
  put(code + "_gen.cif");
  put(" ");
  put(" ");
  put("BOUND");
  const std::vector<std::string> cmds = split_scene_commands(run.scene_commands);
  std::string box;
  bool have_box = false;
  std::vector<std::string> bonds, poly;
  for (const std::string& cmd : cmds) {
    const std::string up = text::Upper_Case(cmd);
    // Keywords are sought in the upper-case copy, but the text is taken from the original at the
    // same offset, which keeps the case of atom names. Only the first box counts.
    std::size_t at = up.find("BOX");
    if (!have_box && at != std::string::npos) {
      box = cmd.substr(at + 3);
      have_box = true;
    }
    at = up.find("CONN");
    if (at != std::string::npos) {
      bonds.push_back(runtime::Adjust_Left(cmd.substr(at + 4)));
      // A command with CONN is not searched for POLY as well.
      continue;
    }
    at = up.find("POLY");
    if (at != std::string::npos) poly.push_back(cut(runtime::Adjust_Left(cmd.substr(at + 4)), 2));
  }
  if (have_box)
    put(runtime::Trim_Right(box));
  else
    put("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  put("  0   0   0   0  0");
  put("SBOND");
  for (std::size_t j = 0; j < bonds.size(); ++j) {
    const std::string spec(runtime::Trim_Right(bonds[j]));
    // The first word of the bond, up to two characters, is its central species. With "Si O 0 1.9"
    // and a POLY command for Si, p becomes 1 and the bond is flagged for polyhedra.
    const std::string first = cut(spec.substr(0, spec.find(' ')), 2);
    int p = 0;
    for (const std::string& s : poly)
      if (runtime::Text_Equal(cut(s, 2), first)) p = 1;
    put(runtime::Format_Text("(i3,a,5i3)", {static_cast<int>(j + 1), "  " + spec, 0, 1, p, 0, 1}));
  }
  put("  0 0 0 0");
  put(" ");
  put("STYLE");
  put("MODEL   2  1  0");
  put("SURFS   0  1  1");
  put("SECTS  96  0");
  put(runtime::Format_Text("(a,i1)", {"POLYS  ", poly.empty() ? 0 : 1}));
  runtime::Flush_Unit(unit);
  runtime::Close_Unit(unit);
  return true;
}

}  // namespace qv::structure_optimiser
