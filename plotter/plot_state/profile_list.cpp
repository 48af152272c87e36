/*
 * Moves, clears, compares and sorts the records of the profile slots, where one profile is a
 * pattern plus its file information at the same slot number. The sort works out the new order on
 * slot numbers first, then exchanges both records and the two display flags together, so that a
 * slot keeps describing one profile. Grid comparisons go through const reads and leave a stamp
 * behind, which later comparisons use instead of the points until a mutable access clears it.
 */
#include "plotter/plot_state/profile_list.h"

#include <algorithm>
#include <utility>

#include "plotter/plot_state/display_flags.h"

namespace qv::plot_state {

namespace {

template <class T>
void release(std::vector<T>& v) {
  // The swap hands the storage to a temporary that frees it at once; clear() would empty the
  // vector but keep its capacity.
  std::vector<T>().swap(v);
}

}  // namespace

int Loaded_Profiles() { return std::clamp(nperfiles, 0, Max_Profiles); }

bool Pattern_Slots::grids_equal(int a, int b) {
  if (grids_known_equal(a, b)) return true;
  // read() matters here: the mutable operator() would clear the very stamps this function relies
  // on and sets.
  const std::vector<float>& p = read(a).x;
  const std::vector<float>& q = read(b).x;
  if (p.size() != q.size()) return false;
  // Counted block by block without a branch per point, so that the
  // comparison runs on whole vectors; grids that differ are left at the
  // first block that shows it.
  constexpr std::size_t Block = 1024;
  for (std::size_t start = 0; start < p.size(); start += Block) {
    const std::size_t end = std::min(p.size(), start + Block);
    int differ = 0;
    // A NaN differs even from itself, so it counts here and the grids are reported unequal.
    for (std::size_t i = start; i < end; ++i) differ += p[i] != q[i];
    if (differ != 0) return false;
  }
  record_equal_grids(a, b);
  return true;
}

void Pattern_Slots::note_equal_neighbour_grids(int n) {
  n = std::clamp(n, 0, Max_Profiles);
  // Ascending order lets a stamp travel along the chain: if grids 1, 2 and 3 are equal, the pair
  // 1, 2 gets a stamp and the pair 2, 3 passes it on to 3.
  for (int k = 2; k <= n; ++k) grids_equal(k - 1, k);
}

void Copy_Profile_Pattern(const Diffraction_Pattern_Type& source, Diffraction_Pattern_Type& target) {
  if (&source == &target) return;
  target = source;
}

void Copy_Profile_Info(const Profile_Info_Type& source, Profile_Info_Type& target) {
  if (&source == &target) return;
  target = source;
}

void Assign_Profile_Pattern(Diffraction_Pattern_Type& a, Diffraction_Pattern_Type& b) {
  using std::swap;
  if (&a != &b) swap(a, b);
}

void Assign_Profile_Info(Profile_Info_Type& a, Profile_Info_Type& b) {
  using std::swap;
  if (&a != &b) swap(a, b);
}

void Reset_Profile_Pattern(Diffraction_Pattern_Type& p) {
  p.title.blank();
  p.scat_var.blank();
  p.npts = 0;
  p.xmin = p.xmax = p.ymin = p.ymax = 0.0f;
  p.wave.fill(0.0f);
  release(p.x);
  release(p.y);
  release(p.y_calc);
  release(p.sigma);
  release(p.y_back);
  p.has_x = p.has_y = p.has_y_calc = p.has_sigma = p.has_y_back = false;
}

void Reset_Profile_Info(Profile_Info_Type& p) {
  p.profile_file.blank();
  p.profile_dir.blank();
  p.origin.blank();
  p.description.blank();
  p.n_phases = p.n_refl = p.n_excl = 0;
  p.excl_low.fill(0.0f);
  p.excl_high.fill(0.0f);
  release(p.phase_refl_count);
  p.phase_hkl.release();
  release(p.refl_code);
  release(p.refl_kvec);
  release(p.refl_phase);
  release(p.refl_pos);
  release(p.refl_label);
  release(p.phase_nvk);
  p.prop_vectors.release();
  p.has_phase_refl_count = p.has_phase_hkl = p.has_refl_code = p.has_refl_kvec = false;
  p.has_refl_phase = p.has_refl_pos = p.has_refl_label = p.has_phase_nvk = p.has_prop_vectors = false;
}

void Sort_Profile_List(int order, lib::Vector_View<float> key) {
  if (order != 1 && order != 2) return;
  const int n = std::min(Loaded_Profiles(), key.size());
  if (n < 2) return;
  // perm(j) is the slot whose profile stands at position j. The exchanges
  // are those of the exchange sort on the slots, made on the permutation.
  std::array<int, Max_Profiles + 1> perm;
  for (int j = 1; j <= n; ++j) perm[static_cast<std::size_t>(j)] = j;
  // With order 1, keys 30, 10, 20 become 10, 20, 30 and perm becomes 2, 3, 1.
  for (int pass = 1; pass <= n; ++pass) {
    for (int j = 1; j <= n - 1; ++j) {
      const bool exchange = order == 1 ? key(j) > key(j + 1) : key(j + 1) > key(j);
      if (!exchange) continue;
      std::swap(key(j), key(j + 1));
      std::swap(perm[static_cast<std::size_t>(j)], perm[static_cast<std::size_t>(j + 1)]);
    }
  }
  // Apply the permutation by following its cycles: the profile of slot
  // perm(j) moves to slot j.
  std::array<bool, Max_Profiles + 1> placed{};
  for (int start = 1; start <= n; ++start) {
    if (placed[static_cast<std::size_t>(start)]) continue;
    int j = start;
    while (true) {
      placed[static_cast<std::size_t>(j)] = true;
      const int from = perm[static_cast<std::size_t>(j)];
      // The cycle is closed: the exchanges have carried the profile of slot start along to slot j.
      // For perm 2, 3, 1, slots 1 and 2 are exchanged, then 2 and 3, and slot 3 then holds the old
      // profile 1.
      if (from == start) break;
      // The mutable access clears the grid stamps of both slots, so no stamp has to move with its
      // pattern.
      Assign_Profile_Pattern(Profile_Pattern(j), Profile_Pattern(from));
      Assign_Profile_Info(Profile_Info(j), Profile_Info(from));
      Profile_Shown.swap_slots(j, from);
      Profile_Calc_Shown.swap_slots(j, from);
      j = from;
    }
  }
}

void Trim_Profile_Arrays(Diffraction_Pattern_Type& p) {
  const std::size_t n = static_cast<std::size_t>(std::max(p.npts, 0));
  const auto cut = [n](std::vector<float>& v) {
    std::vector<float> kept(n, 0.0f);
    std::copy_n(v.begin(), std::min(n, v.size()), kept.begin());
    v.swap(kept);
  };
  // The flags stay as they are: with npts 0 an array that was present becomes empty but still
  // counts as present.
  if (p.has_x) cut(p.x);
  if (p.has_y) cut(p.y);
  if (p.has_y_calc) cut(p.y_calc);
}

}  // namespace qv::plot_state
