// The one shift rule of every refined slot, and the working storage of the
// cycle results that the update and listing routines share.
// Uses: the run arrays (VX, RJAC, VALX, SVALX, DVX, NAMPAR), the job
// controls, the limits of structure_exports, the run messages.
//
// For a slot with refined-parameter number k and multiplier m:
//   sigma = |m sqrt(|RJAC(k,k)|)|, shift = R m VX(k), R the relaxation
//   factor of the slot's group (R_at, R_an, R_pr, R_gl);
//   with Nre not 0 and k within the refined parameters the value moves
//   through Apply_Shift_With_Limits, otherwise value + shift;
//   the first slot of k met in a call with m > 0 records VALX(k), SVALX(k)
//   and DVX(k).
// k = 0 leaves the value alone with shift and sigma 0. So does a k outside
// the run arrays, and a k whose VX or RJAC diagonal is not finite: that one
// is reported by name once per call and marks the call failed
// (tables::Cycle_Results_Failed), so that no NaN ever reaches a parameter.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {

constexpr int N_Flags = 1800;  // refined-parameter numbers that First_Use_Flags covers

struct Cycle_Results_State_Type {
  // Indexed 1..1800 (element 0 unused).
  std::array<bool, N_Flags + 1> First_Use_Flags{};
  // Shift and sigma of each slot of the item being updated: one atom (1..64)
  // or one pattern's global slots (1..300); 0 for a slot not refined.
  std::array<float, N_Flags + 1> Cycle_Shift{}, Cycle_Sigma{};
  // The same for the 1800 slots of one phase in one pattern.
  std::array<float, N_Flags + 1> Profile_Shift{}, Profile_Sigma{};
  int Limit_Count = 0;
  std::array<runtime::Fixed_Text<4>, tables::Max_Patterns + 1> Weighting_Labels;
  bool Main_Switch = false, Summary_Switch = false;
  // Per atom slot: moved in this call, with the shift and sigma it got, so
  // that the steps that share slots 13 to 18 move each of them once.
  std::vector<std::uint8_t> atom_moved = std::vector<std::uint8_t>((tables::Max_Atoms + 1) * (tables::N_Atom_Slots + 1));
  std::vector<float> atom_shift = std::vector<float>(atom_moved.size());
  std::vector<float> atom_sigma = std::vector<float>(atom_moved.size());
  // Refined parameters already reported as not finite in this call.
  std::vector<int> reported;
};

inline Cycle_Results_State_Type Cycle_Results_State;

// What one move did. `limited`: the value went through the limits (then the
// slot fix-ups of the profile slots do not apply).
struct Slot_Move {
  float shift = 0.0f, sigma = 0.0f;
  bool moved = false, limited = false;
};

// Clears the flags, the limit count and the per-call marks at the start of
// a call (IANA is cleared by the caller when Nre is not 0).
void Start_Cycle_Results();

// The move of one slot: its sigma, its shift times the relaxation, and the
// new value through the limits when they apply (nothing for slot 0, a slot
// out of range or a value that is not finite).
Slot_Move Move_Slot(float& value, float multiplier, int k, float relaxation);
// The first slot of k with a positive multiplier records.
void Record_First_Use(int k, float multiplier, float value, const Slot_Move& move);
// The whole rule: Move_Slot then Record_First_Use.
Slot_Move Apply_Shift_Rule(float& value, float multiplier, int k, float relaxation);

// The rule for slot `slot` (1..64) of atom `atom` (1..830), once per call:
// a later call for the same slot moves nothing and gives the first call's
// shift and sigma. Fills Cycle_Shift(slot) and Cycle_Sigma(slot).
Slot_Move Move_Atom_Slot(int atom, int slot, float relaxation);

// The rule for global slot `slot` (1..300) of pattern n with R_gl; fills
// Cycle_Shift and Cycle_Sigma.
Slot_Move Move_Global_Slot(int slot, int n);

}  // namespace qv::results
