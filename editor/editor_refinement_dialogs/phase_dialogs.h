// The dialogs of one phase that the Refinement Information dialog opens:
// its propagation vectors (dialog 170) and its further parameters for one
// pattern (dialog 172).
// Uses: the refinement-code cells, the editor's model, the kit, the message
// windows, the help pages.
#pragma once

namespace qv::editor_refinement_dialogs {

// Up to 50 vectors with their codewords and whether -k is added (the
// model's count then counts k and -k).
void Edit_Propagation_Vectors(int phase);
// Furth (0 to 100), the names (shared by the patterns) and, for `pattern`,
// the values with their codewords at phase-and-pattern slot 97 + i.
void Edit_Further_Params(int phase, int pattern);

}  // namespace qv::editor_refinement_dialogs
