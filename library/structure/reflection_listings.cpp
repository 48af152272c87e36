/*
 * Writes two reports: the asymmetric-unit rule of a group in words, and a table of reflections
 * with their index extremes. For the first, the group is mapped to a rule number that indexes a
 * table of texts, and the finished line is also kept in the thread-local Asu_Rule_Line. The second
 * walks the list once, writing rows and tracking the extremes together. Both stop writing at the
 * first I/O error and return its status.
 */
#include "library/structure/reflection_listings.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::reflections {
namespace {

// The values index rule_texts, so both must keep the same order and the same 15 entries. none is 0
// and picks the blank text: the group is recognised but has no rule to print.
enum Rule { none, triclinic, mono_b, mono_c, mono_a, mmm, t4m, t4mmm, r3, r3m, r31m, h6m, h6mmm, m3, m3m };

constexpr std::string_view rule_texts[] = {
    "",
    "hkl: l >=0    hk0: h >=0    0k0: k >=0",
    "hkl: k >=0, l >=0   hk0: h >=0",
    "hkl: k >=0, l >=0   h0l: h >=0",
    "hkl: h >=0, l >=0   0kl: l >=0",
    "hkl: h >=0, k >=0, l >=0",
    "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0",
    "hkl: h >=0, k >=0, l >=0 and h >=k",
    "hkl: h+k>0, l>0    hk0: h>0, k>=0",
    "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ",
    "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0",
    "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ",
    "hkl: h >=0, k >=0, l >=0 with h >=k",
    "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k",
    "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l",
};

// Leading blanks go first, then two characters are enough for an optional "-" and the axis letter:
// "-c2" becomes "-c", then "c", and gives mono_c. Only lower-case letters match.
Rule monoclinic_rule(const symmetry::SpaceGroup_Type& g) {
  std::string choice = runtime::Adjust_Left(g.Setting_Choice.view()).substr(0, 2);
  if (!choice.empty() && choice[0] == '-') choice.erase(0, 1);
  const char c = choice.empty() ? ' ' : choice[0];
  if (c == 'b') return mono_b;
  if (c == 'c') return mono_c;
  if (c == 'a') return mono_a;
  return none;
}

// -1 when the number and the class text say nothing.
int rule_of(const symmetry::SpaceGroup_Type& g) {
  // Returns int and not Rule so that -1 can stand for an unrecognised group. Within 1..231 the
  // number alone decides and the class text is not read.
  const int n = g.Number;
  if (n >= 1 && n <= 231) {
    // Each limit relies on the ones before it, so the order matters: 75 to 88 reach t4m only
    // because 74 and below have already returned.
    if (n <= 2) return triclinic;
    if (n <= 15) return monoclinic_rule(g);
    if (n <= 74) return mmm;
    if (n <= 88) return t4m;
    if (n <= 142) return t4mmm;
    if (n <= 148) return r3;
    if (n <= 167) {
      // Among the trigonal numbers 149 to 167 these seven take the r31m rule and the rest r3m: 149
      // gives r31m, 150 gives r3m.
      for (int m : {149, 151, 153, 157, 159, 162, 163})
        if (n == m) return r31m;
      return r3m;
    }
    if (n <= 176) return h6m;
    if (n <= 194) return h6mmm;
    if (n <= 206) return m3;
    if (n <= 230) return m3m;
    // Reached only by 231.
    return none;
  }
  // The names are padded to five characters because the whole field is compared, blanks included;
  // "-3" without its padding would not equal "-3   ".
  static constexpr std::pair<std::string_view, Rule> classes[] = {
      {"-1   ", triclinic}, {"2/m  ", mono_b}, {"mmm  ", mmm}, {"4/m  ", t4m},
      {"4/mmm", t4mmm},     {"-3   ", r3},     {"-3m  ", r3m}, {"-31m ", r31m},
      {"6/m  ", h6m},       {"6/mmm", h6mmm},  {"m-3  ", m3},  {"m-3m ", m3m}};
  for (const auto& [name, rule] : classes)
    if (g.Laue_Class.view() == name) return rule;
  return -1;
}

}  // namespace

// The text is blank both for an unknown group and for a rule of none, so a caller has to look at
// `known` to tell them apart.
runtime::Fixed_Text<110> Hkl_Asu_Rule_Text(const symmetry::SpaceGroup_Type& group, bool& known) {
  const int rule = rule_of(group);
  known = rule >= 0;
  return runtime::Fixed_Text<110>(known ? rule_texts[rule] : std::string_view());
}

int Print_Hkl_Asu_Rule(const symmetry::SpaceGroup_Type& group, std::optional<int> unit) {
  bool known = false;
  const runtime::Fixed_Text<110> rule = Hkl_Asu_Rule_Text(group, known);
  // The status is still Io_Ok here, since no write failed; the failure shows only in
  // Reflections_Error_State. Asu_Rule_Line keeps what it held before.
  if (!known) {
    lib::Set_Error(Reflections_Error_State, " SpaceGroup Laue Wrong");
    return runtime::Io_Ok;
  }
  // 2 + 5 + 3 + 110 = 120 characters, exactly the size of Asu_Rule_Line, so a longer rule text
  // needs a larger line. It is set before the writes and so holds the new rule even if they fail.
  Asu_Rule_Line.assign(" [" + group.Laue_Class.str() + "]  " + rule.str());
  const int u = unit.value_or(6);
  int st = runtime::Write_Formatted(u, "(a)", {" => Reciprocal Asymmetric Unit "});
  if (st == runtime::Io_Ok) st = runtime::Write_Formatted(u, "(a)", {"   " + Asu_Rule_Line.str()});
  return st;
}

int Print_Reflection_List(const Hkl_Reflection_List_Type& list, std::optional<int> unit,
                          std::optional<std::string_view> radiation) {
  using runtime::Write_Formatted;
  const int u = unit.value_or(6);
  int st = runtime::Io_Ok;
  // Does nothing once a write has failed, so st keeps the first error through all later calls. The
  // formatted writes further down check st in the same way.
  auto line = [&](std::string_view s) {
    if (st == runtime::Io_Ok) st = Write_Formatted(u, "(a)", {s});
  };
  const bool neutron = radiation && (*radiation == "NUC" || *radiation == "nuc");
  if (radiation) {
    line("");
    line("");
  }
  if (neutron) {
    line("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    // The 51 here and the 49 below are the lengths of the two titles without their four leading
    // blanks.
    line("    " + std::string(51, '='));
  } else {
    line("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    line("    " + std::string(49, '='));
  }
  line("");
  line("   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  line("");

  // Only the reflections the list counts: records past NRef are not its own.
  const int n = std::clamp(list.NRef, 0, static_cast<int>(list.Ref.size()));
  // The start values lie at the opposite ends of the int range, so the first reflection replaces
  // them all: after (2, -1, 0) both hi and lo hold 2, -1, 0.
  int hi[3] = {INT_MIN, INT_MIN, INT_MIN}, lo[3] = {INT_MAX, INT_MAX, INT_MAX};
  for (int i = 0; i < n && st == runtime::Io_Ok; ++i) {
    const Hkl_Reflection_Type& r = list.Ref[static_cast<std::size_t>(i)];
    // The last column is computed here, with its sign: Fobs 10 and Fc 12 give -2.
    st = Write_Formatted(u, "(3i4,i5,5f12.5)",
                         {r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fobs, r.SFobs, r.Fc, r.Fobs - r.Fc});
    for (int j = 0; j < 3; ++j) {
      hi[j] = std::max(hi[j], r.H[static_cast<std::size_t>(j)]);
      lo[j] = std::min(lo[j], r.H[static_cast<std::size_t>(j)]);
    }
  }
  line(" ");
  line(" ");
  if (st == runtime::Io_Ok) st = Write_Formatted(u, "(a,i6)", {" => Number of Reflections: ", list.NRef});
  if (st == runtime::Io_Ok)
    st = Write_Formatted(u, "(a,i4,a,i4,a,i4)", {" => H_max: ", hi[0], "    K_max: ", hi[1], "    L_max: ", hi[2]});
  if (st == runtime::Io_Ok)
    st = Write_Formatted(u, "(a,i4,a,i4,a,i4)", {" => H_min: ", lo[0], "    K_min: ", lo[1], "    L_min: ", lo[2]});
  line(" ");
  return st;
}

}  // namespace qv::reflections
