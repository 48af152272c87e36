// The run state of the representation-analysis program: the options, the
// space group and k, the group of operators with the matrices of its
// irreducible representations, the sites with their atoms, and the input
// file held as lines. One record, made once by the program and handed to
// every step, which reads and writes it by these names.
// Uses: the space-group and propagation-vector records, fixed-length text.
//
// Arrays are 1-based through their accessors; their bounds are the limits
// every step keeps: 250 sites, 48 atoms a site, 48 operators, 24 irreps and
// matrices of dimension 48.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::representation_analysis {

constexpr int Max_Sites = 250;
constexpr int Max_Site_Atoms = 48;
constexpr int Max_Ops = 48;
constexpr int Max_Irreps = 24;
constexpr int Max_Irrep_Dim = 48;
constexpr int Input_Line_Length = 2530;

// The units of the run: the input file while it is read, the listing
// (code.bsr), the control-file block file (code.zq) and the console.
constexpr int Input_Unit = 1;
constexpr int Listing_Unit = 2;
constexpr int Block_Unit = 4;
constexpr int Console_Unit = 6;
constexpr int Console_Input_Unit = 5;

// Matrices of the irreps, element (row, column) of irrep j for operator i,
// indexed (row, column, j, i) from 1 with bounds 48, 48, 24, 48. Held on the
// heap: the four bounds make 2.6 million elements.
class Irrep_Array {
 public:
  Irrep_Array() : v_(static_cast<std::size_t>(Max_Irrep_Dim) * Max_Irrep_Dim * Max_Irreps * Max_Ops, 0.0f) {}
  float& operator()(int row, int col, int irrep, int op) { return v_[index(row, col, irrep, op)]; }
  float operator()(int row, int col, int irrep, int op) const { return v_[index(row, col, irrep, op)]; }
  void clear() { std::fill(v_.begin(), v_.end(), 0.0f); }

 private:
  static std::size_t index(int row, int col, int irrep, int op) {
    assert(row >= 1 && row <= Max_Irrep_Dim && col >= 1 && col <= Max_Irrep_Dim);
    assert(irrep >= 1 && irrep <= Max_Irreps && op >= 1 && op <= Max_Ops);
    return static_cast<std::size_t>(row - 1) +
           Max_Irrep_Dim * (static_cast<std::size_t>(col - 1) +
                            Max_Irrep_Dim * (static_cast<std::size_t>(irrep - 1) +
                                             static_cast<std::size_t>(Max_Irreps) * (op - 1)));
  }
  std::vector<float> v_;
};

// A fixed table indexed from 1.
template <class T, int N>
struct Table_1 {
  std::array<T, N> v{};
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
};

// A table of atoms by (atom, site), 48 by 250, indexed from 1.
template <class T>
class Site_Table {
 public:
  Site_Table() : v_(static_cast<std::size_t>(Max_Site_Atoms) * Max_Sites) {}
  T& operator()(int atom, int site) { return v_[index(atom, site)]; }
  const T& operator()(int atom, int site) const { return v_[index(atom, site)]; }
  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

 private:
  static std::size_t index(int atom, int site) {
    assert(atom >= 1 && atom <= Max_Site_Atoms && site >= 1 && site <= Max_Sites);
    return static_cast<std::size_t>(atom - 1) + static_cast<std::size_t>(Max_Site_Atoms) * (site - 1);
  }
  std::vector<T> v_;
};

// One constant of the symbolic table: its phase in fractions of a turn, in
// [0, 1), and its symbol: a blank or "-" and a letter, " i" or "-i", or
// empty for a constant past the letters, which the table shows by its
// phase.
struct Phase_Constant {
  float phase = 0.0f;
  std::string symbol;
};

struct Irreps_Run_State {
  // ---- Files -------------------------------------------------------------
  // Names are kept at their full length.
  std::string file_code;
  std::string input_file;
  std::string listing_file;
  std::string block_file;

  // ---- Options -----------------------------------------------------------
  runtime::Fixed_Text<132> title;
  bool full_output = true;
  int polar_vectors = 1;     // 1 polar vectors (displacements), 0 axial (moments)
  bool basir_given = false;
  bool reduce_to_cell = false;  // BASIR with CEL: later ATOM sites are brought into the cell

  // ---- Space group and propagation vector ---------------------------------
  runtime::Fixed_Text<20> spg_symbol;
  runtime::Fixed_Text<120> spg_generators;
  bool spg_symbol_given = false;
  bool spg_generators_given = false;
  math3d::Vector3<float> kvec{};
  runtime::Fixed_Text<5> k_label;
  bool kvec_given = false;
  symmetry::SpaceGroup_Type SpG;
  kvectors::Propagation_Vector_Group_Type Gk;
  bool k_equiv_minus_k = false;
  char lattice_symbol = 'P';

  // ---- Operators and irreps ---------------------------------------------
  int n_ops = 0;
  int n_irreps = 0;
  Table_1<int, Max_Irreps> irrep_dim;
  Table_1<math3d::Matrix3<int>, Max_Ops> op_rot;
  Table_1<math3d::Vector3<float>, Max_Ops> op_trans;
  Table_1<runtime::Fixed_Text<10>, Max_Ops> op_name;
  Table_1<runtime::Fixed_Text<30>, Max_Ops> op_text;
  Irrep_Array irrep_mod;
  Irrep_Array irrep_phase;
  bool irreps_given = false;
  bool full_group_irreps = false;
  bool extended_little_group = false;
  // Per irrep of a block read from the input: its matrices came with phase
  // lines (a negative dimension on the header), so that the echo shows them.
  Table_1<bool, Max_Irreps> irrep_phase_lines;

  // What the listing of the irreps leaves for the later steps.
  Table_1<float, Max_Ops> op_k_phase;
  Table_1<runtime::Fixed_Text<40>, Max_Ops> op_int_symbol;
  Table_1<std::string, Max_Ops> op_seitz;
  std::vector<float> irrep_char_re;  // (irrep, op), irrep fastest: irrep_char_re[(op-1)*24 + irrep-1]
  std::vector<float> irrep_char_im;
  Table_1<int, Max_Ops> op_det;
  float& char_re(int irrep, int op) { return irrep_char_re[char_index(irrep, op)]; }
  float& char_im(int irrep, int op) { return irrep_char_im[char_index(irrep, op)]; }

  // The constants of the symbolic table, in order of registration.
  std::vector<Phase_Constant> phase_const;

  // ---- Sites -------------------------------------------------------------
  int n_sites = 0;
  bool too_many_sites = false;
  bool atoms_given = false;
  Table_1<int, Max_Sites> n_sub;
  Site_Table<runtime::Fixed_Text<8>> atom_label;
  Site_Table<math3d::Vector3<float>> atom_pos;
  Site_Table<runtime::Fixed_Text<60>> atom_op_text;
  Site_Table<runtime::Fixed_Text<60>> atom_symop;
  std::vector<std::string> split_messages;  // for the site summary, 80 characters each

  // ---- Input text ---------------------------------------------------------
  // The input file, line by line (each left-adjusted, at most 2530
  // characters); Input_Lines[0] is line 1.
  std::vector<std::string> Input_Lines;

  Irreps_Run_State()
      : irrep_char_re(static_cast<std::size_t>(Max_Irreps) * Max_Ops, 0.0f),
        irrep_char_im(static_cast<std::size_t>(Max_Irreps) * Max_Ops, 0.0f) {}

 private:
  static std::size_t char_index(int irrep, int op) {
    assert(irrep >= 1 && irrep <= Max_Irreps && op >= 1 && op <= Max_Ops);
    return static_cast<std::size_t>(irrep - 1) + static_cast<std::size_t>(Max_Irreps) * (op - 1);
  }
};

}  // namespace qv::representation_analysis
