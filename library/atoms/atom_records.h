// Atom records and atom lists: the library's common description of the atoms
// of a structure (Atom_Site_Type), the magnetic atom (Magnetic_Atom_Type) and
// their lists, with defaults, allocation, copy and release, the species-pair
// labels of the distance routines, and the atoms module's error state.
// Uses: the shared error state, fixed-length text, the 3-D vector types.
//
// An empty std::vector stands for an atom array that is not allocated.
// N_Atoms is the count callers loop over and need not equal the array size:
// every routine of this module reads at most min(N_Atoms, size) records.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::atoms {

// Set by the routines that write into caller-allocated sets and lists (too
// small) and by the binary reader; cleared only by Reset_Atoms_Error.
inline thread_local lib::Module_Error_State Atoms_Error_State;
void Reset_Atoms_Error();

using Vector3 = math3d::Vector3<float>;
using Int3 = std::array<int, 3>;
using Tensor6 = std::array<float, 6>;   // 11, 22, 33, 12, 13, 23
using Int6 = std::array<int, 6>;

constexpr int Max_Free_Vars = 25;

// One atom; fields in the order of the record (and of its binary form).
struct Atom_Site_Type {
  runtime::Fixed_Text<20> Label;
  runtime::Fixed_Text<2> Chem_Symbol;
  runtime::Fixed_Text<4> Species;          // may carry a charge: "Fe3+"
  runtime::Fixed_Text<1> Wyckoff = ".";
  bool Active = true;
  int Z = 0;
  int Mult = 0;                            // distinct images in the cell
  Vector3 X{};                             // fractional
  Vector3 X_Sigma{};
  Vector3 X_Mult{};
  Int3 X_Code{};
  float Occ = 0.0f;
  float Occ_Sigma = 0.0f;
  float Occ_Mult = 0.0f;
  int Occ_Code = 0;
  float Biso = 0.0f;                       // square angstroms
  float Biso_Sigma = 0.0f;
  float Biso_Mult = 0.0f;
  int Biso_Code = 0;
  runtime::Fixed_Text<4> U_Type = "none";  // "u_ij", "b_ij", "beta" or "none"
  runtime::Fixed_Text<5> Thermal_Type = "isotr";  // "isotr" or "aniso"
  Tensor6 U{};
  Tensor6 U_Sigma{};
  float U_Equiv = 0.0f;
  Tensor6 U_Mult{};
  Int6 U_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  std::array<int, 5> Index{};
  int N_Free = 0;
  std::array<float, Max_Free_Vars> Free_Var{};
  std::array<float, Max_Free_Vars> Free_Mult{};
  std::array<int, Max_Free_Vars> Free_Code{};
  runtime::Fixed_Text<40> Info = "None";
};

struct Atom_Site_List_Type {
  int N_Atoms = 0;
  std::vector<Atom_Site_Type> Atoms;  // Atoms[i - 1] is atom i
};

constexpr int Max_Coef_Sets = 12;

// The Max_Coef_Sets entries of one coefficient field of a magnetic atom,
// indexed like a std::array of that size and all zero by default. The storage
// is made on the first access that may write (a non-const operator[], begin
// or end); until then the field holds only a null pointer and reads give the
// zero entries. Most atoms use one set or none, and a list of thousands of
// records then stays small enough to be made and freed cheaply. Entries keep
// their addresses once the storage exists. Copies are deep.
template <class T>
class Coef_Sets {
 public:
  using Entries = std::array<T, Max_Coef_Sets>;
  using value_type = T;
  using size_type = std::size_t;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  Coef_Sets() = default;
  Coef_Sets(const Coef_Sets& o) : held_(o.held_ ? std::make_unique<Entries>(*o.held_) : nullptr) {}
  Coef_Sets(Coef_Sets&&) noexcept = default;
  Coef_Sets& operator=(const Coef_Sets& o) {
    if (this == &o) return *this;
    if (!o.held_) {
      held_.reset();
    } else if (held_) {
      *held_ = *o.held_;
    } else {
      held_ = std::make_unique<Entries>(*o.held_);
    }
    return *this;
  }
  Coef_Sets& operator=(Coef_Sets&&) noexcept = default;
  ~Coef_Sets() = default;

  T& operator[](size_type i) { return entries()[i]; }
  const T& operator[](size_type i) const { return view()[i]; }
  iterator begin() { return entries().begin(); }
  iterator end() { return entries().end(); }
  const_iterator begin() const { return view().begin(); }
  const_iterator end() const { return view().end(); }
  static constexpr size_type size() { return Max_Coef_Sets; }

  // The entries for writing (made, all zero, when not yet held).
  Entries& entries() {
    if (!held_) held_ = std::make_unique<Entries>();
    return *held_;
  }
  // The entries for reading, without making them.
  const Entries& view() const { return held_ ? *held_ : zeros(); }
  // Whether the storage has been made (the entries may still all be zero).
  bool held() const { return held_ != nullptr; }

  friend bool operator==(const Coef_Sets& a, const Coef_Sets& b) { return a.view() == b.view(); }
  friend bool operator==(const Coef_Sets& a, const Entries& b) { return a.view() == b; }

 private:
  static const Entries& zeros() {
    static const Entries z{};
    return z;
  }
  std::unique_ptr<Entries> held_;
};

using Set_Vectors = Coef_Sets<Vector3>;                          // (3, 12)
using Set_Codes = Coef_Sets<Int3>;
using Set_Values = Coef_Sets<float>;                             // (12)
using Set_Basis = Coef_Sets<std::array<float, Max_Coef_Sets>>;   // (12, 12)
using Set_Basis_Codes = Coef_Sets<std::array<int, Max_Coef_Sets>>;

// One magnetic atom: fields 1 to 34 of Atom_Site_Type (a 10-character label,
// Mult 1 and a blank Info by default), then the Fourier coefficients of the
// moment and a local susceptibility. The companions beside Rk, Ik, Mphask
// and Coef_BasF belong to the magnetic-structure code that sets them. The
// coefficient fields are Coef_Sets: twelve entries each, storage made when
// first written.
struct Magnetic_Atom_Type {
  runtime::Fixed_Text<10> Label;
  runtime::Fixed_Text<2> Chem_Symbol;
  runtime::Fixed_Text<4> Species;
  runtime::Fixed_Text<1> Wyckoff = ".";
  bool Active = true;
  int Z = 0;
  int Mult = 1;
  Vector3 X{};
  Vector3 X_Sigma{};
  Vector3 X_Mult{};
  Int3 X_Code{};
  float Occ = 0.0f;
  float Occ_Sigma = 0.0f;
  float Occ_Mult = 0.0f;
  int Occ_Code = 0;
  float Biso = 0.0f;
  float Biso_Sigma = 0.0f;
  float Biso_Mult = 0.0f;
  int Biso_Code = 0;
  runtime::Fixed_Text<4> U_Type = "none";
  runtime::Fixed_Text<5> Thermal_Type = "isotr";
  Tensor6 U{};
  Tensor6 U_Sigma{};
  float U_Equiv = 0.0f;
  Tensor6 U_Mult{};
  Int6 U_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  std::array<int, 5> Index{};
  int N_Free = 0;
  std::array<float, Max_Free_Vars> Free_Var{};
  std::array<float, Max_Free_Vars> Free_Mult{};
  std::array<int, Max_Free_Vars> Free_Code{};
  runtime::Fixed_Text<40> Info;
  // The magnetic part.
  int N_Coef_Sets = 0;                     // at most Max_Coef_Sets
  std::array<int, Max_Coef_Sets> Imat{};   // magnetic matrix (or irrep) of each set
  Set_Vectors Rk{};                        // real parts of the Fourier coefficients
  Set_Vectors Rk_Std{};
  Set_Vectors Rk_Spher{};
  Set_Vectors Rk_Spher_Std{};
  Set_Vectors Rk_Mult{};
  Set_Codes Rk_Code{};
  Set_Vectors Ik{};                        // imaginary parts
  Set_Vectors Ik_Std{};
  Set_Vectors Ik_Spher{};
  Set_Vectors Ik_Spher_Std{};
  Set_Vectors Ik_Mult{};
  Set_Codes Ik_Code{};
  Set_Values Mphask{};                     // phase in turns: exp(-2 pi i Mphask)
  Set_Values Mphask_Std{};
  Set_Values Mphask_Mult{};
  Coef_Sets<int> Mphask_Code{};
  Set_Basis Coef_BasF{};                   // Coef_BasF[set - 1][k - 1]
  Set_Basis Coef_BasF_Std{};
  Set_Basis Coef_BasF_Mult{};
  Set_Basis_Codes Coef_BasF_Code{};
  runtime::Fixed_Text<5> Chi_Type = "none";  // "none", "isotr" or "aniso"
  Tensor6 Chi{};
  std::array<float, 19> Chi_Tail{};        // further susceptibility data
};

struct Magnetic_Atom_List_Type {
  int N_Atoms = 0;
  bool Field_Induced = false;
  float Field_Tesla = 0.0f;
  Vector3 Field_Direction{0.0f, 0.0f, 1.0f};  // crystal axes
  std::vector<Magnetic_Atom_Type> Atoms;
};

// The records an atom loop may read: min(N_Atoms, size), never negative.
inline int atom_count(const Atom_Site_List_Type& list) {
  const int n = static_cast<int>(list.Atoms.size());
  return list.N_Atoms < 0 ? 0 : (list.N_Atoms < n ? list.N_Atoms : n);
}

void Init_Atom_Record(Atom_Site_Type& atom);
void Init_MagAtom_Record(Magnetic_Atom_Type& atom);

// N_Atoms := n (a negative n too) and room for max(n, 0) default records;
// what the list held is discarded. ierr 0 (or -1 when the room cannot be had,
// N_Atoms then 0).
void Allocate_Atom_List(int n, Atom_Site_List_Type& list, int* ierr = nullptr);
void Allocate_MagAtom_List(int n, Magnetic_Atom_List_Type& list, const float* field_tesla = nullptr,
                           const Vector3* field_direction = nullptr);
// dest becomes an independent copy of the first N_Atoms records of src (all
// fields); records src does not hold are left at their defaults.
void Duplicate_Atom_List(const Atom_Site_List_Type& src, Atom_Site_List_Type& dest);
// Release the array; N_Atoms and the other fields stay.
void Free_Atom_List(Atom_Site_List_Type& list);
void Free_MagAtom_List(Magnetic_Atom_List_Type& list);

// Species pair, 8 characters: the name of each label (the part before its
// first underscore, or its first four characters when it has none), each cut
// to four characters and blank-padded.
runtime::Fixed_Text<8> Get_Label_Pair(std::string_view label1, std::string_view label2);
// False when either label has no underscore. Otherwise true when the names of
// the two labels (before their first underscores, compared over their
// lengths, at most four characters) begin the pair's two names, in either
// order. A pair made by Get_Label_Pair from two labels matches them.
bool Test_Label_Pair(std::string_view label1, std::string_view label2, std::string_view pair);

}  // namespace qv::atoms
