// The magnetic half of the scene: the model (lattice letter, propagation
// vectors, operator texts with their magnetic parts) and the magnetic atoms
// with their moment terms. Adding an atom generates its positions over the
// centrings and operators and the Fourier coefficient of every term at each
// of them; the moment at a position and lattice translation follows from
// them by Term_Moment.
// Uses: library/spacegroups (operator texts, the lattice's centrings),
// library/kvectors (Check_K_Equal_Minus_K), scene_frame.h.
#pragma once
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "viewer3d/elements.h"
#include "viewer3d/vectors.h"

namespace qv::viewer3d {

using Complex3 = std::array<std::complex<float>, 3>;

struct Magnetic_Model {
  char Mag_Lattice = 'P';
  std::vector<Vec3> K_Vectors;  // components along the reciprocal axes
  std::vector<std::string> Mag_Symm_Ops;                 // nsym texts "x,y+1/2,-z"
  std::vector<std::vector<std::string>> Mag_MSym_Ops;    // [s][m]: "u,-v,w,0.0"
  int nset = 0;                                          // magnetic parts an operator
};
inline thread_local std::optional<Magnetic_Model> Mag_Model;

struct Scene_Moment {
  int K_Index = 1;
  int MSym_Index = 1;
  Vec3 Rk{0, 0, 0}, Ik{0, 0, 0};  // along unit vectors of a, b, c
  float Phase = 0;                // units of 2 pi
  std::vector<Complex3> Fourier_Coeffs;  // one per generated position
  Rgba Colour{0, 0, 0, 1};
};

struct Scene_Magnetic_Atom {
  runtime::Fixed_Text<10> Label;
  runtime::Fixed_Text<2> Species;
  Vec3 Position{0, 0, 0};  // reduced into [0, 1)
  std::vector<Vec3> Equiv_Positions;
  std::vector<Scene_Moment> Moments;
  bool NoDisplay = false;
  bool Group = false;
  bool Envelope = false;
  Rgba Envelope_Colour{0.4f, 0.4f, 0.0f, 0.5f};
  bool Edge = false;
  Rgba Edge_Colour{0.0f, 0.4f, 0.0f, 1.0f};
  float Radius = 1.0f;
  float Scale = 1.0f;
  unsigned List_Id = 0;  // first of the atom's block of lists
  int List_Count = 1;
  bool Stale = true;
};

// One term as the reader hands it over.
struct Moment_Term {
  int K_Index = 1;
  int MSym_Index = 1;
  Vec3 Rk{0, 0, 0}, Ik{0, 0, 0};
  float Phase = 0;
  Rgba Colour{0, 0, 0, 1};
};
struct Magnetic_Atom_Options {
  bool envelope = false;
  std::optional<Rgba> envelope_colour;
  bool edge = false;
  std::optional<Rgba> edge_colour;
  std::optional<float> radius;
};

const std::vector<Scene_Magnetic_Atom>& Scene_Magnetic_Atoms();

void Set_Magnetic_Model(char lattice, const std::vector<Vec3>& k_vectors, const std::vector<std::string>& symm,
                        const std::vector<std::vector<std::string>>& msym, int nset);
void Clear_Magnetic_Model();
void Append_K_Vector(const Vec3& k);
// Nothing for n outside 1 .. nk.
void Remove_K_Vector(int n);
void Replace_K_Vector(int n, const Vec3& k);

// Needs the model in place (nothing is added without one).
void Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3& position,
                       const std::vector<Moment_Term>& terms, float scale, bool no_display, bool group,
                       const Magnetic_Atom_Options& options = {});
void Delete_Magnetic_Atom(int n);
void Clear_Magnetic_Atoms();
void Rebuild_Magnetic_List();
void Set_Magnetic_NoDisplay(bool hide);
void Recompile_All_Magnetic();
// Compiles the atoms whose lists wait (every atom with `all`) and the
// master list when an atom got its first lists.
void Compile_Magnetic_Lists(bool all);
void Ensure_Scene_Box();
unsigned Magnetic_Master_List();

// The moment of term j (0-based) at generated position p (0-based) and
// lattice translation T, in components along a, b, c:
// Re(C_j(p) exp(-2 pi i (k_j . T + Phase_j))) with the current vectors. A
// term whose vector or magnetic part is not in the model contributes zero.
Vec3 Term_Moment(const Scene_Magnetic_Atom& atom, int j, int p, const Vec3& T);
// The sum over the terms.
Vec3 Total_Moment(const Scene_Magnetic_Atom& atom, int p, const Vec3& T);
// True when the term's indices name a vector and a magnetic part of the model.
bool Term_In_Model(const Scene_Moment& m);

void Reset_Magnetic_Lists();

}  // namespace qv::viewer3d
