// The tables per phase and pattern of the editor's model, indexed (phase,
// ..., pattern): 16 phase slots in each of the 7 pattern slots. A pattern
// copy or deletion takes all 16 phase rows of its pattern, a phase copy or
// deletion all 7 pattern columns of its phase.
// Uses: the limits and tables of this folder.
//
// The numbered items belong to the fixed per-pattern set (pattern_tables.h).
#pragma once
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/model_table.h"

namespace qv::editor_model {

#define QV_EDITOR_PHASE_PATTERN_TABLES(X)                                                                    \
  /* shape constants of the Pearson VII profile (run values) */                                            \
  X(75, PVII_Const1, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(76, PVII_Const2, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(77, PVII_Const3, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(78, PVII_Const4, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(79, PVII_Const5, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(80, PVII_Const6, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(81, PVII_Const7, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                  \
  X(82, Nsp_Ref, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                        \
  X(83, Jtyp, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                           \
  X(84, Contribution, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns) /* 0 or 1 */      \
  X(85, RMua, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                         \
  X(86, RMub, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                         \
  X(87, RMuc, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                         \
  /* (phase, component 1 to 4, axis 1 to 5, pattern): the directions of the multi-axial models */         \
  X(88, Pref_Axes, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, 4, Max_Pref_Axes, Max_Patterns) \
  /* the phase's own profile function, apart from the per-pattern Npr */                                  \
  X(89, Npr, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                            \
  X(90, Nref_Phase, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns) /* run value */     \
  X(91, Irf, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                            \
  X(137, R_Bragg, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                     \
  X(138, Brind, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                       \
  X(139, Ph_Run_Val1, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns) /* run value */ \
  X(140, Ph_Run_Val2, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns) /* run value */ \
  /* a, b, c, alpha, beta, gamma */                                                                        \
  X(141, Cell_Params, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, 6, Max_Patterns)              \
  X(142, Ph_Run_Vec, slot_dims::Phase_Second_Pattern_Last, float, 3, Max_Phases, Max_Patterns) /* run */    \
  /* (phase, slot, pattern): slot 1 the scale, 6 to 11 the cell ... */                                     \
  X(155, Phase_Param_Value, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, N_Phase_Slots,          \
    Max_Patterns)                                                                                           \
  X(156, Phase_Param_Code, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, N_Phase_Slots,           \
    Max_Patterns)                                                                                           \
  X(157, Phase_Param_Number, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, N_Phase_Slots,           \
    Max_Patterns)                                                                                           \
  /* outside the per-pattern set */                                                                        \
  X(0, Ph_Shift, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                        \
  X(0, Num_ScaleFact, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                   \
  X(0, ipow, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                            \
  X(0, itypd, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                           \
  X(0, naxes, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                           \
  X(0, N_Int_steps, slot_dims::Phase_First_Pattern_Last, int, Max_Phases, Max_Patterns)                     \
  X(0, SX_Lambda, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, Max_Patterns)                     \
  X(0, Hkl_File, slot_dims::Phase_First_Pattern_Last, Text<512>, Max_Phases, Max_Patterns)                 \
  /* (phase, component 1 to 4, pattern): Pr1, Pr2, Pr3 of the phase line and its squared reciprocal */     \
  /* length, held apart from the first multi-axial direction, which the file also gives apart */           \
  X(0, Pref_Direction, slot_dims::Phase_First_Pattern_Last, float, Max_Phases, 4, Max_Patterns)

struct Phase_Pattern_Tables_Type {
  QV_EDITOR_PHASE_PATTERN_TABLES(QV_EDITOR_TABLE_MEMBER)
};
inline Phase_Pattern_Tables_Type Phase_Pattern_Tables;

}  // namespace qv::editor_model
