// The model's tables whose first extent the control file fixes when they are
// made: the special reflections, the Laue reflection-file names and the
// symmetry-mode vectors. Each keeps room for every phase and pattern slot,
// so that a copied or moved slot takes its entries along.
// Uses: the limits and tables of this folder.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

// A column-major table of rank R made at run time; 1-based indices, asserted.
template <class T, int R>
class Dynamic_Table {
 public:
  using value_type = T;
  static constexpr int rank = R;

  bool exists() const { return exists_; }
  int extent(int d) const { return n_[static_cast<std::size_t>(d - 1)]; }
  const std::array<int, R>& extents() const { return n_; }
  // Every element value-initialised (zero, blank); a previous table is dropped.
  void create(const std::array<int, R>& extents) {
    std::size_t n = 1;
    for (int e : extents) {
      assert(e >= 0);
      n *= static_cast<std::size_t>(e);
    }
    v_.assign(n, T{});
    n_ = extents;
    exists_ = true;
  }
  void release() {
    std::vector<T>().swap(v_);
    n_ = {};
    exists_ = false;
  }
  template <class... I>
    requires(sizeof...(I) == R)
  T& operator()(I... i) {
    return v_[offset({static_cast<int>(i)...})];
  }
  template <class... I>
    requires(sizeof...(I) == R)
  const T& operator()(I... i) const {
    return v_[offset({static_cast<int>(i)...})];
  }
  T* data() { return v_.data(); }
  std::size_t size() const { return v_.size(); }

 private:
  std::size_t offset(const std::array<int, R>& idx) const {
    assert(exists_);
    std::size_t at = 0, stride = 1;
    for (std::size_t d = 0; d < idx.size(); ++d) {
      assert(idx[d] >= 1 && idx[d] <= n_[d]);
      at += static_cast<std::size_t>(idx[d] - 1) * stride;
      stride *= static_cast<std::size_t>(n_[d]);
    }
    return at;
  }

  std::vector<T> v_;
  std::array<int, R> n_{};
  bool exists_ = false;
};

// h, k, l and the propagation vector of special reflection k of phase i in
// pattern n: (4, N, 16, 7), N the most special reflections of a phase and
// pattern; made by the phase-block reader, which counts its bytes.
inline Dynamic_Table<int, 4> Spec_Ref_Hkl;

// The Laue reflection-file names of each pattern: (file, 7). Made the first
// time a Laue pattern is read (Laue_Names_Created), never resized.
inline Dynamic_Table<Text<80>, 2> Laue_File_Names;

// One polarisation vector of a symmetry-mode phase.
struct Vector_Mode_Type {
  int Nm = 0;        // mode number
  Text<6> Atm;       // atom label
  Text<12> Irrep;    // irreducible representation
  float Coeff = 0.0f;
  float Vx = 0.0f, Vy = 0.0f, Vz = 0.0f;
};
// (mode, phase): as many rows as phase 1 of the job has vectors, made while
// phase 1 is read.
inline Dynamic_Table<Vector_Mode_Type, 2> Vector_Mode_Table;
// The magnetic vectors (Mx, My, Mz in Vx, Vy, Vz) of Jbt -6 phases, made as
// the table above from phase 1's count.
inline Dynamic_Table<Vector_Mode_Type, 2> Magnetic_Mode_Table;

// Makes the tables above with room for every slot.
inline void Create_Spec_Ref_Hkl(int n_reflections) {
  Spec_Ref_Hkl.create({4, n_reflections < 0 ? 0 : n_reflections, Max_Phases, Max_Patterns});
}
inline void Create_Laue_File_Names(int rows) { Laue_File_Names.create({rows < 0 ? 0 : rows, Max_Patterns}); }
inline void Create_Vector_Mode_Table(int rows) { Vector_Mode_Table.create({rows < 0 ? 0 : rows, Max_Phases}); }
inline void Create_Magnetic_Mode_Table(int rows) { Magnetic_Mode_Table.create({rows < 0 ? 0 : rows, Max_Phases}); }

}  // namespace qv::editor_model
