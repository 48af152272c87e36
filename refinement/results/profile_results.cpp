/*
 * Applies one cycle's shifts to the parameter vector of a phase in a pattern, repairs values that
 * left their physical range, then updates the cell and writes the listings. Each slot is moved
 * first, and its shift and sigma go into Cycle_Results_State, which is indexed by slot alone and
 * so holds one phase and pattern at a time. The fix-ups and listings that follow read those
 * arrays, so they must run before the next call overwrites them. A fix-up changes the value in the
 * shared phase tables and usually halves the slot's multiplier as well, which carries over to
 * later cycles.
 */
#include "refinement/results/profile_results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/results/cell_results.h"
#include "refinement/results/further_parameters.h"
#include "refinement/results/laue_listings.h"
#include "refinement/results/profile_listings.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
// Bounds the axis loops: axis a uses slots 83 + 2a and 84 + 2a, so eight axes fill slots 85 to
// 100.
constexpr int Max_Axes = 8;

// A fix-up that fired: its screen line and its line on the main listing,
// whatever the listing switches say.
void report(std::string_view screen, std::string_view listing) {
  run_services::Write_Message(screen);
  runtime::Write_Formatted(Out, "(A)", {listing});
}
void report(std::string_view text) { report(text, text); }

// A view of the parameter vector of phase i in pattern n, with slots counted from 1. It owns
// nothing: value and code return references into the tables, so even a const Slots changes them.
// The tables take the phase first and the pattern last, the reverse of the member order here.
struct Slots {
  int n, i;
  float& value(int j) const { return tables::Phase_Parameters.Value(i, j, n); }
  float& code(int j) const { return tables::Phase_Parameters.Code(i, j, n); }
  int number(int j) const { return tables::Phase_Parameters.Number(i, j, n); }
  void halve(int j) const { code(j) *= 0.5f; }
  // Undoes the move by subtracting the stored shift, so it is valid only while Profile_Shift still
  // holds this slot's shift and the value has not been altered since. A value of 0.02 moved by
  // -0.05 to -0.03 returns to 0.02.
  void restore(int j) const { value(j) -= Cycle_Results_State.Profile_Shift[static_cast<std::size_t>(j)]; }
};

// Rows A to F: the slot just moved by the plain update (not through limits).
void slot_fixups(const Slots& s, int j) {
  auto& sg = Cycle_Results_State.Profile_Sigma;
  const auto& P = tables::Pattern_Tables(s.n);
  const int npr = tables::Phase_Pattern_Tables(s.i, s.n).Npr;
  const auto J = static_cast<std::size_t>(j);
  // The peak-shape tests below apply to these two Npr values alone. A negative result is replaced
  // by a small positive floor and its sigma set to 1.0, whereas slots 47 and 4 further down go
  // back to their previous value with a sigma of 0.
  if (npr == 7 || npr == 4) {
    if (j == 15 && s.value(j) < 0.0f) {
      s.value(j) = 1.0e-4f;
      s.halve(j);
      sg[J] = 1.0f;
      report(" WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
    } else if (j == 33 && s.value(j) < 0.0f) {
      s.value(j) = 1.0e-5f;
      s.halve(j);
      sg[J] = 1.0f;
      report(" WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
    } else if (j == 16 && s.value(j) < 0.0f) {
      s.value(j) = 1.0e-4f;
      s.halve(j);
      sg[J] = 1.0f;
      report(" WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  // The remaining tests, on absorption and on the gamma-1 and sigma-1 terms, concern patterns with
  // Uni equal to 1.
  if (P.Uni != 1) return;
  if (j == 41 && P.Iabscor == 4 && s.value(j) < 0.0f) {
    s.value(j) = 1.0e-4f;
    s.halve(j);
    sg[J] = 1.0f;
    report(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if (j == 47 && P.Res == 0 && s.value(j) < 0.0f) {
    s.restore(j);
    s.halve(j);
    sg[J] = 0.0f;
    report(" WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
  } else if (j == 4 && P.Res == 0 && s.value(j) < 0.0f) {
    s.restore(j);
    s.halve(j);
    sg[J] = 0.0f;
    report(" WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
  }
}

// The rule for slot j of the vector of (phase s.i, pattern vector_pattern).
void move_profile_slot(const Slots& s, int j) {
  // The shift and sigma must be stored before slot_fixups runs, because restore reads the shift
  // and a fix-up may overwrite the sigma. Record_First_Use comes last, so it receives the repaired
  // value and the halved code, while m still describes the move as it was first made.
  auto& S = Cycle_Results_State;
  const auto J = static_cast<std::size_t>(j);
  const int k = s.number(j);
  const Slot_Move m = Move_Slot(s.value(j), s.code(j), k, tables::Job_Controls.R_pr);
  S.Profile_Shift[J] = m.shift;
  S.Profile_Sigma[J] = m.sigma;
  if (m.moved && !m.limited) slot_fixups(s, j);
  Record_First_Use(k, s.code(j), s.value(j), m);
}

// The slots tested here all hold scale factors: 1 to 5, 12, 20 to 34 and 36 to 38. A zero is left
// alone; a negative one becomes 1.0e-10 and its multiplier is halved.
void integrated_intensity_fixups(const Slots& s) {
  auto check = [&](int j) {
    if (!(s.value(j) < 0.0f)) return;
    s.value(j) = 1.0e-10f;
    s.halve(j);
    // Slot 12 holds the sixth scale factor and is reported as 6; the others are reported under
    // their slot number.
    run_services::Write_Message_Int(" WARNING, Negative Scale factor number:", j == 12 ? 6 : j, 0.0f, 1);
    report(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts",
           " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  };
  for (int j = 1; j <= 5; ++j) check(j);
  check(12);
  for (int j = 20; j <= 34; ++j) check(j);
  for (int j = 36; j <= 38; ++j) check(j);
}

// Unlike slot_fixups, these tests run on the final values whether or not the slot moved or was
// limited. An absorption already reset there to 0.0001 is no longer negative, so it is not halved
// twice.
void powder_fixups(const Slots& s) {
  const auto& P = tables::Pattern_Tables(s.n);
  if (s.value(1) < 0.0f) {
    s.value(1) = 1.0e-10f;
    s.halve(1);
    run_services::Write_Message_Int(" WARNING, Negative Scale factor for phase:", s.i, 0.0f, 1);
    report(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts",
           " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  }
  if (P.Uni == 1) {
    if (s.value(17) < 0.0f) {
      s.value(17) = 1.0e-4f;
      s.halve(17);
      run_services::Write_Message_Int(" WARNING, Negative Extinction for phase:", s.i, 0.0f, 1);
      report(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts",
             " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (P.Iabscor == 4 && s.value(41) < 0.0f) {
      s.value(41) = 1.0e-4f;
      s.halve(41);
      report(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2",
             " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  // Together with the next test this keeps slot 13 within 0 to 1, both ends allowed.
  if (s.value(13) < 0.0f) {
    s.value(13) = 0.0f;
    s.halve(13);
    report(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (s.value(13) > 1.0f) {
    s.value(13) = 1.0f;
    s.halve(13);
    report(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  // Slot 12 is tested as a March-Dollase parameter only when Nor is 1, and a negative value goes
  // to 1.0, not to a small floor.
  if (P.Nor == 1 && s.value(12) < 0.0f) {
    s.value(12) = 1.0f;
    s.halve(12);
    report(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// Rows N to P and the listing copies.
void multiaxial_fixups(const Slots& s) {
  auto& C = Multiaxial_Copies;
  const auto& sg = Cycle_Results_State.Profile_Sigma;
  // Clearing the copies first means that a phase without axes leaves nothing from the previous
  // phase or pattern for the listing to pick up.
  C = Multiaxial_Copies_Type{};
  const int naxes = std::clamp(tables::Phase_Line_Tables(s.i, s.n).naxes, 0, Max_Axes);
  C.naxes = naxes;
  if (naxes == 0) return;
  for (int a = 1; a <= naxes; ++a) {
    const auto A = static_cast<std::size_t>(a);
    // Each axis takes a pair of neighbouring slots, the March-Dollase parameter and then its
    // fraction: axis 1 uses 85 and 86, axis 3 uses 89 and 90.
    const int jr = 83 + 2 * a, jf = 84 + 2 * a;
    C.r[A] = s.value(jr);
    C.fraction[A] = s.value(jf);
    C.sigma_r[A] = sg[static_cast<std::size_t>(jr)];
    C.sigma_fraction[A] = sg[static_cast<std::size_t>(jf)];
    if (s.value(jr) < 0.0f || s.value(jr) > 3.0f) {
      s.restore(jr);
      s.halve(jr);
      report(" WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
    if (s.value(jf) < 0.0f || s.value(jf) > 1.0f) {
      s.restore(jf);
      s.halve(jf);
      report(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
  }
  // The last axis's fraction is not free: it is overwritten with one minus the others, whatever
  // its own move gave. With three axes and fractions 0.5 and 0.3, slot 90 becomes 0.2; with a
  // single axis it is 1.
  float last = 1.0f;
  for (int a = 1; a < naxes; ++a) last -= C.fraction[static_cast<std::size_t>(a)];
  s.value(84 + 2 * naxes) = last;
  C.fraction[static_cast<std::size_t>(naxes)] = last;
  // A negative remainder means the other fractions add up to more than 1. With 0.7 and 0.6 the
  // third would be -0.3, so all three slots are set to 1/3. No multiplier is halved here.
  if (last < 0.0f) {
    const float equal = 1.0f / static_cast<float>(naxes);
    for (int a = 1; a <= naxes; ++a) s.value(84 + 2 * a) = equal;
    report(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
  }
}

}  // namespace

// Returns the lowest pattern number that is in use and to which phase i contributes, or 0 if there
// is none. As patterns count from 1, a 0 never matches the caller's n.
int First_Pattern_Of_Phase(int i) {
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns);
  for (int n = 1; n <= npatt; ++n) {
    if (tables::Pattern_Tables(n).Pattern_Used && tables::Phase_Pattern_Tables(i, n).Contribution != 0) return n;
  }
  return 0;
}

// The order matters: slots move first, fix-ups follow, then vectors and cell, and only then the
// main and summary listings, so that these show repaired values.
void Update_Profile_Parameters(int n, int i, int& limit_count, bool main_switch, bool summary_switch,
                               bool* first_use_flags) {
  auto& S = Cycle_Results_State;
  // The caller's count and flags are the cycle's own.
  S.Limit_Count = limit_count;
  // A null pointer keeps the flags already held in the cycle state. The address test avoids
  // copying the array onto itself, which std::copy does not allow. A separate array needs N_Flags
  // + 1 elements and receives the updated flags at the end.
  if (first_use_flags != nullptr && first_use_flags != S.First_Use_Flags.data()) {
    std::copy(first_use_flags, first_use_flags + N_Flags + 1, S.First_Use_Flags.begin());
  }
  const Slots s{n, i};
  const int irf = tables::Phase_Pattern_Tables(i, n).Irf;
  const bool intensities = irf == 4 || irf == -4;
  const int further_first = tables::Further_Slot_Base + 1;
  // The cap keeps the range inside the vector. With Furth at 0 the last slot falls before the
  // first and the range is empty.
  const int further_last = std::min(tables::Further_Slot_Base + tables::Phase_Tables(i).Furth, tables::N_Phase_Slots);
  const bool first_pattern = First_Pattern_Of_Phase(i) == n;

  // The slots. Mode amplitudes (|Jbt| 6) live in pattern 1's vector and
  // move in the call for the phase's first pattern, whichever pattern that
  // is; TLS terms live in each pattern's own vector and move with it.
  const bool modes = std::abs(tables::Phase_Tables(i).Jbt) == 6 && tables::Phase_Tables(i).Furth > 0;
  for (int j = 1; j <= tables::N_Phase_Slots; ++j) {
    // Pattern n's own copies of the mode slots are not moved here, and zeroing their shift and
    // sigma clears what an earlier call left in the shared arrays.
    if (modes && j >= further_first && j <= further_last && n != 1) {
      S.Profile_Shift[static_cast<std::size_t>(j)] = 0.0f;
      S.Profile_Sigma[static_cast<std::size_t>(j)] = 0.0f;
      continue;
    }
    if (modes && j >= further_first && j <= further_last && !first_pattern) continue;
    move_profile_slot(s, j);
  }
  // If the phase first appears in pattern 3, the call for pattern 3 moves the amplitudes in
  // pattern 1's vector and the call for pattern 4 does not, so they move once per cycle. The
  // shifts and sigmas stored here replace the zeros set above, ready for the further-parameter
  // step.
  if (modes && first_pattern && n != 1) {
    const Slots first{1, i};
    for (int j = further_first; j <= further_last; ++j) move_profile_slot(first, j);
  }

  // Mode amplitudes or TLS terms.
  if (first_pattern && tables::Phase_Tables(i).Furth > 0)
    Bound_And_List_Further_Parameters(n, i, main_switch, summary_switch);

  // Heading.
  const char* heading = irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#" : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (main_switch) runtime::Write_Formatted(Out, "(/,A,I3)", {heading, n});
  if (summary_switch) runtime::Write_Formatted(Sum, "(/,A,I3)", {heading, n});

  // Phase fix-ups.
  if (intensities) {
    integrated_intensity_fixups(s);
  } else {
    powder_fixups(s);
  }

  // Propagation vectors and cell.
  Update_Propagation_Vectors(n, i);
  Update_Cell(n, i);

  // Main listing: the profile parameters of a powder phase, the scale
  // factors, domain fractions and extinction of an integrated-intensity one.
  if (main_switch) {
    if (intensities)
      Write_Overall_Main_Listing(n, i);
    else
      Write_Profile_Main_Listing(n, i);
    Write_Vector_Listing(i);
  }
  // Summary and archive.
  if (summary_switch) {
    if (intensities) {
      Write_Overall_Summary_Listing(n, i);
    } else {
      Write_Cell_Summary(n, i);
      Write_Profile_Summary_Listing(n, i);
    }
  }
  // The phase shift, the multiaxial strain and the microstructure listings.
  if (tables::Phase_Pattern_Tables(i, n).Ph_Shift != 0) Write_Phase_Shift_Listing(n, i, main_switch, summary_switch);
  const int nor = tables::Pattern_Tables(n).Nor;
  if (!intensities && (nor == 2 || nor == 3)) {
    // Must precede the listing, which reads the copies filled here, and follow the slot moves,
    // whose shifts restore needs.
    multiaxial_fixups(s);
    Write_Multiaxial_Listing(n, i, main_switch, summary_switch);
  }
  Write_Microstructure_Listings(n, i, main_switch, summary_switch);

  // Hands back the count, including what the calls above added to it, so the caller can pass it on
  // to the next phase or pattern.
  limit_count = S.Limit_Count;
  if (first_use_flags != nullptr && first_use_flags != S.First_Use_Flags.data()) {
    std::copy(S.First_Use_Flags.begin(), S.First_Use_Flags.end(), first_use_flags);
  }
}

}  // namespace qv::results
