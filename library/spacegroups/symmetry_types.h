// The records of crystallographic symmetry: one operator, one space group
// with its special positions, and the module switch for hexagonal axes.
// Uses: the 3-D vector module (3x3 matrices, 3-vectors), fixed-length text.
//
// Plain data with value semantics: a copy is a deep copy, and assigning a
// default-constructed record (group = SpaceGroup_Type{}) frees the arrays
// and resets every field to its default. Reals are single precision.
#pragma once
#include <array>
#include <vector>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// x' = Rotation x + Translation. Rotation(i, j) is row i, column j, in the
// basis of the cell (entries -1, 0, 1 for every tabulated group);
// Translation in fractions of the cell edges.
struct Symmetry_Operator_Type {
  math3d::Matrix3<int> Rotation;
  math3d::Vector3<float> Translation{};
  friend bool operator==(const Symmetry_Operator_Type&, const Symmetry_Operator_Type&) = default;
};

constexpr int Max_Wyckoff_Orbits = 26;
constexpr int Max_Orbit_Positions = 48;
constexpr int Position_Text_Length = 40;
constexpr int Op_Text_Length = 50;

// Text of 40 NUL characters: the default of the position texts, which the
// binary form of a group carries as they are.
inline runtime::Fixed_Text<Position_Text_Length> nul_position_text() {
  runtime::Fixed_Text<Position_Text_Length> t;
  t.fill('\0');
  return t;
}

// One special orbit.
struct Wyckoff_Orbit_Type {
  int Multiplicity = 0;   // Num_Lattice_Points x Num_Positions
  int Num_Positions = 0;  // positions listed, centring translations excluded (<= 48)
  runtime::Fixed_Text<Position_Text_Length> Representative = nul_position_text();  // not filled here
  // Coordinate triplets such as "x,1/4,z"; entries 1..Num_Positions in use.
  std::array<runtime::Fixed_Text<Position_Text_Length>, Max_Orbit_Positions> Positions = [] {
    std::array<runtime::Fixed_Text<Position_Text_Length>, Max_Orbit_Positions> p;
    p.fill(nul_position_text());
    return p;
  }();
};

// The special positions of a group: orbits 1..Num_Orbits (0..26) in use.
struct Wyckoff_Info_Type {
  int Num_Orbits = 0;
  std::array<Wyckoff_Orbit_Type, Max_Wyckoff_Orbits> Orbits;
};

// One space group, fields in the order of its binary form. An empty
// std::vector stands for an array that is not allocated.
struct SpaceGroup_Type {
  int Number = 0;                               // IT number 1..230; 0 when not known
  runtime::Fixed_Text<20> HM_Symbol;
  runtime::Fixed_Text<16> Hall_Symbol;
  runtime::Fixed_Text<90> Generalized_Hall;
  runtime::Fixed_Text<12> Crystal_System;       // an entry of Crystal_System_Names
  runtime::Fixed_Text<5> Laue_Class;
  runtime::Fixed_Text<5> Point_Group;
  runtime::Fixed_Text<5> Setting_Choice;
  runtime::Fixed_Text<90> Setting_Type;
  bool Hexagonal_Axes = false;
  runtime::Fixed_Text<1> Bravais_Letter;        // P, A, B, C, I, R, F or Z
  runtime::Fixed_Text<2> Lattice_Symbol;        // family and lattice letter: "mC", "hR"
  int Num_Lattice_Points = 0;                   // the null vector included
  // Num_Lattice_Points vectors, the null vector first.
  std::vector<math3d::Vector3<float>> Centring_Vectors;
  runtime::Fixed_Text<51> Bravais_Text;
  runtime::Fixed_Text<80> Centre_Text;
  int Centrosymmetry = 0;  // 0 centric, -1 away from the origin; 1 acentric; 2 centric, -1 at the origin
  math3d::Vector3<float> Centre_Coord{};        // the inversion centre, for code 0
  int Num_Reduced_Ops = 0;
  int Multiplicity = 0;                         // operators held in Ops
  int Num_Generators = 0;
  std::vector<Symmetry_Operator_Type> Ops;      // Multiplicity operators, identity first
  std::vector<runtime::Fixed_Text<Op_Text_Length>> Op_Texts;  // Op_Texts[i] describes Ops[i]
  Wyckoff_Info_Type Wyckoff;
  // Asym_Unit[0] holds the lower limits of x, y, z, Asym_Unit[1] the upper
  // ones, in fractions of the cell (the (3, 2) array column by column).
  float Asym_Unit[2][3] = {};
};

// Tells the table-based text and symbol routines to use the hexagonal-axes
// rotation table instead of the cubic one. Set by Set_SpaceGroup to the
// Hexagonal_Axes of each group it builds; programs may set it directly.
inline thread_local bool Symmetry_Hexagonal_Axes = false;

}  // namespace symmetry
