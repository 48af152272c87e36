// Fuzz target: the bytes as the keyword structure file of a new job.
// Whatever the bytes: no crash, no hang; one phase of at most 830 atoms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_shell/structure_imports.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz::write_scratch_file(fuzz::text_of(data, size), "structure");
  editor_model::Job_Controls.Nph = 0;
  editor_shell::Import_Text_Structure(name);
  const int nph = editor_model::Job_Controls.Nph;
  fuzz::require(nph == 0 || nph == 1, "one phase or none");
  if (nph == 1) {
    const int nat = editor_model::Phase_Tables.Nat(1);
    fuzz::require(nat >= 0 && nat <= editor_model::Max_Atoms, "at most 830 atoms");
  }
  return 0;
}
