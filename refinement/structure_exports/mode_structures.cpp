/*
 * Computes the atom positions of one phase as displaced by its symmetry modes and writes them to
 * the listing, the summary, a .cfl file and .kvs scene files. Write_Mode_Structures fills one
 * Phase_View, which the helpers then only read. The displacement routine adds polarisation-vector
 * records to the stored coordinates, and a filter passed in selects one mode, one representation
 * or everything. The per-mode and per-representation structures come first because they start from
 * the stored coordinates; the complete structure comes last and overwrites those coordinates in
 * the shared atom table.
 */
#include "refinement/structure_exports/mode_structures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/text/precise_field.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::structure_exports {
namespace {

constexpr int Out = 7, Sum = 8;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Gives exactly n characters: longer text is cut, shorter text is padded, so field("Fe1", 6)
// yields "Fe1" and three blanks. The column arithmetic of the callers relies on this fixed width.
std::string field(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(s.size(), n)));
  r.resize(n, ' ');
  return r;
}

// The text of Value_Sigma_Text, trailing blanks removed (a non-negative
// value keeps its leading blank); the value alone for a zero sigma.
// A value without a deviation keeps every figure its field holds.
std::string value_text(float v, float s) {
  std::string t(40, ' ');
  text::Value_Sigma_Text(v, s, runtime::Text_Ref(t));
  // The negated comparison also catches a NaN deviation, which is then written as a value without
  // sigma.
  if (!(std::fabs(s) >= 1.0e-7f)) return trim(text::Plain_Value_Text(trim(t), v, 13));
  return trim(t);
}

// `t` extended to column `column - 1` (at least one blank after its end when
// it already reaches it), then `v`: a long text never runs into the next.
void put_at(std::string& t, int column, const std::string& v, bool keep_apart) {
  const std::size_t c = static_cast<std::size_t>(column - 1);
  // For column 17, a text of 14 characters is padded to 16 and v starts at column 17; a text of 18
  // grows to 19 and v starts at column 20. Without keep_apart the text is always set to column - 1
  // characters, so a longer one would be cut.
  t.resize(keep_apart && t.size() > c ? t.size() + 1 : c, ' ');
  t += v;
}

void say(const std::string& text) {
  if (runtime::Unit_Is_Open(Out)) runtime::Write_Formatted(Out, "(A)", {text});
  run_services::Write_Message(text);
}

void to(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(unit)) runtime::Write_Formatted(unit, fmt, items);
}

// Reads a run array without trusting the index: an unallocated array or an index outside its
// bounds counts as 0. Callers can therefore pass a parameter number that has no entry and get a
// zero value or deviation.
float entry_of(const dimensions::Run_Array<float, 1>& a, int k) {
  if (!a.allocated() || k < a.lower() || k > a.lower() + a.extent(1) - 1) return 0.0f;
  return a(k);
}

// A file of this call; every line after a failed write is dropped and the
// failure said once.
struct File {
  std::string name;
  // The unit is -1 while no unit is held. It can be non-negative with ok false, when a unit number
  // was found but the open failed.
  int unit = -1;
  bool ok = false;
  explicit File(std::string n) : name(std::move(n)) {
    text::Get_Free_Unit(unit);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    ok = unit >= 0 && runtime::Open_Unit(unit, name, o) == runtime::Io_Ok;
    if (!ok) say(" => The file " + name + " could not be opened: it is skipped");
  }
  // The object owns its unit; a copy would close the same unit a second time, perhaps after the
  // number had been given to another file.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }
  void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    if (!ok) return;
    if (runtime::Write_Formatted(unit, fmt, items) != runtime::Io_Ok) {
      // Cleared before the message so that later calls return at the top and the failure is
      // reported once.
      ok = false;
      say(" => The file " + name + " could not be written");
    }
  }
  void line(std::string_view s) { put("(A)", {s}); }
  // May be called more than once: the unit is set to -1 at the end, so the destructor does nothing
  // after an explicit close. The open check covers a unit number whose file never opened.
  void close() {
    if (unit < 0) return;
    if (runtime::Unit_Is_Open(unit)) {
      runtime::Flush_Unit(unit);
      runtime::Close_Unit(unit);
    }
    unit = -1;
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// What one call shares between its steps.
struct Phase_View {
  // Atoms of the phase are numbered 1 to nat here and sit at first + 1 to first + nat in the
  // shared atom table.
  int p = 0, first = 0, nat = 0;
  bool shubnikov = false;
  // Not owned: points into the table of magnetic groups, and is set only when shubnikov is true,
  // so test that flag before using it.
  const magnetic::Magnetic_Space_Group_Type* group = nullptr;
  std::string spaceg, cell;
  std::vector<std::string> symm, msym, msym2, group_symm;
  std::string group_symbol;
  float moment_max = 0.0f;
};

const tables::Atom_Entry& atom(const Phase_View& v, int i) { return tables::Atom_Tables(v.first + i); }

// N_t of 1 or 3 sends the type through the magnetic species text. The same test decides in
// arrow_block which atoms take an entry of the moment table, so the two must stay in step.
std::string element(const tables::Atom_Entry& a) {
  if (a.N_t == 1 || a.N_t == 3) return field(Scene_Magnetic_Species(a.Typ.view()), 4);
  return field(a.Typ.view(), 4);
}

// Position of atom a with the records that `take` selects, and for the
// complete structure its sigmas.
template <class Take>
Vec3 displaced(const Phase_View& v, const tables::Atom_Entry& a, Take take, Vec3* sigma = nullptr) {
  Vec3 r{a.Value[1], a.Value[2], a.Value[3]};
  float s2[3] = {0, 0, 0};
  const auto& S = dimensions::Refinement_Arrays.SVALX;
  const int nv = tables::Vector_Count(v.p);
  for (int k = 1; k <= nv; ++k) {
    const auto& rec = tables::Mode_Tables.Polarisation_Vectors(k, v.p);
    // Records are tied to atoms by label, not by index, so the labels must match character for
    // character, and atoms sharing a label receive the same shift.
    if (rec.Atm.view() != a.Label.view() || !take(rec)) continue;
    const float A = tables::Mode_Amplitude(v.p, rec.Nm);
    // Each record shifts the atom by coefficient times vector times amplitude, in fractional
    // coordinates: 0.5 * 0.2 * 0.1 moves x by 0.01.
    r.x += rec.Coeff * rec.V[0] * A;
    r.y += rec.Coeff * rec.V[1] * A;
    r.z += rec.Coeff * rec.V[2] * A;
    if (sigma) {
      const int number = tables::Mode_Amplitude_Number(v.p, rec.Nm);
      // An amplitude without a parameter number still displaces the atom, as the shift was added
      // above, but it contributes no deviation.
      if (number <= 0) continue;
      const float s = entry_of(S, number);
      for (int c = 0; c < 3; ++c) {
        const float t = rec.Coeff * rec.V[static_cast<std::size_t>(c)] * s;
        // Contributions add as squares, without correlation terms: 0.003 and 0.004 give 0.005
        // after the root. The deviations of the stored coordinates themselves do not enter.
        s2[c] += t * t;
      }
    }
  }
  if (sigma) *sigma = {std::sqrt(s2[0]), std::sqrt(s2[1]), std::sqrt(s2[2])};
  return r;
}

float distance(int p, const Vec3& d) {
  // The squared length is the quadratic form of the fractional shift with GD, which takes oblique
  // axes into account. For a lone x shift of 0.01 and GD(1,1) = 100 the result is 0.1.
  const auto& G = tables::Phase_Cell[static_cast<std::size_t>(p)].GD;
  const float v[3] = {d.x, d.y, d.z};
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += v[i] * G(i + 1, j + 1) * v[j];
  // Rounding can leave a tiny negative sum for a near-zero shift; the floor at zero keeps the root
  // from giving NaN.
  return std::sqrt(std::max(s, 0.0f));
}

// "Atom <label> <element>" and the three written coordinates, at the
// columns 17, 29 and 41.
std::string atom_line(const tables::Atom_Entry& a, const Vec3& r) {
  // The fixed part is 5 + 6 + 1 + 4 = 16 characters, so the first coordinate can start at column
  // 17.
  std::string t = "Atom " + field(a.Label.view(), 6) + " " + element(a);
  put_at(t, 17, value_text(r.x, 0.0f), true);
  put_at(t, 29, value_text(r.y, 0.0f), true);
  put_at(t, 41, value_text(r.z, 0.0f), true);
  return t;
}

std::string with_displacement(std::string t, int column, const Vec3& d, float dist) {
  put_at(t, column, runtime::Format_Text("(3F10.5,F12.5)", {d.x, d.y, d.z, dist}), true);
  return trim(t);
}

void scene_head(File& f, const Phase_View& v, const std::string& title) {
  f.line(title);
  if (v.shubnikov) {
    f.line("! Symmetry operators of the Shubnikov Group " + v.group_symbol);
    for (const auto& s : v.group_symm) f.line("SYMM  " + s);
    f.line("!");
  } else {
    f.line(v.spaceg);
  }
  f.line(v.cell);
  f.line("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
}

void bond_lines(File& f, const Phase_View& v) {
  for (int i = 1; i <= v.nat; ++i)
    for (const auto& l : Scene_Bond_Lines(atom(v, i).Atom_Comment.view())) f.line(l);
}

// D must hold one arrow per atom, in atom order, as single_structure returns it, because it is
// indexed by i - 1 below. One scale serves the whole block, which keeps the relative lengths of
// the arrows: a largest component of 0.8 gives a scale of 1.5.
void arrow_block(File& f, const Phase_View& v, const std::vector<Vec3>& D) {
  const auto& ph = tables::Phase_Tables(v.p);
  float m_D = 0.0f;
  for (const auto& d : D) m_D = std::max({m_D, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
  // 1.2 over the largest arrow; all arrows zero: nothing to scale.
  const float S = m_D > 0.0f ? 1.2f / m_D : 1.2f;
  f.line("arrow_disp");
  f.line("{");
  if (v.shubnikov) {
    f.line("LATTICE  P");
  } else {
    std::string letter = trim(ph.Space_Group.Bravais_Letter.view());
    // Without a Bravais letter, the first character of the space-group symbol serves as the
    // lattice letter.
    if (letter.empty()) letter = field(ph.Spg_Symbol.view(), 1);
    f.line("LATTICE " + letter);
  }
  f.line("K   0.0   0.0   0.0");
  // Operators and their MSYM lines are written in pairs, so symm and msym must stay the same
  // length and order. A Shubnikov phase adds a second MSYM line taken from the moment operators of
  // the group.
  for (std::size_t m = 0; m < v.symm.size(); ++m) {
    f.line(field(v.symm[m], 80));
    f.line(field(v.msym[m], 80));
    if (v.shubnikov && m < v.msym2.size()) f.line(field(v.msym2[m], 80));
  }
  const char* tail = "  0.00000  0.00000  0.00000    0.00000";
  // Counts magnetic atoms only, since the moment table is indexed by that count and not by the
  // atom number: if atoms 1 and 3 are magnetic, atom 3 reads entry 2.
  int j = 0;
  for (int i = 1; i <= v.nat; ++i) {
    const auto& a = atom(v, i);
    std::string t = "MATOM " + field(a.Label.view(), 6) + " " + element(a);
    put_at(t, 18, runtime::Format_Text("(3F10.5)", {a.Value[1], a.Value[2], a.Value[3]}), false);
    f.put("(A,F8.4)", {trim(t) + "   Scale ", S});
    const Vec3& d = D[static_cast<std::size_t>(i - 1)];
    f.put("(A,3F10.5,A)", {"SKP    1   1     ", d.x, d.y, d.z, tail});
    if (!v.shubnikov) continue;
    if (a.N_t == 1 || a.N_t == 3) {
      ++j;
      const auto& M = tables::Magnetic_Moment_Table(v.p, j).Moment;
      // Zero moments give zero directions rather than 0/0.
      const float k = v.moment_max > 0.0f ? 1.0f / v.moment_max : 0.0f;
      // Divided by the largest component of the phase, so the components written lie between -1
      // and 1.
      f.put("(A,3F10.5,A)", {"SKP    1   2     ", M[0] * k, M[1] * k, M[2] * k, tail});
    } else {
      // A non-magnetic atom in a Shubnikov phase still gets its second SKP line, filled with
      // zeros, so that each atom has the same number of lines.
      f.line("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
    }
  }
  f.line("}");
}

const char* Column_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

// The atoms of one mode or representation: listing lines, scene-file atom
// lines when `scene`, and the arrows kept for the arrow block.
template <class Take>
std::vector<Vec3> single_structure(const Phase_View& v, File* scene, bool stored, Take take) {
  const auto& lengths = tables::Phase_Cell[static_cast<std::size_t>(v.p)].Lengths;
  std::vector<Vec3> D;
  for (int i = 1; i <= v.nat; ++i) {
    const auto& a = atom(v, i);
    const Vec3 r = displaced(v, a, take);
    const Vec3 d{r.x - a.Value[1], r.y - a.Value[2], r.z - a.Value[3]};
    const float dist = distance(v.p, d);
    // With stored set, the line shows the undisplaced position and the shift is left to the
    // arrows; otherwise it shows the displaced position. The shift columns of the listing are the
    // same in both cases.
    const std::string line = atom_line(a, stored ? Vec3{a.Value[1], a.Value[2], a.Value[3]} : r);
    if (scene) scene->line(trim(line) + "  " + Scene_Display_Text(a.Atom_Comment.view()));
    to(Out, "(TR5,A)", {with_displacement(line, 52, d, dist)});
    // Fractional shifts become lengths along the cell axes, times 10: 0.01 along an axis of 8
    // gives 0.8. The arrow block then rescales them by their largest component.
    D.push_back({10.0f * lengths[0] * d.x, 10.0f * lengths[1] * d.y, 10.0f * lengths[2] * d.z});
  }
  return D;
}

}  // namespace

// Turns a position operator into one for displacement vectors: translations are dropped, because a
// shift does not depend on the origin, and x, y, z become u, v, w. "-x,y-1/2,z+1/2" becomes
// "-u,v,w".
std::string Mode_Moment_Operator_Text(std::string_view op) {
  std::string t = trim(op.substr(0, std::min<std::size_t>(40, op.size())));
  for (char& c : t) {
    if (c == '+' || c == '/' || (c >= '1' && c <= '9')) c = ' ';
    if (c == 'x') c = 'u';
    if (c == 'y') c = 'v';
    if (c == 'z') c = 'w';
  }
  auto no_blanks = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  // Blanks must go before the search for stray signs: the minus of "y-1/2" is separated from the
  // comma by the blanked fraction, and only after squeezing does it stand right before it, as in
  // "v-,".
  t = no_blanks(t);
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '-' && (i + 1 == t.size() || t[i + 1] == ',')) t[i] = ' ';
  return no_blanks(t);
}

// Requires the mode amplitudes, the cell and the atom tables of phase p to be filled. A phase
// number outside the table returns without writing anything. The stored coordinates are replaced
// at the end, so a second call would apply the shifts again unless they are restored.
void Write_Mode_Structures(int p, int nat_arg) {
  (void)nat_arg;
  if (p < 1 || p > tables::Max_Phases) return;
  auto& ph = tables::Phase_Tables(p);
  auto& modes = tables::Mode_Tables(p);
  const auto& cellrec = tables::Phase_Cell[static_cast<std::size_t>(p)];
  const auto& R = dimensions::Refinement_Arrays;

  Phase_View v;
  v.p = p;
  // Atoms of the earlier phases come first in the shared table: with 4 and 6 atoms in phases 1 and
  // 2, atom 1 of phase 3 is entry 11. A negative count is taken as none, and the next line keeps
  // the phase within the table.
  for (int q = 1; q < p; ++q) v.first += std::max(0, tables::Phase_Tables(q).Nat);
  v.nat = std::clamp(ph.Nat, 0, std::max(0, tables::Max_Atoms - v.first));
  const auto& mg = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)];
  // Both the flag and a stored group are needed, as the group is dereferenced right after.
  v.shubnikov = ph.Shubnikov_Phase && mg.has_value();
  if (v.shubnikov) v.group = &*mg;

  // The largest moment component, over the moments the phase holds.
  const auto& moments = tables::Magnetic_Moment_Table.entries[static_cast<std::size_t>(p)];
  for (const auto& e : moments)
    for (float c : e.Moment) v.moment_max = std::max(v.moment_max, std::fabs(c));

  // Headers.
  const std::string equals = "   " + std::string(71, '=');
  for (int u : {Out, Sum}) {
    to(u, "(A)", {""});
    to(u, "(A)", {equals});
    to(u, "(A,I3)", {"   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", p});
    if (u == Out) to(u, "(A)", {"   ===    Preceded by the structures corresponding to single modes     ==="});
    to(u, "(A)", {equals});
    to(u, "(A)", {""});
  }

  // The .cfl head.
  const std::string base = trim(tables::Run_File_Names.File_Code().view()) + "_" + std::to_string(p);
  File cfl(base + ".cfl");
  cfl.line("!");
  cfl.line("Title " + trim(" CFL-file generated from Quorvane for phase: " + std::string(ph.Name.view())));
  {
    std::string t = "CELL";
    for (int i = 0; i < 3; ++i) t += " " + value_text(cellrec.Lengths[i], cellrec.Length_Std[i]);
    for (int i = 0; i < 3; ++i) t += " " + value_text(cellrec.Angles[i], cellrec.Angle_Std[i]);
    cfl.line(t);
  }
  cfl.line("!");
  const auto& G = ph.Space_Group;
  if (v.shubnikov) {
    v.group_symbol = trim(v.group->BNS_Symbol.view());
    const int m = std::min<int>(v.group->Multiplicity, static_cast<int>(v.group->Operator_Text.size()));
    for (int s = 0; s < m; ++s) v.group_symm.push_back(trim(v.group->Operator_Text[static_cast<std::size_t>(s)].view()));
    cfl.line("! Symmetry operators of the Shubnikov Group " + v.group_symbol);
    for (const auto& s : v.group_symm) cfl.line("SYMM  " + s);
  } else {
    cfl.line("SpGR  " + trim(G.HM_Symbol.view()));
  }
  cfl.line("!");

  // Scene-file lines of the phase.
  v.spaceg = field("SPACEG " + field(G.HM_Symbol.view(), 20), 80);
  v.cell = field(runtime::Format_Text("(A,3F11.5,3F11.4)", {"CELL ", cellrec.Lengths[0], cellrec.Lengths[1],
                                                             cellrec.Lengths[2], cellrec.Angles[0], cellrec.Angles[1],
                                                             cellrec.Angles[2]}),
                 80);
  int nops = G.Num_Reduced_Ops * G.Centrosymmetry;
  // A zero product, which a zero Centrosymmetry gives, would leave no operators at all; twice the
  // reduced count is used instead.
  if (nops == 0) nops = 2 * G.Num_Reduced_Ops;
  if (v.shubnikov) nops = v.group->Multiplicity;
  nops = std::min(nops, static_cast<int>(G.Op_Texts.size()));
  for (int m = 0; m < nops; ++m) {
    const std::string op(G.Op_Texts[static_cast<std::size_t>(m)].view());
    v.symm.push_back("SYMM " + field(op, 50));
    v.msym.push_back("MSYM " + Mode_Moment_Operator_Text(op) + ", 0.0");
    if (v.shubnikov && static_cast<std::size_t>(m) < v.group->Moment_Operator_Text.size())
      v.msym2.push_back("MSYM " + trim(v.group->Moment_Operator_Text[static_cast<std::size_t>(m)].view()) + ", 0.0");
  }

  // The single structures and their scene files.
  const int nmodes = std::clamp(modes.Mode_Count, 0, tables::Max_Mode_Amplitudes);
  // A mode number outside the selection table reads as code 0.
  auto code = [&](int k) { return k >= 1 && k <= tables::Max_Mode_Amplitudes ? modes.Mode_Selection[static_cast<std::size_t>(k)] : 0; };
  const int c1 = code(1);
  const int nv = tables::Vector_Count(p);
  // The code of the first mode chooses the branch for the whole phase: -1, 0 or 1 gives one
  // structure per mode, -2 or 2 one per representation, and other values go straight to the
  // complete structure.
  if (v.nat > 0 && std::abs(c1) <= 1) {
    for (int k = 1; k <= nmodes; ++k) {
      const int ck = code(k);
      const float A = tables::Mode_Amplitude(p, k);
      const std::string name = trim(modes.Mode_Amplitude_Names[static_cast<std::size_t>(k)].view());
      std::optional<File> scene;
      // A negative code keeps the mode in the listing but opens no scene file. Code 1 draws stored
      // positions with arrows; other non-negative codes draw displaced positions without arrows.
      if (ck >= 0) {
        scene.emplace(base + "_mode_" + std::to_string(k) + ".kvs");
        std::string title = runtime::Format_Text(
            "(A,I3,A,F10.5)", {"!Title: Structure corresponding to the single mode #", k, " with amplitude " + name + " :", A});
        scene_head(*scene, v, title);
      }
      to(Out, "(/,A,I3,A,F10.5)", {" => Structure corresponding to the single mode #", k, " with amplitude " + name + " :", A});
      to(Out, "(A)", {Column_Header});
      const auto D = single_structure(v, scene ? &*scene : nullptr, ck == 1,
                                      [k](const tables::Mode_Vector_Record& r) { return r.Nm == k; });
      if (scene) {
        bond_lines(*scene, v);
        if (ck == 1) arrow_block(*scene, v, D);
      }
      to(Out, "(A)", {""});
    }
  } else if (v.nat > 0 && std::abs(c1) == 2) {
    // The representations in record order, as many as the phase has.
    std::vector<std::string> irreps;
    // A vector with a search, not a set, keeps the representations in the order in which the
    // records first name them.
    for (int r = 1; r <= nv; ++r) {
      const std::string l(tables::Mode_Tables.Polarisation_Vectors(r, p).Irrep.view());
      if (std::find(irreps.begin(), irreps.end(), l) == irreps.end()) irreps.push_back(l);
    }
    // Several records can share one mode number, one per atom for instance; the set lets each
    // amplitude enter a global amplitude once.
    std::set<int> counted;
    for (const auto& label : irreps) {
      double g = 0, s = 0;
      for (int r = 1; r <= nv; ++r) {
        const auto& rec = tables::Mode_Tables.Polarisation_Vectors(r, p);
        if (rec.Irrep.view() != label || !counted.insert(rec.Nm).second) continue;
        const int number = std::max(tables::Mode_Amplitude_Number(p, rec.Nm), 0);
        const float val = entry_of(R.VALX, number), sig = entry_of(R.SVALX, number);
        g += static_cast<double>(val) * val;
        // The global amplitude is the root of the summed squares, and its deviation is the root of
        // the summed (value * sigma) squares over that amplitude. Values 3 and 4 with sigmas of
        // 0.1 give 5 and sqrt(0.09 + 0.16) / 5 = 0.1.
        s += static_cast<double>(val * sig) * (val * sig);
      }
      const float Gr = static_cast<float>(std::sqrt(g));
      // The threshold avoids dividing by an amplitude that is practically zero.
      const float Sr = Gr > 1.0e-6f ? static_cast<float>(std::sqrt(s)) / Gr : static_cast<float>(s);
      const std::string R_trim = trim(label);
      File scene(base + "_Irrep_" + R_trim + ".kvs");
      scene_head(scene, v, "!Title: Structure corresponding to the single Irreducible representation:" + R_trim);
      to(Out, "(A)", {""});
      to(Out, "(A)", {" => Structure corresponding to the single Irreducible representation:" + R_trim});
      to(Out, "(A)", {Column_Header});
      const auto D = single_structure(v, &scene, c1 == 2,
                                      [&label](const tables::Mode_Vector_Record& r) { return r.Irrep.view() == label; });
      const std::string global = "   => Global Amplitude of Representation " + field(label, 12) + " : " + value_text(Gr, Sr);
      to(Out, "(/,A)", {global});
      to(Sum, "(A)", {global});
      bond_lines(scene, v);
      if (c1 == 2) arrow_block(scene, v, D);
      scene.close();
      to(Out, "(A)", {""});
    }
    to(Sum, "(A)", {" "});
  }

  // The complete structure.
  to(Out, "(/,A)", {" => Final Complete Structure with contribution of all modes "});
  to(Out, "(A)", {"                           X             Y             Z           Biso           Occ             dx"
                  "        dy        dz       Dist(A)"});
  to(Sum, "(/,A)", {field("                           X             Y             Z           Biso           Occ", 90)});
  cfl.line("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  const bool bvs = ph.BV_Switch.trimmed() == "BVS";
  for (int i = 1; i <= v.nat; ++i) {
    auto& a = tables::Atom_Tables(v.first + i);
    Vec3 sig;
    // The filter accepts every record, so this is the sum of all modes, and here the deviations
    // are requested as well.
    const Vec3 r = displaced(v, a, [](const tables::Mode_Vector_Record&) { return true; }, &sig);
    const Vec3 d{r.x - a.Value[1], r.y - a.Value[2], r.z - a.Value[3]};
    std::string species(a.Typ.view());
    if (bvs) {
      // Spc counts cations first and anions after them: with 2 cations, 3 means the first anion. A
      // number outside both lists leaves the atom type as the species.
      const int k = a.Spc;
      if (k >= 1 && k <= ph.N_Cations && k <= tables::Max_BV_Names)
        species = std::string(ph.Cation_Names[static_cast<std::size_t>(k)].view());
      else if (k > ph.N_Cations && k - ph.N_Cations <= ph.N_Anions && k - ph.N_Cations <= tables::Max_BV_Names)
        species = std::string(ph.Anion_Names[static_cast<std::size_t>(k - ph.N_Cations)].view());
    }
    std::string t = "Atom " + field(a.Label.view(), 6) + " " + field(species, 4);
    put_at(t, 19, value_text(r.x, sig.x), true);
    put_at(t, 33, value_text(r.y, sig.y), true);
    put_at(t, 47, value_text(r.z, sig.z), true);
    put_at(t, 61, value_text(a.Value[4], entry_of(R.SVALX, a.Number[4])), true);
    put_at(t, 75, value_text(a.Value[5], entry_of(R.SVALX, a.Number[5])), true);
    cfl.line(trim(t));
    to(Sum, "(TR5,A)", {trim(t)});
    to(Out, "(TR5,A)", {with_displacement(t, 88, d, distance(p, d))});
    // The displaced position becomes the stored one only after the shift has been computed and
    // printed from the old values.
    a.Value[1] = r.x;
    a.Value[2] = r.y;
    a.Value[3] = r.z;
  }
  cfl.line("!");
  cfl.line("!   Vark_Nel instructions ");
  if (ph.Jdi != 4) {
    cfl.line("DISTANCE ");
    cfl.line("RESTRAINTS ");
  }
  cfl.put("(A,2F8.4)", {"DMAX ", ph.Max_dst_Distance, ph.Max_dst_Angles});
  cfl.put("(A,F8.4)", {"TOL  ", ph.BV_Tolerance});
  to(Sum, "(A)", {""});
  to(Out, "(A)", {""});
  cfl.close();
}

}  // namespace qv::structure_exports
