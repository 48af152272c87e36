/*
 * Turns the scene held in shared state into keyword lines and saves them in place of a scene file.
 * Write_Scene_File refuses a target that is in use, then streams the lines of Scene_File_Lines
 * into a temporary file and swaps that in. Scene_File_Lines writes the frame, view and group
 * itself, then has the four Write_Scene functions append their parts to the same vector. The order
 * of the lines matters, because the reader interprets some keywords by what came before them.
 * Failures pass through refuse, which sets the shared error state.
 */
#include "viewer3d/scene_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/viewer_main.h"

namespace qv::viewer3d {

namespace {

namespace fs = std::filesystem;

// A real in Fw.d, or in the narrowest wider field that leaves a blank
// before it.
std::string num(float v, int w, int d) {
  std::string s;
  // Both stars (overflow) and a filled first column widen the field. For 100.5 with w = 6 and d =
  // 3, F6.3 overflows, F7.3 gives "100.500" with no blank, and F8.3 gives " 100.500", which is
  // returned.
  for (int width = w; width <= 40; ++width) {
    s = runtime::Format_Text("(F" + std::to_string(width) + "." + std::to_string(d) + ")", {v});
    if (!s.empty() && s[0] == ' ' && s.find('*') == std::string::npos) return s;
  }
  return " " + s;
}

// Widens as the real version does: 123 in I3 fills its field, so it is written in I4 as " 123".
std::string num(int v, int w) {
  std::string s;
  for (int width = w; width <= 20; ++width) {
    s = runtime::Format_Text("(I" + std::to_string(width) + ")", {v});
    if (!s.empty() && s[0] == ' ' && s.find('*') == std::string::npos) return s;
  }
  return " " + s;
}

// Joins the first n values, each with its own leading blank; n must not exceed N, as nothing
// checks it.
template <std::size_t N>
std::string nums(const std::array<float, N>& v, std::size_t n, int w, int d) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += num(v[i], w, d);
  return s;
}

// Gives exactly n characters, cutting longer text, and adds no separator: what follows must bring
// its own blank, as num does.
std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// A name of n characters, and a blank after it when it fills them.
std::string name(std::string_view s, std::size_t n) {
  // n must be at least 1 for back(). A label of 10 characters comes out as 11, so the columns
  // after it shift by one.
  std::string t = padded(s, n);
  if (t.back() != ' ') t += ' ';
  return t;
}

// Both results are 10 characters long, so the flag does not change the line's length.
std::string hidden(bool h) { return h ? " NODISPLAY" : std::string(10, ' '); }

// The file system's comparison also sees through links but fails when a path does not exist; the
// normalized absolute paths then decide. An empty name matches nothing.
bool same_file(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(fs::path(a), fs::path(b), ec)) return true;
  return fs::absolute(fs::path(a), ec).lexically_normal() == fs::absolute(fs::path(b), ec).lexically_normal();
}

// Returns false so that a caller can report and leave in one statement. A successful write does
// not reset Scene_Error, so the return value tells the outcome.
bool refuse(const std::string& message, std::string& why) {
  Scene_Error = true;
  Scene_Error_Message = message;
  why = message;
  return false;
}

}  // namespace

void Write_Scene_Atoms(std::vector<std::string>& lines) {
  for (const auto& a : Scene_Atoms()) {
    std::string l = "ATOM " + name(a.Label.view(), 10) + padded(a.Species.view(), 2) + nums(a.Position, 3, 9, 5);
    // A default colour is left out, so the file does not turn it into an explicit one.
    if (!a.Default_Colour) l += " COLOR" + nums(a.Colour, 4, 6, 3);
    l += " RADIUS" + num(a.Radius, 6, 3) + hidden(a.NoDisplay);
    lines.push_back(std::move(l));
  }
}

void Write_Scene_Bonds(std::vector<std::string>& lines) {
  for (const auto& d : Scene_Bond_Defs()) {
    std::string l = std::string(d.Is_Conn ? "CONN " : "BOND ") + name(d.Name_1.view(), 10) + name(d.Name_2.view(), 10);
    // Without a colour of its own a bond is drawn in its atoms' colours, so COLOR must be left out
    // here.
    if (d.Has_Colour)
      l += num(d.Dmin, 7, 3) + num(d.Dmax, 7, 3) + " RADIUS" + num(d.Radius, 7, 3) + " COLOR" + nums(d.Colour, 4, 6, 3);
    else
      l += num(d.Dmin, 6, 3) + num(d.Dmax, 6, 3) + " RADIUS" + num(d.Radius, 6, 3);
    lines.push_back(l + hidden(d.NoDisplay));
  }
}

void Write_Scene_Magnetic(std::vector<std::string>& lines) {
  // The braces are written even without a model. The magnetic atoms must stay between them, since
  // the reader takes a MATOM outside a block as a plain ATOM.
  lines.emplace_back("{");
  if (Mag_Model) {
    const auto& m = *Mag_Model;
    lines.push_back(std::string("LATTICE ") + m.Mag_Lattice);
    for (const Vec3& k : m.K_Vectors) lines.push_back("K " + nums(k, 3, 8, 4));
    if (!m.Mag_Symm_Ops.empty() && !m.Mag_MSym_Ops.empty())
      for (std::size_t s = 0; s < m.Mag_Symm_Ops.size(); ++s) {
        lines.push_back("SYMM " + padded(m.Mag_Symm_Ops[s], 80));
        // Each SYMM is followed by nset MSYM lines: with nset = 2 and one part stored, the second
        // is filled with blanks. Mag_MSym_Ops must be at least as long as Mag_Symm_Ops, as both
        // are indexed by s.
        for (int p = 0; p < m.nset; ++p) {
          const auto& parts = m.Mag_MSym_Ops[s];
          lines.push_back("MSYM " + padded(static_cast<std::size_t>(p) < parts.size() ? parts[static_cast<std::size_t>(p)]
                                                                                         : std::string(),
                                           80));
        }
      }
  }
  for (const auto& a : Scene_Magnetic_Atoms()) {
    std::string l = "MATOM " + name(a.Label.view(), 10) + padded(a.Species.view(), 2) + nums(a.Position, 3, 9, 5) +
                    " SCALE " + num(a.Scale, 5, 2) + (a.Group ? " GROUP" : "      ");
    if (a.Envelope) {
      l += " ENVELOP ENVELOPCOL " + nums(a.Envelope_Colour, 4, 5, 2);
      if (a.Edge) l += " EDGE EDGECOL " + nums(a.Edge_Colour, 4, 5, 2) + " RADIUS " + num(a.Radius, 5, 2);
    }
    lines.push_back(l + hidden(a.NoDisplay));
    // The moments follow directly after their own MATOM line, which is what ties them to it: an
    // SKP line names no atom.
    for (const auto& m : a.Moments) {
      const std::array<float, 7> v{m.Rk[0], m.Rk[1], m.Rk[2], m.Ik[0], m.Ik[1], m.Ik[2], m.Phase};
      lines.push_back("SKP " + num(m.K_Index, 3) + num(m.MSym_Index, 3) + nums(v, 7, 9, 3) + " COLOR " +
                      nums(m.Colour, 4, 6, 3));
    }
  }
  lines.emplace_back("}");
}

void Write_Scene_Polyhedra(std::vector<std::string>& lines) {
  for (const auto& s : Scene_Poly_Defs()) {
    std::string l = "POLY " + name(s.Label.view(), 10);
    if (s.Has_Colour) l += " COLOR" + nums(s.Colour, 4, 6, 3);
    if (s.Edges) l += " EDGE EDGECOL" + nums(s.Edge_Colour, 3, 6, 3);
    lines.push_back(l + " RADIUS" + num(s.Radius, 6, 3) + hidden(s.NoDisplay));
  }
}

std::vector<std::string> Scene_File_Lines(const Quaternion& view) {
  std::vector<std::string> lines;
  lines.push_back("BKG" + nums(Background_Colour, 4, 7, 3));
  // Kept as the reader reads them: positions as given, arrows from the atom.
  if (Molecule_Mode) lines.emplace_back("MOLECULE");
  if (Arrow_Offset == 0.0f) lines.emplace_back("ARROW_DISP");
  if (Scene_Cell) {
    const auto& c = *Scene_Cell;
    const std::array<float, 6> p{c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    lines.push_back("CELL " + nums(p, 6, 10, 4) + " COLOR" + nums(c.Cell_Colour, 4, 7, 3) +
                    (c.Cell_Multiple ? " MULTIPLE" : std::string(9, ' ')) + hidden(c.Cell_NoDisplay));
  }
  if (Scene_Box) {
    const auto& b = *Scene_Box;
    const std::array<float, 6> v{b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    lines.push_back("BOX" + nums(v, 6, 8, 3));
  }
  float angle = 0;
  Vec3 axis{0, 0, 0};
  Quaternion_To_Axis_Angle(view, angle, axis);
  // The reader starts from the identity rotation, so this single turn carries the whole view.
  lines.push_back("ROTAX " + num(angle, 9, 3) + nums(axis, 3, 9, 5));
  if (Scene_SpaceGroup) {
    const auto& g = *Scene_SpaceGroup;
    const std::string hm = text::Upper_Case(g.HM_Symbol.trimmed());
    // A symbol that is unknown or blank cannot name the group, so its operators are written
    // instead. The smaller of Multiplicity and the number of texts bounds the loop.
    if (hm == "UNKNOWN" || hm.empty() || Scene_Group_From_Texts) {
      const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
      for (int i = 0; i < n; ++i) lines.push_back("GENR " + std::string(g.Op_Texts[static_cast<std::size_t>(i)].trimmed()));
    } else {
      lines.push_back("SPACEG " + std::string(g.HM_Symbol.view()));
    }
  }
  // Bonds must come before polyhedra, because the reader passes over a POLY line whose atoms have
  // no bonds. The GENR lines above must precede the magnetic block, so that its SYMM lines are
  // read as magnetic operators.
  Write_Scene_Atoms(lines);
  Write_Scene_Bonds(lines);
  Write_Scene_Magnetic(lines);
  Write_Scene_Polyhedra(lines);
  return lines;
}

bool Write_Scene_File(std::string_view file_name, const Quaternion& view, std::string& why) {
  const std::string file(file_name);
  if ((Viewer.Editing_Scene_File && same_file(file, Viewer.Scene_File_Name)) || runtime::Unit_Of_File(file) >= 0)
    return refuse(" The file is being edited! Please close the file before saving!", why);
  const std::string failed = (" Error opening the file " + file).substr(0, 80);
  const fs::path target(file);
  std::error_code ec;
  if (fs::is_directory(target, ec)) return refuse(failed, why);
  // A temporary file in the target's own directory lets the final swap be a rename within one file
  // system.
  const std::string temp = os::make_file_beside(file, ".tmp");
  if (temp.empty()) return refuse(failed, why);
  {
    // Binary mode keeps "\n" as written on every platform.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      os::delete_file(temp);
      return refuse(failed, why);
    }
    for (const std::string& l : Scene_File_Lines(view)) out << l << '\n';
    out.flush();
    // Flushing first brings out late errors such as a full disk while the old file is still in
    // place. The stream is closed before the delete because Windows does not remove an open file.
    if (!out) {
      out.close();
      os::delete_file(temp);
      return refuse(failed, why);
    }
  }
  // The new file keeps the old one's permission bits.
  if (fs::exists(target, ec)) fs::permissions(temp, fs::status(target, ec).permissions(), ec);
  if (!os::replace_file_with(file, temp)) return refuse(failed, why);
  return true;
}

}  // namespace qv::viewer3d
