// Fuzz target: the decoder of a typed parameter name on a fixed model (two
// phases with atoms, vectors and further parameters, three patterns).
// Whatever the text: no crash, and a decoded name (status 0) names a place
// inside the model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/editor_names.h"

using namespace qv;
namespace em = editor_model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The model is built on the first call and kept for the later ones, which works because the
  // decoder changes no value in it.
  static const bool model = [] {
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = 3;
    em::Job_Controls.Nph = 2;
    em::Phase_Tables.Nat(1) = 3;
    em::Phase_Tables.Nat(2) = 2;
    // Fe1 stands in both phases, so X_Fe1_ph1 names atom 1 and X_Fe1_ph2 atom 4: the label alone
    // does not settle the atom.
    const char* labels[] = {"Fe1", "C1", "O1", "Fe1", "Mn2"};
    for (int a = 1; a <= 5; ++a) em::Atom_Tables.Atom_Label(a) = labels[a - 1];
    em::Phase_Tables.Nvk(2) = 2;
    em::Phase_Tables.Furth(1) = 2;
    // The two further parameters of phase 1 have slots 98 and 99, so its reflection slots start at
    // 100.
    em::Phase_Tables.Spec_Slot_Base(1) = 99;
    em::Phase_Tables.Phase_Param_Label(1, 1) = "T11";
    em::Phase_Tables.Phase_Param_Label(1, 2) = "L22";
    em::Phase_Pattern_Tables.Nsp_Ref(1, 1) = 400;
    em::Pattern_Tables.Uni(3) = 10;
    return true;
  }();
  (void)model;
  editor_names::Param_Ref r;
  // -1 is neither outcome, so a decoder that left the status unset would fail the first check.
  int status = -1;
  editor_names::Editor_Constraint_Param_Name(fuzz::text_of(data, size), r, status);
  fuzz::require(status == 0 || status == 1, "status 0 or 1");
  if (status == 1) {
    fuzz::require(r.kind == 0 && r.slot == 0 && r.atom == 0 && r.vector == 0 && r.phase == 0 && r.pattern == 0,
                  "a refused name leaves the place empty");
    return 0;
  }
  fuzz::require(r.kind >= 1 && r.kind <= 4, "a kind");
  if (r.kind == 1) fuzz::require(r.slot >= 1 && r.slot <= 300 && r.pattern >= 1 && r.pattern <= 3, "a global slot");
  if (r.kind == 2)
    fuzz::require(r.slot >= 1 && r.slot <= 64 && r.phase >= 1 && r.phase <= 2 && r.atom >= 1 && r.atom <= 5,
                  "an atom slot");
  if (r.kind == 3)
    fuzz::require(r.slot >= 1 && r.slot <= 1800 && r.phase >= 1 && r.phase <= 2 && r.pattern >= 1 && r.pattern <= 3,
                  "a phase slot");
  // Phase 2 alone is given vectors, two of them, so a vector name for phase 1 has to be refused.
  if (r.kind == 4) fuzz::require(r.phase == 2 && r.vector >= 1 && r.vector <= 2 && r.slot >= 1 && r.slot <= 3, "a vector");
  return 0;
}
