// The magnetic library: magnetic space groups. So far only the part of the
// magnetic space-group record that the reflection routines read; the rest of
// the record, its builders and the module's error state join it later, in
// this same record.
// Uses: the symmetry records (operators).
#pragma once
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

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
  // 1: no operator carries time inversion; 2: time inversion alone is one
  // (grey group); 3: some operators carry it, no anti-centring; 4: there are
  // anti-centring translations; 0: not determined.
  int Group_Type = 0;
  int Centring_Count = 0;      // lattice centring vectors, the null vector counted
  int Anticentring_Count = 0;  // translations that come with time inversion
  // Fractions of the cell; vector 1 is (0,0,0).
  std::vector<math3d::Vector3<float>> Centring_Vectors;
  std::vector<math3d::Vector3<float>> Anticentring_Vectors;
  int Reduced_Count = 0;  // operators before the expansion by inversion and (anti-)centring
  int Multiplicity = 0;   // all operators: the size of the two arrays below
  std::vector<symmetry::Symmetry_Operator_Type> Operators;
  std::vector<Magnetic_Operator_Type> Magnetic_Operators;  // entry i belongs to Operators entry i
};

}  // namespace magnetic
