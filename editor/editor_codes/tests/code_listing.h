// The split codes of the editor's model as lines, one per slot with a
// number or a multiplier, then Maximum_Lcode and the count of refined
// parameters: the layout that the refinement's pcr_tool gives for its own
// tables, so that the two listings of one file can be compared line by line.
#pragma once
#include <string>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_model/editor_model.h"
#include "platform/runtime/edit_format.h"

namespace editor_codes_test {

inline std::string editor_code_listing() {
  namespace em = qv::editor_model;
  using qv::runtime::Format_Text;
  std::string out;
  auto slot = [&](const std::string& where, int n, float m) {
    if (n != 0 || m != 0.0f) out += where + Format_Text("(a,i5,a,f10.5)", {"  n", n, "  m", m}) + "\n";
  };
  const int npatt = em::Run_Dimensions.NPATT, nph = em::Job_Controls.Nph;
  int atom = 0;
  for (int u = 1; u <= nph; ++u) {
    for (int j = 1; j <= em::Phase_Tables.Nat(u) && atom < em::Max_Atoms; ++j) {
      ++atom;
      for (int k = 1; k <= em::N_Atom_Slots; ++k)
        slot(Format_Text("(a,i4,1x,a6,a,i3)", {"atom", atom, em::Atom_Tables.Atom_Label(atom).view(), " slot", k}),
             em::Atom_Tables.Atom_Param_Number(k, atom), em::Atom_Tables.Atom_Param_Code(k, atom));
    }
    for (int r = 1; r <= std::min(em::Phase_Tables.Nvk(u), em::Max_Operators); ++r)
      for (int x = 1; x <= 3; ++x)
        slot(Format_Text("(a,i3,a,i4,a,i2)", {"phase", u, " vector", r, " component", x}),
             em::Phase_Tables.Prop_Vector_Number(r, x, u), em::Phase_Tables.Prop_Vector_Code(r, x, u));
    const int d = em::Phase_Tables.Domain_Set_Index(u);
    if (d >= 1 && d <= em::N_Domain_Sets) {
      const auto& set = em::Job_Tables.Magnetic_Domain_Sets(d);
      for (int k = 1; k <= std::min(set.N_Domains, em::Max_Domains); ++k)
        for (int p = 0; p < 2; ++p)
          slot(Format_Text("(a,i3,a,i3,a,i2)", {"phase", u, " domain", k, " population", p + 1}),
               static_cast<int>(set.Population_Extra[k - 1][p]), set.Population_Code[k - 1][p]);
    }
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int u = 1; u <= nph; ++u)
      for (int k = 1; k <= em::N_Phase_Slots; ++k)
        slot(Format_Text("(a,i3,a,i3,a,i5)", {"phase", u, " pattern", n, " slot", k}),
             em::Phase_Pattern_Tables.Phase_Param_Number(u, k, n), em::Phase_Pattern_Tables.Phase_Param_Code(u, k, n));
    for (int k = 1; k <= em::N_Global_Slots; ++k)
      slot(Format_Text("(a,i3,a,i4)", {"global pattern", n, " slot", k}), em::Pattern_Tables.Global_Param_Number(k, n),
           em::Pattern_Tables.Global_Param_Code(k, n));
  }
  out += Format_Text("(a,i6)", {"Maximum_Lcode", qv::editor_codes::Editor_Code_State.Maximum_Lcode}) + "\n";
  out += Format_Text("(a,i6)", {"Number_Of_Refined_Parameters", em::Job_Controls.N_Refined_Params}) + "\n";
  return out;
}

}  // namespace editor_codes_test
