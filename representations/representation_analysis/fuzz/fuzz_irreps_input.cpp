// Fuzz target: the reader of the input file on a whole file, with the
// irreps step, the irreps listing and the sites it runs, then the per-site
// steps on the first sites. Checks: the reader either succeeds or fails
// with a message; what it leaves stays within the bounds of the run state;
// no NaN or infinity reaches the block file or the listing of a site.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_input.h"
#include "representations/representation_analysis/site_analysis.h"

using namespace qv;
using namespace qv::representation_analysis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  auto st = std::make_unique<Irreps_Run_State>();
  st->input_file = "fuzz.smb";
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  runtime::Connect_Unit_To_Memory(Console_Unit);
  runtime::Connect_Unit_To_Memory(Input_Unit, text);
  Reset_Irreps_Error();
  int n = 0;
  for (char c : text) n += c == '\n';
  const bool ok = Read_Irreps_Input(*st, n + 1);
  fuzz::require(ok || Irreps_Error_State.flag, "a failure leaves its message");
  fuzz::require(!ok || !Irreps_Error_State.flag, "a success leaves no failure");
  fuzz::require(st->n_ops >= 0 && st->n_ops <= Max_Ops, "operators within 48");
  fuzz::require(st->n_irreps >= 0 && st->n_irreps <= Max_Irreps, "irreps within 24");
  for (int j = 1; j <= st->n_irreps; ++j)
    fuzz::require(st->irrep_dim(j) >= 1 && st->irrep_dim(j) <= Max_Irrep_Dim, "dimensions within 48");
  fuzz::require(st->too_many_sites || st->n_sites <= Max_Sites, "sites within 250 unless refused");
  for (int s = 1; s <= std::min(st->n_sites, Max_Sites); ++s)
    fuzz::require(st->n_sub(s) >= 0 && st->n_sub(s) <= Max_Site_Atoms, "atoms of a site within 48");
  if (ok && st->kvec_given && st->atoms_given) {
    runtime::Connect_Unit_To_Memory(Listing_Unit);
    runtime::Connect_Unit_To_Memory(Block_Unit);
    auto w = std::make_unique<Site_Work>();
    for (int site = 1; site <= std::min(st->n_sites, 4); ++site) {
      math::Set_Math_Tolerance(Site_Tolerance);
      Site_Step step = Analyse_Sites(*st, site, *w);
      if (step == Site_Step::Done) step = Decompose_Gamma(*st, *w);
      if (step == Site_Step::Done) step = Calc_Basis_Functions(*st, site, *w);
      fuzz::require(step != Site_Step::Failed, "the per-site steps never stop the run");
      fuzz::require(math::Math_Tolerance == Site_Tolerance, "the tolerance is restored");
    }
    for (int unit : {Listing_Unit, Block_Unit}) {
      const std::string out = runtime::Memory_Unit_Output(unit);
      fuzz::require(out.find("NaN") == std::string::npos && out.find("Infinity") == std::string::npos,
                    "no NaN or infinity is written");
    }
    runtime::Close_Unit(Block_Unit);
  }
  runtime::Close_Unit(Listing_Unit);
  runtime::Close_Unit(Console_Unit);
  runtime::Close_Unit(Input_Unit);
  math::Reset_Math_Tolerance();
  return 0;
}
