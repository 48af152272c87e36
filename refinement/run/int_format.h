// The edit format that writes a data-file name followed by its number.
// Uses: the run time's fixed-length texts.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::run {

// "(a,iN)" into `format` (a 10-character text), N being the number of decimal
// digits of n for n from 1 to 99999999 and 9 for every other n (zero,
// negative numbers, 100000000 and up); `digits`, when given, receives N.
void Get_Int_Format(int n, runtime::Text_Ref format, int* digits = nullptr);
// The same format without the digit count.
void Copy_Int_Format(int n, runtime::Text_Ref format);

}  // namespace qv::run
