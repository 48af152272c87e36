/*
 * Expands the atoms of one phase by its symmetry operators and writes the images to a text file on
 * the run's unit, with turned moment coefficients and a phase where the phase is magnetic. The
 * header goes out first, then one pass per atom runs over the operators. The magnetic flag and
 * Jdi, both settled before that pass, choose the form of the records. Coordinates go through
 * reduce, whose cell shifts feed the phase of the moment, and same_site finds repeated positions.
 * A failed write is remembered in the file object and reported once after the close.
 */
#include "refinement/structure_exports/magnetic_atoms_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/vector_operations.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"

namespace qv::structure_exports {
namespace {

// Tolerance per axis as a fraction of the cell edge: on a 10 Å edge, positions up to 0.002 Å apart
// count as one.
constexpr float Same_Image = 0.0002f;
constexpr float Deg = 0.0174532925f;

using V3 = Vector3f;

// The first failed write clears ok and turns later rec calls into no-ops, so one test at the end
// covers the whole file.
struct Atm_File {
  int unit = 22;
  bool ok = true;
  void rec(std::string_view line) {
    if (!ok) return;
    const runtime::Out_Item item(line);
    ok = runtime::Write_Formatted(unit, "(A)", {item}) == runtime::Io_Ok;
  }
  void recs(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
    std::vector<std::string> r;
    runtime::Format_Records(f, std::span<const runtime::Out_Item>(items.begin(), items.size()), r);
    for (const auto& l : r) rec(l);
  }
};

// A coordinate brought into [0, 1) once, with the whole cells it moved by;
// a result within 1e-5 below 1 is taken as 0.
float reduce(float y, int& shift) {
  // The shift obeys y + shift = r: y = -0.25 gives r = 0.75 with shift 1, and y = 1.25 gives r =
  // 0.25 with shift -1.
  const float f = std::floor(y);
  float r = y - f;
  int s = -static_cast<int>(f);
  // Rounding noise just below a cell face must not land at the far side: y = -0.000001 gives r =
  // 0.999999, which becomes 0, and the shift drops from 1 to 0 to match.
  if (r >= 0.99999f) {
    r = 0.0f;
    s -= 1;
  }
  shift = s;
  return r;
}
V3 reduced(const V3& y) {
  V3 r{};
  int s = 0;
  for (std::size_t d = 0; d < 3; ++d) r[d] = reduce(y[d], s);
  return r;
}

// The same position modulo whole cells, within the tolerance.
bool same_site(const V3& a, const V3& b) {
  // What counts is the distance to the nearest whole number, so 0.9999 and 0.0 agree: e = 0.9999
  // rounds to 1 and leaves 0.0001.
  for (std::size_t d = 0; d < 3; ++d) {
    const float e = a[d] - b[d];
    if (std::abs(e - std::round(e)) > Same_Image) return false;
  }
  return true;
}

Matrix3f as_float(const math3d::Matrix3<int>& m) {
  Matrix3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(m(i + 1, j + 1));
  return r;
}
Matrix3f as_rows(const cell::Matrix3& m) {
  Matrix3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = m(i + 1, j + 1);
  return r;
}
// Turns a vector without moving it: the translation passed is zero, as moment components need.
V3 times(const Matrix3f& m, const V3& v) {
  V3 r{};
  Apply_Symmetry_Op(m, v, r, V3{}, 0);
  return r;
}
float dot(const std::array<float, 3>& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::string use_label(int p, int v) {
  const auto& ph = tables::Phase_Tables(p);
  const bool dep = ph.Fourier_Vector_In_Use[static_cast<std::size_t>(v)] != 0;
  const bool mag = ph.Vector_In_Use[static_cast<std::size_t>(v)] != 0;
  std::string s = dep && mag ? "DEP MAG" : dep ? "  DEP" : mag ? "  MAG" : " MAG";
  s.resize(16, ' ');
  return s;
}

}  // namespace

// The order is fixed: open, header, operators, centrings, cone frame, atoms, since each atom draws
// on all that was prepared before it. A phase number outside the tables returns with neither a
// file nor a message.
void Write_Magnetic_Atoms_File(int p, int offset) {
  if (p < 1 || p > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(p);
  const auto& S = tables::Phase_Symmetry_Tables(p);
  const auto& L = tables::Phase_Line_Tables(p);
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  // The size of Jbt picks the kind of phase, so its sign is dropped here; the sign matters again
  // below, where it tells spherical moment components from crystal ones.
  const int jbt = std::abs(ph.Jbt);
  // A phase with jbt 15 and Jdi 2 counts as non-magnetic from here on: it gets position lines and
  // the whole-cell expansion, though its propagation vectors still go into the header.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && ph.Jdi != 2);
  const bool conical = jbt == 5;
  const int irf = tables::Phase_Pattern_Tables(p, 1).Irf;
  const int nat = std::clamp(ph.Nat, 0, tables::Max_Atoms - std::max(offset, 0));
  const bool mark_y = runtime::Trim_Right(ph.Nvk_Opposites.view()) == "Y";
  const int stored_nvk = std::min(std::abs(ph.Nvk), tables::Max_Vectors_Per_Phase);

  // An error flag left by earlier work would look like a failed open in the test below, so it is
  // cleared first.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(18, 0, p);
  if (tables::Run_Error_State.Run_Error_Flag) {
    // The run goes on to its other files.
    run_services::Write_Message(std::string(runtime::Trim_Right(tables::Run_Error_State.Run_Error_Text.view())) +
                                " : the magnetic-atoms file of phase " + std::to_string(p) + " is not written");
    return;
  }
  Atm_File f{run_services::Run_Unit};
  const std::string name = runtime::Unit_File_Name(f.unit);

  f.rec(runtime::Format_Text("(A,I3)", {"TITLE  Atom coordinates of phase no:", p}));
  f.rec(runtime::Format_Text("(A,6F11.6)", {"CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                                            cell.Angles[1], cell.Angles[2]}));
  f.rec("SPGR " + std::string(ph.Spg_Symbol.view()));
  auto vk = [&](int v) -> std::array<float, 3> {
    if (v < 1 || v > tables::Max_Vectors_Per_Phase) return {0, 0, 0};
    return L.Vk[static_cast<std::size_t>(v)];
  };
  if (jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) {
    f.rec(runtime::Format_Text("(A,I3)", {"JBTV ", 1}));
    // With the mark Y the second half of the stored vectors is left out of the list: 4 stored
    // vectors give VECK 2.
    const int nk = mark_y ? stored_nvk / 2 : stored_nvk;
    // A zero vector goes first, for the moment component along the cone axis, and the phase's own
    // vector becomes number 2. The MK_P lines of conical atoms use the same numbers 1 and 2.
    if (jbt == 5 && irf == 0) {
      f.rec(runtime::Format_Text("(A,I3)", {"VECK ", nk + 1}));
      f.rec(runtime::Format_Text("(A,I1,A,3F9.5)", {"Vk_", 1, " ", 0.0f, 0.0f, 0.0f}));
      const auto k = vk(1);
      f.rec(runtime::Format_Text("(A,I1,A,3F9.5)", {"Vk_", 2, " ", k[0], k[1], k[2]}));
    } else {
      f.rec(runtime::Format_Text("(A,I3)", {"VECK ", nk}));
      for (int v = 1; v <= nk; ++v) {
        const auto k = vk(v);
        f.rec("Vk_" + std::to_string(v) + " " + runtime::Format_Text("(3F9.5,3X,A)", {k[0], k[1], k[2], use_label(p, v)}));
      }
    }
  }

  // The multiple-cell transformation, inverted and kept: the positions
  // written are those of the phase's own cell.
  {
    math3d::Matrix3<float> t;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        t(i, j) = ph.Jdi == -2 ? ph.Cell_Transform_Matrix[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)]
                               : ph.Cell_Transform_Matrix[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    math3d::Matrix3<float> inverse;
    int singular = 0;
    math3d::Inverse_3x3(t, inverse, singular);
  }

  // The operators, on copies: the run tables stay as they are.
  symmetry::SpaceGroup_Type G = ph.Space_Group;
  auto mag_index = S.Mag_Index;
  int nops = G.Num_Reduced_Ops;
  // The inversion joins as one more generator, so that inverted images come out as operators of
  // their own, each with its own moment and phase.
  if (magnetic && S.Cen == 2) {
    std::vector<runtime::Fixed_Text<80>> gens;
    for (int j = 0; j < G.Num_Reduced_Ops && j < static_cast<int>(G.Op_Texts.size()); ++j)
      gens.emplace_back(G.Op_Texts[static_cast<std::size_t>(j)].view());
    gens.emplace_back("-x,-y,-z");
    symmetry::SpaceGroup_Type rebuilt;
    symmetry::Set_SpaceGroup(ph.Spg_Symbol.view(), rebuilt, text::Const_Text_Array(gens), static_cast<int>(gens.size()),
                             "GEN");
    G = rebuilt;
    const int r = G.Num_Reduced_Ops;
    // Operator j + r is taken as operator j combined with the inversion. A moment is an axial
    // vector, which the inversion leaves unchanged, so the same signed entry serves both: with r =
    // 4, row 1 is copied to row 5 and row 4 to row 8.
    for (int j = 1; j <= r && j + r <= tables::Max_Phase_Operators; ++j)
      for (int m = 1; m <= tables::Max_Operator_Matrices; ++m)
        mag_index[static_cast<std::size_t>(j + r)][static_cast<std::size_t>(m)] =
            mag_index[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)];
    nops = G.Multiplicity;
  }
  // A conical phase gives one image per atom, at its stored position; a group that reports no
  // operators also gets a single pass, without translation.
  if (conical || nops == 0) {
    nops = 1;
    if (!G.Ops.empty()) G.Ops[0].Translation = {0.0f, 0.0f, 0.0f};
  }
  nops = std::min<int>({nops, static_cast<int>(G.Ops.size()), tables::Max_Phase_Operators});
  if (G.Ops.empty()) nops = 0;

  // Fills the shared Current_Lattice from the symbol, so it has to run before the centrings are
  // read from it.
  symmetry::Make_Centring_Vectors(ph.Spg_Symbol.view());
  const auto& lattice = symmetry::Current_Lattice;
  const int n_centrings = std::clamp(lattice.Num_Lattice_Points, 1, symmetry::Max_Lattice_Points);
  std::vector<V3> centrings;
  for (int c = 1; c < n_centrings; ++c) {
    const auto& v = lattice.Centring_Vectors[static_cast<std::size_t>(c)];
    centrings.push_back({v[0], v[1], v[2]});
  }
  const bool primitive = n_centrings == 1;

  const Matrix3f Q = as_rows(cell.Orth_Cr_cel);
  const V3 abc{cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
  V3 e1{}, e2{}, e3{};
  // The first atom of the phase sets the cone axis e3 for all its atoms; e1 and e2 span the plane
  // across it. With phi = 0 and theta = 90 degrees, e3 is (1, 0, 0), e1 is (0, 0, -1) and e2 is
  // (0, 1, 0), before the scaling by the cell lengths.
  if (conical && nat >= 1) {
    const auto& a1 = tables::Atom_Tables(offset + 1);
    const float phi = a1.Value[9] * Deg, theta = a1.Value[10] * Deg;
    e1 = {std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta), -std::sin(theta)};
    e2 = {-std::sin(phi), std::cos(phi), 0.0f};
    e3 = {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
    for (std::size_t d = 0; d < 3; ++d) {
      e1[d] *= abc[d];
      e2[d] *= abc[d];
      e3[d] *= abc[d];
    }
  }

  for (int i = 1; i <= nat; ++i) {
    const auto& a = tables::Atom_Tables(offset + i);
    if ((jbt == 10 || jbt == 15) && std::abs(ph.Jdi) == 1 && a.N_t != 1 && a.N_t != 3) continue;
    const std::string label = std::string(runtime::Trim_Right(a.Label.view()));
    const V3 x{a.Value[1], a.Value[2], a.Value[3]};
    V3 re{}, im{}, ax{};
    // The moment splits into a rotating part mu sin(psi) in the e1, e2 plane and a constant part
    // mu cos(psi) along e3: mu = 3 and psi = 60 degrees give about 2.598 and 1.5.
    if (conical) {
      const float mu = a.Value[6], psi = a.Value[7] * Deg;
      for (std::size_t d = 0; d < 3; ++d) {
        re[d] = mu * std::sin(psi) * e1[d];
        im[d] = mu * std::sin(psi) * e2[d];
        ax[d] = mu * std::cos(psi) * e3[d];
      }
      re = times(Q, re);
      im = times(Q, im);
      ax = irf == 0 ? times(Q, ax) : V3{};
    } else if (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15) {
      Spherical_To_Crystal(a.Value[6], a.Value[7], a.Value[8], Q, abc, re);
      Spherical_To_Crystal(a.Value[9], a.Value[10], a.Value[11], Q, abc, im);
    } else {
      re = {a.Value[6], a.Value[7], a.Value[8]};
      im = {a.Value[9], a.Value[10], a.Value[11]};
    }
    // Picks the vector for the phase. A positive Vek is the vector number itself. A negative one
    // counts into the second half under the mark Y, so with 4 stored vectors Vek = -1 gives 3;
    // without the mark it gives 2.
    int kv = 1;
    if (magnetic && !conical) {
      if (a.Vek > 0) kv = a.Vek;
      else if (a.Vek == 0) kv = 1;
      else kv = mark_y ? stored_nvk / 2 + std::abs(a.Vek) : std::abs(a.Vek) + 1;
      if (kv == 0) kv = 1;
    }
    const int kv_phase = kv > tables::Max_Vectors_Per_Phase || kv < 1 ? 1 : kv;
    // The MK_P line carries the size of Vek, which can differ from kv: Vek = -2 without the mark Y
    // prints 2 while the phase uses vector 3.
    const int n_k = a.Vek == 0 ? 1 : std::abs(a.Vek);
    const std::string species(a.Typ.view());

    std::vector<V3> images;
    bool refused = false;
    auto label_text = [&](int n) {
      std::string t = label + "_" + std::to_string(n);
      t.resize(10, ' ');
      return t.substr(0, 8);
    };
    for (int j = 1; j <= nops; ++j) {
      const auto& op = G.Ops[static_cast<std::size_t>(j - 1)];
      V3 y{};
      if (conical) {
        y = x;
      } else {
        const V3 t{op.Translation[0], op.Translation[1], op.Translation[2]};
        Apply_Symmetry_Op(as_float(op.Rotation), x, y, t, 1);
      }
      V3 yr{};
      std::array<int, 3> s{};
      for (std::size_t d = 0; d < 3; ++d) yr[d] = reduce(y[d], s[d]);
      // The repeat test applies in primitive cells and in magnetic phases. The label number counts
      // the images kept, not the operators, so a dropped repeat leaves no gap.
      if (j >= 2 && (primitive || magnetic) &&
          std::any_of(images.begin(), images.end(), [&](const V3& e) { return same_site(e, y); }))
        continue;
      if (static_cast<int>(images.size()) >= Max_Atom_Images) {
        if (!refused)
          run_services::Write_Message(" => More than 384 images of atom " + label + " in " + name +
                                      ": the others are not written");
        refused = true;
        continue;
      }
      images.push_back(y);
      const int n = static_cast<int>(images.size());
      V3 rp = re, ip = im;
      float phase = 0.0f;
      if (magnetic) {
        const V3 sv{static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])};
        // Moving the image back into the cell by s changes its phase by k · s: with k = (0.5, 0,
        // 0) and y[0] = -0.25, s[0] is 1 and phi0 starts at 0.5.
        float phi0 = ph.Nvk != 0 ? dot(vk(kv_phase), sv) : 0.0f;
        phi0 += a.Value[12];
        if (conical) {
          phase = a.Value[8] + phi0 - dot(vk(1), yr);
        } else if (a.Mag == 0) {
          phase = phi0;
        } else {
          const int m = std::clamp(a.Mag, 1, tables::Max_Operator_Matrices);
          const int jj = std::min(j, tables::Max_Phase_Operators);
          // The entry is signed: its size is the rotation's number, counted from 1, and its sign
          // multiplies the matrix. So -3 takes table index 2 and reverses each element, while 0
          // wipes out both coefficients.
          const int c = mag_index[static_cast<std::size_t>(jj)][static_cast<std::size_t>(m)];
          const int nr = std::clamp(c == 0 ? 1 : std::abs(c), 1, symmetry::Num_Rotation_Entries);
          const float sign = c == 0 ? 0.0f : (c > 0 ? 1.0f : -1.0f);
          Matrix3f turn = as_float(symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(nr - 1)]);
          for (auto& row : turn)
            for (auto& e : row) e *= sign;
          rp = times(turn, re);
          ip = times(turn, im);
          phase = phi0 + S.Mag_Phase[static_cast<std::size_t>(jj)][static_cast<std::size_t>(m)];
        }
      }
      if (ph.Jdi != -1 && !magnetic) {
        f.rec(runtime::Format_Text("(A8,1X,3F8.5)", {label_text(n), y[0], y[1], y[2]}));
      } else if (ph.Jdi != -1) {
        // One call makes four records: values, their codes, more values, their codes. The items
        // must keep the order of the format; Code[12] comes last because the phase, to which it
        // belongs in the layout, ends the record above.
        f.recs("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)",
               {a.Label, species, a.Mag, a.Vek, yr[0], yr[1], yr[2], a.Value[4], 1.0f, rp[0], rp[1], rp[2],
                a.Code[1], a.Code[2], a.Code[3], a.Code[4], a.Code[5], a.Code[6], a.Code[7], a.Code[8], ip[0],
                ip[1], ip[2], a.Value[13], a.Value[14], a.Value[15], phase, a.Code[9], a.Code[10], a.Code[11],
                a.Code[13], a.Code[14], a.Code[15], a.Code[12]});
      } else {
        if (!magnetic) {
          rp = ip = V3{};
          phase = 0.0f;
        }
        auto atom_line = [&] {
          f.rec(runtime::Format_Text("(a,a,1x,5f9.5,5x,a)",
                                     {"ATOM ", a.Label, yr[0], yr[1], yr[2], a.Value[4], 1.0f, species}));
        };
        auto mk = [&](int k, const V3& u, const V3& w, float ph0) {
          f.rec(runtime::Format_Text("(a,i3,1x,6f9.3,f9.5)", {"MK_P ", k, u[0], u[1], u[2], w[0], w[1], w[2], ph0}));
        };
        if (conical) {
          atom_line();
          if (irf == 0) {
            mk(1, ax, V3{}, 0.0f);
            mk(2, rp, ip, phase);
          } else {
            mk(n_k, rp, ip, phase);
          }
        } else {
          // Entries with Vek of size 2 or more add a further MK_P line without repeating the ATOM
          // line, so the entry with size 0 or 1 has to come before them in the atom list.
          if (std::abs(a.Vek) < 2) atom_line();
          mk(n_k, rp, ip, phase);
        }
      }
    }
    // The whole cell of a non-magnetic phase with Jdi 2: the inverted
    // images and the centring copies, each once.
    if (std::abs(ph.Jdi) == 2 && !magnetic) {
      auto add = [&](const V3& y) {
        const V3 r = reduced(y);
        if (std::any_of(images.begin(), images.end(), [&](const V3& e) { return same_site(e, r); })) return;
        if (static_cast<int>(images.size()) >= Max_Atom_Images) {
          if (!refused)
            run_services::Write_Message(" => More than 384 images of atom " + label + " in " + name +
                                        ": the others are not written");
          refused = true;
          return;
        }
        images.push_back(r);
        f.rec(runtime::Format_Text("(A8,1X,3F8.5)", {label_text(static_cast<int>(images.size())), r[0], r[1], r[2]}));
      };
      if (S.Cen == 2) {
        // The count is fixed before the loop because add appends to the same list; without that,
        // the copies would be inverted in turn.
        const std::size_t n0 = images.size();
        for (std::size_t e = 0; e < n0; ++e) add({-images[e][0], -images[e][1], -images[e][2]});
      }
      // Each centring also acts on copies made by earlier ones, and add drops repeats. In a
      // face-centred cell, 4 general images become 8, then 16, and the third centring adds
      // nothing.
      for (const auto& c : centrings) {
        const std::size_t n0 = images.size();
        for (std::size_t e = 0; e < n0; ++e) add({images[e][0] + c[0], images[e][1] + c[1], images[e][2] + c[2]});
      }
    }
  }
  // The unit is closed even after a failed write, and a failed close is reported the same way,
  // since the last records may be lost there.
  const bool closed = runtime::Close_Unit(f.unit) == runtime::Io_Ok;
  if (!f.ok || !closed) run_services::Write_Message(" => Error writing file: " + name);
}

}  // namespace qv::structure_exports
