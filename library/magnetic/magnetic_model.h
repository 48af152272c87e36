// The magnetic-structure model: a reduced set of crystallographic operators
// with one or more magnetic matrices each (the magnetic sets), or
// irreducible representations with their basis functions, the propagation
// vectors, the lattice centring and the behaviour of the inversion; the
// magnetic domains of a structure; the model built from a magnetic space
// group; and the form-factor code of a magnetic ion.
// Uses: the magnetic record (its operator element), the symmetry records,
// the transformation texts of the text module.
#pragma once
#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "library/magnetic/magnetic.h"

namespace qv::magnetic {

constexpr int Max_Model_Irreps = 4;
constexpr int Max_Model_Sets = 8;           // magnetic matrices per operator
constexpr int Max_Model_Kvectors = 12;
constexpr int Max_Model_Centrings = 4;
constexpr int Max_Model_Operators = 48;     // operators that carry basis functions
constexpr int Max_Basis_Functions = 12;
constexpr int Max_Domains = 24;

// Basis function i (1..12) of representation r (1..4) for operator o
// (1..48): three complex components.
struct Basis_Function_Table {
  std::vector<math3d::Vector3<std::complex<float>>> cells =
      std::vector<math3d::Vector3<std::complex<float>>>(Max_Basis_Functions * Max_Model_Operators * Max_Model_Irreps);
  math3d::Vector3<std::complex<float>>& operator()(int i, int o, int r) { return cells[index(i, o, r)]; }
  const math3d::Vector3<std::complex<float>>& operator()(int i, int o, int r) const { return cells[index(i, o, r)]; }
  void clear() { cells.assign(cells.size(), {}); }

 private:
  static std::size_t index(int i, int o, int r) {
    return static_cast<std::size_t>(((r - 1) * Max_Model_Operators + (o - 1)) * Max_Basis_Functions + (i - 1));
  }
};

struct Magnetic_Model_Type {
  runtime::Fixed_Text<31> Model_Name;
  // "Spherical_Frame" when the Fourier coefficients were given in spherical
  // components (they are then held in crystal components as well).
  runtime::Fixed_Text<15> Moment_Frame;
  runtime::Fixed_Text<15> BNS_Number;
  runtime::Fixed_Text<15> OG_Number;
  runtime::Fixed_Text<34> BNS_Symbol;
  runtime::Fixed_Text<34> OG_Symbol;
  int Group_Type = 0;
  int Parent_Number = 0;
  runtime::Fixed_Text<20> Parent_Symbol;
  runtime::Fixed_Text<1> Lattice_Symbol;  // selects the centring vectors
  int Irrep_Count = 0;  // above 0: basis functions instead of magnetic matrices
  // Descriptors of the representations, declared for the callers that fill
  // them; nothing here sets them beyond the reset.
  std::array<int, Max_Model_Irreps> Irrep_Dimension{};
  std::array<int, Max_Model_Irreps> Small_Irrep_Dimension{};
  std::array<int, Max_Model_Irreps> Irrep_Modes_Number{};
  std::array<runtime::Fixed_Text<15>, Max_Model_Irreps> Irrep_Id;
  std::array<runtime::Fixed_Text<20>, Max_Model_Irreps> Irrep_Direction;
  std::array<runtime::Fixed_Text<20>, Max_Model_Irreps> Irrep_Action;
  int Magnetic_Set_Count = 0;
  // 0: centric, the centre off the origin; 1 acentric; 2 centric at the origin.
  int Centre_Code = 0;
  // 1: the inversion reverses the moments; 2: it keeps them.
  int Magnetic_Centre_Code = 0;
  int Propagation_Vector_Count = 0;
  std::array<math3d::Vector3<float>, Max_Model_Kvectors> Propagation_Vectors{};
  int Centring_Count = 0;  // the null vector counted
  std::array<math3d::Vector3<float>, Max_Model_Centrings> Centring_Vectors{};
  int Reduced_Count = 0;  // operators given
  int Multiplicity = 0;
  // Per representation; negative: the basis functions are complex.
  std::array<int, Max_Model_Irreps> Basis_Function_Count{};
  // [r - 1][i - 1]: 0 real coefficient of basis function i, 1 imaginary.
  std::array<std::array<int, Max_Basis_Functions>, Max_Model_Irreps> Coefficient_Kind{};
  Basis_Function_Table Basis_Functions;
  std::vector<runtime::Fixed_Text<40>> Operator_Text;
  std::vector<symmetry::Symmetry_Operator_Type> Operators;
  // [operator - 1][set - 1]: "u,v,w, phase" and its matrix with Phase, the
  // phase of the operator in fractions of a turn.
  std::vector<std::vector<runtime::Fixed_Text<40>>> Moment_Operator_Text;
  std::vector<std::vector<Magnetic_Operator_Type>> Magnetic_Operators;
};

// The magnetic domains of a structure, room for 24.
struct Magnetic_Domain_Set_Type {
  int Domain_Count = 0;
  bool Chirality = false;  // two populations and labels per domain
  bool Translated = false;
  bool Twin = false;
  std::array<math3d::Matrix3<int>, Max_Domains> Domain_Matrices{};
  std::array<math3d::Vector3<float>, Max_Domains> Domain_Translations{};
  std::array<std::array<float, 2>, Max_Domains> Populations{};
  // The refinement's view of each population: its code, multiplier and
  // standard deviation.
  std::array<std::array<int, 2>, Max_Domains> Population_Codes{};
  std::array<std::array<float, 2>, Max_Domains> Population_Multipliers{};
  std::array<std::array<float, 2>, Max_Domains> Population_Sigmas{};
  std::array<std::array<runtime::Fixed_Text<10>, 2>, Max_Domains> Domain_Labels;
};

// The model's defaults: Model_Name "Unnamed Model", Moment_Frame
// "Crystal_Frame", Lattice_Symbol "P", Centre_Code, Magnetic_Centre_Code and
// Centring_Count 1, every other number, vector and basis function 0 and
// every other text blank. The four operator arrays are left exactly as they
// are.
void Reset_Magnetic_Model(Magnetic_Model_Type& model);

// A model in the type's initial state (no arrays) with its defaults.
void Clear_Magnetic_Model(Magnetic_Model_Type& model);

// The group spelled out operator by operator: one magnetic matrix per
// operator, one null propagation vector, no centrings, no inversion to add.
// `mode` (any case) "MC" describes it in the magnetic cell (Model_Name
// "Using the magnetic cell", Lattice_Symbol "P"); "CC" in the crystal cell
// of the parent (Model_Name "Using the crystal cell and k-ve", the first
// letter of Parent_Symbol), which needs the parent (a number or symbol) and
// a Transform_From_Parent that reads. Operator_Text gets the group's
// operator texts. With Mxmymz_Notation the moment texts mx,-my,mz become
// "u,-v,w, 0.0"; otherwise they are copied. Any other mode leaves the model
// cleared and says nothing. Refusals (model cleared, Magnetic_Error_State
// set; the state is not cleared first):
//   " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!"
//   " This option is available only if the parent group and the transformation has ben provided! Use mode MC!"
void Set_Model_From_Magnetic_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                   Magnetic_Model_Type& model);

// The code under which the magnetic form-factor tables list an ion: "J",
// the first two characters and the charge for the rare earths (any of ce,
// pr, nd, sm, eu, gd, tb, dy, ho, er, tm, yb anywhere in the first six
// characters; charge 3 when none is written), "M", the label and the charge
// for the others (charge 2 when no "+" is written, 3 when the digit before
// it does not read), upper case: Ce3+ JCE3, Fe3+ MFE3, Fe MFE2, Sm JSM3. A
// charge of 10 or more shows as "*" in its one-digit field.
std::string Get_Magnetic_Form_Label(std::string_view label);

}  // namespace qv::magnetic
