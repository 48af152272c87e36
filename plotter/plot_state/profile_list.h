// The profile list: every loaded profile as a pair of records in one slot,
// the pattern (the library's pattern record) and the plotter's file
// information about it, with the operations that copy, exchange, reset,
// sort and trim them.
// Uses: the pattern record of library/diffraction_patterns, array views,
// the run time's fixed-length texts.
//
// Slots are numbered 1..Max_Profiles; the loaded profiles fill 1..nperfiles
// without gaps. The operations never change nperfiles; their callers do.
// Other readers of these records use other names for some fields:
//   profile_selected -> Profile_Shown       profile_rietv -> Profile_Calc_Shown
//   info_file_name   -> profile_file        info_file_dir -> profile_dir
//   profile_type     -> origin              format_name   -> description
//   nphases          -> n_phases            n_reflections -> n_refl
//   refl_kindex      -> refl_kvec           reflection_pos -> refl_pos
//   n_excluded       -> n_excl
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

using diffraction_patterns::Diffraction_Pattern_Type;

constexpr int Max_Profiles = 2000;
constexpr int Max_Excluded_Regions = 100;

// A fixed-size array of slots 1..N that owns its elements (a vector<bool>
// would hand out no references).
template <class T, int N>
class Slot_Array {
 public:
  explicit Slot_Array(const T& start = T{}) : v_(std::make_unique<T[]>(N)) {
    for (int k = 0; k < N; ++k) v_[static_cast<std::size_t>(k)] = start;
  }
  void fill(const T& value) {
    for (int k = 0; k < N; ++k) v_[static_cast<std::size_t>(k)] = value;
  }
  Slot_Array(const Slot_Array&) = delete;
  Slot_Array& operator=(const Slot_Array&) = delete;
  static constexpr int size() { return N; }
  T& operator()(int k) {
    assert(k >= 1 && k <= N);
    return v_[static_cast<std::size_t>(k - 1)];
  }
  const T& operator()(int k) const {
    assert(k >= 1 && k <= N);
    return v_[static_cast<std::size_t>(k - 1)];
  }
  // Slots 1..N exchanged with each other without copying an element.
  void swap_slots(int a, int b) {
    using std::swap;
    swap((*this)(a), (*this)(b));
  }

 private:
  std::unique_ptr<T[]> v_;
};

// A column-major array of three extents, each element at (i, j, k) from 1;
// the Miller indices of each phase (3, most listed reflections, phases) and
// the propagation vectors (3, most vectors, phases).
template <class T>
struct Array_3D {
  std::vector<T> v;
  int n1 = 0, n2 = 0, n3 = 0;
  void assign(int a, int b, int c, T value = T{}) {
    n1 = a > 0 ? a : 0;
    n2 = b > 0 ? b : 0;
    n3 = c > 0 ? c : 0;
    v.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3), value);
  }
  void release() {
    std::vector<T>().swap(v);
    n1 = n2 = n3 = 0;
  }
  T& operator()(int i, int j, int k) {
    assert(i >= 1 && i <= n1 && j >= 1 && j <= n2 && k >= 1 && k <= n3);
    return v[static_cast<std::size_t>(i - 1) +
             static_cast<std::size_t>(n1) * (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n2) * static_cast<std::size_t>(k - 1))];
  }
  const T& operator()(int i, int j, int k) const { return const_cast<Array_3D&>(*this)(i, j, k); }
};

// The plotter's file information of one profile, in its field order. The
// arrays may be absent: each has_ flag is true exactly while its array is
// allocated. A profile of a plain data file has refl_code, refl_phase,
// refl_pos and refl_label present with length 0 and the others absent.
// The per-reflection arrays have length n_refl when present.
struct Profile_Info_Type {
  runtime::Fixed_Text<250> profile_file;  // without its directory
  runtime::Fixed_Text<250> profile_dir;   // blank for sources that have none
  // "DATA", "RAW", "RIETV", "PRF", "MONO", "SMOO", "SUMM", "AVER", "DIFF",
  // compared over its 10 characters.
  runtime::Fixed_Text<10> origin;
  runtime::Fixed_Text<30> description;  // for pattern files, the format's name
  int n_phases = 0;
  int n_refl = 0;
  std::vector<int> phase_refl_count;  // per phase
  Array_3D<int> phase_hkl;            // (3, most listed, n_phases): h, k, l
  std::vector<int> refl_code;         // packed code as read
  std::vector<int> refl_kvec;         // propagation vector of each reflection, 0 none
  std::vector<int> refl_phase;        // phase number of each reflection
  std::vector<float> refl_pos;        // in the profile's x-space
  std::vector<runtime::Fixed_Text<80>> refl_label;
  int n_excl = 0;  // 0..Max_Excluded_Regions
  std::array<float, Max_Excluded_Regions> excl_low{};   // region k at [k - 1]
  std::array<float, Max_Excluded_Regions> excl_high{};
  // Propagation vectors of calculated-profile files of the refinement kinds.
  std::vector<int> phase_nvk;    // per phase
  Array_3D<float> prop_vectors;  // (3, most vectors, n_phases)
  bool has_phase_refl_count = false;
  bool has_phase_hkl = false;
  bool has_refl_code = false;
  bool has_refl_kvec = false;
  bool has_refl_phase = false;
  bool has_refl_pos = false;
  bool has_refl_label = false;
  bool has_phase_nvk = false;
  bool has_prop_vectors = false;
};

// The patterns of slots 1..Max_Profiles, each with a grid stamp: 0 when
// nothing is known of its x grid; otherwise a number that slots share only
// while their grids would compare equal at every point (the same length,
// a == b at each point, so no NaN anywhere): found so by an exact
// comparison, or copied verbatim from a grid that was.
// Any mutable access to a slot clears its stamp, because the caller may
// write x through what it gets: every writer (the readers of files, the
// conversions, sorting, resets, the commands) invalidates without knowing
// of the stamps. Const access (read(), or operator() on a const list)
// keeps it. What this asks of callers: a mutable reference is used at
// once, never kept across a call that sets stamps (the profile arithmetic).
class Pattern_Slots {
 public:
  Diffraction_Pattern_Type& operator()(int k) {
    stamps_[index(k)] = 0;
    return slots_(k);
  }
  const Diffraction_Pattern_Type& operator()(int k) const { return slots_(k); }
  const Diffraction_Pattern_Type& read(int k) const { return slots_(k); }
  static constexpr int size() { return Max_Profiles; }

  // True when the grids of slots a and b are known to compare equal at
  // every point without reading them; false says nothing.
  bool grids_known_equal(int a, int b) const {
    const std::uint64_t s = stamps_[index(a)];
    return s != 0 && s == stamps_[index(b)];
  }
  // The caller has just compared the grid of k with that of `reference`
  // (the same length, every point equal under ==): k joins reference's
  // stamp, which is made first when reference has none.
  void record_equal_grids(int reference, int k) {
    std::uint64_t& s = stamps_[index(reference)];
    if (s == 0) s = ++last_stamp_;
    stamps_[index(k)] = s;
  }
  // The grid of target was copied verbatim from that of source after the
  // last mutable access to target: target takes source's stamp.
  void copy_grid_stamp(int source, int target) { stamps_[index(target)] = stamps_[index(source)]; }
  // True when the grids of slots a and b have the same length and are equal
  // under == at every point (so a NaN anywhere is never equal): known from
  // the stamps, or compared now and, when equal, recorded so.
  bool grids_equal(int a, int b);
  // Compares the grid of each slot 2..n with that of the slot before it,
  // where they are not known equal yet, and records those found equal (a
  // chain of equal grids ends with one stamp). Run once profiles have come
  // in, while the reading of files dwarfs it, so that the first sum or
  // difference of what was loaded need not compare the grids again.
  void note_equal_neighbour_grids(int n);

 private:
  static std::size_t index(int k) {
    assert(k >= 1 && k <= Max_Profiles);
    return static_cast<std::size_t>(k - 1);
  }
  Slot_Array<Diffraction_Pattern_Type, Max_Profiles> slots_;
  std::array<std::uint64_t, Max_Profiles> stamps_{};
  std::uint64_t last_stamp_ = 0;  // 2^64 stamps: never wraps in a run
};

// The list (module state of the plotter). The invariants: slots 1..nperfiles
// hold the loaded profiles; slot k of both arrays describes one profile;
// 0 <= ProfilePRFactive <= nperfiles, the lowest slot whose origin is "PRF"
// or "MONO" (0 when none), kept by the limits routine.
inline Pattern_Slots Profile_Pattern;
inline Slot_Array<Profile_Info_Type, Max_Profiles> Profile_Info;
inline int nperfiles = 0;
inline int ProfilePRFactive = 0;
inline bool PRF_Loaded = false;

// The profile list, slot 1..nperfiles of it, for the drawing and the tools:
// nperfiles cut to 0..Max_Profiles.
int Loaded_Profiles();

// target becomes a deep copy of source: every field equal, every array
// present exactly when present in source, no storage shared.
void Copy_Profile_Pattern(const Diffraction_Pattern_Type& source, Diffraction_Pattern_Type& target);
void Copy_Profile_Info(const Profile_Info_Type& source, Profile_Info_Type& target);
// a and b exchange their complete contents; the arrays change owners, no
// point is copied and nothing is allocated.
void Assign_Profile_Pattern(Diffraction_Pattern_Type& a, Diffraction_Pattern_Type& b);
void Assign_Profile_Info(Profile_Info_Type& a, Profile_Info_Type& b);
// Title and scattering variable blanked; npts, the ranges and the five
// values of the wavelength block zeroed; x, y, the calculated profile,
// sigma and the background released with their flags. The point status and
// counts (n_contrib) and every other field keep their values.
void Reset_Profile_Pattern(Diffraction_Pattern_Type& p);
// Every field reset and every array released.
void Reset_Profile_Info(Profile_Info_Type& p);
// Reorders slots 1..nperfiles by key(1..nperfiles), 1 ascending, 2
// descending (any other order: nothing): n passes of exchanges of
// neighbours with a strict comparison, so equal keys keep their order. The
// keys are reordered with the slots, and so are the per-slot flags
// Profile_Shown and Profile_Calc_Shown, which belong to the profile in the
// slot. The exchanges act on a permutation and the records are moved once
// at the end, each by an exchange of owners: time grows with the
// comparisons, and nothing is allocated. A key view shorter than nperfiles
// limits the sort to its length.
void Sort_Profile_List(int order, lib::Vector_View<float> key);
// Cuts x, y and the calculated profile, where present, to exactly npts
// elements (0 when npts < 0); an array shorter than npts is lengthened with
// zeros. Sigma, point status, background and counts keep their length.
void Trim_Profile_Arrays(Diffraction_Pattern_Type& p);

}  // namespace qv::plot_state
