// Where the naming module takes the refined-parameter number of an item.
// Uses: the run tables (job controls, propagation vectors).
#pragma once

namespace qv::names {

// The number a codeword carries: |codeword| / 10 in single precision,
// truncated toward zero; 0 for a codeword too large for a number (or NaN).
int Codeword_Number(float codeword);

// The number of component 1..3 of propagation vector v of phase p: its
// integer entry while the codes are split, else its codeword's.
int Vector_Number(int p, int v, int component);

}  // namespace qv::names
