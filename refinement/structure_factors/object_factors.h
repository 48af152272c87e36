// The form factor of an atom that stands for an object (species index < 0):
// the hook through which the kernels reach the object and SASH form-factor
// routines (object_form_factor.h), installed from the start; tests may
// install doubles.
// Uses: nothing beyond the language.
#pragma once

namespace qv::structure_factors {

// For pattern n, phase ph, species j (negative), atom k, s2 = (sin theta /
// lambda)^2 and the rotated indices hp[3]: the complex factor fr + i fi and
// its derivatives by slot, dfr[1..64] and dfi[1..64] (element 0 unused,
// cleared by the caller). `sash` is true when the atom's Typ is "SASH".
using Object_Form_Factor_Routine = void (*)(bool sash, int n, int ph, int j, int k, float s2,
                                            const float* hp, float& fr, float& fi, float* dfr,
                                            float* dfi);

// The routines of object_form_factor.h, SASH or object.
void Object_Form_Factor_Dispatch(bool sash, int n, int ph, int j, int k, float s2, const float* hp, float& fr,
                                 float& fi, float* dfr, float* dfi);

inline Object_Form_Factor_Routine Object_Form_Factor = &Object_Form_Factor_Dispatch;

}  // namespace qv::structure_factors
