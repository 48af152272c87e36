/*
 * Prepares magnetic model records, fills one from a magnetic space group, and builds form-factor
 * labels for ions. The conversion clears its target before it checks anything, so each early
 * return leaves a model with plain defaults. Refusals are reported through the shared magnetic
 * error state, which a caller must clear beforehand to tell a new refusal from an old one. The
 * label function uses neither the models nor that state.
 */
#include "library/magnetic/magnetic_model.h"

#include <string>

#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

void Reset_Magnetic_Model(Magnetic_Model_Type& m) {
  m.Model_Name = "Unnamed Model";
  m.Moment_Frame = "Crystal_Frame";
  m.BNS_Number.blank();
  m.OG_Number.blank();
  m.BNS_Symbol.blank();
  m.OG_Symbol.blank();
  m.Group_Type = 0;
  m.Parent_Number = 0;
  m.Parent_Symbol.blank();
  m.Lattice_Symbol = "P";
  m.Irrep_Count = 0;
  m.Irrep_Dimension.fill(0);
  m.Small_Irrep_Dimension.fill(0);
  m.Irrep_Modes_Number.fill(0);
  for (auto& t : m.Irrep_Id) t.blank();
  for (auto& t : m.Irrep_Direction) t.blank();
  for (auto& t : m.Irrep_Action) t.blank();
  m.Magnetic_Set_Count = 0;
  m.Centre_Code = 1;
  m.Magnetic_Centre_Code = 1;
  m.Propagation_Vector_Count = 0;
  m.Propagation_Vectors.fill({});
  m.Centring_Count = 1;
  m.Centring_Vectors.fill({});
  m.Reduced_Count = 0;
  m.Multiplicity = 0;
  m.Basis_Function_Count.fill(0);
  for (auto& k : m.Coefficient_Kind) k.fill(0);
  m.Basis_Functions.clear();
}

void Clear_Magnetic_Model(Magnetic_Model_Type& m) {
  // The assignment empties the operator arrays, which the reset does not touch. The reset must
  // follow, since the type itself starts with Centre_Code, Magnetic_Centre_Code and Centring_Count
  // at 0 and not 1.
  m = Magnetic_Model_Type{};
  Reset_Magnetic_Model(m);
}

void Set_Model_From_Magnetic_Group(const Magnetic_Space_Group_Type& g, std::string_view mode,
                                   Magnetic_Model_Type& m) {
  Clear_Magnetic_Model(m);
  bool parent = false;
  if ((g.Parent_Number > 0 || !g.Parent_Symbol.is_blank()) && !g.Transform_From_Parent.is_blank()) {
    math3d::Matrix3<float> matrix;
    text::Row3 origin{};
    // The text is parsed just to learn whether it reads: the matrix and origin are dropped, and
    // the error flag alone decides whether the parent can be used.
    text::Get_Transformation_From_Text(g.Transform_From_Parent.view(), matrix, origin, "abc;");
    parent = !text::Text_Error_State.flag;
  }
  const std::string lower = text::Lower_Case(runtime::Trim_Right(mode));
  if (lower == "mc") {
    if (!g.Magnetic_Cell) {
      lib::Set_Error(Magnetic_Error_State,
                     " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
      return;
    }
    m.Model_Name = "Using the magnetic cell";
    m.Lattice_Symbol = "P";
  } else if (lower == "cc") {
    if (!parent) {
      lib::Set_Error(Magnetic_Error_State,
                     " This option is available only if the parent group and the transformation has ben provided!"
                     " Use mode MC!");
      return;
    }
    m.Model_Name = "Using the crystal cell and k-vectors ";
    m.Lattice_Symbol = g.Parent_Symbol.view().substr(0, 1);
  } else {
    return;
  }
  // Limits the copy to the operators held and takes a negative count as 0: Multiplicity 16 with 8
  // stored operators gives a model of 8.
  const int n = std::max(0, std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size())));
  const auto un = static_cast<std::size_t>(n);
  m.Moment_Frame = "Crystal_Frame";
  m.BNS_Number = g.BNS_Number;
  m.OG_Number = g.OG_Number;
  m.BNS_Symbol = g.BNS_Symbol;
  m.OG_Symbol = g.OG_Symbol;
  m.Group_Type = g.Group_Type;
  m.Parent_Number = g.Parent_Number;
  m.Parent_Symbol = g.Parent_Symbol;
  m.Reduced_Count = n;
  m.Multiplicity = n;
  m.Irrep_Count = 0;
  m.Magnetic_Set_Count = 1;
  // The copied operators stand as the complete list, so the model is marked acentric with just the
  // null centring.
  m.Centre_Code = 1;
  m.Magnetic_Centre_Code = 1;
  // The one vector counted here is the null vector that the clear left in the first place.
  m.Propagation_Vector_Count = 1;
  m.Centring_Count = 1;
  m.Operators.assign(g.Operators.begin(), g.Operators.begin() + static_cast<std::ptrdiff_t>(un));
  // Sized before the copy, so operators without a text in the group still have an entry and the
  // model's arrays stay equally long.
  m.Operator_Text.assign(un, {});
  for (std::size_t i = 0; i < un && i < g.Operator_Text.size(); ++i) m.Operator_Text[i] = g.Operator_Text[i];
  m.Magnetic_Operators.assign(un, std::vector<Magnetic_Operator_Type>(1));
  m.Moment_Operator_Text.assign(un, std::vector<runtime::Fixed_Text<40>>(1));
  for (std::size_t i = 0; i < un; ++i) {
    if (i < g.Magnetic_Operators.size()) m.Magnetic_Operators[i][0] = g.Magnetic_Operators[i];
    if (i >= g.Moment_Operator_Text.size()) continue;
    if (!g.Mxmymz_Notation) {
      m.Moment_Operator_Text[i][0] = g.Moment_Operator_Text[i];
      continue;
    }
    std::string t(g.Moment_Operator_Text[i].trimmed());
    // Turning m into a blank lets the blank removal below drop it: "mx,-my,mz" becomes " u,- v,
    // w", then "u,-v,w", and the appended 0.0 is the phase.
    for (char& c : t) c = c == 'm' ? ' ' : c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    m.Moment_Operator_Text[i][0] = text::without_blanks(t) + ", 0.0";
  }
}

namespace {

// A list-directed integer from the text: 3 when it does not read as one.
int charge_of(std::string_view s) {
  int q = 0;
  if (runtime::Trim_Right(s).empty()) return 3;
  return runtime::List_Read_Text(s, {q}) == runtime::Io_Ok ? q : 3;
}

std::string with_charge(std::string head, int charge) {
  // The field is one digit wide, so the charge adds exactly one character to the label.
  return text::Upper_Case(head + runtime::Format_Text("(i1)", {charge}));
}

}  // namespace

std::string Get_Magnetic_Form_Label(std::string_view label) {
  // Padding to six characters keeps the fixed substr positions below valid for labels as short as
  // "U".
  std::string lab = text::Lower_Case(label.substr(0, std::min<std::size_t>(label.size(), 6)));
  lab.resize(6, ' ');
  static constexpr std::string_view rare_earths[] = {"ce", "pr", "nd", "sm", "eu", "gd",
                                                     "tb", "dy", "ho", "er", "tm", "yb"};
  bool rare = false;
  for (std::string_view r : rare_earths) rare = rare || lab.find(r) != std::string::npos;
  if (rare) {
    // The element takes the first two characters and the charge is read from the next four: "Tb4+"
    // leaves "4+", the sign is blanked, and the result is JTB4.
    std::string tail = lab.substr(2, 4);
    int charge = 3;
    const std::size_t p = tail.find('+');
    if (p != std::string::npos) {
      tail[p] = ' ';
      charge = charge_of(tail);
    }
    return with_charge("J" + lab.substr(0, 2), charge);
  }
  int charge = 2;
  const std::size_t p = lab.find('+');
  if (p != std::string::npos) {
    lab[p] = ' ';
    charge = 3;
    if (p >= 1) {
      // The digit before the sign is read and then blanked, so it does not stay in the label:
      // "fe3+" becomes "fe" with charge 3, giving MFE3.
      charge = charge_of(lab.substr(p - 1, 1));
      lab[p - 1] = ' ';
    }
  }
  return with_charge("M" + std::string(runtime::Trim_Right(lab)), charge);
}

}  // namespace qv::magnetic
