// Scattering weights of atoms and the pair kinds of every phase for every
// pattern: labels, normalised amplitudes, the kind of two atoms of the
// asymmetric unit, the displacement coefficients and both weights.
// Uses: the element table, the run data, the program stop.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// The pair kinds of one phase for one pattern. Kinds are numbered row by row
// over the upper triangle of the nat x nat atom table: (1,1) = 1, (1,2) = 2,
// ..., (2,2) = nat + 1; the atom of the lower list position is the first
// atom of the label and its weight is bij[n - 1][0].
struct Pair_Scattering_Type {
  std::vector<runtime::Fixed_Text<20>> label;  // "<label k>-<label l>", cut to 20
  std::vector<float> amp;                      // b_k b_l / <b>^2
  int nat = 0;
  std::vector<int> kind_table;                 // nat x nat, column-major
  std::vector<std::array<float, 6>> tensor;    // 11, 22, 33, 12, 13, 23 per kind; zeros
  std::vector<std::array<float, 2>> bij;       // b_k, b_l per kind
  // kind(k, l) = kind(l, k), both 1-based.
  int kind(int k, int l) const {
    return kind_table[static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(nat) + static_cast<std::size_t>(k - 1)];
  }
  int& kind(int k, int l) {
    return kind_table[static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(nat) + static_cast<std::size_t>(k - 1)];
  }
  int npk() const { return static_cast<int>(amp.size()); }
};

// Indexed by (pattern, phase), both 1-based.
struct Pair_Scattering_Table_Type {
  int npatt = 0, nphase = 0;
  std::vector<Pair_Scattering_Type> records;  // pattern fastest
  Pair_Scattering_Type& operator()(int p, int f) {
    return records[static_cast<std::size_t>((f - 1) * npatt + p - 1)];
  }
  const Pair_Scattering_Type& operator()(int p, int f) const {
    return records[static_cast<std::size_t>((f - 1) * npatt + p - 1)];
  }
  bool holds(int p, int f) const { return p >= 1 && p <= npatt && f >= 1 && f <= nphase; }
};

inline thread_local Pair_Scattering_Table_Type Pair_Scattering_Table;

// The scattering weight of the element named by the first two characters of
// `label` (an atom label or a chemical symbol): Z for X-rays (radiation 0),
// the coherent scattering length in 10^-12 cm for neutrons (radiation 1; 0
// for an element not in the table). Stops the program for any other
// radiation code (after the console lines "  Don't understand the radiation
// type" and " => Press <enter> to finish " and one line read) and, through
// Stop_With_Message, for an X-ray label whose element is not in the table,
// which has no atomic number.
float Get_Scattering_Power(int radiation, std::string_view label);

// Builds Pair_Scattering_Table for every pattern and phase of the run data
// from the asymmetric-unit atoms, the radiation of each pattern and <b> of
// each phase. Stops through Stop_With_Message, naming them, when the kind
// count npk of a phase is not nat (nat + 1) / 2, or when <b> of a phase for a
// pattern is missing, zero or not finite.
void Set_Pdf_Scattering();

}  // namespace qv::pdf_engine
