// The magnetic library: magnetic space groups. So far the part of the
// magnetic space-group record that the reflection routines and the group
// listing read; the rest of the record, its builders and the module's error
// state join it later, in this same record. The magnetic-group database
// (magnetic_database.h) comes with it.
// Uses: the symmetry records (operators), fixed-length text.
#pragma once
#include <vector>

#include "library/magnetic/magnetic_database.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::magnetic {

// What one operator of a magnetic space group does to a magnetic moment.
struct Magnetic_Operator_Type {
  // For rotation R and time-inversion sign theta: theta det(R) R, the image
  // of an axial vector in crystal components. Stored by columns.
  math3d::Matrix3<int> Rotation;
  float Phase = 0.0f;  // the time-inversion sign, +1 or -1
};

// A magnetic (Shubnikov) space group. An empty std::vector stands for an
// array that is not allocated; entry i - 1 holds element i.
struct Magnetic_Space_Group_Type {
  int Shubnikov_Number = 0;             // 1..1651 in database order; 0 when not from the database
  runtime::Fixed_Text<15> BNS_Number;   // "62.441"
  runtime::Fixed_Text<15> OG_Number;    // "62.1.503"
  runtime::Fixed_Text<34> BNS_Symbol;
  runtime::Fixed_Text<34> OG_Symbol;
  runtime::Fixed_Text<34> Point_Group;  // the magnetic point group (magnetic CIF only)
  // 1: no operator carries time inversion; 2: time inversion alone is one
  // (grey group); 3: some operators carry it, no anti-centring; 4: there are
  // anti-centring translations; 0: not determined.
  int Group_Type = 0;
  int Parent_Number = 0;                // IT number of the parent space group
  runtime::Fixed_Text<20> Parent_Symbol;
  // Settings as "a,b,c;0,0,0": the new basis vectors, then the origin.
  runtime::Fixed_Text<40> Transform_From_Parent;
  runtime::Fixed_Text<40> Transform_To_Standard;
  runtime::Fixed_Text<40> Transform_From_Standard;
  runtime::Fixed_Text<12> Crystal_System;  // "Orthorhombic"
  runtime::Fixed_Text<3> Lattice_Letter;   // of the BNS symbol
  runtime::Fixed_Text<4> Lattice_Symbol;   // one letter, then blanks
  int Centring_Count = 0;      // lattice centring vectors, the null vector counted
  int Anticentring_Count = 0;  // translations that come with time inversion
  // Fractions of the cell; vector 1 is (0,0,0).
  std::vector<math3d::Vector3<float>> Centring_Vectors;
  std::vector<math3d::Vector3<float>> Anticentring_Vectors;
  runtime::Fixed_Text<80> Centre_Text;  // the centrosymmetry in words
  // 2: an inversion without time inversion at the origin. 0 and 1 tell
  // acentric groups and groups with the centre off the origin apart, by the
  // builder: the database route and its setting change give 0 acentric, 1
  // off the origin; the control-file loader and the magnetic-CIF completion
  // give 1 acentric (and the completion 0 off the origin).
  int Centre_Code = 0;
  math3d::Vector3<float> Centre_Point{};  // the inversion centre when off the origin
  int Reduced_Count = 0;  // operators before the expansion by inversion and (anti-)centring
  int Multiplicity = 0;   // all operators: the size of the arrays below
  std::vector<runtime::Fixed_Text<40>> Operator_Text;  // "x,y,z" form, entry i describes Operators entry i
  std::vector<symmetry::Symmetry_Operator_Type> Operators;
  std::vector<Magnetic_Operator_Type> Magnetic_Operators;  // entry i belongs to Operators entry i
};

}  // namespace magnetic
