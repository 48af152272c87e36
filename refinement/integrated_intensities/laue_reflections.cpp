/*
 * Builds the list of reflections each Laue phase can show and ties every observed row to one of
 * them. Preparation empties the Laue tables, checks the Chebyshev ranges, generates one list per
 * phase over a common sin θ/λ window and lays the lists side by side in arrays addressed by Gen(r,
 * rank). Each Laue pattern then has its rows matched by sin θ/λ and symmetry, which fills Assigned
 * and Laue_Measured for the least-squares cycle, and its wavelengths counted into a histogram
 * file. The lists must exist before any matching, since the matching searches them.
 */
#include "refinement/integrated_intensities/laue_reflections.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

constexpr int Histogram_Unit = 24;
// Bin numbers run from 1 to 100, so the counts carry one extra entry at 0 that is never written
// out.
constexpr int Bins = 100;
constexpr const char* Histogram_File = "exp_wavelength_histogram.dat";

int phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }
int patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }

// A Chebyshev model needs Lambda_norm inside a range of some width.
bool spectrum_range_ok(int n) {
  const auto& P = tables::Pattern_Tables(n);
  if (P.Inc_Spect != 1 && P.Det_Eff != 1) return true;
  // The width test is separate because equal limits would let Lambda_norm pass both other tests.
  // Limits of 0.8 and 2.6 accept 0.8, 1.5 and 2.6 but refuse 2.7; a NaN fails too.
  const bool ok = P.Lambda_max > P.Lambda_min && P.Lambda_norm >= P.Lambda_min && P.Lambda_norm <= P.Lambda_max;
  if (ok) return true;
  run_services::Stop_Warning_Box(
      runtime::Format_Text("(a,i3,a,f10.5,a,f10.5,a,f10.5,a)",
                           {" => Pattern ", n, ": Lambda_norm =", P.Lambda_norm, " lies outside Lambda_min =",
                            P.Lambda_min, " .. Lambda_max =", P.Lambda_max,
                            " (the Chebyshev models of the spectrum and efficiency need it inside)"}),
      1);
  return false;
}

// The reflection list of phase k between smin and smax, the work list grown
// while the generator fills it to the last place (the size estimate counts
// general reflections only).
std::vector<reflections::Hkl_Entry_Type> generate(int k, float smin, float smax, int nmax) {
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(k)];
  const auto& sg = tables::Phase_Tables(k).Space_Group;
  // At least 16 places, so that an estimate of 0 still gives the generator room and doubling has
  // something to work on.
  std::vector<reflections::Hkl_Entry_Type> list(static_cast<std::size_t>(std::max(nmax, 16)));
  for (int attempt = 0; attempt < 8; ++attempt) {
    int nref = 0;
    reflections::Gen_Reflection_List(cell, sg, true, smin, smax, "S", nref,
                                     lib::Vector_View<reflections::Hkl_Entry_Type>(list.data(),
                                                                                   static_cast<int>(list.size())));
    // A list filled to its last place may have been cut short, so only one with room left is
    // accepted: an estimate of 1000 that comes back full is tried again with 2000. Beyond 2^26
    // entries the list is taken as it is, to bound the memory. Trimming to nref makes the size the
    // reflection count.
    if (nref < static_cast<int>(list.size()) || list.size() > (1u << 26)) {
      list.resize(static_cast<std::size_t>(std::max(nref, 0)));
      return list;
    }
    list.assign(list.size() * 2, {});
  }
  return list;
}

}  // namespace

// The length of the per-row Laue lists. Negative counts add nothing and the sum is capped by
// MaxREFLX: counts of 800, -1 and 400 give 1200, or 1000 if MaxREFLX is 1000.
int Laue_Pattern_Rows(int n) {
  int rows = 0;
  for (int p = 1; p <= phases(); ++p) rows += std::max(0, tables::Integrated_Intensity_Tables(p, n).Int_Refl_Count);
  return std::min(rows, std::max(tables::Run_Dimensions.MaxREFLX, 0));
}

// A full reset: ranks, lists and assignments of an earlier call are gone afterwards. If a range
// check fails, or no phase contributes to a Laue pattern, the tables stay empty.
void Prepare_Laue_Reflections() {
  auto& L = tables::Laue_Tables;
  L = tables::Laue_Tables_Type{};
  for (int n = 1; n <= patterns(); ++n)
    if (tables::Pattern_Tables(n).Uni == 10 && !spectrum_range_ok(n)) return;

  // The largest cell and the smallest general multiplicity.
  float V = -INFINITY;
  int m = INT_MAX;
  for (int k = 1; k <= phases(); ++k) {
    // One size estimate serves all phases, so it takes the values that give the most reflections:
    // a larger cell holds more of them, and a lower multiplicity leaves more that are independent.
    V = std::max(V, tables::Phase_Cell[static_cast<std::size_t>(k)].Volume);
    m = std::min(m, tables::Phase_Tables(k).Space_Group.Multiplicity);
  }
  // The window over the Laue patterns and the flagged phases.
  float smax = 0.0f, smin = 50.0f;
  for (int k = 1; k <= phases(); ++k)
    for (int n = 1; n <= patterns(); ++n) {
      const auto& P = tables::Pattern_Tables(n);
      if (tables::Phase_Pattern_Tables(k, n).Contribution == 0 || P.Uni != 10) continue;
      // The window is the union over all contributing pairs, so each phase is generated over the
      // same range even if its own patterns cover less.
      smax = std::max(smax, P.Thmax);
      smin = std::min(smin, P.Thmin);
      L.Laue_Phase_Flag[static_cast<std::size_t>(k)] = 1;
    }
  for (int k = 1; k <= phases(); ++k)
    if (L.Laue_Phase_Flag[static_cast<std::size_t>(k)] == 1) L.Laue_Rank[static_cast<std::size_t>(k)] = ++L.N_Laue_Phases;
  if (L.N_Laue_Phases == 0) return;

  // The generated lists, one column per flagged phase.
  const int estimate = V > 0.0f ? reflections::Estimate_Max_Reflections(smax, V, smin, m) : 0;
  std::vector<std::vector<reflections::Hkl_Entry_Type>> lists(static_cast<std::size_t>(L.N_Laue_Phases));
  int largest = 0;
  for (int k = 1; k <= phases(); ++k) {
    const int rank = L.Laue_Rank[static_cast<std::size_t>(k)];
    if (rank == 0) continue;
    auto& list = lists[static_cast<std::size_t>(rank - 1)];
    list = generate(k, smin, smax, std::max(estimate, 0));
    L.Laue_Nref[static_cast<std::size_t>(k)] = static_cast<int>(list.size());
    largest = std::max(largest, static_cast<int>(list.size()));
  }
  L.Nmax = largest;
  // All columns have the length of the longest list. Lists of 300 and 450 reflections take 900
  // places, the last 150 of the first column staying zero; loops must therefore stop at Laue_Nref,
  // not at Nmax.
  const std::size_t size = static_cast<std::size_t>(largest) * static_cast<std::size_t>(L.N_Laue_Phases);
  L.Laue_Hkl.assign(size, {0, 0, 0});
  L.Laue_Stl.assign(size, 0.0f);
  L.Laue_Measured.assign(size, 0);
  // A vector number of 0 means that no propagation vector is added to the generated indices.
  L.Laue_Gen_Work.assign(size, 0);
  L.Laue_Ref_Work.assign(size, 0.0f);
  L.Laue_Mag_Work.assign(size, 0.0f);
  L.Laue_A_Work.assign(size, 0.0f);
  L.Laue_B_Work.assign(size, 0.0f);
  L.Laue_Phase_Work.assign(size, 0.0f);
  L.Laue_Row.assign(size, 0);
  for (int rank = 1; rank <= L.N_Laue_Phases; ++rank) {
    const auto& list = lists[static_cast<std::size_t>(rank - 1)];
    for (int r = 1; r <= static_cast<int>(list.size()); ++r) {
      const auto& e = list[static_cast<std::size_t>(r - 1)];
      L.Laue_Hkl[L.Gen(r, rank)] = {e.H[0], e.H[1], e.H[2]};
      L.Laue_Stl[L.Gen(r, rank)] = e.S;
    }
  }

  // Every Laue pattern: the assignment and its histogram.
  for (int n = 1; n <= patterns(); ++n)
    if (tables::Pattern_Tables(n).Uni == 10) Write_Wavelength_Histogram(n);
}

// Needs the generated lists in place. Besides the file it sets the assignment the cycle relies on,
// so it cannot be left out when the histogram is not wanted.
void Write_Wavelength_Histogram(int n) {
  auto& L = tables::Laue_Tables;
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const int maxr = std::max(tables::Run_Dimensions.MaxREFLX, 0);

  // The bin edges.
  std::array<int, Bins + 1> counts{};
  std::array<float, Bins> edges{};
  // A hundred edges span 99 steps, so that the last edge falls on Lambda_max: limits of 0.8 and
  // 2.78 give steps of 0.02.
  const float dl = (P.Lambda_max - P.Lambda_min) / 99.0f;
  for (int i = 1; i <= Bins; ++i) edges[static_cast<std::size_t>(i - 1)] = P.Lambda_min + static_cast<float>(i - 1) * dl;

  // The correction lists, for every row of the pattern.
  const int rows = Laue_Pattern_Rows(n);
  L.N_Laue_Refl = rows;
  const auto nr = static_cast<std::size_t>(rows);
  L.Laue_Lambda.assign(nr, 1.0f);
  L.Laue_Flux.assign(nr, 1.0f);
  L.Laue_Absorption.assign(nr, 1.0f);
  L.Laue_Efficiency.assign(nr, 1.0f);
  L.Laue_Extinction.assign(nr, 1.0f);
  L.Laue_Refl_Hkl.assign(nr, {0, 0, 0});
  auto& KR = L.Assigned[static_cast<std::size_t>(n)];
  // Entry j belongs to row j, counted from 1. Rows the loop below passes over keep 0, which the
  // cycle reads as unassigned.
  if (static_cast<int>(KR.size()) != maxr + 1) KR.assign(static_cast<std::size_t>(maxr) + 1, 0);
  // The copy in the run arrays is kept only if it has room for every row and this pattern; the
  // table in Assigned is always filled.
  const bool kr_fits = R.KR.allocated() && R.KR.extent(1) >= maxr && R.KR.extent(2) >= n;

  // The assignment, phase by phase.
  int assigned = 0, unassigned = 0;
  const float ds = P.Step;
  for (int p = 1; p <= phases(); ++p) {
    const int nref = L.Laue_Nref[static_cast<std::size_t>(p)];
    const int rank = L.Laue_Rank[static_cast<std::size_t>(p)];
    if (!Takes_Part(p, n) || nref == 0 || rank == 0) continue;
    const auto block = Rows_Of_Phase(p, n);
    const auto& sg = tables::Phase_Tables(p).Space_Group;
    // A view on this phase's column alone, nref long, so the padding zeros stay out of the search.
    // The bisection relies on the column being sorted by sin θ/λ.
    const lib::Vector_View<const float> stl(&L.Laue_Stl[L.Gen(1, rank)], nref);
    for (int j = block.first; j >= block.last; --j) {
      // Without Laue_Multiphase every row counts as belonging to phase 1, so the other phases
      // match nothing here.
      const int code_ph = P.Laue_Multiphase ? R.Code_ph(j, n) : 1;
      // Rows with a propagation vector are not matched, as the generated lists hold integer
      // indices only.
      if (R.IHKL(j, n) != 0 || code_ph != p) continue;
      const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, n));
      const reflections::Hkl h{code.h, code.k, code.l};
      const float lambda = R.REFS(j, 5, n);
      const int b = math::Bisect_Locate(lib::Vector_View<const float>(edges.data(), Bins), Bins, lambda);
      // A wavelength placed in no bin is left out of the counts, but its row is still matched.
      if (b >= 1 && b <= Bins) ++counts[static_cast<std::size_t>(b)];
      const float s = R.REFS(j, 4, n);
      // Only reflections within Step of the row's sin θ/λ are compared, which spares a symmetry
      // test against the whole list: 0.250 with a Step of 0.002 looks between about 0.248 and
      // 0.252. The clamps keep the positions within 1..nref at either end.
      const int i1 = std::max(math::Bisect_Locate(stl, nref, s - ds), 1);
      const int i2 = std::min(math::Bisect_Locate(stl, nref, s + ds), nref);
      int found = 0;
      for (int i = i1; i <= i2 && found == 0; ++i) {
        const auto& g = L.Laue_Hkl[L.Gen(i, rank)];
        // The first equivalent reflection wins and ends the search.
        if (reflections::Check_Hkl_Equivalent(h, reflections::Hkl{g[0], g[1], g[2]}, sg, true)) found = i;
      }
      KR[static_cast<std::size_t>(j)] = found;
      if (kr_fits) R.KR(j, n) = found;
      if (found != 0) {
        // The flag is set and not cleared, so it gathers over all patterns. The cycle therefore
        // also checks that the reflection has a row in its own pattern.
        L.Laue_Measured[L.Gen(found, rank)] = 1;
        ++assigned;
      } else {
        ++unassigned;
      }
    }
    // The generated reflections no observation was assigned to (the
    // generated count less the assignments would count a reflection
    // observed twice twice, and go negative).
    int missing = 0;
    for (int r = 1; r <= nref; ++r) missing += L.Laue_Measured[L.Gen(r, rank)] ? 0 : 1;
    // The two assignment counts run on over the phases of the pattern, while the missing count is
    // that of this phase alone.
    run_services::Write_Message(runtime::Format_Text("(a,i5)", {" => Unasigned    reflections: ", unassigned}));
    run_services::Write_Message(runtime::Format_Text("(a,i5)", {" => Asigned      reflections: ", assigned}));
    run_services::Write_Message(runtime::Format_Text("(a,i5)", {" => Non measured reflections: ", missing}));
    // The division is safe from zero because phases with an empty list were skipped above.
    run_services::Write_Message(runtime::Format_Text(
        "(a,f8.3)", {" => Non measured reflections% ", 100.0f * static_cast<float>(missing) / static_cast<float>(nref)}));
  }

  // The histogram file.
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  // The assignment is complete by now, so a file that cannot be opened costs only the histogram.
  if (runtime::Open_Unit(Histogram_Unit, Histogram_File, o) != runtime::Io_Ok) {
    run_services::Write_Message(std::string(" => Error opening file: ") + Histogram_File +
                                " (the histogram of observed wavelengths is not written)");
    return;
  }
  runtime::Write_Formatted(Histogram_Unit, "(3f12.5,a)",
                           {P.Lambda_min, dl, P.Lambda_max, "  !  Histogram of observed wavelengths"});
  for (int line = 0; line < 10; ++line) {
    // The offset of 1 skips the unused entry 0: the first line holds bins 1 to 10 and the tenth
    // bins 91 to 100.
    const int* q = &counts[static_cast<std::size_t>(line * 10 + 1)];
    runtime::Write_Formatted(Histogram_Unit, "(10i8)", {q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9]});
  }
  runtime::Close_Unit(Histogram_Unit);
}

}  // namespace qv::integrated_intensities
