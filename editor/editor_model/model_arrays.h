// The model's 53 allocatable arrays, the counterparts of the refinement
// program's run arrays of the same names, sized from the run dimensions and
// NPATT; the running byte total and the flag that they exist.
// Uses: the library's views, the run time's fixed-length texts.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

// An allocatable array of rank 1 to 3: column-major, the first index from
// `lower` (0 for VALX and SVALX), the others from 1; asserted.
template <class T, int R>
class Editor_Array {
  static_assert(R >= 1 && R <= 3);
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using value_type = T;
  static constexpr int rank = R;

  bool allocated() const { return allocated_; }
  int extent(int d) const { return n_[static_cast<std::size_t>(d - 1)]; }
  const std::array<int, R>& extents() const { return n_; }
  int lower() const { return lo_; }
  std::size_t size() const { return count_; }
  T* data() {
    filled_ = false;
    return v_.get();
  }
  const T* data() const { return v_.get(); }
  // True while the array holds the value of the last fill (mark_filled)
  // untouched: no element has been reached for writing since. The model's
  // reset passes over such arrays.
  bool filled() const { return allocated_ && filled_; }
  void mark_filled() { filled_ = allocated_; }

  template <class... I>
    requires(sizeof...(I) == R)
  T& operator()(I... i) {
    filled_ = false;
    return v_.get()[offset({static_cast<int>(i)...})];
  }
  template <class... I>
    requires(sizeof...(I) == R)
  const T& operator()(I... i) const {
    return v_.get()[offset({static_cast<int>(i)...})];
  }

  // Storage for the extents (each >= 0; their product checked by the
  // caller), every element value-initialised, or left as the allocator gives
  // it when `initialise` is false (the caller fills every element). False,
  // with the array as it was, when the memory cannot be had.
  bool allocate(const std::array<int, R>& extents, int lower_bound = 1, bool initialise = true) {
    std::size_t n = 1;
    for (int e : extents) {
      assert(e >= 0);
      n *= static_cast<std::size_t>(e);
    }
    // Raw storage: an array the caller fills is written once, not first
    // constructed (a column of blank texts) and then overwritten.
    void* raw = n > 0 ? ::operator new[](n * sizeof(T), std::align_val_t(alignof(T)), std::nothrow) : nullptr;
    if (raw == nullptr && n > 0) return false;
    Storage v(static_cast<T*>(raw));
    if (initialise && n > 0) std::uninitialized_value_construct_n(v.get(), n);
    v_ = std::move(v);
    count_ = n;
    n_ = extents;
    lo_ = lower_bound;
    allocated_ = true;
    filled_ = false;
    return true;
  }
  // New extents whose elements fit in the storage held: the first elements
  // keep their values, the storage is kept (column-major, so dropping the
  // last columns leaves the others in place). False, with the array as it
  // was, when they do not fit.
  bool narrow(const std::array<int, R>& extents) {
    std::size_t n = 1;
    for (int e : extents) {
      assert(e >= 0);
      n *= static_cast<std::size_t>(e);
    }
    if (!allocated_ || n > count_) return false;
    count_ = n;
    n_ = extents;
    filled_ = false;
    return true;
  }
  void free() {
    v_.reset();
    count_ = 0;
    n_ = {};
    lo_ = 1;
    allocated_ = false;
    filled_ = false;
  }

 private:
  std::size_t offset(const std::array<int, R>& idx) const {
    assert(allocated_);
    std::size_t at = 0, stride = 1;
    for (std::size_t d = 0; d < idx.size(); ++d) {
      const int lo = d == 0 ? lo_ : 1;
      assert(idx[d] >= lo && idx[d] < lo + n_[d]);
      at += static_cast<std::size_t>(idx[d] - lo) * stride;
      stride *= static_cast<std::size_t>(n_[d]);
    }
    return at;
  }

  struct Release {
    void operator()(T* p) const { ::operator delete[](static_cast<void*>(p), std::align_val_t(alignof(T))); }
  };
  using Storage = std::unique_ptr<T, Release>;
  Storage v_;
  std::size_t count_ = 0;
  std::array<int, R> n_{};
  int lo_ = 1;
  bool allocated_ = false;
  bool filled_ = false;
};

// A 4-byte logical of the arrays: 0 false, anything else true.
using Logical_4 = std::int32_t;

// The weighting record of a pattern: 28 bytes, the refine flag and the six
// values the writer puts behind "WGHT"; a new record holds false and
// (0.2, 0, 0, 0, 0, 1/3).
struct WGHT_Record {
  Logical_4 WGHT_Refine = 0;
  float WGHT_Values[6] = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
};
static_assert(sizeof(WGHT_Record) == 28);

// P = MaxPARAM, O = MaxOVERL, R = MaxREFLX, T = MaxPOINT, N = NPATT; every
// extent clamped at 0. In allocation order.
struct Refinement_Arrays_Type {
  Editor_Array<Text<20>, 1> NAMPAR;  // P: names of the refined parameters
  Editor_Array<std::int32_t, 1> ILI;     // P
  Editor_Array<std::int32_t, 1> NUMPAR;  // P
  Editor_Array<std::int32_t, 1> JPOUT;   // P
  Editor_Array<std::int32_t, 1> IANA;    // P
  Editor_Array<float, 1> SHF;            // P
  Editor_Array<float, 1> VLIM1;          // P
  Editor_Array<float, 1> VLIM2;          // P
  Editor_Array<Logical_4, 1> VL_Ch;      // P
  Editor_Array<float, 1> DERIV;          // P
  Editor_Array<float, 1> VX;             // P
  Editor_Array<float, 1> DVX;            // P
  Editor_Array<float, 1> VALX;           // 0:P
  Editor_Array<float, 1> SVALX;          // 0:P
  Editor_Array<float, 2> RJAC;           // P x P
  Editor_Array<float, 1> TANN;           // O
  Editor_Array<float, 1> TANN2;          // O
  Editor_Array<float, 1> HSS;            // O
  Editor_Array<float, 2> DERSTO;         // O x P
  Editor_Array<float, 2> SOLUC;          // P x 10
  Editor_Array<Logical_4, 2> SPEC_REF;   // R x N
  Editor_Array<std::int32_t, 2> IREFS;   // R x N
  Editor_Array<Text<60>, 2> extraSXinfo; // R x N
  Editor_Array<WGHT_Record, 1> WGHT;     // N
  Editor_Array<std::int32_t, 2> MLT;     // R x N
  Editor_Array<std::int32_t, 2> ICOD;    // R x N
  Editor_Array<std::int32_t, 2> IHKL;    // R x N
  Editor_Array<std::int8_t, 2> Code_ph;  // R x 7 (the most patterns, not NPATT)
  Editor_Array<float, 2> FF;             // R x N
  Editor_Array<float, 2> FHASEN;         // R x N
  Editor_Array<float, 2> HALFL;          // R x N
  Editor_Array<float, 2> HALFG;          // R x N
  Editor_Array<float, 2> GAM;            // R x N
  Editor_Array<float, 2> GGI;            // R x N
  Editor_Array<float, 2> CCI;            // R x N
  Editor_Array<float, 2> ALFI;           // R x N
  Editor_Array<float, 2> BETI;           // R x N
  Editor_Array<float, 2> SL_I;           // R x N
  Editor_Array<float, 2> DL_I;           // R x N
  Editor_Array<float, 2> ASFA;           // R x N
  Editor_Array<float, 2> BSFA;           // R x N
  Editor_Array<float, 2> FOBS;           // R x N
  Editor_Array<float, 2> SIGM;           // R x N
  Editor_Array<float, 2> CORR;           // R x N
  Editor_Array<float, 3> REFS;           // R x 6 x N
  Editor_Array<double, 2> Mhv;           // 3 x R
  Editor_Array<float, 2> TXV;            // T x N
  Editor_Array<float, 2> Y;              // T x N (T x 2 for simulated annealing)
  Editor_Array<float, 2> VAR;            // T x max(N, 2)
  Editor_Array<float, 2> YC;             // T x N
  Editor_Array<float, 2> BK;             // T x N
  Editor_Array<std::int32_t, 2> KR;      // T x N
  Editor_Array<std::int32_t, 2> IWW;     // T x N
};
inline Refinement_Arrays_Type Refinement_Arrays;

// The total that the allocation-failure message quotes, as the model has
// always counted it: from the fixed tables' share, every successful
// allocation adding its catalogue amount (not its real size), releases
// taking nothing off. 64 bits: large dimensions pass 2^31 bytes.
constexpr std::int64_t Initial_Allocated_Memory = 70705820;
inline std::int64_t Allocated_Memory = Initial_Allocated_Memory;

// True once all 53 arrays are allocated, false again after they are freed.
inline bool Model_Arrays_Allocated = false;

}  // namespace qv::editor_model
