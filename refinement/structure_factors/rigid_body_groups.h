// Rigid-body groups of a rigid-body phase (Jbt 4): how groups are read from
// the atom labels, the group table shared by the expansion, the kernel and
// the listings, the expansion of groups into atom positions (standard,
// satellite, three-point, molecule and TLS groups), centres of mass, the TLS
// blocks among the phase parameters and the free-atom ADP conversion.
// Uses: the run tables (atoms, phases, phase parameters, the phase
// matrices), the run messages and stop box, the 3-D algebra of the math
// library and the rotations of the geometry library.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::structure_factors {

constexpr int Max_Rigid_Groups = 90;    // in the whole job
constexpr int Max_Group_Atoms = 830;    // atoms of one rigid-body phase
constexpr int TLS_Param_Base = 97;      // the first TLS block starts after this phase parameter
constexpr int TLS_Param_Last = 1800;    // the last phase parameter a TLS block may use
constexpr int TLS_Values = 21;
constexpr int Listing_Unit = 7;        // the run's .out listing
constexpr int Summary_Unit = 8;        // the run's .sum listing
constexpr int Orientation_Unit = 139;  // + phase: the phase's .ort file

using Vec3f = math3d::Vector3<float>;
using Mat3f = math3d::Matrix3<float>;

// One group of the job (numbered 1..90 over the job's rigid-body phases).
struct Rigid_Body_Group {
  runtime::Fixed_Text<2> Element;  // the element part of its labels
  int Option = 0;                  // signed, 1..5 in magnitude
  int Code = 0;                    // IPG, or the main-group number of a satellite
  int Phase = 0;                   // the phase the group belongs to
  int First_Atom = 0;              // absolute atom number of its first atom
  // Satellite: main group, reference atoms (absolute numbers, 0 = none) and
  // their fractional positions at the expansion.
  int Main_Group = 0, Ref_Atom1 = 0, Ref_Atom2 = 0;
  Vec3f Ref_Pos1{}, Ref_Pos2{};
  float Theta = 0, Phi = 0, Chi = 0;  // radians
  Vec3f Centre{};                     // fractional
  Mat3f Rot_ThetaPhi, Rot_Chi, Rot_Full, dRot_dTheta, dRot_dPhi, dRot_dChi;
  // Centre of mass: sum of masses and the mass-weighted mean Cartesian offset
  // from the group centre.
  float Mass_Sum = 0;
  Vec3f Mass_Centre{};
  // TLS: flag, tensors (T11 T22 T33 T12 T13 T23; L likewise; S11 S22 S33 S12
  // S13 S23 S21 S31 S32) and the phase parameter of the block's first value.
  int TLS = 0;
  std::array<float, 6> T{}, L{};
  std::array<float, 9> S{};
  int TLS_First_Param = 0;
};

struct Rigid_Body_Tables_Type {
  std::array<Rigid_Body_Group, Max_Rigid_Groups + 1> Group{};
  // Per atom of the job.
  std::array<runtime::Fixed_Text<2>, tables::Max_Atoms + 1> Label_Element{};
  std::array<int, tables::Max_Atoms + 1> Label_Number{};
  std::array<int, tables::Max_Atoms + 1> Atom_Group{};  // its group, 0 for a free atom
  std::array<Vec3f, tables::Max_Atoms + 1> Rgb_Spher{};  // r, theta, phi (radians)
  std::array<Vec3f, tables::Max_Atoms + 1> Rgb_Cart{};   // offset from the group centre (free: position)
  // Mass share of an atom in the centre of mass of its collecting group (0
  // when that group has no IPG 1), for the derivatives of TLS positions.
  std::array<float, tables::Max_Atoms + 1> Mass_Share{};
  // Per phase: the groups of the lower-numbered rigid-body phases and the
  // group count reached after the phase; its molecule groups.
  std::array<int, tables::Max_Phases + 1> Groups_Before{}, Groups_After{};
  std::array<int, tables::Max_Phases + 1> Phase_N_Molecules{};
  // Molecule register over the job.
  std::array<int, Max_Rigid_Groups + 1> Mol_First_Atom{}, Mol_N_Atoms{};
  int Mol_Count = 0;
  // Expansion state: the cycle of the last clearing and the per-phase flags.
  int Expansion_Cycle = -1;
  // Counts the expansions run, so that what the kernel keeps of the
  // expanded atoms between reflections is known to be current.
  long Expansion_Generation = 0;
  std::array<bool, tables::Max_Phases + 1> Expanded{};
  bool Banner_Written = false;
  // The orientation records are written once in the program's life, at the
  // first structure factor of a rigid-body phase.
  bool Orientation_Written = false;
};

inline thread_local Rigid_Body_Tables_Type Rigid_Body_Tables;
// The Z-matrix record of each molecule group of the job.
inline thread_local std::array<phase_molecules::Phase_Molecule_Type, Max_Rigid_Groups + 1> Phase_Molecules;
// Derivatives of the molecule-frame positions of a molecule group's atoms
// with respect to the internal coordinates (P9 distance, P10 bond angle,
// P11 torsion, angles in radians) of atom J, filled at each expansion for
// the refined slots only: Internal[J][c][b] is dv/dq_c of atom J + b, from J
// to the group's last atom (empty when the slot is not refined).
struct Molecule_Jacobian_Type {
  std::array<std::array<std::vector<Vec3f>, 3>, tables::Max_Atoms + 1> Internal{};
};
inline thread_local Molecule_Jacobian_Type Molecule_Jacobians;

// Clears the tables (a new job in the same process); the banner and the
// orientation-records flags stay.
void Reset_Rigid_Body_Tables();

// Cuts a label at its first decimal digit: the characters before it (at most
// two, blank-padded) and the rest read as a whole number. A label without a
// digit gives its first two characters and 0. Returns false when the part
// from the digit on is not a whole number (C1A, O2'), number then 0.
bool Split_Atom_Label(std::string_view label, runtime::Fixed_Text<2>& element, int& number);

// The mass of a two-character element symbol (made upper case in place);
// not_found set and mass untouched when the symbol has no entry.
void Atomic_Mass_Of_Species(runtime::Fixed_Text<2>& symbol, float& mass, bool& not_found);

// The six matrices of a group from its theta, phi, chi.
void Set_Group_Matrices(Rigid_Body_Group& g);

// Expands the groups of phase `phase` (its atoms are off+1..off+nat of the
// atom table), taking TLS blocks from the phase parameters of `pattern`:
// writes the positions of the group atoms back into the atom table and
// fills the group table. Stops the run (stop box) on the conditions of the
// group model. Flags the phase as expanded.
void Expand_Rigid_Body_Groups(int pattern, int phase, int nat, int off);

// The reduced expansion of the searches: groups from the labels, standard
// and satellite groups placed (a satellite's chi stays 0), molecule groups
// registered; no TLS blocks, three-point frames, centres of mass, listings
// or derivative matrices. Groups of options 3 and 5 keep their atoms'
// coordinates. Stops the run on the same conditions as the full expansion.
void Expand_Atom_Groups(int phase, int nat, int off);

// The name of the orientation file of `phase`: the file code, the phase in
// one digit (two for phases 10 to 16) and ".ort".
std::string Orientation_File_Name(int phase);

// Places the atoms of the molecule groups of `phase` from their Z-matrices
// (P9 distance, P10 bond angle, P11 torsion; P6 to P8 the references of
// the later atoms; the first atom's centre and angles), after the group
// expansion of the phase. A Z-matrix the conversion refuses stops the run.
void Expand_Molecule_Groups(int phase);

// The banner of the rigid-body option, to the text output and the listing.
void Write_Rigid_Body_Banner();
// After the first pass of an expansion: the phase header, the centres of
// mass of three-point groups, the group, atom, satellite and TLS lines of
// groups with a negative option, the lines of free atoms with a negative P6
// (none of them when |Cry| >= 2), and the conversion of free-atom Uij.
void List_Rigid_Body_Phase(int phase, int nat, int off);
// The eigen-analysis of 100 T and of L in square degrees of one group, to
// `out_unit`, and also to `sum_unit` when cycle equals ncy.
void Write_TL_Diagonalisation(const runtime::Fixed_Text<2>& element, const std::array<float, 6>& T,
                              const std::array<float, 6>& L, int group, int out_unit, int sum_unit, int cycle,
                              int ncy);

// For group atom `atom` (absolute): D(:, 1..3) = dv/d(theta, phi, chi) of its
// group, D(:, 4..6) = dv/dq of its three internal coordinates by its KIND
// (0 spherical, 1 Cartesian, 2 cylindrical), v its Cartesian offset.
// D[k] is column k + 1. `kept` holds the offset's derivatives by the internal
// coordinates in the group frame: made for a known KIND, and for another
// KIND those the caller kept from its last atom are used.
void Group_Position_Jacobian(int group, int atom, std::array<Vec3f, 6>& D, std::array<Vec3f, 3>& kept);

}  // namespace qv::structure_factors
