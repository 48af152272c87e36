// The items of the phase lines per pattern, added to the flat dump of
// table_dump.h: the phase parameters of every contributing pattern (values
// and codewords of slots 1 to 97, the TLS and special-reflection slots and
// the chiral fraction), the model numbers, vectors and conditions, the cell
// of each pattern, the March-Dollase directions and the special-reflection
// indices. Header-only, test side.
#pragma once
#include <algorithm>
#include <string>

#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file::testing {

// Each item becomes one entry d[key], with the phase and pattern numbers in the key, so two dumps
// can be compared key by key. Dump must take string keys and accept long, double and std::string
// values.
template <class Dump>
void dump_pattern_lines(Dump& d) {
  using namespace qv::tables;
  const auto I = [&](const std::string& k, long v) { d[k] = v; };
  const auto R = [&](const std::string& k, double v) { d[k] = v; };
  const auto T = [&](const std::string& k, std::string_view v) { d[k] = std::string(runtime::Trim_Right(v)); };
  const auto V = [&](const std::string& k, const std::array<float, 3>& v) {
    for (int i = 0; i < 3; ++i) R(k + std::to_string(i + 1), v[static_cast<std::size_t>(i)]);
  };
  for (int ph = 1; ph <= Job_Controls.Nph && ph <= Max_Phases; ++ph) {
    const auto& pl = Phase_Line_Tables(ph);
    const auto& phase = Phase_Tables(ph);
    const std::string s = "phase" + std::to_string(ph) + ".";
    for (auto [k, v] : {std::pair{"Strain_Model", pl.Strain_Model}, {"Size_Model", pl.Size_Model},
                        {"Ext_Model", pl.Ext_Model}, {"ModS", pl.ModS},
                        {"Size_Condition_Zero_Count", pl.Size_Condition_Zero_Count},
                        {"Chiral_Fraction_Flag", pl.Chiral_Fraction_Flag},
                        {"Special_Reflection_Base", phase.Special_Reflection_Base}})
      I(s + k, v);
    V(s + "Shift_Axis", pl.Shift_Axis);
    V(s + "Platelet_Vector", pl.Platelet_Vector);
    V(s + "Axial_Strain_Vector", pl.Axial_Strain_Vector);
    // Entry 0 of the condition tables is passed over; the others are all dumped, used or not.
    for (int c = 1; c <= Max_Shift_Conditions; ++c)
      for (int i = 0; i < 5; ++i)
        I(s + "Shift_Conditions" + std::to_string(c) + "." + std::to_string(i + 1),
          pl.Shift_Conditions[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]);
    for (int c = 1; c <= Max_Size_Conditions; ++c) {
      const auto& e = pl.Size_Conditions[static_cast<std::size_t>(c)];
      for (int i = 0; i < 3; ++i) I(s + "Size_Conditions" + std::to_string(c) + ".n" + std::to_string(i + 1), e.n[static_cast<std::size_t>(i)]);
      for (int i = 0; i < 5; ++i) R(s + "Size_Conditions" + std::to_string(c) + ".r" + std::to_string(i + 1), e.r[static_cast<std::size_t>(i)]);
    }
    T(s + "Cell_Info", pl.Cell_Info.view());
    // Furth may exceed the name table, so the size of that table bounds the loop too.
    for (int j = 1; j <= phase.Furth && static_cast<std::size_t>(j) < pl.TLS_Names.size(); ++j)
      T(s + "TLS_Name" + std::to_string(j), pl.TLS_Names[static_cast<std::size_t>(j)].view());
    for (int k = 1; k <= std::min(phase.Nvk, Max_Vectors_Per_Phase); ++k) {
      V(s + "Vk" + std::to_string(k) + ".", pl.Vk[static_cast<std::size_t>(k)]);
      V(s + "Vk_Code" + std::to_string(k) + ".", pl.Vk_Code[static_cast<std::size_t>(k)]);
    }
    int before = 0;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      const auto& pp = Phase_Pattern_Tables(ph, n);
      // A pattern to which the phase does not contribute gets no keys at all, so a Contribution
      // that turns to 0 shows as missing entries.
      if (pp.Contribution == 0) continue;
      const auto& ppl = Phase_Line_Tables(ph, n);
      const std::string t = s + "pattern" + std::to_string(n) + ".";
      I(t + "Num_ScaleFact", ppl.Num_ScaleFact);
      I(t + "naxes", ppl.naxes);
      I(t + "N_Int_steps", ppl.N_Int_steps);
      for (int a = 1; a <= std::min(ppl.naxes, Max_March_Dollase_Axes); ++a)
        V(t + "Pref_Hkl" + std::to_string(a) + ".", ppl.Pref_Hkl[static_cast<std::size_t>(a)]);
      for (int i = 0; i < 6; ++i) R(t + "Pattern_Cell" + std::to_string(i + 1), ppl.Pattern_Cell[static_cast<std::size_t>(i)]);
      // Counts the special reflections of the earlier phases in this pattern. It starts anew for
      // each pattern, and a negative Nsp_Ref counts as none.
      before = 0;
      for (int p = 1; p < ph; ++p) before += std::max(Phase_Pattern_Tables(p, n).Nsp_Ref, 0);
      // Each special reflection takes five slots, and those of earlier phases are counted in. With
      // base 97, 2 earlier and 3 own reflections the last slot is 97 + 10 + 15 = 122, cut at
      // N_Phase_Slots.
      const int last = std::min(phase.Special_Reflection_Base + 5 * before + 5 * std::max(pp.Nsp_Ref, 0), N_Phase_Slots);
      auto slot = [&](int k) {
        R(t + "value" + std::to_string(k), Phase_Parameters.Value(ph, k, n));
        R(t + "code" + std::to_string(k), Phase_Parameters.Code(ph, k, n));
      };
      // Slots up to 97 + Furth are dumped even when the base lies lower: with Furth 14, base 97
      // and no special reflections the loop still runs to 111.
      for (int k = 1; k <= std::max(last, 97 + std::max(phase.Furth, 0)); ++k) slot(k);
      // If the loop has already covered this slot, the same keys are set again to the same values.
      slot(Chiral_Fraction_Slot);
      auto& idx = Special_Reflection_Indices;
      // The allocation and the extents are tested before an element is touched, so a table smaller
      // than the counts is read only where it has entries.
      for (int i = 1; i <= pp.Nsp_Ref && idx.allocated() && i <= idx.E && ph <= idx.Nph && n <= idx.NPATT; ++i)
        for (int item = 1; item <= 4; ++item)
          I(t + "Special" + std::to_string(i) + "." + std::to_string(item), idx(item, i, ph, n));
    }
  }
}

}  // namespace qv::control_file::testing
