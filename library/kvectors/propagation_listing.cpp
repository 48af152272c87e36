// Print_Propagation_Group: the listing of a propagation-vector group.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::kvectors {

namespace {

using runtime::Out_Item;

using Listing = runtime::Record_Writer;

}  // namespace

// Writes the record to one unit as a fixed sequence of blocks: k and its relation to -k, the
// numerals of the extended group, the star with its coset columns, the operators of G_k and a
// closing note. The arrays hold only numerals, so texts and rotations are looked up in
// Parent_Group, and the images of k are worked out again here. Counts are clamped to the array
// sizes before they bound a loop. All output goes through one writer whose status is returned at
// the end, so a failed write does not cut the sequence short.
int Print_Propagation_Group(const Propagation_Vector_Group_Type& group, std::optional<int> unit) {
  Listing out{unit.value_or(6)};
  const symmetry::SpaceGroup_Type& g = group.Parent_Group;
  const int n_texts = static_cast<int>(std::min(g.Op_Texts.size(), g.Ops.size()));
  // Numerals are 1-based, so 3 reads element 2; 0 or a numeral past the texts gives an empty text.
  const auto op_text = [&](int numeral) -> std::string_view {
    return numeral >= 1 && numeral <= n_texts ? g.Op_Texts[static_cast<std::size_t>(numeral - 1)].trimmed()
                                              : std::string_view();
  };
  const K_Vector& k = group.Star_Arms[0];

  out.line("");
  out.line("      PROPAGATION VECTOR GROUP INFORMATION");
  out.line("      ====================================");
  out.line("");
  out.formatted("(a,3f8.4,a)", {" => The input propagation vector is: K=(", k[0], k[1], k[2], " )"});
  // Tested first because both flags can be true: when k is equivalent to -k, the identity already
  // sends k to a vector equivalent to -k.
  if (group.K_Equiv_Minus_K)
    out.line(" =>  K .. IS .. equivalent to -K, the extended little group is G(k) ");
  else if (group.Minus_K_In_Star)
    out.line(" =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) ");
  else
    out.line(" => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) ");
  out.line(" => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  out.line("    The list of equivalent k-vectors are also given on the right of operators.     ");

  // The numerals of the extended little group, 48 to a line.
  const int ngk = std::clamp(group.Ngk, 0, Max_Numerals);
  // The second half holds zeros unless the extension was requested, and the loop drops them: Ngk =
  // 24 gives n = 48, yet 24 numerals are listed.
  const int n = group.K_Equiv_Minus_K || !group.Minus_K_In_Star ? ngk : std::min(2 * ngk, Max_Numerals);
  std::vector<int> numerals;
  for (int i = 1; i <= n; ++i)
    if (group.Op_Numerals[static_cast<std::size_t>(i - 1)] != 0)
      numerals.push_back(group.Op_Numerals[static_cast<std::size_t>(i - 1)]);
  const std::string_view numerals_text = " => Numerals of the extended little group operators:  {";
  if (numerals.size() >= 2) {
    std::vector<Out_Item> items{numerals_text};
    for (std::size_t i = 0; i < numerals.size(); ++i) {
      items.emplace_back(numerals[i]);
      items.emplace_back(i + 1 < numerals.size() ? "," : " }");
    }
    runtime::Edit_Format fmt;
    // When the 48 pairs are used up, the format resumes at the inner group, not at the leading a:
    // with 60 numerals, 49 to 60 follow on a second line without the heading.
    runtime::Parse_Edit_Format("(a,48(i3,a))", fmt);
    out.formatted(fmt, items);
  } else if (numerals.size() == 1) {
    out.formatted("(a,i3,a)", {numerals_text, numerals[0], "}"});
  }

  const int nk = std::clamp(group.Nk, 0, Max_Arms);
  out.formatted("(a,i3,a)", {" => The star of K is formed by the following ", nk, " vectors:"});
  out.line("");

  // The coset lines hold the operator texts in a field as wide as the
  // longest text of the parent group.
  int w = 1;
  for (int i = 1; i <= n_texts; ++i) w = std::max(w, static_cast<int>(op_text(i).size()));
  runtime::Edit_Format coset_fmt;
  runtime::Parse_Edit_Format("(a,i3,a,a" + std::to_string(w) + ",a,3f8.4,a)", coset_fmt);
  const std::string op_lead = std::string(49, ' ') + "Op: (";
  const std::string_view letter = g.Bravais_Letter.view();
  const K_Vector mk{-k[0], -k[1], -k[2]};
  for (int a = 1; a <= nk; ++a) {
    const auto& column = group.Coset_Ops[static_cast<std::size_t>(a - 1)];
    const K_Vector& arm = group.Star_Arms[static_cast<std::size_t>(a - 1)];
    const std::string label = a < 10 ? runtime::Format_Text("(a,i1,a)", {"k_", a, " "}) : runtime::Format_Text("(a,i2)", {"k_", a});
    // The comparison is modulo the lattice, so arm 1 itself is marked when k is equivalent to -k.
    // Both prefixes have the same width, which keeps the columns aligned.
    const char* prefix = Check_K_Lattice_Equivalent(arm, mk, letter) ? "  Eqv. -K: " : "           ";
    out.line("");
    out.formatted("(a,a,a,3f8.4,a,i3,a,a)", {prefix, label, " = (", arm[0], arm[1], arm[2], " )    Op: (", column[0],
                                             ") ", op_text(column[0])});
    // The row bound is tested before the element is read, since a full column of 48 has no closing
    // 0.
    for (int row = 2; row <= Max_Coset_Rows && column[static_cast<std::size_t>(row - 1)] != 0; ++row) {
      const int numeral = column[static_cast<std::size_t>(row - 1)];
      K_Vector v{0, 0, 0};
      if (numeral >= 1 && numeral <= static_cast<int>(g.Ops.size()))
        v = reflections::Transform_Hkl_R(k, g.Ops[static_cast<std::size_t>(numeral - 1)].Rotation);
      // The whole blank-padded text: Aw then shows it left-justified.
      const std::string_view padded = numeral >= 1 && numeral <= n_texts
                                          ? g.Op_Texts[static_cast<std::size_t>(numeral - 1)].view()
                                          : std::string_view();
      const Out_Item items[] = {op_lead, numeral, ") ", padded, "  -> ( ", v[0], v[1], v[2], " )"};
      out.formatted(coset_fmt, items);
    }
  }

  out.line("");
  out.line(" => G_k has the following symmetry operators: ");
  out.line("");
  // Stops at Ngk, so extension numerals stored after G_k are not listed here.
  for (int i = 1; i <= std::min(group.Ngk, Max_Numerals); ++i) {
    const int numeral = group.Op_Numerals[static_cast<std::size_t>(i - 1)];
    out.formatted("(a,i3,a,i3,a,a)", {"    ", i, " SYMM(", numeral, ") = ", op_text(numeral)});
  }
  if (!group.K_Equiv_Minus_K && g.Centrosymmetry == 1) {
    out.line("");
    out.line(" => The original space group is non-centrosymmetric and K is not equivalent to -K");
    out.line("    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    out.line("    vector k=-K should be included in applications where final vector components have ");
    out.line("    to be real values.   ");
    out.line("");
  }
  return out.status;
}

}  // namespace qv::kvectors
