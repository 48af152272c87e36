/*
 * Builds lists of zero-filled numor records for both instrument kinds through one template, to
 * which each public function passes its own name for the messages. The sizes are checked for sign,
 * 64-bit overflow and the list limit, in that order, before a record is made. A count of zero also
 * gives an empty list, so only the error state tells success from failure.
 */
#include "library/instruments/numor_records.h"

#include <cstdint>
#include <exception>
#include <string>

namespace qv::instruments {

void Reset_Numor_Error() { lib::Clear_Error(Numor_Error_State); }

namespace {

template <class Numor>
void allocate_numors(const char* routine, int count, int n_angles, int n_counts, int n_frames,
                     std::vector<Numor>& list) {
  Reset_Numor_Error();
  // The old storage is released first, so it is not held beside the new one and is gone even when
  // the sizes are refused. clear alone would keep the capacity.
  list.clear();
  list.shrink_to_fit();
  // Must precede the arithmetic: two negative sizes could multiply to a plausible positive total,
  // and a negative one cast to size_t would become huge.
  if (count < 0 || n_angles < 0 || n_counts < 0 || n_frames < 0) {
    lib::Set_Error(Numor_Error_State, std::string(routine) + ": negative size (count " + std::to_string(count) +
                                          ", angles " + std::to_string(n_angles) + ", counts " +
                                          std::to_string(n_counts) + ", frames " + std::to_string(n_frames) + ")");
    return;
  }
  // The whole list's values, so that no size product can wrap.
  std::int64_t per_frame = 0, per_numor = 0, total = 0;
  // Each step needs the previous result, and || stops at the first overflow. For 2 numors of 3
  // frames with 10 angles and 5 counts: 15, then 45, then 90.
  const bool wraps = __builtin_add_overflow(static_cast<std::int64_t>(n_angles), n_counts, &per_frame) ||
                     __builtin_mul_overflow(per_frame, static_cast<std::int64_t>(n_frames), &per_numor) ||
                     __builtin_mul_overflow(per_numor, static_cast<std::int64_t>(count), &total);
  if (wraps) {
    lib::Set_Error(Numor_Error_State, std::string(routine) + ": " + std::to_string(count) + " x (" +
                                          std::to_string(n_angles) + " + " + std::to_string(n_counts) + ") x " +
                                          std::to_string(n_frames) + " values overflow a 64-bit count");
    return;
  }
  // A total equal to the limit still passes.
  if (total > Max_Numor_List_Values) {
    lib::Set_Error(Numor_Error_State, std::string(routine) + ": " + std::to_string(total) +
                                          " values are more than a numor list may hold (" +
                                          std::to_string(Max_Numor_List_Values) + ")");
    return;
  }
  try {
    list.resize(static_cast<std::size_t>(count));
    for (Numor& r : list) {
      r.n_values = n_angles;
      r.n_counts = n_counts;
      r.n_frames = n_frames;
      // Both factors are widened before multiplying, since their product may exceed an int.
      r.frames.assign(static_cast<std::size_t>(n_angles) * static_cast<std::size_t>(n_frames), 0.0f);
      r.counts.assign(static_cast<std::size_t>(n_counts) * static_cast<std::size_t>(n_frames), 0.0f);
    }
  } catch (const std::exception&) {
    // Memory can run out midway through the loop, so the records already filled are dropped too.
    list.clear();
    list.shrink_to_fit();
    lib::Set_Error(Numor_Error_State, std::string(routine) + ": not enough memory for " + std::to_string(count) +
                                          " numors of " + std::to_string(n_frames) + " frames");
  }
}

}  // namespace

void Allocate_Powder_Numors(int count, int n_angles, int n_counts, int n_frames,
                            std::vector<Numor_Powder_Type>& list) {
  allocate_numors("Allocate_Powder_Numors", count, n_angles, n_counts, n_frames, list);
}

void Allocate_SXTAL_Numors(int count, int n_angles, int n_counts, int n_frames,
                           std::vector<Numor_SXTAL_Type>& list) {
  allocate_numors("Allocate_SXTAL_Numors", count, n_angles, n_counts, n_frames, list);
}

}  // namespace qv::instruments
