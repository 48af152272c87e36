/*
 * Hands the model's values to the shared control-file rules and puts the cell results back in the
 * model's tables. The site constraints work only on the caller's arguments. The conversion of Biso
 * to betas reads the phase cell that the cell constraints store, so it has to follow them.
 */
#include "editor/editor_model/control_rules.h"

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/digit_codes.h"

namespace qv::editor_model {

bool Editor_Find_Digit_Code(std::string_view label) { return pcr_rules::Is_Zero_Code(label); }

bool Editor_Find_Digit_Code_Alt(std::string_view label) { return pcr_rules::Is_Flag_One(label); }

bool Editor_Apply_Cell_Constraints(int phase, int pattern) {
  auto& w = Job_Tables.Work_Cell;
  std::array<float, 6> cell{}, codes{}, m{};
  // Work_Cell counts from 1 and the local arrays from 0: k = 2 takes w(3) and code slot 8.
  for (int k = 0; k < 6; ++k) {
    cell[static_cast<std::size_t>(k)] = w(k + 1);
    codes[static_cast<std::size_t>(k)] = Phase_Pattern_Tables.Phase_Param_Code(phase, 6 + k, pattern);
  }
  cell::Cell_Type record;
  const bool formed = pcr_rules::Apply_Cell_Rule(Phase_Tables.Laue(phase),
                                                 Phase_Space_Group(phase).Setting_Choice.view(), cell, codes,
                                                 record, m);
  // Written back before formed is tested, so what the rule left in cell and codes reaches the
  // model even when false is returned.
  for (int k = 0; k < 6; ++k) {
    w(k + 1) = cell[static_cast<std::size_t>(k)];
    Phase_Pattern_Tables.Phase_Param_Code(phase, 6 + k, pattern) = codes[static_cast<std::size_t>(k)];
  }
  if (!formed) return false;
  auto& q = Job_Tables.Work_Cell_Metric;
  // Only the diagonal and the upper triangle are set; elements below the diagonal keep their old
  // values.
  q(1, 1) = m[0];
  q(2, 2) = m[1];
  q(3, 3) = m[2];
  q(2, 3) = m[3];  // D
  q(1, 3) = m[4];  // E
  q(1, 2) = m[5];  // F
  // The first pattern that forms a cell fixes the phase's record; later patterns still update
  // Work_Cell and the metric.
  if (!Phase_Tables.Phase_Cell_Stored(phase)) {
    Phase_Cell(phase) = record;
    Phase_Tables.Phase_Cell_Stored(phase) = true;
  }
  return true;
}

void Editor_Get_Atompos_Ctr(const std::array<float, 3>& x, const symmetry::SpaceGroup_Type& spg, int& max_code,
                            std::array<float, 3>& codes, const pcr_rules::Site_Stabilizer* stabilizer,
                            int debug_unit) {
  pcr_rules::Get_atompos_ctr(x, spg, max_code, codes, stabilizer, debug_unit);
}

void Editor_Get_Atombet_Ctr(const std::array<float, 3>& x, std::array<float, 6>& betas,
                            const symmetry::SpaceGroup_Type& spg, int& max_code, std::array<float, 6>& codes,
                            const pcr_rules::Site_Stabilizer* stabilizer, int debug_unit) {
  pcr_rules::get_atombet_ctr(x, betas, spg, max_code, codes, stabilizer, debug_unit);
}

void Editor_Biso_To_Betas(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                          std::array<float, 6>& codes) {
  pcr_rules::Biso_To_Betas(Phase_Cell(phase), biso, biso_code, betas, codes);
}

}  // namespace qv::editor_model
