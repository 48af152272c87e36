// The magnetic library: magnetic space groups. The magnetic space-group
// record, the module's error state and the record's small routines; its
// builders (from control-file lines, the database, a space group, and the
// change of setting) in magnetic_builders.h, the orbits and moment
// constraints in magnetic_orbits.h, the completion of a group read operator
// by operator (magnetic_cif_group.h), the magnetic-structure model
// (magnetic_model.h), Shubnikov groups from their symbols
// (shubnikov_group.h) and the magnetic-group database (magnetic_database.h)
// come with it.
// Uses: the symmetry records (operators), fixed-length text, the shared
// error state.
#pragma once
#include <complex>
#include <vector>

#include "library/core/module_error_state.h"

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
  bool Standard_Setting = false;  // given in the standard setting of the database
  bool Mxmymz_Notation = false;   // moment texts in mx,my,mz; false: u,v,w
  bool Magnetic_Cell = true;      // operators and translations refer to a magnetic cell
  bool Moment_Constraints = false;  // moment constraint lines came with the group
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
  int Multiplicity = 0;   // all operators: the size of the four operator arrays
  // What a magnetic CIF tells of propagation vectors and representations.
  int Propagation_Vector_Count = 0;
  int Irrep_Count = 0;
  std::vector<int> Irrep_Dimension;        // Irrep_Count entries
  std::vector<int> Small_Irrep_Dimension;  // 0: not given
  std::vector<int> Irrep_Modes_Number;     // 0: not given
  std::vector<runtime::Fixed_Text<15>> Irrep_Id;
  std::vector<runtime::Fixed_Text<20>> Irrep_Direction;
  std::vector<runtime::Fixed_Text<20>> Irrep_Action;
  std::vector<runtime::Fixed_Text<15>> Propagation_Vector_Label;  // Propagation_Vector_Count entries
  std::vector<math3d::Vector3<float>> Propagation_Vectors;        // reciprocal-lattice units
  std::vector<runtime::Fixed_Text<40>> Operator_Text;  // "x,y,z" form, entry i describes Operators entry i
  std::vector<symmetry::Symmetry_Operator_Type> Operators;
  std::vector<runtime::Fixed_Text<40>> Moment_Operator_Text;  // "u,v,w" or "mx,my,mz" form, by Mxmymz_Notation
  std::vector<Magnetic_Operator_Type> Magnetic_Operators;  // entry i belongs to Operators entry i
};

// The module's error state, shared by every routine of the magnetic library
// but the database loader (which has its own): a flag and a 150-character
// message. A routine that fails sets it and returns; it never stops the
// program.
inline thread_local lib::Module_Error_State Magnetic_Error_State;

// Flag false, message blank.
void Reset_Magnetic_Error();

// Sets the numbers Shubnikov_Number, Group_Type, Parent_Number,
// Multiplicity and Propagation_Vector_Count to 0, the texts BNS_Number,
// OG_Number, BNS_Symbol, OG_Symbol, Parent_Symbol, Transform_From_Parent and
// Transform_To_Standard to blanks, Standard_Setting, Magnetic_Cell and
// Moment_Constraints to false and Mxmymz_Notation to true. Touches nothing
// else: arrays and the other counts stay as they were.
void Reset_Magnetic_Space_Group(Magnetic_Space_Group_Type& group);

// Rotation . sk times exp(2 pi i Phase), Phase read as a fraction of a turn
// (the form the magnetic-structure models use: Phase 1 leaves the rotated
// vector as it is, 0.25 multiplies it by i).
math3d::Vector3<std::complex<float>> Apply_Magnetic_Operator(const Magnetic_Operator_Type& op,
                                                              const math3d::Vector3<std::complex<float>>& sk);

}  // namespace qv::magnetic

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_cif_group.h"
#include "library/magnetic/magnetic_model.h"
#include "library/magnetic/magnetic_orbits.h"
#include "library/magnetic/shubnikov_group.h"
