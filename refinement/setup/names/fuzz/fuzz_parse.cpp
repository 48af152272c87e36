// Fuzz target: reading a parameter name back. The input is the name, against
// a small job of two phases with atoms, vectors and further parameters.
// Checks: status 0 or 1; status 1 leaves the record all zero; status 0 gives
// a kind 1 to 4 with every index inside its table.
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "refinement/setup/names/all_param_names.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

void set_up_job() {
  static const bool done = [] {
    tables::Job_Controls.Nph = 2;
    tables::Run_Dimensions.NPATT = 2;
    tables::Phase_Tables(1).Nat = 2;
    tables::Phase_Tables(2).Nat = 1;
    tables::Phase_Tables(1).Furth = 1;
    tables::Phase_Tables(1).Special_Reflection_Base = 98;
    tables::Phase_Line_Tables(1).TLS_Names.resize(2);
    tables::Phase_Line_Tables(1).TLS_Names[1] = "T11";
    tables::Atom_Tables(1).Label = "Fe1";
    tables::Atom_Tables(2).Label = "O1";
    tables::Atom_Tables(3).Label = "X_O";
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up_job();
  names::Param_Name_Record r{7, 7, 7, 7, 7, 7};
  int status = -1;
  names::Parse_Param_Name(fuzz::text_of(data, size), r, status);
  fuzz::require(status == 0 || status == 1, "status 0 or 1");
  if (status == 1) {
    fuzz::require(r.kind == 0 && r.slot == 0 && r.atom == 0 && r.vector == 0 && r.phase == 0 && r.pattern == 0,
                  "an unrecognised name leaves the record zero");
    return 0;
  }
  fuzz::require(r.kind >= 1 && r.kind <= 4, "a kind 1 to 4");
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  switch (r.kind) {
    case 1: fuzz::require(in(r.slot, 1, 300) && in(r.pattern, 1, tables::Max_Patterns), "global slot"); break;
    case 2: fuzz::require(in(r.slot, 1, 64) && in(r.atom, 1, 3) && in(r.phase, 1, 2), "atom slot"); break;
    case 3:
      fuzz::require(in(r.slot, 1, 1800) && in(r.phase, 1, tables::Max_Phases) && in(r.pattern, 1, tables::Max_Patterns),
                    "phase slot");
      break;
    default:
      fuzz::require(in(r.slot, 1, 3) && in(r.vector, 1, tables::Max_Vectors_Per_Phase) &&
                        in(r.phase, 1, tables::Max_Phases),
                    "vector component");
  }
  return 0;
}
