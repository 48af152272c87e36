// The rules of the control-file format that the refinement program and the
// editor share: which lines a phase block has, the digit codes of atom
// labels, the split and rebuild of a codeword, the cell constraints of a
// crystal system with the metric they give, and the site-symmetry
// constraints on the codewords of an atom. Plain values in, plain values
// out: neither program's tables are read here, so that both decide alike.
#pragma once
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/pcr_rules/laue_terms.h"
#include "library/pcr_rules/line_rules.h"
#include "library/pcr_rules/site_constraints.h"
