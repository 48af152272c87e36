/*
 * Holds the per-thread point capacity and the map-size check, which reports through the shared
 * error state and returns false on refusal.
 */
#include "library/density_maps/maps_state.h"

namespace qv::density_maps {

namespace {
thread_local int point_capacity = Max_Points;
}

void Reset_Maps_Error() { lib::Clear_Error(Maps_Error_State); }

int Point_Capacity() { return point_capacity; }

Scoped_Point_Capacity::Scoped_Point_Capacity(int capacity) : saved_(point_capacity) {
  // The old value is saved first, so nested scopes unwind correctly; 600000 becomes Max_Points, -5
  // becomes 0.
  point_capacity = std::clamp(capacity, 0, Max_Points);
}

Scoped_Point_Capacity::~Scoped_Point_Capacity() { point_capacity = saved_; }

bool check_map_size(std::int64_t count) {
  if (count <= 0) {
    lib::Set_Error(Maps_Error_State, "Some dimension on Rho is zero");
    return false;
  }
  if (count > Max_Map_Points) {
    lib::Set_Error(Maps_Error_State, " Rho is too large");
    return false;
  }
  return true;
}

}  // namespace qv::density_maps
