// A fingerprint of the job the model holds: every value a control file is
// written from (the fixed tables and records of the item registry, the
// symmetry text lines, the refinement arrays the writer reads). Two equal
// fingerprints mean the model holds the same job, so that a dialog left
// with Cancel, or a change undone, leaves nothing to save.
// Uses: the item registry and the tables of this folder.
#pragma once
#include <cstdint>

namespace qv::editor_model {

std::uint64_t Model_Fingerprint();

}  // namespace qv::editor_model
