// The items of the lines a phase has for each pattern, beyond the phase
// parameters: the model numbers and their vectors and conditions, the cell
// remark, the March-Dollase directions, the constrained cell of each pattern,
// the phase's cell record, the TLS names, the propagation vectors, the
// chiral-fraction flag and the special reflections. Filled by the
// control-file reader, reset with the job.
// Uses: the cell record, the run time's fixed-length texts, the run tables'
// limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::tables {

constexpr int Max_Shift_Conditions = 10;
constexpr int Max_Size_Conditions = 10;   // 9 are used
constexpr int Max_March_Dollase_Axes = 5;
constexpr int Max_Vectors_Per_Phase = 384;
// The chiral fraction of a phase in a pattern has a slot of its own, the last
// one: slot 39 holds Shift2 or Dom24. Special reflections end below it.
constexpr int Chiral_Fraction_Slot = N_Phase_Slots;

struct Size_Condition {
  std::array<int, 3> n{};
  std::array<float, 5> r{};
};

// The items of one phase.
struct Phase_Line_Entry {
  int Strain_Model = 0;  // "Strain-Model", last field of the scale line
  int Size_Model = 0;    // "Size-Model", last field of the first profile line
  int Ext_Model = 0;     // "Ext-Model"
  int ModS = 0;          // shift model
  std::array<float, 3> Shift_Axis{}, Platelet_Vector{}, Axial_Strain_Vector{};
  // Squared lengths in the metric of the last pattern read.
  float Shift_Axis_Length2 = 0, Platelet_Length2 = 0, Axial_Strain_Length2 = 0;
  // n1 h + n2 k + n3 l = n4 n + n5, per condition 1..10.
  std::array<std::array<int, 5>, Max_Shift_Conditions + 1> Shift_Conditions{};
  std::array<Size_Condition, Max_Size_Conditions + 1> Size_Conditions{};
  int Size_Condition_Zero_Count = 0;
  runtime::Fixed_Text<80> Cell_Info;  // the cell line's remark from its "#"
  std::vector<runtime::Fixed_Text<14>> TLS_Names;  // 1..Furth, element 0 unused
  // Propagation vectors 1..Nvk and their codewords.
  std::array<std::array<float, 3>, Max_Vectors_Per_Phase + 1> Vk{}, Vk_Code{};
  // The refined-parameter numbers of the components, while the codes are split.
  std::array<std::array<int, 3>, Max_Vectors_Per_Phase + 1> Vk_Number{};
  int Chiral_Fraction_Flag = 0;  // -1 when the chiral-fraction lines were read
  // Set by the phase symmetry set-up when it has joined each vector of a
  // negative Nvk by -k (Nvk doubled); the writer then writes the first half.
  bool Vectors_Doubled = false;
};

// The items of one phase in one pattern.
struct Phase_Pattern_Line_Entry {
  int Num_ScaleFact = 0;
  int naxes = 0, N_Int_steps = 0;  // March-Dollase directions and integration steps
  std::array<std::array<float, 3>, Max_March_Dollase_Axes + 1> Pref_Hkl{};
  std::array<float, Max_March_Dollase_Axes + 1> Pref_Hkl_Length2{};
  float Pref_Length2 = 0;  // of Pr1 Pr2 Pr3
  // a, b, c, alpha, beta, gamma after the cell constraints: what the writer
  // writes on the cell line (slots 6 to 11 then hold A to F).
  std::array<float, 6> Pattern_Cell{};
};

struct Phase_Line_Tables_Type {
  std::vector<Phase_Line_Entry> phase_;
  std::vector<Phase_Pattern_Line_Entry> pattern_;
  Phase_Line_Tables_Type() : phase_(Max_Phases + 1), pattern_((Max_Phases + 1) * (Max_Patterns + 1)) {}
  Phase_Line_Entry& operator()(int phase) {
    assert(phase >= 1 && phase <= Max_Phases);
    return phase_[static_cast<std::size_t>(phase)];
  }
  Phase_Pattern_Line_Entry& operator()(int phase, int pattern) {
    assert(phase >= 1 && phase <= Max_Phases && pattern >= 1 && pattern <= Max_Patterns);
    return pattern_[static_cast<std::size_t>(phase) * (Max_Patterns + 1) + static_cast<std::size_t>(pattern)];
  }
};

// h, k, l and nvk of special reflection i of a phase in a pattern; sized for
// the job being read (Size_Special_Reflections), never a fixed extent.
struct Special_Reflection_Indices_Type {
  int E = 0, Nph = 0, NPATT = 0;
  std::vector<int> data_;
  bool allocated() const { return E > 0; }
  int& operator()(int item, int i, int phase, int pattern) {
    assert(item >= 1 && item <= 4 && i >= 1 && i <= E && phase >= 1 && phase <= Nph && pattern >= 1 &&
           pattern <= NPATT);
    return data_[(((static_cast<std::size_t>(pattern - 1) * Nph + (phase - 1)) * E + (i - 1)) * 4) +
                 static_cast<std::size_t>(item - 1)];
  }
};

inline Phase_Line_Tables_Type Phase_Line_Tables;
inline Special_Reflection_Indices_Type Special_Reflection_Indices;
// The cell record of each phase, stored by the first pattern read
// (Cell_Stored_Flag).
inline std::array<cell::Cell_Type, Max_Phases + 1> Phase_Cell{};

// Everything above to its state before a control file is read.
void Reset_Phase_Line_Tables();

}  // namespace qv::tables
