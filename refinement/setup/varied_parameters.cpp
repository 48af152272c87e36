// The names of the refined parameters and the list of varied parameters,
// and the per-pattern checks at the end of the set-up that adapt the phases
// refined against integrated intensities.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/names/param_names.h"
#include "refinement/setup/names/param_numbers.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

// Raised by the first phase refined against integrated intensities (Irf 4,
// Cry not 4) and kept for the later patterns of the run.
bool integrated_mark = false;

int patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
int phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

// The parameter number of an item: the integer entry while the codes are
// split, else the codeword's.
int number_of(int integer_entry, float codeword) {
  return tables::Job_Controls.Codes_Split ? integer_entry : names::Codeword_Number(codeword);
}

int phase_number(int p, int slot, int n) {
  auto& pp = tables::Phase_Parameters;
  return number_of(pp.Number(p, slot, n), pp.Code(p, slot, n));
}

constexpr int Scale_Slots[] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

}  // namespace

void Name_Refined_Parameters() {
  Trace_Entry("Name_Refined_Parameters");
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  if (npar <= 0) return;
  names::Build_Param_Names(npar);
  if (tables::Job_Controls.Cry != 0)
    for (int i = 1; i <= npar; ++i) names::Cut_Search_Name(dimensions::Refinement_Arrays.NAMPAR(i));
}

void List_Varied_Parameters() {
  Trace_Entry("List_Varied_Parameters");
  integrated_mark = false;
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  auto& arrays = dimensions::Refinement_Arrays;
  // The codes that shared sites changed, before the parameters they make.
  const auto& notes = tables::Job_Controls.Shared_Site_Notes;
  if (!notes.empty()) Write_Out_Line("  ");
  for (const std::string& note : notes) Write_Out("(a)", {note});
  if (npar > 0) {
    const std::string dashes(62, '-');
    Write_Out("(/,5x,a)", {dashes});
    Write_Out("(5x,a)", {" SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:"});
    Write_Out("(5x,a,/)", {dashes});
    // The refined cell parameters start from the current cell: A and C only
    // on hexagonal axes, where B, D, E, F follow from them.
    for (int n = 1; n <= patterns(); ++n)
      for (int p = 1; p <= phases(); ++p) {
        const int laue = tables::Phase_Symmetry_Tables(p).Laue_Class_Number;
        const bool hexagonal = laue >= 8 && laue <= 12;
        for (int slot = 6; slot <= 11; ++slot) {
          if (hexagonal && slot != 6 && slot != 8) continue;
          const int k = phase_number(p, slot, n);
          if (k >= 1 && k <= npar) arrays.VALX(k) = tables::Phase_Parameters.Value(p, slot, n);
        }
      }
    for (int i = 1; i <= npar; ++i) {
      const std::string name(arrays.NAMPAR(i).trimmed());
      const std::string right = std::string(20 - std::min<std::size_t>(20, name.size()), ' ') + name;
      Write_Out("(5x,a,i4,a,a,e18.8)",
                {" ->  Parameter number ", i, "   -> Symbolic Name: ", right, arrays.VALX(i)});
    }
  }
  Write_Out_Line("  ");
  run_services::Write_Message(" => End of preliminary calculations !");
}

void Apply_Profile_Matching_Irf(int n) {
  Trace_Entry("Apply_Profile_Matching_Irf", n);
  for (int p = 1; p <= phases(); ++p) {
    auto& pp = tables::Phase_Pattern_Tables(p, n);
    if (std::abs(tables::Phase_Tables(p).Jbt) == 2) pp.Irf = 2;
    if (pp.Irf == 4 && tables::Job_Controls.Cry != 4) integrated_mark = true;
  }
}

void Rescale_Flipping_Ratios(int n) {
  Trace_Entry("Rescale_Flipping_Ratios", n);
  if (!integrated_mark || patterns() >= 2 || tables::Pattern_Tables(n).Uni == 10) return;
  for (int p = 1; p <= phases(); ++p)
    if (tables::Phase_Tables(p).N_Domains != 0) return;
  std::array<float, 16> factors{};
  factors.fill(1.0f);
  Trace_Entry("Simulate_Flipping_Ratios", n);
  integrated_intensities::Simulate_Flipping_Ratios(n, factors);
  Rescale_By_Flipping_Factors(n, factors);
}

void Rescale_By_Flipping_Factors(int n, const std::array<float, 16>& factors) {
  const int npar = tables::Job_Controls.Number_Of_Refined_Parameters;
  int first_atom = 0;
  for (int p = 1; p <= phases(); ++p) {
    const auto& ph = tables::Phase_Tables(p);
    const int atoms_before = first_atom;
    first_atom += ph.Nat;
    const float t = factors[static_cast<std::size_t>(p - 1)];
    // A factor of 0 (no used observation) or below says nothing of the
    // scale: it would set the scale to 0.
    if (tables::Phase_Pattern_Tables(p, n).Irf != 4 || !(t > 0.0f) || !(100.0f * std::fabs(t - 1.0f) > 50.0f))
      continue;
    // Summed flipping ratios say nothing of a scale.
    if (tables::Integrated_Intensity_Tables(p, n).Itypdata == 2) continue;
    if (phase_number(p, 1, n) == 0 && npar > 0) {
      // The scale is fixed: the moments take the factor, as its square root.
      const bool all = ph.Jbt == 1 || ph.Jbt == 10, two = ph.Jbt == -1 || ph.Jbt == -10;
      if (!all && !two) continue;
      const float root = std::sqrt(t);
      for (int a = atoms_before + 1; a <= std::min(atoms_before + ph.Nat, tables::Max_Atoms); ++a) {
        auto& at = tables::Atom_Tables(a);
        if (at.N_t != 1 && at.N_t != 3) continue;
        for (int s = 6; s <= 11; ++s) {
          if (two && s != 6 && s != 9) continue;
          const auto k = static_cast<std::size_t>(s);
          if (number_of(at.Number[k], at.Code[k]) != 0) at.Value[k] *= root;
        }
      }
    } else if (std::abs(ph.Jbt) != 1) {
      for (int s : Scale_Slots)
        if (phase_number(p, s, n) != 0) tables::Phase_Parameters.Value(p, s, n) *= t;
    }
  }
}

}  // namespace qv::setup
