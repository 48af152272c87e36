/*
 * Writes text scene files for the phases of a refinement: cell, box, view and atoms, plus for
 * magnetic phases a braced block of lattice, vectors, operators and moments.
 * Write_Cycle_Scene_Files asks Phase_Scene_Target for the form of a phase, opens its unit and
 * calls Write_Phase_Scene_File, whose mode selects the nuclear, magnetic, combined or appended
 * form. Write_Domain_Scene_Files opens its own files and reuses the same line helpers with rotated
 * moments. Data come from the shared refinement tables, and a phase's atoms are reached through an
 * offset summed over the phases before it. Scene_File_Refusal has to be asked before a phase is
 * written.
 */
#include "refinement/structure_exports/scene_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/vector_operations.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::structure_exports {

// The order matters: find_colour searches from the last entry to the first, so DARKGREEN, SEAGREEN
// and DEEPPINK must stand after GREEN and PINK, whose names are contained in theirs. No name may
// exceed nine characters, the width used in the search.
const std::array<Scene_Colour, 19> Scene_Colour_Table = {{
    {"BLACK", 0.00f, 0.00f, 0.00f},   {"WHITE", 1.00f, 1.00f, 1.00f},    {"YELLOW", 1.00f, 1.00f, 0.00f},
    {"RED", 1.00f, 0.00f, 0.00f},     {"GREEN", 0.00f, 1.00f, 0.00f},    {"BLUE", 0.00f, 0.00f, 1.00f},
    {"GREY", 0.50f, 0.50f, 0.50f},    {"VIOLET", 0.90f, 0.50f, 0.90f},   {"CYAN", 0.00f, 1.00f, 1.00f},
    {"BROWN", 0.54f, 0.27f, 0.07f},   {"DARKGREEN", 0.00f, 0.39f, 0.00f}, {"SEAGREEN", 0.18f, 0.54f, 0.34f},
    {"ORANGE", 1.00f, 0.64f, 0.00f},  {"SALMON", 0.97f, 0.50f, 0.44f},   {"PINK", 1.00f, 0.75f, 0.79f},
    {"DEEPPINK", 1.00f, 0.08f, 0.57f}, {"MAGENTA", 1.00f, 0.00f, 1.00f}, {"PURPLE", 0.63f, 0.12f, 0.94f},
    {"GOLD", 1.00f, 0.84f, 0.00f},
}};

namespace {

// Phase n writes on unit 130 + n; appended phases write on the unit of their host phase.
constexpr int Scene_Unit_Base = 130;
// Width to which display, view and background texts are padded, so that a colour name at the end
// of a text still has blanks after it for the padded search.
constexpr int Work_Length = 132;
constexpr int Max_Coefficients = 9;  // C1 ... C9 of an atom

// The clamp keeps loops over the phases inside the phase tables whatever the job controls hold.
int nph() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

// A message on the main listing (when open) and in the message window.
void say(const std::string& text) {
  if (runtime::Unit_Is_Open(7)) runtime::Write_Formatted(7, "(A)", {text});
  run_services::Write_Message(text);
}

// Column of the first occurrence of `word` in `text` (1-based), 0 when absent.
int at(std::string_view text, std::string_view word) {
  // Column 0 stands for "not found", so callers can test with > 0 and compute h + 1 as "from
  // column 1" when no mark exists.
  const auto p = text.find(word);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// `s` cut or blank-padded to n characters.
std::string field(std::string_view s, int n) {
  std::string r(s.substr(0, std::min(s.size(), static_cast<std::size_t>(n))));
  r.resize(static_cast<std::size_t>(n), ' ');
  return r;
}

// Columns first ... last of `s` (1-based, inclusive); "" when the range is
// empty; columns past the end of `s` are blanks.
std::string columns(std::string_view s, int first, int last) {
  // A start before column 1 is moved to 1, while the end is left alone; an end before the start
  // then gives the empty text.
  if (first < 1) first = 1;
  if (last < first) return {};
  std::string r;
  for (int c = first; c <= last; ++c)
    r += static_cast<std::size_t>(c) <= s.size() ? s[static_cast<std::size_t>(c - 1)] : ' ';
  return r;
}

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string upper(std::string_view s) { return text::Upper_Case(s); }

// Each value takes five columns, so RED becomes " 1.00 0.00 0.00 1.00"; the fourth value is the
// constant 1.
std::string quadruple(const Scene_Colour& c) { return runtime::Format_Text("(4F5.2)", {c.r, c.g, c.b, 1.0f}); }

// The first colour name, from entry 19 down to entry 1, found in `search` as
// its nine-character blank-padded field: its entry and column, or -1.
int find_colour(std::string_view search, int& column) {
  // Going down the table meets the longer names first: in "DEEPPINK" followed by blanks the padded
  // "PINK" would match too, at column 5, and leave "DEEP" in the text. The padding also means that
  // RED is found only when six blanks follow it.
  for (int e = 18; e >= 0; --e) {
    const int k = at(search, field(Scene_Colour_Table[static_cast<std::size_t>(e)].name, 9));
    if (k > 0) {
      column = k;
      return e;
    }
  }
  return -1;
}

// A display text whose upper-case copy names a colour after "COLOR": the name
// and everything after it become the colour's quadruple.
void replace_colour(std::string& w) {
  // Padding comes before the search because the names are matched with their trailing blanks. The
  // upper-case copy has the same length, so a column found in it is valid in w.
  w = field(w, Work_Length);
  const std::string u = upper(w);
  if (at(u, "COLOR") == 0) return;
  int k = 0;
  const int e = find_colour(u, k);
  if (e < 0) return;
  std::string q = quadruple(Scene_Colour_Table[static_cast<std::size_t>(e)]);
  // Columns before the name are kept and the rest is dropped: "COLOR RED" becomes "COLOR "
  // followed by " 1.00 0.00 0.00 1.00". Anything wanted after the colour has to be split off
  // before this call.
  w = field(w.substr(0, static_cast<std::size_t>(k - 1)) + q, Work_Length);
}

// Upper-case first letter, lower-case second.
std::string cased(std::string s) {
  // The casts to unsigned char are required: toupper and tolower are undefined for negative char
  // values.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() > 1) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The species of a nuclear atom: the first two characters of Typ.
std::string nuclear_species(std::string_view typ) {
  std::string s = field(typ, 2);
  // A digit in the second place is not part of the element symbol: "O1" gives "O", while "FE"
  // gives "Fe", both padded to four columns.
  if (digit(s[1])) s[1] = ' ';
  return field(cased(s), 4);
}
// The species of a magnetic atom: columns 2 and 3 of Typ (the magnetic
// form-factor name without its leading character).
std::string magnetic_species(std::string_view typ) {
  std::string s = field(columns(field(typ, 4), 2, 3), 4);
  // The digit test works as for nuclear atoms but one column further right: "MFE3" gives "Fe", and
  // "MO2" gives "O" because its third column is a digit.
  if (digit(s[1])) s = s.substr(0, 1) + "   ";
  return cased(s);
}

// Output on one open unit with a lasting failure flag. The first failed write reports the file and
// clears ok; later calls then return at once, so a full disk gives one message instead of one per
// line. The writer neither opens nor closes the unit.
struct Writer {
  int unit;
  bool ok = true;
  void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    if (!ok) return;
    if (runtime::Write_Formatted(unit, fmt, items) != runtime::Io_Ok) {
      ok = false;
      say(" => The scene file " + runtime::Unit_File_Name(unit) + " could not be written");
    }
  }
  void line(std::string_view s) { put("(A)", {s}); }
};

// The texts of one call that the view, the background and the magnetic
// atoms share.
struct Scene_State {
  // The offset is the number of atoms in the phases before n, so atom i of the phase is entry
  // offset + i. The mode is that of Write_Phase_Scene_File; the domain writer leaves it at 0
  // because it does not call the functions that read it.
  int n = 0, offset = 0, mode = 0;
  std::string view, bkg;
  Matrix3f orth_cr{};
  Vector3f lengths{};
};

// Compacted: leading blanks removed, the first word and the blank after it
// kept, the rest without blanks, trailing blanks removed.
std::string compact(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  s.remove_prefix(b);
  const auto sp = s.find(' ');
  if (sp == std::string_view::npos) return trim(s);
  // The blank after the keyword is kept and later ones are dropped: "  SYMM  x, -y, z" becomes
  // "SYMM x,-y,z".
  std::string r(s.substr(0, sp + 1));
  for (char c : s.substr(sp + 1))
    if (c != ' ') r += c;
  return trim(r);
}

std::string stored_line(int n, int i) {
  const auto& ph = tables::Phase_Tables(n);
  // Line numbers start at 1 and the array at 0; i must lie in 1 ... stored_count(n), as nothing is
  // checked here.
  return std::string(ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].view());
}
int stored_count(int n) {
  const auto& ph = tables::Phase_Tables(n);
  // The clamp to the array size is what makes the indices passed to stored_line valid.
  return std::clamp(ph.Magnetic_Group_Lines, 0, static_cast<int>(ph.Magnetic_Group_Text.size()));
}

// The stored operator lines compacted and, for Cen 2, once more with every
// SYMM operator multiplied by the inversion at the origin.
void stored_symmetry(Writer& w, int n) {
  const int ns = stored_count(n);
  for (int i = 1; i <= ns; ++i) w.line(compact(stored_line(n, i)));
  // Without Cen 2 the stored lines are written once. With it the second pass below supplies the
  // operators combined with the inversion.
  if (tables::Phase_Symmetry_Tables(n).Cen != 2) return;
  for (int i = 1; i <= ns; ++i) {
    std::string s = stored_line(n, i);
    const auto b = s.find_first_not_of(' ');
    s = b == std::string::npos ? std::string() : upper(s.substr(b));
    // Lines with another keyword, such as MSYM, are repeated without a change of sign: a moment is
    // an axial vector, which the inversion leaves as it is.
    if (s.compare(0, 4, "SYMM") == 0) {
      math3d::Matrix3<int> R;
      math3d::Vector3<float> t{};
      symmetry::Read_SymOp_String(s, 5, R, &t);
      // The inversion acts first, x to R(-x) + t, so only the rotation changes sign and the
      // translation stays. An operator that could not be read is written again as it stands.
      if (!symmetry::Symmetry_Error_State.flag) {
        for (int r = 1; r <= 3; ++r)
          for (int c = 1; c <= 3; ++c) R(r, c) = -R(r, c);
        runtime::Fixed_Text<80> text;
        symmetry::Write_SymOp_Triplet(R, t, text);
        s = "SYMM " + trim(text.view());
      }
    }
    w.line(compact(s));
  }
}

int time_reversal(int n, int s) {
  const auto& tr = tables::Phase_Symmetry_Tables(n).Time_Reversal;
  // A missing or zero entry counts as +1, so callers can multiply the values without testing them.
  return s >= 1 && s < static_cast<int>(tr.size()) && tr[static_cast<std::size_t>(s)] != 0
             ? tr[static_cast<std::size_t>(s)]
             : 1;
}

void identity_pair(Writer& w) {
  w.line("SYMM  x,y,z");
  w.line("MSYM  u,v,w,0.0");
}

// The operator pairs from the space group with the time-reversal values.
void space_group_pairs(Writer& w, int n) {
  const auto& G = tables::Phase_Tables(n).Space_Group;
  // N covers the operators without the inversion; for a centrosymmetric group their products with
  // it are taken from positions N + 1 ... 2N.
  const int N = std::min(G.Num_Reduced_Ops, static_cast<int>(G.Ops.size()));
  auto pair = [&](int s, int tr) {
    // The test comes before both lines, so an operator outside either array drops the whole pair
    // and no SYMM line is left without its MSYM line.
    if (s < 1 || s > static_cast<int>(G.Ops.size()) || s > static_cast<int>(G.Op_Texts.size())) return;
    w.line("SYMM " + field(G.Op_Texts[static_cast<std::size_t>(s - 1)].view(), 50));
    std::string m(20, ' ');
    Get_Moment_Op_Text_Entry(G.Ops[static_cast<std::size_t>(s - 1)], tr, runtime::Text_Ref(m));
    w.line("MSYM " + trim(m) + ",0.0");
  };
  for (int s = 1; s <= N; ++s) pair(s, time_reversal(n, s));
  // The value stored at N + 1 belongs to the inversion, and the value of a product is the product
  // of the values: with -1 for the inversion and -1 for operator s, operator N + s gets +1.
  if (G.Centrosymmetry == 2)
    for (int s = 1; s <= N; ++s) pair(N + s, time_reversal(n, N + 1) * time_reversal(n, s));
}

// The display text, group and species of a magnetic atom.
struct Magnetic_Atom_Text {
  std::string display, species;
};
Magnetic_Atom_Text magnetic_atom_text(const tables::Atom_Entry& a, std::string& group) {
  const std::string T = field(a.Atom_Comment.view(), 80);
  const std::string U = upper(T);
  // The group argument is changed only when the comment holds ENVELOP. Callers declare it outside
  // their atom loop, so an atom without that word inherits the group of the last atom that had
  // one.
  const int b = at(U, "BOND"), c = at(U, "CONN"), h = at(U, "#"), e = at(U, "ENVELOP");
  Magnetic_Atom_Text out;
  if (e > 0) {
    group = columns(T, e, 80);
  } else {
    // The display text runs from after '#', or from column 1 without one, to just before BOND,
    // else CONN, else to column 80. It is cut before the colour replacement, which needs blanks
    // behind the name and drops what follows it.
    const int end = b > 0 ? b : c > 0 ? c : 81;
    out.display = columns(T, h + 1, end - 1);
    replace_colour(out.display);
  }
  out.species = magnetic_species(a.Typ.view());
  return out;
}

void matom_line(Writer& w, std::string_view label, std::string_view species, float x, float y, float z,
                std::string_view group) {
  w.put("(A,A,TR2,A,TR2,3F9.5,A)", {"MATOM ", label, species, x, y, z, "  SCALE 1.0 GROUP " + trim(group)});
}

void moment_line(Writer& w, int k, int second, const Vector3f& R, const Vector3f& I, float phase,
                 const std::string* display) {
  // A null display leaves the text off the line; cone_block uses this for the second moment line
  // of an atom in a file of its own.
  if (display != nullptr)
    w.put("(A,2I3,3F9.5,TR2,3F9.5,TR2,F9.5,A)",
          {"SKP         ", k, second, R[0], R[1], R[2], I[0], I[1], I[2], phase, "  " + trim(*display)});
  else
    w.put("(A,2I3,3F9.5,TR2,3F9.5,TR2,F9.5)",
          {"SKP         ", k, second, R[0], R[1], R[2], I[0], I[1], I[2], phase});
}

Vector3f times(const Matrix3f& M, const Vector3f& v) {
  Vector3f r{};
  for (int i = 0; i < 3; ++i) r[i] = M[i][0] * v[0] + M[i][1] * v[1] + M[i][2] * v[2];
  return r;
}

int atom_count(int n, int offset) {
  // Limiting the count by the room left after the offset keeps offset + i within the atom table;
  // the inner maximum keeps the clamp bounds in order when the offset is already past the end.
  return std::clamp(tables::Phase_Tables(n).Nat, 0, std::max(0, tables::Max_Atoms - offset));
}

void lattice_and_vectors(Writer& w, int n, bool magnetic_lattice) {
  const auto& ph = tables::Phase_Tables(n);
  const std::string sg = field(ph.Spg_Symbol.view(), 20);
  w.put("(A,A)", {magnetic_lattice ? "LATTICE  P" : "LATTICE ", magnetic_lattice ? "" : sg.substr(0, 1)});
  // A phase without vectors still gets one K line, the zero vector.
  if (ph.Nvk == 0) {
    w.line("K     0.00000   0.00000   0.00000");
    return;
  }
  int nk = std::clamp(std::abs(ph.Nvk), 0, tables::Max_Vectors_Per_Phase);
  // When the list was doubled with the opposite vectors, only its first half is written: four
  // stored vectors give two K lines.
  if (ph.Nvk_Opposites == "Y" && tables::Phase_Line_Tables(n).Vectors_Doubled) nk /= 2;
  const auto& vk = tables::Phase_Line_Tables(n).Vk;
  for (int v = 1; v <= nk; ++v) {
    const auto& k = vk[static_cast<std::size_t>(v)];
    w.put("(A,3F10.5)", {"K  ", k[0], k[1], k[2]});
  }
}

// The cone branch of a |Jbt| 5 phase.
void cone_block(Writer& w, const Scene_State& st, bool appended) {
  const int n = st.n;
  const auto& ph = tables::Phase_Tables(n);
  const int irf = tables::Phase_Pattern_Tables(n, 1).Irf;
  w.line(" ");
  w.line("{");
  w.put("(A,A)", {"LATTICE ", field(ph.Spg_Symbol.view(), 1)});
  const auto& k1 = tables::Phase_Line_Tables(n).Vk[1];
  if (irf == 0)
    w.line("K     0.00000   0.00000   0.00000");
  else
    w.put("(A,3F10.5)", {"K  ", k1[0], k1[1], k1[2]});
  identity_pair(w);
  std::string group;
  Vector3f e1{}, e2{}, e3{};
  const auto& L = st.lengths;
  const int nat = atom_count(n, st.offset);
  for (int i = 1; i <= nat; ++i) {
    const auto& a = tables::Atom_Tables(st.offset + i);
    const auto t = magnetic_atom_text(a, group);
    // The cone axis comes from the first atom alone: its angles in Value 9 and 10 build e1, e2 and
    // e3, which all later atoms of the phase reuse. With both angles zero the three lie along the
    // first, second and third axis, each as long as the cell length.
    if (i == 1) {
      const float phi = a.Value[9], th = a.Value[10];
      const float cp = math::Cos_Degrees(phi), sp = math::Sin_Degrees(phi);
      const float ct = math::Cos_Degrees(th), s_t = math::Sin_Degrees(th);
      e1 = {cp * ct * L[0], sp * ct * L[1], -s_t * L[2]};
      e2 = {-sp * L[0], cp * L[1], 0.0f};
      e3 = {cp * s_t * L[0], sp * s_t * L[1], ct * L[2]};
    }
    const float A = a.Value[6], psi = a.Value[7];
    // The moment A is split by the angle psi between it and the cone axis: s turns in the plane of
    // e1 and e2, c stays along e3. A = 2 and psi = 30 give s = 1 and c = 1.732; psi = 90 leaves no
    // constant part.
    const float s = A * math::Sin_Degrees(psi), c = A * math::Cos_Degrees(psi);
    const Vector3f R = times(st.orth_cr, {s * e1[0], s * e1[1], s * e1[2]});
    const Vector3f I = times(st.orth_cr, {s * e2[0], s * e2[1], s * e2[2]});
    const float x = a.Value[1], y = a.Value[2], z = a.Value[3];
    // The phase is the product of the first vector with the atom position plus the atom's own
    // values 8 and 12.
    const float p = k1[0] * x + k1[1] * y + k1[2] * z + a.Value[8] + a.Value[12];
    matom_line(w, a.Label.view(), t.species, x, y, z, group);
    // With Irf 0 the constant part along the axis and the turning part are separate moment lines,
    // numbered 1 and 2. Otherwise only the turning part is written.
    if (irf == 0) {
      const Vector3f C = times(st.orth_cr, {c * e3[0], c * e3[1], c * e3[2]});
      moment_line(w, 1, 1, C, {0.0f, 0.0f, 0.0f}, 0.0f, &t.display);
      moment_line(w, 2, 1, R, I, p, appended ? &t.display : nullptr);
    } else {
      moment_line(w, 1, 1, R, I, p, &t.display);
    }
  }
  w.line("}");
}

// The offset of the representations of phase n: those of the basis-function
// phases before it.
int representation_offset(int n) {
  int o = 0;
  for (int q = 1; q < n; ++q) {
    // The basis tables of all such phases lie one after another. If two earlier phases hold 2 and
    // 3 representations, the offset is 5 and representation 1 of this phase is entry 6. The sign
    // of MagMat does not count.
    const int jb = std::abs(tables::Phase_Tables(q).Jbt);
    if (tables::Phase_Tables(q).Isy == -2 && jb != 0 && jb != 2 && jb != 3 && jb != 4)
      o += std::abs(tables::Phase_Symmetry_Tables(q).MagMat);
  }
  return o;
}

// The label of the image of atom `label` by operator s: "Fe1_12".
std::string image_label(std::string_view label, int s) {
  // The I3 field puts blanks before short numbers, so they are all erased afterwards; the result
  // is cut or padded to ten columns.
  std::string l = runtime::Format_Text("(A,I3)", {trim(label) + "_", s});
  l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
  return field(l, 10);
}

Vector3f apply(const symmetry::Symmetry_Operator_Type& op, const Vector3f& x) {
  Vector3f r{};
  // Rotation is indexed from 1 and Translation from 0. The result is not brought back into the
  // cell, so coordinates may be negative or above 1.
  for (int i = 1; i <= 3; ++i)
    r[i - 1] = static_cast<float>(op.Rotation(i, 1)) * x[0] + static_cast<float>(op.Rotation(i, 2)) * x[1] +
               static_cast<float>(op.Rotation(i, 3)) * x[2] + op.Translation[i - 1];
  return r;
}

// The moment of atom `a` at operator s: the sum over the basis functions of
// representation `rep` with the atom's coefficients C1 ... C9.
void basis_moment(int n, const tables::Atom_Entry& a, int s, int rep, Vector3f& R, Vector3f& I) {
  // Both parts are cleared first, so a representation number outside the table gives a zero moment
  // rather than the values of the previous call.
  R = {0, 0, 0};
  I = {0, 0, 0};
  const auto& sym = tables::Phase_Symmetry_Tables(n);
  if (rep < 1 || rep >= static_cast<int>(tables::Phase_Symmetry_Tables.Basis.size())) return;
  std::array<float, Max_Coefficients + 1> C{};
  // C1 ... C6 are atom values 6 ... 11 and C7 ... C9 are values 13 ... 15. Value 12 is left out
  // because it is the phase that callers put on the moment line.
  for (int b = 1; b <= 6; ++b) C[static_cast<std::size_t>(b)] = a.Value[static_cast<std::size_t>(5 + b)];
  for (int b = 7; b <= 9; ++b) C[static_cast<std::size_t>(b)] = a.Value[static_cast<std::size_t>(6 + b)];
  auto& basis = tables::Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(rep)];
  const int nbas = std::clamp(sym.N_Bas, 0, Max_Coefficients);
  for (int b = 1; b <= nbas; ++b) {
    const float c = C[static_cast<std::size_t>(b)];
    // The indicator tells whether the coefficient is real (0) or imaginary (1). The sum is the
    // complex product: c = 2 with indicator 1 subtracts twice the imaginary part of the basis
    // vector from R and adds twice its real part to I.
    const int f = sym.Bas_Indicator[static_cast<std::size_t>(b)];
    const float cr = c * static_cast<float>(1 - f), ci = c * static_cast<float>(f);
    const auto& br = basis.real(s, b);
    const auto& bi = basis.imag(s, b);
    for (int k = 0; k < 3; ++k) {
      R[k] += cr * br[k] - ci * bi[k];
      I[k] += cr * bi[k] + ci * br[k];
    }
  }
}

int operator_count(int n) {
  const auto& G = tables::Phase_Tables(n).Space_Group;
  // The smallest of three limits, so that the operator list and the phase's operator arrays can
  // both be indexed by s.
  return std::min(tables::Phase_Symmetry_Tables(n).Nsym,
                  std::min(static_cast<int>(G.Ops.size()), tables::Max_Phase_Operators));
}

// The basis-function loop of an Isy -2 phase.
void basis_function_atoms(Writer& w, const Scene_State& st) {
  const int n = st.n;
  const auto& G = tables::Phase_Tables(n).Space_Group;
  const int o = representation_offset(n);
  std::string group;
  const int nsym = operator_count(n);
  const int nat = atom_count(n, st.offset);
  for (int i = 1; i <= nat && nsym > 0; ++i) {
    const auto& a = tables::Atom_Tables(st.offset + i);
    // Skips atoms whose N_t is 0 or 2; any other value has a bit left after the mask.
    if ((a.N_t & ~2) == 0) continue;
    const auto t = magnetic_atom_text(a, group);
    for (int s = 1; s <= nsym; ++s) {
      const Vector3f r = apply(G.Ops[static_cast<std::size_t>(s - 1)], {a.Value[1], a.Value[2], a.Value[3]});
      Vector3f R{}, I{};
      // The representation number of the atom counts within its phase, so the offset of the
      // earlier phases is added. The same s selects the operator that moved the position and the
      // basis vectors of that image.
      basis_moment(n, a, s, o + a.Mag, R, I);
      matom_line(w, image_label(a.Label.view(), s), t.species, r[0], r[1], r[2], group);
      moment_line(w, std::max(1, a.Vek), 1, R, I, a.Value[12], &t.display);
    }
  }
}

// The moment of a site by the phase's description: helix, spherical
// (`spherical` set), or Cartesian.
void site_moment(const Scene_State& st, const tables::Atom_Entry& a, bool spherical, Vector3f& R, Vector3f& I) {
  const auto& v = a.Value;
  const auto& L = st.lengths;
  // The helix test comes first and overrides the spherical setting. Here u1 and u2 are
  // perpendicular unit vectors and values 6 and 7 their amplitudes; with the three angles zero
  // they are (1,0,0) and (0,1,0).
  if (tables::Phase_Tables(st.n).Hel == 2) {
    const float cp = math::Cos_Degrees(v[9]), sp = math::Sin_Degrees(v[9]);
    const float ct = math::Cos_Degrees(v[10]), s_t = math::Sin_Degrees(v[10]);
    const float cc = math::Cos_Degrees(v[8]), sc = math::Sin_Degrees(v[8]);
    const Vector3f u1{cp * ct * cc - sc * sp, sp * ct * cc + sc * cp, -cc * s_t};
    const Vector3f u2{-cp * ct * sc - cc * sp, cc * cp - sp * ct * sc, s_t * sc};
    R = times(st.orth_cr, {v[6] * u1[0], v[6] * u1[1], v[6] * u1[2]});
    I = times(st.orth_cr, {v[7] * u2[0], v[7] * u2[1], v[7] * u2[2]});
    // The matrix gives components in units of the cell vectors; multiplying by the cell lengths
    // turns them into moment components along the axes.
    for (int k = 0; k < 3; ++k) {
      R[k] *= L[k];
      I[k] *= L[k];
    }
  } else if (spherical) {
    Spherical_To_Crystal(v[6], v[7], v[8], st.orth_cr, L, R);
    Spherical_To_Crystal(v[9], v[10], v[11], st.orth_cr, L, I);
  } else {
    // Components along the axes need no conversion and are copied as they are.
    R = {v[6], v[7], v[8]};
    I = {v[9], v[10], v[11]};
  }
}

// The site loop of the other magnetic phases.
void site_atoms(Writer& w, const Scene_State& st, bool combined) {
  const int n = st.n;
  const auto& ph = tables::Phase_Tables(n);
  std::string group;
  int stored = 0;
  const int nat = atom_count(n, st.offset);
  for (int i = 1; i <= nat; ++i) {
    const auto& a = tables::Atom_Tables(st.offset + i);
    if (combined && a.N_t != 1) continue;
    const auto t = magnetic_atom_text(a, group);
    Vector3f R{}, I{};
    const auto& v = a.Value;
    if (combined && ph.Jbt == -6 && ph.Hel != 2) {
      // The moment table is numbered over the atoms with N_t 1 only, so this counter may advance
      // only after the skip above. Counting every atom would give an atom the moment of another.
      // The imaginary part stays zero here.
      ++stored;
      R = tables::Magnetic_Moment_Table(n, stored).Moment;
    } else {
      // The spherical form belongs to Jbt -1 in the magnetic forms and to Jbt -10 in the combined
      // form.
      site_moment(st, a, (!combined && ph.Jbt == -1) || (combined && ph.Jbt == -10), R, I);
    }
    bool shared = false;
    for (int q = 1; q < i && !shared; ++q) {
      const auto& b = tables::Atom_Tables(st.offset + q);
      // Several atom entries may describe one site, for example with different vectors. A repeated
      // position gets no new MATOM line, only its moment line. The three differences are summed:
      // 0.2500 and 0.2505 in x with equal y and z count as one site.
      shared = std::fabs(b.Value[1] - v[1]) + std::fabs(b.Value[2] - v[2]) + std::fabs(b.Value[3] - v[3]) < 0.001f;
    }
    if (!shared) matom_line(w, a.Label.view(), t.species, v[1], v[2], v[3], group);
    moment_line(w, std::max(1, a.Vek), a.Mag, R, I, v[12], &t.display);
  }
}

bool magnetic_group_flag(int n) {
  const auto& ph = tables::Phase_Tables(n);
  return ph.Jbt == -6 || (std::abs(ph.Jbt) == 10 && ph.Isy == 2);
}

// The magnetic block in its own-file, appended or combined form.
void magnetic_block(Writer& w, const Scene_State& st, bool combined) {
  const int n = st.n;
  const auto& ph = tables::Phase_Tables(n);
  // The cone form writes its own braces, lattice and operators, so nothing below may run for it. A
  // mode of 1 or more means that the block is appended to the file of another phase.
  if (!combined && std::abs(ph.Jbt) == 5) {
    cone_block(w, st, st.mode >= 1);
    return;
  }
  w.line(" ");
  w.line("{");
  lattice_and_vectors(w, n, magnetic_group_flag(n));
  // Phases described by basis functions never use the stored operator lines; their atoms are
  // written image by image instead.
  const bool stored_lines = stored_count(n) > 0 && ph.Isy != -2;
  if (combined && ph.Isy == 2) {
    if (const auto& mg = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(n)]; mg.has_value()) {
      // The smaller of the two sizes keeps every SYMM line paired with its MSYM line.
      const std::size_t m = std::min(mg->Operator_Text.size(), mg->Moment_Operator_Text.size());
      for (std::size_t s = 0; s < m; ++s) {
        w.line("SYMM  " + trim(mg->Operator_Text[s].view()));
        w.line("MSYM  " + trim(mg->Moment_Operator_Text[s].view()) + ",0.0");
      }
    }
  } else if (stored_lines) {
    stored_symmetry(w, n);
  } else if (combined && time_reversal(n, 1) == 1) {
    space_group_pairs(w, n);
  } else {
    identity_pair(w);
  }
  if (ph.Isy == -2)
    basis_function_atoms(w, st);
  else
    site_atoms(w, st, combined);
  w.line("}");
}

// The cell and box lines; `trimmed` removes the trailing blanks of the
// free texts (mode -10).
void cell_and_box(Writer& w, int n, bool trimmed) {
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(n)];
  const std::string C = field(tables::Phase_Line_Tables(n).Cell_Info.view(), 80);
  const std::string U = upper(C);
  // The marks are sought in the upper-case copy but the text is cut from the original, so its case
  // is kept. In "# MULTIPLE BOX 0 1" the '#' is in column 1 and BOX in column 12: the CELL line
  // ends with " MULTIPLE" and the box line is "BOX 0 1".
  const int P = at(U, "BOX"), h = at(U, "#");
  const std::string default_box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  std::string tail, box;
  if (P == 0) {
    tail = h == 0 ? " DISPLAY MULTIPLE" : columns(C, h + 1, 80);
    box = default_box;
  } else {
    tail = P <= h + 1 ? columns(C, h + 1, h + 1) : columns(C, h + 1, P - 1);
    box = columns(C, P, 80);
  }
  if (trimmed) {
    tail = trim(tail);
    box = trim(box);
  }
  w.put("(A,3F12.6,3F9.4,TR2,A)", {"CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                                   cell.Angles[1], cell.Angles[2], tail});
  w.line(box);
}

void view_and_background(Writer& w, const Scene_State& st) {
  if (!runtime::Trim_Right(st.view).empty()) w.line(trim(st.view));
  if (runtime::Trim_Right(st.bkg).empty()) return;
  std::string bkg = field(st.bkg, Work_Length);
  int k = 0;
  // A colour name replaces the whole background text, unlike in display texts, where the part
  // before the name stays. Without a name the text is written as it is, for instance as numbers.
  if (const int e = find_colour(bkg, k); e >= 0) bkg = quadruple(Scene_Colour_Table[static_cast<std::size_t>(e)]);
  w.line("BKG " + trim(bkg));
}

// The atoms with their display texts, then the bond, connectivity and
// polyhedron lines.
void atoms(Writer& w, const Scene_State& st) {
  const int n = st.n;
  const auto& ph = tables::Phase_Tables(n);
  const bool combined = st.mode == -10;
  const int nat = atom_count(n, st.offset);
  for (int i = 1; i <= nat; ++i) {
    const auto& a = tables::Atom_Tables(st.offset + i);
    const std::string W = Scene_Display_Text(a.Atom_Comment.view());
    std::string species = nuclear_species(a.Typ.view());
    // In the combined form magnetic atoms stand in the same list; their Typ has a leading
    // character that must be skipped to reach the element.
    if (combined && a.N_t == 1) species = magnetic_species(a.Typ.view());
    float x = a.Value[1], y = a.Value[2], z = a.Value[3];
    // For Jbt -6 the position shown is the stored one plus the mode displacements, summed over all
    // records carrying the atom's label. Amplitude 0.1, coefficient 0.5 and vector (1,0,0) add
    // 0.05 to x. Only local copies change, not the atom table.
    if (combined && ph.Jbt == -6) {
      const int nv = tables::Vector_Count(n);
      for (int r = 1; r <= nv; ++r) {
        const auto& rec = tables::Mode_Tables.Polarisation_Vectors(r, n);
        if (rec.Atm.view() != a.Label.view()) continue;
        const float f = tables::Mode_Amplitude(n, rec.Nm) * rec.Coeff;
        x += f * rec.V[0];
        y += f * rec.V[1];
        z += f * rec.V[2];
      }
    }
    w.put("(A,A,TR2,A,TR2,3F9.5,A,A)", {"ATOM ", a.Label.view(), species, x, y, z, "  ", W});
  }
  // A second loop, so that the bond lines come after the whole atom list.
  for (int i = 1; i <= nat; ++i)
    for (const auto& l : Scene_Bond_Lines(tables::Atom_Tables(st.offset + i).Atom_Comment.view())) w.line(l);
}

void set_up(Scene_State& st) {
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(st.n)];
  for (int i = 0; i < 3; ++i) {
    st.lengths[i] = cell.Lengths[i];
    // The table's matrix is indexed from 1, the local copy from 0.
    for (int j = 0; j < 3; ++j) st.orth_cr[i][j] = cell.Orth_Cr_cel(i + 1, j + 1);
  }
  const std::string name(tables::Phase_Tables(st.n).Name.view());
  const std::string work = field(upper(name), Work_Length);
  // The last key found wins, and the order is needed: VIEW is also found inside SVIEW, one column
  // late, and the later SVIEW pass restores the full word.
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const int k = at(work, key); k > 0) st.view = field(columns(name, k, 164), Work_Length);
  if (!runtime::Trim_Right(st.view).empty()) {
    // A background given behind the view is split off, otherwise it would be written as part of
    // the view line. The + 3 steps over the word BKG itself.
    if (const int t = at(st.view, "BKG"); t > 0) {
      st.bkg = field(columns(st.view, t + 3, Work_Length), Work_Length);
      st.view = field(st.view.substr(0, static_cast<std::size_t>(t - 1)), Work_Length);
    }
  } else if (const int u = at(work, "BKG"); u > 0) {
    st.bkg = field(columns(work, u + 3, Work_Length), Work_Length);
  }
}

}  // namespace

std::string Scene_Display_Text(std::string_view comment) {
  const std::string T = field(comment, 80);
  const std::string U = upper(T);
  const int b = at(U, "BOND"), c = at(U, "CONN"), q = at(U, "POLY"), h = at(U, "#");
  // The first keyword present in the order BOND, CONN, POLY ends the text, not the leftmost one.
  // The cut precedes the colour replacement: in "# COLOR RED BOND Fe O" the name would otherwise
  // lack the blanks needed to be found.
  const int end = b > 0 ? b : c > 0 ? c : q > 0 ? q : 81;
  std::string W = columns(T, h + 1, end - 1);
  replace_colour(W);
  return trim(W);
}

std::vector<std::string> Scene_Bond_Lines(std::string_view comment) {
  std::vector<std::string> out;
  const std::string T = field(comment, 80);
  // A blank comment gives no lines. Otherwise there is at most one line per keyword, in the order
  // BOND, CONN, POLY, with the case of the comment.
  if (runtime::Trim_Right(T).empty()) return out;
  const std::string U = upper(T);
  for (const char* key : {"BOND", "CONN", "POLY"})
    if (const int k = at(U, key); k > 0) out.push_back(columns(T, k, 80));
  return out;
}

std::string Scene_Magnetic_Species(std::string_view typ) { return magnetic_species(typ); }

std::string Scene_File_Refusal(int n) {
  // An empty result means that nothing stands against writing; a phase number out of range gives
  // the same.
  if (n < 1 || n > tables::Max_Phases) return {};
  const auto& ph = tables::Phase_Tables(n);
  const int nbas = tables::Phase_Symmetry_Tables(n).N_Bas;
  // An atom has room for nine coefficients. basis_moment cuts a larger number to nine without a
  // word, so moments would come out incomplete if a caller skipped this test.
  if (ph.Isy == -2 && nbas > Max_Coefficients)
    return runtime::Format_Text("(A,I3,A,I3,A)", {" => Phase", n, ": its moments take", nbas,
                                                  " basis functions, its atoms carry nine coefficients:"
                                                  " no scene, domain or P1 file"});
  return {};
}

// The unit must already be open and stays open. Mode 0 writes the nuclear file, -1 the magnetic
// file and -10 both in one; any other value writes only the magnetic block, to be added to a file
// whose header another phase has written.
void Write_Phase_Scene_File(int n, int atom_offset, int unit, int mode) {
  if (n < 1 || n > tables::Max_Phases || atom_offset < 0) return;
  Writer w{unit};
  Scene_State st;
  st.n = n;
  st.offset = atom_offset;
  st.mode = mode;
  set_up(st);
  const auto& ph = tables::Phase_Tables(n);
  const std::string header = "!   FILE for Quorvane Studio: generated automatically by Quorvane ";
  if (mode == 0 || mode == -1) {
    w.line(header);
    w.put("(A,A)", {"!Title: ", ph.Name.view()});
    const std::string sg = field(ph.Spg_Symbol.view(), 20);
    // A magnetic file keeps the full symbol only for Cen 2. Otherwise the lattice letter is joined
    // to " 1": "I 4 m m" becomes "I 1".
    if (mode == 0 || tables::Phase_Symmetry_Tables(n).Cen == 2)
      w.put("(A,A)", {"SPACEG ", sg});
    else
      w.put("(A,A)", {"SPACEG ", sg.substr(0, 1) + " 1"});
    cell_and_box(w, n, false);
    view_and_background(w, st);
    if (mode == 0)
      atoms(w, st);
    else
      magnetic_block(w, st, false);
  } else if (mode == -10) {
    w.line(header);
    w.line("!Title: " + trim(ph.Name.view()));
    if (ph.Isy == -1) {
      const int ns = stored_count(n);
      for (int i = 1; i <= ns; ++i) {
        const std::string s = stored_line(n, i);
        // Only the position operators become generators. The first word and all blanks are
        // removed: "SYMM x, -y, z" gives "GENR x,-y,z".
        if (at(s, "MSYM") > 0) continue;
        const auto b = s.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        std::string rest = s.substr(b);
        const auto sp = rest.find(' ');
        rest = sp == std::string::npos ? std::string() : rest.substr(sp);
        rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
        w.line("GENR " + rest);
      }
      if (tables::Phase_Symmetry_Tables(n).Cen == 2) w.line("GENR -x,-y,-z");
      // The stored lines and the inversion do not contain the lattice centring, so it is added
      // from the first letter of the symbol. Padding to one character makes an empty symbol a
      // blank, which falls to the default.
      switch (field(ph.Spg_Symbol.view(), 1)[0]) {
        case 'A': w.line("GENR x,y+1/2,z+1/2"); break;
        case 'B': w.line("GENR x+1/2,y,z+1/2"); break;
        case 'C': w.line("GENR x+1/2,y+1/2,z"); break;
        case 'I': w.line("GENR x+1/2,y+1/2,z+1/2"); break;
        case 'R':
          w.line("GENR x+2/3,y+1/3,z+1/3");
          w.line("GENR x+1/3 ,y+2/3,z+2/3");
          break;
        // Two translations are enough for F: their sum, less a whole cell in x, is the third,
        // (0,1/2,1/2).
        case 'F':
          w.line("GENR x+1/2,y+1/2,z");
          w.line("GENR x+1/2,y,z+1/2");
          break;
        default: break;
      }
    } else if (ph.Isy == 2) {
      const auto& mg = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(n)];
      // The leading '!' marks a comment line, as in the header; the symbol stays empty when the
      // phase has no magnetic group entry.
      w.line("!Symmetry Operators of the Shubnikov Group: " +
             (mg.has_value() ? trim(mg->BNS_Symbol.view()) : std::string()));
      const auto& G = ph.Space_Group;
      const int m = std::min(G.Multiplicity, static_cast<int>(G.Op_Texts.size()));
      for (int s = 1; s <= m; ++s) w.line("SYMM  " + trim(G.Op_Texts[static_cast<std::size_t>(s - 1)].view()));
    } else {
      w.put("(A,A)", {"SPACEG ", field(ph.Spg_Symbol.view(), 20)});
    }
    cell_and_box(w, n, true);
    view_and_background(w, st);
    atoms(w, st);
    magnetic_block(w, st, true);
  } else {
    magnetic_block(w, st, false);
  }
}

std::string Domain_Scene_File_Name(int p, int d) {
  // Run code "run", phase 1 and domain 2 give "run_ph1_dom2.kvs".
  return trim(tables::Run_File_Names.File_Code().view()) + "_ph" + std::to_string(p) + "_dom" + std::to_string(d) +
         ".kvs";
}

void Write_Domain_Scene_Files(int p) {
  if (p < 1 || p > nph()) return;
  const auto& ph = tables::Phase_Tables(p);
  const int set_index = ph.Domain_Set_Index;
  // Set indices start at 1, so a phase with index 0 has no domains and writes nothing; sets marked
  // as twins are left out as well.
  if (set_index < 1 || set_index > tables::N_Domain_Sets) return;
  const auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(set_index)];
  if (set.Twin) return;
  if (const std::string why = Scene_File_Refusal(p); !why.empty()) {
    say(why);
    return;
  }
  int offset = 0;
  // The same sum as in Write_Cycle_Scene_Files; atom_count then limits the loops to the table.
  for (int q = 1; q < p; ++q) offset += std::max(0, tables::Phase_Tables(q).Nat);
  Scene_State st;
  st.n = p;
  st.offset = offset;
  set_up(st);
  const int nd = std::min(set.nd, tables::Max_Domains);
  const bool basis = ph.Isy == -2;
  const int nat = atom_count(p, offset);
  for (int d = 1; d <= nd; ++d) {
    Matrix3f M{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        M[i][j] = static_cast<float>(set.Rotation[static_cast<std::size_t>(d)][static_cast<std::size_t>(i)]
                                                 [static_cast<std::size_t>(j)]);
    const auto& t = set.Translation_Vector[static_cast<std::size_t>(d)];
    const std::string name = Domain_Scene_File_Name(p, d);
    int unit = -1;
    text::Get_Free_Unit(unit);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    // A domain whose file cannot be opened is reported and passed over; the remaining domains are
    // still written.
    if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) {
      say(" => The scene file " + name + " could not be opened: it is skipped");
      continue;
    }
    Writer w{unit};
    w.put("(A,I2)", {"!   FILE for Quorvane Studio: Magnetic Domain #", d});
    w.put("(A,A)", {"!Title: ", ph.Name.view()});
    w.put("(A,A)", {"SPACEG ", field(ph.Spg_Symbol.view(), 20)});
    cell_and_box(w, p, false);
    w.line(" ");
    w.line("{");
    lattice_and_vectors(w, p, false);
    const int ns = stored_count(p);
    if (ns > 0 && !basis) {
      for (int i = 1; i <= ns; ++i) w.line(compact(field(stored_line(p, i), Work_Length)));
    } else {
      identity_pair(w);
    }
    auto position = [&](const tables::Atom_Entry& a) {
      Vector3f r{a.Value[1], a.Value[2], a.Value[3]};
      // Positions move only when the set asks for it, rotation first and translation second.
      // Otherwise the atoms stay in place and only their moments are rotated.
      if (set.Translation) {
        r = times(M, r);
        for (int k = 0; k < 3; ++k) r[k] += t[static_cast<std::size_t>(k)];
      }
      return r;
    };
    std::string group = " ";
    if (!basis) {
      for (int i = 1; i <= nat; ++i) {
        const auto& a = tables::Atom_Tables(offset + i);
        const Vector3f r = position(a);
        const auto text = magnetic_atom_text(a, group);
        Vector3f R{}, I{};
        site_moment(st, a, ph.Jbt == -1, R, I);
        matom_line(w, a.Label.view(), text.species, r[0], r[1], r[2], group);
        // Real and imaginary parts are both rotated by the domain matrix; the phase value is not
        // changed.
        moment_line(w, std::max(std::abs(a.Vek), 1), a.Mag, times(M, R), times(M, I), a.Value[12], &text.display);
      }
    } else {
      const auto& G = ph.Space_Group;
      const int o = representation_offset(p);
      const int nsym = operator_count(p);
      for (int i = 1; i <= nat; ++i) {
        const auto& a = tables::Atom_Tables(offset + i);
        if ((a.N_t & ~2) == 0) continue;
        const Vector3f r = position(a);
        const auto text = magnetic_atom_text(a, group);
        for (int s = 1; s <= nsym; ++s) {
          const Vector3f rs = apply(G.Ops[static_cast<std::size_t>(s - 1)], r);
          Vector3f R{}, I{};
          basis_moment(p, a, s, o + a.Mag, R, I);
          matom_line(w, image_label(a.Label.view(), s), text.species, rs[0], rs[1], rs[2], group);
          moment_line(w, std::max(std::abs(a.Vek), 1), 1, times(M, R), times(M, I), a.Value[12], &text.display);
        }
      }
    }
    w.line("}");
    // Buffered text may fail only on closing. The test of w.ok avoids a second message when a
    // write has already been reported.
    if (runtime::Close_Unit(unit) != runtime::Io_Ok && w.ok)
      say(" => The scene file " + name + " could not be written");
  }
}

std::string Phase_Scene_File_Name(int n) {
  return trim(tables::Run_File_Names.File_Code().view()) + std::to_string(n) + ".kvs";
}

Scene_Target Phase_Scene_Target(int n, bool final_output) {
  Scene_Target t;
  const auto& ph = tables::Phase_Tables(n);
  const int jbt = std::abs(ph.Jbt);
  if (jbt == 1 || jbt == 5) {
    t.mode = -1;
    std::string key = "magph" + std::to_string(n);
    // The blank makes the match exact for one-digit numbers: "magph1 " is not found in a name
    // holding "magph12". Only earlier phases are searched, since the host's file must be open when
    // phase n is added; the first match is taken.
    key.resize(7, ' ');
    for (int q = 1; q < n && t.host == 0; ++q)
      if (tables::Phase_Tables(q).Name.view().find(key) != std::string_view::npos) t.host = q;
    // The host number, 1 or more, serves as the mode too, and Write_Phase_Scene_File takes such a
    // value as the appended form.
    if (t.host != 0) t.mode = t.host;
  } else if (jbt == 10 || (final_output && ph.Jbt == -6)) {
    t.mode = -10;
  }
  return t;
}

bool Open_Phase_Scene_File(int n, bool quiet) {
  const std::string name = Phase_Scene_File_Name(n);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  const int unit = Scene_Unit_Base + n;
  // A connection left on the unit is closed first, so that the open below starts with a free unit.
  // An existing file is replaced, so each cycle overwrites the previous one.
  runtime::Close_Unit(unit);
  if (runtime::Open_Unit(unit, name, o) == runtime::Io_Ok) return true;
  if (!quiet) say(" => The scene file " + name + " could not be opened: it is skipped");
  return false;
}

void Write_Cycle_Scene_Files(int cycle) {
  // Both flags outlast the call, so the messages are not repeated in every cycle; cycle 1 or lower
  // starts a new run and clears them.
  static bool reported = false, reported_refusal = false;
  if (cycle <= 1) reported = reported_refusal = false;
  bool refusals = false;
  const int np = nph();
  std::vector<bool> open(static_cast<std::size_t>(np) + 1, false);
  int offset = 0;
  for (int n = 1; n <= np; ++n) {
    const int nat = tables::Phase_Tables(n).Nat;
    const Scene_Target t = Phase_Scene_Target(n, false);
    if (const std::string why = Scene_File_Refusal(n); !why.empty()) {
      if (!reported_refusal) say(why);
      refusals = true;
    } else {
      if (t.host != 0) {
        // When the host's file was not opened, the appended phase is skipped without a message of
        // its own.
        if (open[static_cast<std::size_t>(t.host)]) Write_Phase_Scene_File(n, offset, Scene_Unit_Base + t.host, t.mode);
      } else if (Open_Phase_Scene_File(n, true)) {
        open[static_cast<std::size_t>(n)] = true;
        Write_Phase_Scene_File(n, offset, Scene_Unit_Base + n, t.mode);
      } else if (!reported) {
        reported = true;
        say(" => The scene file " + Phase_Scene_File_Name(n) +
            " could not be opened: the scene files of the cycles are skipped where they cannot be opened");
      }
    }
    // Runs for refused and skipped phases too; leaving one out would shift all later phases to the
    // wrong atoms.
    offset += std::max(0, nat);
  }
  // Set only after the loop, so that every refused phase of the first cycle is named and not just
  // the first.
  if (refusals) reported_refusal = true;
  // Closing waits until all phases are done, because a later phase may still add its magnetic
  // block to an earlier file.
  for (int n = 1; n <= np; ++n)
    if (open[static_cast<std::size_t>(n)]) runtime::Close_Unit(Scene_Unit_Base + n);
}

void Report_Scene_File_Refusal(const std::string& why) { say(why); }

}  // namespace qv::structure_exports
