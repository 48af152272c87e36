/*
 * Turns the group description in the atoms' value slots into fractional positions and leaves the
 * group angles, matrices and internal coordinates in the shared Rigid_Body_Tables. A label
 * numbered 1 starts a group, higher numbers join the group last started, and a label with no
 * number or number 0 stands outside the groups. Both expansions recount the groups of the earlier
 * phases, then walk the phase's atoms in order, opening groups and placing their members.
 * Group_Position_Jacobian reads what an expansion stored, so it has to run after one. On bad input
 * the expansions report, stop and return early, before the phase's closing totals are written.
 */
#include "refinement/structure_factors/rigid_body_groups.h"

#include <cctype>
#include <cmath>
#include <string>

#include "library/geometry/rotations.h"
#include "library/math/math3d.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::structure_factors {
namespace {

using run_services::Stop_Warning_Box;
using run_services::Write_Message;

// The symbol is upper case and padded with a blank to two characters, because the lookup compares
// both characters: "C " must not match "CL".
struct Mass_Entry {
  const char* symbol;
  float mass;
};
// Searched in this order; the noble gases have no entry.
constexpr Mass_Entry Atomic_Mass_Table[] = {
    {"H ", 1.0f},    {"D ", 2.0f},    {"LI", 6.94f},   {"BE", 9.01f},   {"B ", 10.81f},  {"C ", 12.01f},
    {"N ", 14.01f},  {"O ", 16.0f},   {"F ", 19.0f},   {"NA", 22.99f},  {"MG", 24.31f},  {"AL", 26.98f},
    {"SI", 28.09f},  {"P ", 30.97f},  {"S ", 32.06f},  {"CL", 35.45f},  {"K ", 39.1f},   {"CA", 40.08f},
    {"SC", 44.96f},  {"TI", 47.9f},   {"V ", 50.94f},  {"CR", 52.0f},   {"MN", 54.94f},  {"FE", 55.85f},
    {"CO", 58.93f},  {"NI", 58.71f},  {"CU", 63.55f},  {"ZN", 65.38f},  {"GA", 69.74f},  {"GE", 72.59f},
    {"AS", 74.92f},  {"SE", 78.96f},  {"BR", 79.9f},   {"RB", 85.47f},  {"SR", 87.62f},  {"Y ", 88.91f},
    {"ZR", 91.22f},  {"NB", 92.91f},  {"MO", 95.94f},  {"TC", 98.91f},  {"RU", 101.07f}, {"RH", 102.91f},
    {"PD", 106.4f},  {"AG", 107.87f}, {"CD", 112.41f}, {"IN", 114.82f}, {"SN", 118.69f}, {"SB", 121.75f},
    {"TE", 127.6f},  {"I ", 126.9f},  {"CS", 132.91f}, {"BA", 137.33f}, {"LA", 138.91f}, {"HF", 178.49f},
    {"TA", 180.95f}, {"W ", 183.85f}, {"RE", 186.21f}, {"OS", 190.2f},  {"IR", 192.22f}, {"PT", 195.09f},
    {"AU", 196.97f}, {"HG", 200.59f}, {"TL", 204.37f}, {"PB", 207.2f},  {"BI", 208.98f}, {"PO", 209.0f},
    {"AT", 210.0f},  {"FR", 223.0f},  {"RA", 226.03f}, {"AC", 227.0f},  {"CE", 140.12f}, {"PR", 140.91f},
    {"ND", 144.24f}, {"PM", 145.0f},  {"SM", 150.4f},  {"EU", 151.96f}, {"GD", 157.25f}, {"TB", 158.93f},
    {"DY", 162.5f},  {"HO", 164.93f}, {"ER", 167.26f}, {"TM", 168.93f}, {"YB", 173.04f}, {"LU", 174.97f},
    {"TH", 232.04f}, {"PA", 231.04f}, {"U ", 238.03f}, {"NP", 237.05f}, {"PU", 244.0f},  {"AM", 243.0f},
    {"CM", 247.0f},  {"BK", 247.0f},  {"CF", 251.0f},  {"ES", 254.0f},  {"FM", 257.0f},  {"MD", 258.0f},
    {"NO", 259.0f},  {"LR", 260.0f},
};
// Catches an entry dropped or doubled by an edit; change the count together with the table.
static_assert(sizeof(Atomic_Mass_Table) / sizeof(Atomic_Mass_Table[0]) == 98);

// Mat3f is indexed from 1 as (row, column) while Vec3f is indexed from 0, hence the shift between
// the two sides.
Vec3f mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
// For a rotation matrix the transpose is the inverse, so this takes a vector back into the frame
// that mul took it out of.
Vec3f mul_t(const Mat3f& m, const Vec3f& v) {  // m^T v
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(1, i) * v[0] + m(2, i) * v[1] + m(3, i) * v[2];
  return r;
}
// Keeps rows as rows and only moves the indices from base 0 to base 1.
Mat3f as_mat(const std::array<std::array<float, 3>, 3>& m) {
  Mat3f r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i + 1, j + 1) = m[i][j];
  return r;
}

// Nearest integer, halves away from zero.
int nint(float x) { return static_cast<int>(std::lround(x)); }

std::string i2(int v) { return runtime::Format_Text("(I2)", {v}); }

// The callers return right after this call, so they do not depend on the box ending the run.
void stop(std::string_view text) { Stop_Warning_Box(text, 1); }

// Internal spherical coordinates of a group atom of option 1, 2 or 5 by KIND.
void internal_spherical(const tables::Atom_Entry& a, Vec3f& sph) {
  // Mag tells how slots 9 to 11 are to be read: 0 spherical, 1 Cartesian, 2 cylindrical. The slots
  // themselves stay as entered; only sph receives the converted values. Cylindrical input goes
  // through Cartesian, so both conversions end in the same spherical routine.
  const auto& P = a.Value;
  switch (a.Mag) {
    case 0:
      sph = {P[9], P[10], P[11]};
      break;
    case 1:
      math3d::Spherical_From_Cartesian(Vec3f{P[9], P[10], P[11]}, sph[0], sph[1], sph[2]);
      break;
    case 2: {
      Vec3f c{};
      math3d::Cartesian_From_Cylindrical(P[9], P[10], P[11], c);
      math3d::Spherical_From_Cartesian(c, sph[0], sph[1], sph[2]);
      break;
    }
    default:
      break;  // keeps what the atom had
  }
}

// Groups (and molecule groups) of the rigid-body phases numbered below p.
void groups_before(int p, int& groups, int& molecules) {
  // Counts from the labels instead of from stored totals, so a phase can be expanded without the
  // earlier ones having been expanded first. With 3 groups in phase 1, the first group of phase 2
  // gets number 4.
  groups = molecules = 0;
  int off = 0;
  for (int q = 1; q < p; ++q) {
    const auto& ph = tables::Phase_Tables(q);
    if (ph.Jbt == 4) {
      for (int a = 1; a <= ph.Nat && off + a <= tables::Max_Atoms; ++a) {
        const auto& at = tables::Atom_Tables(off + a);
        runtime::Fixed_Text<2> e;
        int num = 0;
        if (Split_Atom_Label(at.Label.view(), e, num) && num == 1) {
          ++groups;
          // The option is the rounded sixth slot, so 4.02 and -4 both count as molecule groups.
          if (std::abs(nint(at.Value[6])) == 4) ++molecules;
        }
      }
    }
    // Phases of other kinds also occupy atom slots, so the offset moves on for them too.
    off += ph.Nat;
  }
}

}  // namespace

// Clears the tables but carries three values over the reset. The two flags record output already
// produced, and clearing them would let the expansion write the banner and open the orientation
// file again.
void Reset_Rigid_Body_Tables() {
  const bool banner = Rigid_Body_Tables.Banner_Written;
  const bool orientation = Rigid_Body_Tables.Orientation_Written;
  const long generation = Rigid_Body_Tables.Expansion_Generation;  // never repeats
  Rigid_Body_Tables = Rigid_Body_Tables_Type{};
  Rigid_Body_Tables.Expansion_Generation = generation;
  Rigid_Body_Tables.Banner_Written = banner;
  Rigid_Body_Tables.Orientation_Written = orientation;
}

// The phase number is written without padding, since I1 would not hold two digits: phase 3 gives
// the file code followed by "3.ort", phase 12 by "12.ort".
std::string Orientation_File_Name(int phase) {
  return std::string(tables::Run_File_Names.File_Code().trimmed()) +
         runtime::Format_Text(phase < 10 ? "(I1)" : "(I2)", {phase}) + ".ort";
}

// Takes the characters before the first digit as the element, cut to two, and the digits as the
// number: "FE12" gives "FE" and 12. A label without digits is accepted with number 0. Anything but
// blanks after the digits, as in "C1A", returns false with number 0, though the element is already
// set.
bool Split_Atom_Label(std::string_view label, runtime::Fixed_Text<2>& element, int& number) {
  number = 0;
  std::size_t d = 0;
  while (d < label.size() && !std::isdigit(static_cast<unsigned char>(label[d]))) ++d;
  element = label.substr(0, std::min<std::size_t>(d, 2));
  if (d == label.size()) {
    element = label.substr(0, std::min<std::size_t>(label.size(), 2));
    return true;
  }
  std::size_t e = d;
  long v = 0;
  // The limit on v keeps the result within int: at most nine digits are taken, and a further digit
  // is then refused by the blank test below.
  while (e < label.size() && std::isdigit(static_cast<unsigned char>(label[e])) && v < 100000000)
    v = v * 10 + (label[e++] - '0');
  for (std::size_t i = e; i < label.size(); ++i)
    if (label[i] != ' ') return false;
  number = static_cast<int>(v);
  return true;
}

// Looks the symbol up after turning it to upper case in place, so the caller's text changes. When
// nothing matches, mass keeps its old value and not_found is the sole sign of it.
void Atomic_Mass_Of_Species(runtime::Fixed_Text<2>& symbol, float& mass, bool& not_found) {
  for (int i = 1; i <= 2; ++i) symbol(i) = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol(i))));
  not_found = true;
  for (const auto& e : Atomic_Mass_Table)
    if (symbol == std::string_view(e.symbol)) {
      mass = e.mass;
      not_found = false;
      return;
    }
}

// Builds Rot_Full as a turn by Chi about z, then Theta about y, then Phi about z, which equals
// Rot_ThetaPhi times Rot_Chi. The angles are in radians. The matrices are not updated by
// themselves: call this again after changing an angle, or positions and derivatives will disagree.
void Set_Group_Matrices(Rigid_Body_Group& g) {
  const float ct = std::cos(g.Theta), st = std::sin(g.Theta), cp = std::cos(g.Phi), sp = std::sin(g.Phi);
  const float cc = std::cos(g.Chi), sc = std::sin(g.Chi);
  const float tp[3][3] = {{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0, ct}};
  const float ch[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
  // The last column is the direction of the group's internal z axis. With Theta a right angle and
  // Phi zero it is (1, 0, 0), so internal z points along Cartesian x.
  const float fu[3][3] = {{ct * cp * cc - sp * sc, -ct * cp * sc - sp * cc, st * cp},
                          {ct * sp * cc + cp * sc, -ct * sp * sc + cp * cc, st * sp},
                          {-st * cc, st * sc, ct}};
  // The three derivatives are the entries of Rot_Full differentiated term by term, so a change of
  // sign or order there has to be repeated in all three.
  const float dt[3][3] = {{-st * cp * cc, st * cp * sc, ct * cp}, {-st * sp * cc, st * sp * sc, ct * sp},
                          {-ct * cc, ct * sc, -st}};
  const float dp[3][3] = {{-ct * sp * cc - cp * sc, ct * sp * sc - cp * cc, -st * sp},
                          {ct * cp * cc - sp * sc, -ct * cp * sc - sp * cc, st * cp},
                          {0, 0, 0}};
  // The last column is zero because Chi turns the group about its own z axis and cannot move that
  // axis.
  const float dc[3][3] = {{-ct * cp * sc - sp * cc, sp * sc - ct * cp * cc, 0},
                          {cp * cc - ct * sp * sc, -ct * sp * cc - cp * sc, 0},
                          {st * sc, st * cc, 0}};
  g.Rot_ThetaPhi = Mat3f::from_rows(tp);
  g.Rot_Chi = Mat3f::from_rows(ch);
  g.Rot_Full = Mat3f::from_rows(fu);
  g.dRot_dTheta = Mat3f::from_rows(dt);
  g.dRot_dPhi = Mat3f::from_rows(dp);
  g.dRot_dChi = Mat3f::from_rows(dc);
}

// Gives the derivatives of the atom's Cartesian offset from the group centre: D[0] to D[2] by
// Theta, Phi and Chi, D[3] to D[5] by the atom's three internal coordinates in the form Mag
// selects. They are not fractional; a caller that wants cell coordinates has to convert them.
void Group_Position_Jacobian(int group, int atom, std::array<Vec3f, 6>& D, std::array<Vec3f, 3>& kept) {
  const auto& g = Rigid_Body_Tables.Group[static_cast<std::size_t>(group)];
  // These internal coordinates do not contain Chi, which is why the full rotation and its
  // derivatives are applied to them.
  const auto& s = Rigid_Body_Tables.Rgb_Spher[static_cast<std::size_t>(atom)];
  Vec3f u{};
  math3d::Cartesian_From_Spherical(s[0], s[1], s[2], u);
  D[0] = mul(g.dRot_dTheta, u);
  D[1] = mul(g.dRot_dPhi, u);
  D[2] = mul(g.dRot_dChi, u);
  const auto& a = tables::Atom_Tables(atom);
  // Starts from the caller's last internal derivatives, so an atom with a Mag other than 0, 1 or 2
  // reuses them. The caller must therefore hand the same array from atom to atom.
  std::array<Vec3f, 3> G = kept;
  const float r = s[0], ta = s[1], pa = s[2];
  switch (a.Mag) {
    case 0:
      // Partial derivatives of the spherical formula by r, theta and phi. For r = 2, theta a right
      // angle and phi 0 the atom sits at (2, 0, 0) and the rows are (1, 0, 0), (0, 0, -2) and (0,
      // 2, 0).
      G[0] = {std::sin(ta) * std::cos(pa), std::sin(ta) * std::sin(pa), std::cos(ta)};
      G[1] = {r * std::cos(ta) * std::cos(pa), r * std::cos(ta) * std::sin(pa), -r * std::sin(ta)};
      G[2] = {-r * std::sin(ta) * std::sin(pa), r * std::sin(ta) * std::cos(pa), 0};
      break;
    case 1:
      G[0] = {1, 0, 0};
      G[1] = {0, 1, 0};
      G[2] = {0, 0, 1};
      break;
    case 2: {
      // Radius and angle come from the entered slots, because the stored coordinates have been
      // converted to spherical and no longer hold the cylindrical radius.
      const float rho = a.Value[9], ph = a.Value[10];
      G[0] = {std::cos(ph), std::sin(ph), 0};
      G[1] = {-rho * std::sin(ph), rho * std::cos(ph), 0};
      G[2] = {0, 0, 1};
      break;
    }
    default:
      break;
  }
  kept = G;
  for (int k = 0; k < 3; ++k) D[static_cast<std::size_t>(3 + k)] = mul(g.Rot_Full, G[static_cast<std::size_t>(k)]);
}

namespace {

// The common start of both expansions of a phase: marks it expanded and
// refuses more atoms than a phase's groups can hold.
bool begin_expansion(int phase, int nat) {
  auto& RB = Rigid_Body_Tables;
  // The mark and the new generation are set before the size test, so a refused phase also counts
  // as expanded.
  RB.Expanded[static_cast<std::size_t>(phase)] = true;
  ++RB.Expansion_Generation;
  if (nat > Max_Group_Atoms) {
    stop(" Number of atoms greater than the maximum:" + runtime::Format_Text("(I3)", {Max_Group_Atoms}));
    return false;
  }
  return true;
}

// The element part and number of a group label; a label that is not one
// stops the run naming it.
bool read_group_label(const tables::Atom_Entry& atom, runtime::Fixed_Text<2>& elem, int& num) {
  if (Split_Atom_Label(atom.Label.view(), elem, num)) return true;
  Write_Message(" => The label \"" + std::string(atom.Label.trimmed()) +
                "\" is not an element part followed by a whole number");
  stop(" Unreadable group label: " + std::string(atom.Label.trimmed()));
  return false;
}

// The next group, started at atom J with its element and phase, its option
// and code from the atom's P6 (whole part and two decimals; 0 counts as 1,
// and the searches take |P6|); nullptr (after the stop) when the table is
// full.
Rigid_Body_Group* open_group(int& g_no, int J, const runtime::Fixed_Text<2>& elem, int phase,
                             std::array<float, tables::N_Atom_Slots + 1>& P) {
  // Group numbers start at 1 and run on across phases, so the limit applies to the whole job and
  // the last table entry is usable.
  if (++g_no > Max_Rigid_Groups) {
    stop("  Number of groups greater than maximum: " + runtime::Format_Text("(I3)", {Max_Rigid_Groups}));
    return nullptr;
  }
  auto& g = Rigid_Body_Tables.Group[static_cast<std::size_t>(g_no)];
  // Starting from a fresh entry drops what an earlier expansion left; otherwise the mass sum and
  // mass centre would go on growing from cycle to cycle.
  g = Rigid_Body_Group{};
  g.Element = elem;
  g.Phase = phase;
  g.First_Atom = J;
  if (std::abs(tables::Job_Controls.Cry) >= 2) P[6] = std::fabs(P[6]);
  int option = nint(P[6]);
  // Rounding recovers the two decimals despite float error: 2.01 gives option 2 and code 1, and so
  // does -2.01 apart from the sign of the option. The whole part is rounded as well, so the code
  // has to stay below 50: 2.49 reads as option 2, code 49, but 2.60 as option 3, code 40.
  const int code = std::abs(nint((P[6] - float(option)) * 100.0f));
  if (option == 0) {
    option = 1;
    P[6] = 1.0f;
  }
  g.Option = option;
  g.Code = code;
  return &g;
}

// An atom numbered above 1 belongs to the group most recently started in
// this phase, whose label it must share.
bool member_of_open_group(int g_no, int before, const runtime::Fixed_Text<2>& elem) {
  const auto& RB = Rigid_Body_Tables;
  // While g_no still equals before, no group has been opened in this phase and the entry would
  // belong to an earlier one. A phase whose first numbered atom is C2 stops here, and so does a C2
  // that follows N1.
  if (g_no != before && elem == RB.Group[static_cast<std::size_t>(g_no)].Element.view()) return true;
  const std::string ge = g_no == before ? std::string(elem.view()) : RB.Group[static_cast<std::size_t>(g_no)].Element.str();
  Write_Message(" =>PB : Atoms in a group must have the same label i.e \"" + ge + "\"");
  stop("  Atoms in a group must have the same label");
  return false;
}

}  // namespace

// Full expansion for one phase and pattern: it handles all five options, reads the TLS values,
// sums masses and ends with the listing. The first atom of a group sets up the whole group before
// any member is placed, and the slots of the atoms are rewritten along the way.
void Expand_Rigid_Body_Groups(int pattern, int phase, int nat, int off) {
  auto& RB = Rigid_Body_Tables;
  if (!RB.Banner_Written) {
    RB.Banner_Written = true;
    Write_Rigid_Body_Banner();
  }
  // Moves forward by one block per TLS group, so these groups take their parameters in the order
  // in which they appear in the phase.
  int tls_param = TLS_Param_Base;
  if (!begin_expansion(phase, nat)) return;
  // The orientation file, open for the kernel until it has written its
  // records (once in the program's life); a job without a file code has
  // none.
  const int ort = Orientation_Unit + phase;
  if (!RB.Orientation_Written && !runtime::Unit_Is_Open(ort) && !tables::Run_File_Names.File_Code().trimmed().empty())
    runtime::Open_Unit(ort, Orientation_File_Name(phase), {runtime::File_Status::Unknown, runtime::File_Action::Write});
  int before = 0, mol_before = 0;
  groups_before(phase, before, mol_before);
  RB.Groups_Before[static_cast<std::size_t>(phase)] = before;
  // Molecule groups of this phase are registered again at each expansion.
  RB.Mol_Count = mol_before;
  int n_mol = 0;
  const Mat3f cr_orth = as_mat(tables::Phase_Matrix_Tables[static_cast<std::size_t>(phase)].Cr_Orth);
  const Mat3f orth_cr = as_mat(tables::Phase_Matrix_Tables[static_cast<std::size_t>(phase)].Orth_Cr);
  int g_no = before;  // the running group number
  // Lives outside the loop because the first atom of an option 3 group fills it and the later
  // members still need it.
  Mat3f three_point_frame = Mat3f::identity();

  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    auto& atom = tables::Atom_Tables(J);
    auto& P = atom.Value;
    auto& elem = RB.Label_Element[static_cast<std::size_t>(J)];
    int& num = RB.Label_Number[static_cast<std::size_t>(J)];
    if (!read_group_label(atom, elem, num)) return;
    RB.Atom_Group[static_cast<std::size_t>(J)] = 0;
    RB.Mass_Share[static_cast<std::size_t>(J)] = 0;
    if (num == 0) {
      // An atom outside the groups keeps its fractional position; its Cartesian vector is measured
      // from the cell origin, whereas group members store theirs from the group centre.
      RB.Rgb_Cart[static_cast<std::size_t>(J)] = mul(cr_orth, Vec3f{P[1], P[2], P[3]});
      continue;
    }
    if (num == 1) {
      Rigid_Body_Group* started = open_group(g_no, J, elem, phase, P);
      if (started == nullptr) return;
      auto& g = *started;
      const int option = g.Option, code = g.Code;
      switch (std::abs(option)) {
        case 1:
          break;
        case 2: {
          g.Main_Group = code;
          // The slot packs two atom numbers, both counted over the whole atom table: 12.05 means
          // atom 12 as the centre and atom 5 as the second reference. A zero second number means
          // there is none.
          const int i = nint(P[16]);
          const int j = nint((P[16] - float(i)) * 100.0f);
          // Atom i must lie inside the main group, within this phase.
          bool found = false;
          int count = before;
          for (int b = 1; b <= nat && !found; ++b) {
            runtime::Fixed_Text<2> e;
            int nb = 0;
            // Labels are split afresh because the stored numbers of atoms further down have not
            // been filled in this pass yet.
            Split_Atom_Label(tables::Atom_Tables(off + b).Label.view(), e, nb);
            if (nb == 1) ++count;
            if (off + b == i && count == code && nb >= 1) found = true;
          }
          if (!found || j < 0 || j > tables::Max_Atoms) {
            Write_Message(" => The satellite group No" + i2(g_no) + " has not a reference group");
            Write_Message("   or the reference group is not correct");
            stop(" Satellite group without ref. group");
            return;
          }
          // The satellite needs the main group's angles and the final position of its reference
          // atom, and both exist only once the main group has been expanded.
          if (g_no <= code) {
            stop("Put Main Group before its satellites");
            return;
          }
          g.Ref_Atom1 = i;
          g.Ref_Atom2 = j;
          const auto& Pi = tables::Atom_Tables(i).Value;
          g.Ref_Pos1 = {Pi[1], Pi[2], Pi[3]};
          P[12] = Pi[1];
          P[13] = Pi[2];
          P[14] = Pi[3];
          if (j != 0) {
            const auto& Pj = tables::Atom_Tables(j).Value;
            g.Ref_Pos2 = {Pj[1], Pj[2], Pj[3]};
            // The vector runs from atom j to atom i, in Cartesian axes. Its two angles become
            // Theta and Phi, which lays the satellite's internal z axis along that line; the
            // length is not used.
            const Vec3f d = mul(cr_orth, Vec3f{Pi[1] - Pj[1], Pi[2] - Pj[2], Pi[3] - Pj[3]});
            float r = 0, th = 0, ph = 0;
            math3d::Spherical_From_Cartesian(d, r, th, ph);
            P[7] = th;
            P[8] = ph;
          } else {
            // Without a second atom the satellite takes the tilt of its main group, while Chi
            // still comes from its own slot 15.
            const auto& m = RB.Group[static_cast<std::size_t>(code)];
            P[7] = m.Theta;
            P[8] = m.Phi;
          }
          break;
        }
        case 3: {
          float ph = 0, th = 0, chi = 0;
          // Has to run before the members are placed, since placing the first atom overwrites its
          // slots 1 to 3 and 9 to 11, which hold two of the three points. The angles come back
          // with Phi ahead of Theta.
          geometry::get_euler_from_fract(Vec3f{P[1], P[2], P[3]}, Vec3f{P[9], P[10], P[11]},
                                         Vec3f{P[12], P[13], P[14]}, cr_orth, ph, th, chi, &three_point_frame);
          P[7] = th;
          P[8] = ph;
          P[15] = chi;
          // The next expansion will treat the group as option 1, starting from the angles just
          // found. In this pass g.Option is still 3, which steers the code further down.
          P[6] = option > 0 ? 1.0f : -1.0f;
          break;
        }
        case 4:
          if (RB.Mol_Count >= Max_Rigid_Groups) {
            stop("  Number of groups greater than maximum: " + runtime::Format_Text("(I3)", {Max_Rigid_Groups}));
            return;
          }
          ++RB.Mol_Count;
          ++n_mol;
          RB.Mol_First_Atom[static_cast<std::size_t>(RB.Mol_Count)] = J;
          RB.Mol_N_Atoms[static_cast<std::size_t>(RB.Mol_Count)] = 0;
          break;
        case 5: {
          g.TLS = 1;
          if (tls_param > TLS_Param_Last - TLS_Values) {
            Write_Message("==> Dimension of MPAR = " + runtime::Format_Text("(I4)", {TLS_Param_Last}) +
                          " too low ! Dimension required : " + runtime::Format_Text("(I5)", {tls_param + TLS_Values}));
            stop("Dimension out of range with TLS option");
            return;
          }
          // Within the block, values 1 to 6 are T, 7 to 12 are L and 13 to 21 are S.
          g.TLS_First_Param = tls_param + 1;
          auto v = [&](int k) -> float& { return tables::Phase_Parameters.Value(phase, tls_param + k, pattern); };
          for (int k = 0; k < 6; ++k) g.T[static_cast<std::size_t>(k)] = v(1 + k);
          for (int k = 0; k < 6; ++k) g.L[static_cast<std::size_t>(k)] = v(7 + k);
          for (int k = 0; k < 9; ++k) g.S[static_cast<std::size_t>(k)] = v(13 + k);
          // Makes the first three S terms sum to zero: 0.2 and 0.1 give -0.3. The result is also
          // written back, so the parameter table agrees with the group.
          g.S[1] = -(g.S[0] + g.S[2]);
          v(14) = g.S[1];
          tls_param += TLS_Values;
          break;
        }
        default:
          Write_Message(" => Group No" + i2(g_no) + " unknown option");
          stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
          return;
      }
      // Must follow the switch, because options 2 and 3 replace the angle slots, and option 2 also
      // the centre slots, that are read here.
      g.Theta = P[7];
      g.Phi = P[8];
      g.Chi = P[15];
      Set_Group_Matrices(g);
      g.Centre = {P[12], P[13], P[14]};
    }
    // A member of the group most recently started in this phase.
    if (!member_of_open_group(g_no, before, elem)) return;
    RB.Atom_Group[static_cast<std::size_t>(J)] = g_no;
    auto& g = RB.Group[static_cast<std::size_t>(g_no)];
    const int opt = std::abs(g.Option);
    // Atoms of a molecule group are counted and keep the positions they have.
    if (opt == 4) {
      ++RB.Mol_N_Atoms[static_cast<std::size_t>(RB.Mol_Count)];
      continue;
    }
    auto& sph = RB.Rgb_Spher[static_cast<std::size_t>(J)];
    Vec3f u{};
    if (opt == 3) {
      const Vec3f c = mul(cr_orth, Vec3f{P[1] - g.Centre[0], P[2] - g.Centre[1], P[3] - g.Centre[2]});
      // The transpose brings the offset into the group's own frame, and the same frame is applied
      // again below, so the members' entered positions are kept apart from rounding. Internal
      // coordinates replace slots 9 to 11 for later expansions.
      const Vec3f w = mul_t(three_point_frame, c);
      math3d::Spherical_From_Cartesian(w, sph[0], sph[1], sph[2]);
      P[9] = sph[0];
      P[10] = sph[1];
      P[11] = sph[2];
    } else {
      internal_spherical(atom, sph);
    }
    const float r = sph[0], ta = sph[1], pa = sph[2];
    // Turning about z just adds to the azimuth, so Chi is added to it and Rot_ThetaPhi is enough.
    // Using Rot_Full on these coordinates would apply Chi twice.
    const Vec3f uc{r * std::sin(ta) * std::cos(pa + g.Chi), r * std::sin(ta) * std::sin(pa + g.Chi), r * std::cos(ta)};
    const Vec3f v = mul(g.Rot_ThetaPhi, uc);
    RB.Rgb_Cart[static_cast<std::size_t>(J)] = v;
    Vec3f x{};
    if (opt == 3) {
      math3d::Cartesian_From_Spherical(r, ta, pa, u);
      x = mul(orth_cr, mul(three_point_frame, u));
    } else {
      x = mul(orth_cr, v);
    }
    P[1] = x[0] + g.Centre[0];
    P[2] = x[1] + g.Centre[1];
    P[3] = x[2] + g.Centre[2];
    // Centre of mass of the collecting group.
    auto& cg = opt == 2 ? RB.Group[static_cast<std::size_t>(g.Main_Group)] : g;
    // Code 1 asks for a centre of mass, but in a satellite the code is the number of its main
    // group. Without the option test, a satellite of group 1 would be taken for a collecting
    // group.
    if (cg.Code == 1 && std::abs(cg.Option) != 2) {
      // Works on a copy, since the lookup changes the case of the text it is given.
      runtime::Fixed_Text<2> sym = atom.Typ.view().substr(0, 2);
      float m = 0;
      bool missing = true;
      Atomic_Mass_Of_Species(sym, m, missing);
      if (missing) {
        Write_Message(" => Undefined atom : " + atom.Typ.str() + " in centre of mass calculations");
        stop(" Problem with IPG=1 option");
        return;
      }
      // Running weighted mean: mass 12 at 0 followed by mass 16 at 1.2 gives 19.2 / 28 = 0.686.
      // For the first atom the old sum is zero and the centre is that atom's own vector.
      const float S1 = cg.Mass_Sum + m;
      for (int k = 0; k < 3; ++k)
        cg.Mass_Centre[static_cast<std::size_t>(k)] =
            (cg.Mass_Centre[static_cast<std::size_t>(k)] * cg.Mass_Sum + m * v[static_cast<std::size_t>(k)]) / S1;
      cg.Mass_Sum = S1;
      RB.Mass_Share[static_cast<std::size_t>(J)] = m;
    }
  }
  // Masses become shares of their collecting group's sum.
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const int gj = RB.Atom_Group[static_cast<std::size_t>(J)];
    // Needs its own loop because satellites may still add to the sum after the main group's atoms
    // are done. Atoms without a mass are skipped, which also keeps a zero sum out of the division.
    // Masses 12 and 16 become 0.43 and 0.57.
    if (gj == 0 || RB.Mass_Share[static_cast<std::size_t>(J)] == 0) continue;
    const auto& g = RB.Group[static_cast<std::size_t>(gj)];
    const auto& cg = std::abs(g.Option) == 2 ? RB.Group[static_cast<std::size_t>(g.Main_Group)] : g;
    RB.Mass_Share[static_cast<std::size_t>(J)] /= cg.Mass_Sum;
  }
  RB.Phase_N_Molecules[static_cast<std::size_t>(phase)] = n_mol;
  // Together with Groups_Before this bounds the phase's groups: they run from Groups_Before + 1 to
  // Groups_After.
  RB.Groups_After[static_cast<std::size_t>(phase)] = g_no;
  List_Rigid_Body_Phase(phase, nat, off);
}

// Shorter expansion that places the atoms of options 1 and 2 and merely registers the others. It
// writes no banner or listing, opens no orientation file, and reads no TLS values or masses.
void Expand_Atom_Groups(int phase, int nat, int off) {
  auto& RB = Rigid_Body_Tables;
  if (!begin_expansion(phase, nat)) return;
  int before = 0, mol_before = 0;
  groups_before(phase, before, mol_before);
  RB.Groups_Before[static_cast<std::size_t>(phase)] = before;
  RB.Mol_Count = mol_before;
  int n_mol = 0;
  const Mat3f cr_orth = as_mat(tables::Phase_Matrix_Tables[static_cast<std::size_t>(phase)].Cr_Orth);
  const Mat3f orth_cr = as_mat(tables::Phase_Matrix_Tables[static_cast<std::size_t>(phase)].Orth_Cr);
  int g_no = before;
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    auto& atom = tables::Atom_Tables(J);
    auto& P = atom.Value;
    auto& elem = RB.Label_Element[static_cast<std::size_t>(J)];
    int& num = RB.Label_Number[static_cast<std::size_t>(J)];
    if (!read_group_label(atom, elem, num)) return;
    RB.Atom_Group[static_cast<std::size_t>(J)] = 0;
    RB.Mass_Share[static_cast<std::size_t>(J)] = 0;
    if (num == 0) continue;
    if (num == 1) {
      Rigid_Body_Group* started = open_group(g_no, J, elem, phase, P);
      if (started == nullptr) return;
      auto& g = *started;
      const int type = g.Option, second = g.Code;
      // Set ahead of the switch so that a satellite can replace it with the position of its
      // reference atom.
      g.Centre = {P[12], P[13], P[14]};
      switch (std::abs(type)) {
        case 4:
          if (RB.Mol_Count >= Max_Rigid_Groups) {
            stop("  Number of groups greater than maximum: " + runtime::Format_Text("(I3)", {Max_Rigid_Groups}));
            return;
          }
          ++RB.Mol_Count;
          ++n_mol;
          RB.Mol_First_Atom[static_cast<std::size_t>(RB.Mol_Count)] = J;
          RB.Mol_N_Atoms[static_cast<std::size_t>(RB.Mol_Count)] = 0;
          break;
        case 2: {
          g.Main_Group = second;
          const int i = nint(P[16]);
          const int j = std::abs(nint((P[16] - float(i)) * 100.0f));
          bool found = false;
          int count = before;
          for (int b = 1; b <= nat && !found; ++b) {
            runtime::Fixed_Text<2> e;
            int nb = 0;
            Split_Atom_Label(tables::Atom_Tables(off + b).Label.view(), e, nb);
            if (nb == 1) ++count;
            if (off + b == i && count == second && nb >= 1) found = true;
          }
          if (!found || j > tables::Max_Atoms) {
            Write_Message(" => The satellite group No" + i2(g_no) + " has not a reference group");
            Write_Message("   or the reference group is not correct");
            stop(" Satellite group without ref. group");
            return;
          }
          if (g_no <= second) {
            stop("Put Main Group before its satellites");
            return;
          }
          g.Ref_Atom1 = i;
          g.Ref_Atom2 = j;
          const auto& Pi = tables::Atom_Tables(i).Value;
          P[12] = Pi[1];
          P[13] = Pi[2];
          P[14] = Pi[3];
          // The centre is assigned here as well as in the slots, because the earlier copy was
          // taken before the slots changed.
          g.Ref_Pos1 = g.Centre = {Pi[1], Pi[2], Pi[3]};
          if (j != 0) {
            const auto& Pj = tables::Atom_Tables(j).Value;
            const Vec3f d = mul(cr_orth, Vec3f{Pi[1] - Pj[1], Pi[2] - Pj[2], Pi[3] - Pj[3]});
            float r = 0, th = 0, ph = 0;
            math3d::Spherical_From_Cartesian(d, r, th, ph);
            P[7] = th;
            P[8] = ph;
          } else {
            const auto& m = RB.Group[static_cast<std::size_t>(second)];
            P[7] = m.Theta;
            P[8] = m.Phi;
          }
          break;
        }
        case 1:
          // Chi is read from the slot for option 1 alone; for other options it stays as the fresh
          // entry has it.
          g.Chi = P[15];
          break;
        // Options without a case are not refused here: the group is opened and its atoms belong to
        // it, but their positions stay as they are.
        default:
          break;
      }
      g.Theta = P[7];
      g.Phi = P[8];
      // Comes after the angles are final and before the first member is placed, since the
      // placement below reads Rot_ThetaPhi.
      Set_Group_Matrices(g);
    }
    if (!member_of_open_group(g_no, before, elem)) return;
    RB.Atom_Group[static_cast<std::size_t>(J)] = g_no;
    const auto& g = RB.Group[static_cast<std::size_t>(g_no)];
    const int opt = std::abs(g.Option);
    if (opt == 4) {
      ++RB.Mol_N_Atoms[static_cast<std::size_t>(RB.Mol_Count)];
      continue;
    }
    if (opt != 1 && opt != 2) continue;
    auto& sph = RB.Rgb_Spher[static_cast<std::size_t>(J)];
    internal_spherical(atom, sph);
    const float r = sph[0], ta = sph[1], pa = sph[2];
    const Vec3f uc{r * std::sin(ta) * std::cos(pa + g.Chi), r * std::sin(ta) * std::sin(pa + g.Chi), r * std::cos(ta)};
    const Vec3f v = mul(g.Rot_ThetaPhi, uc);
    RB.Rgb_Cart[static_cast<std::size_t>(J)] = v;
    // Back to cell coordinates before the centre is added, because the centre is fractional.
    const Vec3f x = mul(orth_cr, v);
    P[1] = x[0] + g.Centre[0];
    P[2] = x[1] + g.Centre[1];
    P[3] = x[2] + g.Centre[2];
  }
  RB.Phase_N_Molecules[static_cast<std::size_t>(phase)] = n_mol;
  RB.Groups_After[static_cast<std::size_t>(phase)] = g_no;
}

}  // namespace qv::structure_factors
