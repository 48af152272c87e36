/*
 * Keeps the magnetic atoms of the scene and draws them through a master display list that calls
 * one list of each shown atom. Adding an atom expands its position over the lattice centrings and
 * symmetry operators and computes, for its moment terms, complex coefficients at the resulting
 * positions. Term_Moment turns these into a real moment in a given cell, and Total_Moment sums the
 * terms. A model must exist before atoms are added, and terms name its k vectors and operator sets
 * by numbers from 1.
 */
#include "viewer3d/magnetic_model.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "library/core/views.h"
#include "library/kvectors/propagation_group.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symop_text.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {


namespace {

thread_local std::vector<Scene_Magnetic_Atom> mag_atoms;
thread_local unsigned master_list = 0;

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

Vec3 reduce(const Vec3& x) {
  Vec3 r;
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(r.data(), 3));
  return r;
}

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Frees the whole run of consecutive identifiers, so List_Count must still be the count that was
// allocated with List_Id.
void delete_block(const Scene_Magnetic_Atom& a) {
  if (a.List_Id == 0 || !GL_Ready()) return;
  glDeleteLists(a.List_Id, a.List_Count);
}

}  // namespace

const std::vector<Scene_Magnetic_Atom>& Scene_Magnetic_Atoms() { return mag_atoms; }

void Set_Magnetic_Model(char lattice, const std::vector<Vec3>& k_vectors, const std::vector<std::string>& symm,
                        const std::vector<std::vector<std::string>>& msym, int nset) {
  Mag_Model = Magnetic_Model{lattice, k_vectors, symm, msym, nset};
  // Pads or cuts the table to one row per operator with nset entries in each; a negative nset
  // counts as 0. Four operators and nset = 2 give 4 rows of 2, so a term accepted by Term_In_Model
  // can index it without a further check.
  for (auto& parts : Mag_Model->Mag_MSym_Ops) parts.resize(static_cast<std::size_t>(std::max(nset, 0)));
  Mag_Model->Mag_MSym_Ops.resize(symm.size(), std::vector<std::string>(static_cast<std::size_t>(std::max(nset, 0))));
}

void Clear_Magnetic_Model() { Mag_Model.reset(); }

void Append_K_Vector(const Vec3& k) {
  if (!Mag_Model) Mag_Model.emplace();
  Mag_Model->K_Vectors.push_back(k);
}

// The vectors after n move down one place while the atoms' terms keep their K_Index. A term whose
// number is now past the end fails Term_In_Model and contributes no moment.
void Remove_K_Vector(int n) {
  if (!Mag_Model || n < 1 || n > static_cast<int>(Mag_Model->K_Vectors.size())) return;
  Mag_Model->K_Vectors.erase(Mag_Model->K_Vectors.begin() + (n - 1));
}

void Replace_K_Vector(int n, const Vec3& k) {
  if (!Mag_Model || n < 1 || n > static_cast<int>(Mag_Model->K_Vectors.size())) return;
  Mag_Model->K_Vectors[static_cast<std::size_t>(n - 1)] = k;
}

bool Term_In_Model(const Scene_Moment& m) {
  return Mag_Model && m.K_Index >= 1 && m.K_Index <= static_cast<int>(Mag_Model->K_Vectors.size()) &&
         m.MSym_Index >= 1 && m.MSym_Index <= Mag_Model->nset;
}

void Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3& position,
                       const std::vector<Moment_Term>& terms, float scale, bool no_display, bool group,
                       const Magnetic_Atom_Options& options) {
  if (!Mag_Model) return;
  const auto& model = *Mag_Model;
  if (mag_atoms.empty()) Moment_Arrow_List();
  mag_atoms.emplace_back();
  Scene_Magnetic_Atom& a = mag_atoms.back();
  a.Label = label;
  a.Species = species;
  const Vec3 r0 = reduce(position);
  a.Position = r0;
  a.Group = group;
  a.NoDisplay = no_display;
  a.Scale = scale;
  symmetry::SpaceGroup_Type lattice;
  symmetry::Set_SpaceGroup(std::string_view(&model.Mag_Lattice, 1), lattice);
  std::vector<Vec3> centrings = lattice.Centring_Vectors;
  // The zero translation keeps at least one centring, so the operators are applied even if the
  // lattice lists none.
  if (centrings.empty()) centrings.push_back({0, 0, 0});
  const int nl = static_cast<int>(centrings.size());
  const int nsym = static_cast<int>(model.Mag_Symm_Ops.size());
  const int npos = nl * nsym;
  a.Equiv_Positions.assign(static_cast<std::size_t>(npos), {0, 0, 0});
  for (const auto& t : terms) {
    Scene_Moment m;
    m.K_Index = t.K_Index;
    m.MSym_Index = t.MSym_Index;
    m.Rk = t.Rk;
    m.Ik = t.Ik;
    m.Colour = t.Colour;
    const bool k_ok = t.K_Index >= 1 && t.K_Index <= static_cast<int>(model.K_Vectors.size());
    const Vec3 k = k_ok ? model.K_Vectors[static_cast<std::size_t>(t.K_Index - 1)] : Vec3{0, 0, 0};
    // Phases are in turns, not radians. Moving the atom by a lattice shift has to be made good
    // here: if x = 1.25 reduces to 0.25 and k = (0.5, 0, 0), the shift of -1 adds -0.5.
    m.Phase = dot(k, {r0[0] - position[0], r0[1] - position[1], r0[2] - position[2]}) + t.Phase;
    // Starts at zero, so a term skipped below because it is not in the model adds nothing.
    m.Fourier_Coeffs.assign(static_cast<std::size_t>(npos), Complex3{});
    a.Moments.push_back(std::move(m));
  }
  for (int l = 1; l <= nl; ++l)
    for (int s = 1; s <= nsym; ++s) {
      // Operators run fastest within a centring: with 4 operators, l = 2 and s = 3 give p = 7,
      // stored at index 6.
      const int p = (l - 1) * nsym + s;
      math3d::Matrix3<int> R;
      math3d::Vector3<float> t{0, 0, 0};
      symmetry::Read_SymOp_String(model.Mag_Symm_Ops[static_cast<std::size_t>(s - 1)], 1, R, &t, false);
      Vec3 rp{0, 0, 0};
      for (int i = 1; i <= 3; ++i)
        rp[static_cast<std::size_t>(i - 1)] = static_cast<float>(R(i, 1)) * r0[0] + static_cast<float>(R(i, 2)) * r0[1] +
                                              static_cast<float>(R(i, 3)) * r0[2] + t[static_cast<std::size_t>(i - 1)];
      const Vec3& L = centrings[static_cast<std::size_t>(l - 1)];
      const Vec3 e = reduce({rp[0] + L[0], rp[1] + L[1], rp[2] + L[2]});
      a.Equiv_Positions[static_cast<std::size_t>(p - 1)] = e;
      // The centring plus whatever shift the reduction made. The coefficient must carry its phase:
      // k = (0, 0, 0.5) and D = (0, 0, 1) give exp(-i pi) = -1, a reversed moment.
      const Vec3 D{e[0] - rp[0], e[1] - rp[1], e[2] - rp[2]};
      for (auto& m : a.Moments) {
        if (!Term_In_Model(m)) continue;
        const Vec3& k = model.K_Vectors[static_cast<std::size_t>(m.K_Index - 1)];
        const std::complex<float> e1 = std::exp(std::complex<float>(0, -two_pi * dot(k, D)));
        math3d::Matrix3<int> M;
        float f = 0;
        symmetry::Read_Magnetic_SymOp_String(
            model.Mag_MSym_Ops[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(m.MSym_Index - 1)], M, f);
        // The operator's own phase f is in turns too, so f = 0.5 reverses the moment.
        const std::complex<float> e2 = std::exp(std::complex<float>(0, -two_pi * f));
        Complex3& C = m.Fourier_Coeffs[static_cast<std::size_t>(p - 1)];
        for (int i = 1; i <= 3; ++i) {
          float re = 0, im = 0;
          for (int j = 1; j <= 3; ++j) {
            re += static_cast<float>(M(i, j)) * m.Rk[static_cast<std::size_t>(j - 1)];
            im += static_cast<float>(M(i, j)) * m.Ik[static_cast<std::size_t>(j - 1)];
          }
          C[static_cast<std::size_t>(i - 1)] = std::complex<float>(re, im) * e2 * e1;
        }
      }
    }
  if (!options.envelope) {
    a.Envelope = false;
    a.Envelope_Colour = {0.4f, 0.4f, 0.0f, 0.5f};
    a.Edge = false;
    a.Edge_Colour = {0.0f, 0.4f, 0.0f, 1.0f};
    a.Radius = 1.0f;
    a.List_Count = 1;
  } else {
    a.Envelope = true;
    // Without a given colour the envelope takes that of the first term at half opacity; with no
    // terms either, it keeps the record's default.
    if (options.envelope_colour)
      a.Envelope_Colour = *options.envelope_colour;
    else if (!a.Moments.empty())
      a.Envelope_Colour = {a.Moments[0].Colour[0], a.Moments[0].Colour[1], a.Moments[0].Colour[2], 0.5f};
    a.Edge = options.edge;
    a.Edge_Colour = options.edge_colour.value_or(Rgba{0.0f, 0.0f, 0.0f, 1.0f});
    a.Radius = options.radius.value_or(2.0f);
    // One list, another npos with an envelope, and npos more with edges: 8 positions need 9 or 17
    // identifiers.
    a.List_Count = a.Edge ? 2 * npos + 1 : npos + 1;
  }
  // Needs List_Count from above. Without a context the identifier is not allocated here, and an
  // atom still at 0 is picked up by Compile_Magnetic_Lists.
  if (GL_Ready()) a.List_Id = glGenLists(a.List_Count);
  Compile_Magnetic_Atom(a);
  Rebuild_Magnetic_List();
}

void Delete_Magnetic_Atom(int n) {
  if (n < 1 || n > static_cast<int>(mag_atoms.size())) return;
  // Must come before the erase, which discards the identifiers.
  delete_block(mag_atoms[static_cast<std::size_t>(n - 1)]);
  mag_atoms.erase(mag_atoms.begin() + (n - 1));
  // The master list must not keep calling the freed identifiers.
  Rebuild_Magnetic_List();
}

void Clear_Magnetic_Atoms() {
  for (const auto& a : mag_atoms) delete_block(a);
  mag_atoms.clear();
  if (master_list != 0 && GL_Ready()) glDeleteLists(master_list, 1);
  master_list = 0;
}

// The master list stores calls by identifier, not copies of the atoms' commands, so it needs
// rebuilding only when identifiers or NoDisplay change. If the last atom has gone, an existing
// master is still compiled again, now empty.
void Rebuild_Magnetic_List() {
  if (mag_atoms.empty() && master_list == 0) return;
  if (master_list == 0) master_list = New_List_Id();
  if (!Begin_List(master_list)) return;
  for (const auto& a : mag_atoms)
    if (!a.NoDisplay && a.List_Id != 0) glCallList(a.List_Id);
  End_List();
}

void Set_Magnetic_NoDisplay(bool hide) {
  for (auto& a : mag_atoms) a.NoDisplay = hide;
  Rebuild_Magnetic_List();
}

void Recompile_All_Magnetic() {
  for (auto& a : mag_atoms) Compile_Magnetic_Atom(a);
}

void Compile_Magnetic_Lists(bool all) {
  bool fresh = false;
  for (auto& a : mag_atoms)
    if (all || a.Stale || a.List_Id == 0) {
      // Noted before compiling, since the identifier may be filled in by that call; a new one is
      // not yet known to the master list.
      fresh = fresh || a.List_Id == 0;
      Compile_Magnetic_Atom(a);
    }
  if (fresh || (master_list == 0 && !mag_atoms.empty())) Rebuild_Magnetic_List();
}

void Ensure_Scene_Box() {
  if (!Scene_Box) Set_Default_Box();
}

unsigned Magnetic_Master_List() { return master_list; }

// Here j and p count from 0, unlike K_Index and MSym_Index, and T is the cell translation. An
// index out of range or a term not in the model gives a zero moment.
Vec3 Term_Moment(const Scene_Magnetic_Atom& atom, int j, int p, const Vec3& T) {
  if (j < 0 || j >= static_cast<int>(atom.Moments.size())) return {0, 0, 0};
  const Scene_Moment& m = atom.Moments[static_cast<std::size_t>(j)];
  if (!Term_In_Model(m) || p < 0 || p >= static_cast<int>(m.Fourier_Coeffs.size())) return {0, 0, 0};
  const Vec3& k = Mag_Model->K_Vectors[static_cast<std::size_t>(m.K_Index - 1)];
  // With k = (0.5, 0, 0), Phase 0 and T = (1, 0, 0) the factor is -1, so the moment alternates
  // from cell to cell along the first axis.
  const std::complex<float> f = std::exp(std::complex<float>(0, -two_pi * (dot(k, T) + m.Phase)));
  const Complex3& C = m.Fourier_Coeffs[static_cast<std::size_t>(p)];
  // For k not equivalent to -k the moment is (z + conj z) / 2, the same
  // number as the real part.
  const bool half_sum = !kvectors::Check_K_Equal_Minus_K(k, std::string_view(&Mag_Model->Mag_Lattice, 1));
  Vec3 r;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::complex<float> z = C[i] * f;
    r[i] = half_sum ? 0.5f * (z + std::conj(z)).real() : z.real();
  }
  return r;
}

Vec3 Total_Moment(const Scene_Magnetic_Atom& atom, int p, const Vec3& T) {
  Vec3 s{0, 0, 0};
  for (int j = 0; j < static_cast<int>(atom.Moments.size()); ++j) {
    const Vec3 m = Term_Moment(atom, j, p, T);
    for (std::size_t i = 0; i < 3; ++i) s[i] += m[i];
  }
  return s;
}

// Forgets the identifiers without deleting the lists, so use it only when those lists are already
// gone. The next Compile_Magnetic_Lists then compiles the atoms and the master list anew.
void Reset_Magnetic_Lists() {
  for (auto& a : mag_atoms) {
    a.List_Id = 0;
    a.Stale = true;
  }
  master_list = 0;
}

}  // namespace qv::viewer3d
