/*
 * Sizes the number's field by comparing n with rising powers of ten; both functions share that
 * count.
 */
#include "refinement/run/int_format.h"

#include <string>

namespace qv::run {

void Get_Int_Format(int n, runtime::Text_Ref format, int* digits) {
  int count = 9;
  if (n >= 1 && n <= 99999999) {
    count = 1;
    // With n = 250, 10 and 100 pass, 1000 stops: count is 3.
    for (int limit = 10; count < 8 && n >= limit; limit *= 10) ++count;
  }
  format.assign("(a,i" + std::to_string(count) + ")");
  if (digits) *digits = count;
}

void Copy_Int_Format(int n, runtime::Text_Ref format) { Get_Int_Format(n, format); }

}  // namespace qv::run
