/*
 * Turns GFIX and GVARY instruction lines into codes on a list of non-atomic parameters and into
 * entries of the shared Refinable_Vector. Read_Global_Code_Lines cuts a line into items,
 * Read_Global_Item resolves the labels and numbers of an item, and Set_Global_Codes picks the
 * parameters and fixes or frees them one at a time. A Code k above 0 points at entry k of the
 * vector, so adding, sharing and fixing must keep the list and the vector in step. Failures travel
 * through Refcodes_Error_State, which the reading and setting functions reset on entry, so it has
 * to be tested after each call and before the next.
 */
#include "library/refinement_codes/global_params.h"

#include <algorithm>
#include <string>

#include "library/math/sorting.h"
#include "library/refinement_codes/code_lines.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

// The order of the names is free, because the cut points are sorted by position later. A name must
// fit in Code_Pad characters, since padding a longer one would cut it.
const std::array<std::string_view, N_Non_Atomic_Code_Names> Non_Atomic_Code_Names = {
    "Scalef", "Cell-a", "Cell-b", "Cell-c", "C-alpha", "C-beta", "C-gamma", "Cell", "Up", "Vp",
    "Wp", "Xp", "Yp", "Xfract", "Size", "Gsize", "Strain", "LStrain", "Qbroad", "Qdamp",
    "delta1", "delta2", "Lratio", "Sharpf", "Sratio", "Zero", "Diff1", "Diff2", "eta", "sig2",
    "sig1", "sig0", "gamm2", "gamm1", "gamm0", "alph0", "alph1", "beta0", "beta1", "kappa",
    "Bover", "Abs1", "Abs2", "Extinct", "BCExt1", "BCExt2", "Ext11", "Ext22", "Ext33", "Ext12",
    "Ext13", "Ext23", "S400", "S040", "S004", "S220", "S202", "S022", "S211", "S121",
    "S112", "S310", "S301", "S130", "S103", "S013", "S031", "Sizh2", "Sizk2", "Sizl2",
    "Siz2hk", "Siz2hl", "Siz2kl", "kx", "ky", "kz", "bkg", "bkg_", "kx_", "ky_",
    "kz_", "Sc_", "sycos", "sysin", "Dom_", "sycos_", "sysin_",
};

// Position matters: entry d - 1 is directive d, and the cases of in_group are numbered to match.
// The words stay in lower case because they are compared with a lower-cased item.
const std::array<std::string_view, N_Global_Directives> Global_Directives = {
    "bkg", "cell", "uvw", "asize", "astrain", "extinct", "scalefs", "all",
};

namespace {

// Leaves room for the padding of a name that ends the text: 132 characters plus a pad of 10 is at
// most 142, so such a name is still found.
constexpr int Work_Length = 150;
// The length of name and blanks together: "Scalef" must be followed by four blanks to cut, "bkg"
// by seven.
constexpr int Code_Pad = 10;
constexpr int Max_Item_Words = 30;

using Word = runtime::Fixed_Text<20>;

// Takes the 1-based parameter number and does not check it; loops stay within 1..global_count.
Global_Param_Type& param(Global_Param_List_Type& list, int i) { return list.Params[static_cast<std::size_t>(i - 1)]; }

std::string lower_name(const Global_Param_Type& p) { return text::Lower_Case(p.Name.trimmed()); }

// The phase in two digits with a leading zero; "**" for a phase that does
// not fit in two digits (as a two-digit edit field would show it), blanks
// without a phase.
std::string phase_digits(std::optional<int> phase) {
  // Two blanks mean "no phase", and the cell case of in_group tests for exactly this value.
  if (!phase) return "  ";
  if (*phase < 0 || *phase > 99) return "**";
  // Phase 7 gives "07" and phase 12 gives "12".
  return {static_cast<char>('0' + *phase / 10), static_cast<char>('0' + *phase % 10)};
}

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// Whether the directive's group holds the parameter of lower-case name n.
bool in_group(int directive, bool fixing, const std::string& n, const std::string& digits) {
  // With directive 0 this would fall into the default and select everything, so Set_Global_Codes
  // deals with 0 before it asks here.
  switch (directive) {
    case 1: return starts_with(n, "bkg");
    // Names such as "C-alpha_01" do not contain "cell", so the angles are outside this group;
    // apply_cell_rules reaches them by their distance from a.
    case 2: return n.find("cell") != std::string::npos && (digits == "  " || n.find(digits) != std::string::npos);
    case 3: return n == "up" || n == "vp" || n == "wp";
    case 4: return starts_with(n, "siz") || starts_with(n, "gsiz");
    case 5: return starts_with(n, "str") || starts_with(n, "lstr");
    // "BCExt1" and "BCExt2" belong to the group only when fixing: a GVARY with "extinct" leaves
    // them as they are.
    case 6: return starts_with(n, "ext") || (fixing && starts_with(n, "bcext"));
    case 7: return starts_with(n, "sc");
    default: return true;  // 8: all
  }
}

struct Limits {
  float lower = 0.0f, upper = 0.0f, step = 0.0f;
  int condition = 0;
};

// The crystal-system rules of a GVARY cell line.
void apply_cell_rules(std::string_view name, std::string_view crystal_system, const std::string& digits,
                      const Limits& l, Global_Param_List_Type& list) {
  // Finds the first cell parameter of the phase and takes the five after it as b, c, alpha, beta
  // and gamma, so the rules depend on the six being consecutive.
  const int n = global_count(list);
  int c = 0;
  for (int i = 1; i <= n && c == 0; ++i)
    if (in_group(2, false, lower_name(param(list, i)), digits)) c = i;
  // Keeps c + 5 inside the list, which makes the offsets 0 to 5 below valid. With 7 parameters and
  // c = 3, 8 > 7 is refused.
  if (c == 0 || c + 5 > n) {
    set_refcodes_error(" NonAtomic label not found for ", name);
    return;
  }
  // The system is the text before the first blank, the setting the five characters after that
  // blank. "Monoclinic   b" gives "Monoclinic" and "  b"; a text without a blank is all system and
  // has an empty setting.
  const std::size_t blank = crystal_system.find(' ');
  const std::string_view system = crystal_system.substr(0, blank);
  const std::string_view setting =
      blank == std::string_view::npos ? std::string_view{} : crystal_system.substr(blank + 1, 5);
  auto value = [&](int k) -> float& { return param(list, c + k).Value; };  // 0 a ... 5 gamma
  auto free = [&](int k) {
    // A parameter that already has a code keeps its entry, and after a failure the remaining calls
    // do nothing, so the sequences below need no test between steps.
    if (Refcodes_Error_State.flag || param(list, c + k).Code != 0) return;
    Add_Global_To_Vector(list, c + k, l.lower, l.upper, l.step, l.condition);
  };
  auto tie_to_a = [&](int k) {  // shares a's entry (the one made last when a was just freed)
    Global_Param_Type& a = param(list, c);
    Global_Param_Type& p = param(list, c + k);
    if (Refcodes_Error_State.flag || p.Code != 0 || a.Code <= 0) return;
    // Share_Global_Code hands out the newest entry, which is right only if that entry is a's. If a
    // was freed earlier as entry 2 of 5, b must take 2, so the code is copied directly in the
    // other branch.
    if (a.Code == Refinable_Vector.Vector_Count) {
      Share_Global_Code(list, c + k, l.lower, l.upper, l.step, l.condition, false);
    } else {
      p.Code = a.Code;
      p.Multiplier = 1.0f;
    }
  };
  if (system == "Triclinic") {
    for (int k = 0; k < 6; ++k) free(k);
  } else if (system == "Monoclinic") {
    // Stays -1 when the setting names no axis; then the three lengths are freed and no angle is.
    int angle = -1;
    if (setting.find('b') != std::string_view::npos) {
      // Unique axis b: alpha and gamma are set to 90 and beta, at offset 4, is the angle to free.
      // The other two settings follow the same pattern.
      value(3) = value(5) = 90.0f;
      angle = 4;
    } else if (setting.find('c') != std::string_view::npos) {
      value(3) = value(4) = 90.0f;
      angle = 5;
    } else if (setting.find('a') != std::string_view::npos) {
      value(4) = value(5) = 90.0f;
      angle = 3;
    }
    for (int k = 0; k < 3; ++k) free(k);
    if (angle > 0) free(angle);
  } else if (system == "Orthorhombic") {
    value(3) = value(4) = value(5) = 90.0f;
    for (int k = 0; k < 3; ++k) free(k);
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    // Values are set before anything is freed, because freeing copies the parameter's current
    // value into the vector.
    value(1) = value(0);
    value(3) = value(4) = 90.0f;
    value(5) = system == "Tetragonal" ? 90.0f : 120.0f;
    // a must be freed before b is tied, since tie_to_a does nothing while a has no code.
    free(0);
    tie_to_a(1);
    free(2);
  } else if (system == "Cubic") {
    value(1) = value(2) = value(0);
    value(3) = value(4) = value(5) = 90.0f;
    free(0);
    tie_to_a(1);
    tie_to_a(2);
  }
}

// Bounds, step and condition from up to four numbers.
Limits limits_of(const float* v, const int* iv, int count) {
  Limits l;
  // A single number becomes both bounds: "0.5" gives lower 0.5, upper 0.5, step 0. A second number
  // replaces the upper bound.
  if (count >= 1) l.lower = l.upper = v[0];
  if (count >= 2) l.upper = v[1];
  if (count >= 3) l.step = v[2];
  // The condition uses the integer reading of the fourth number, not its real value.
  if (count >= 4) l.condition = iv[3];
  return l;
}

}  // namespace

int global_count(const Global_Param_List_Type& list) {
  const int n = static_cast<int>(list.Params.size());
  return list.Count < 0 ? 0 : std::min(list.Count, n);
}

// Vector_Count keeps its value, so a caller that wants to start afresh sets it to 0 as well.
void Clear_Refinement_Codes(Global_Param_List_Type& list) {
  const int n = global_count(list);
  for (int i = 1; i <= n; ++i) {
    param(list, i).Code = 0;
    param(list, i).Multiplier = 0.0f;
  }
}

void Add_Global_To_Vector(Global_Param_List_Type& list, int index, float lower, float upper, float step,
                          int condition) {
  Global_Param_Type& p = param(list, index);
  const int k = Refinable_Vector.Vector_Count + 1;
  // The entry is written first, and count, code and multiplier change only if that succeeded; a
  // full vector thus leaves the parameter fixed.
  if (!set_vector_entry(k, p.Value, p.Name.view(), lower, upper, step, condition, index)) return;
  Refinable_Vector.Vector_Count = k;
  p.Code = k;
  p.Multiplier = 1.0f;
}

void Share_Global_Code(Global_Param_List_Type& list, int index, float lower, float upper, float step,
                       int condition, bool new_entry) {
  if (new_entry) {
    Add_Global_To_Vector(list, index, lower, upper, step, condition);
    return;
  }
  Global_Param_Type& p = param(list, index);
  // Needs an entry to share: with Vector_Count 0 the parameter would get Code 0, which means
  // fixed.
  p.Code = Refinable_Vector.Vector_Count;
  p.Multiplier = 1.0f;
}

// n must be the code of a parameter in the list and not 0, because 0 would match every fixed
// parameter; the calls here test for that. Codes 1, 2, 3, 2 with n = 2 become 1, 0, 2, 0.
void Fix_Global_Param(int n, Global_Param_List_Type& list) {
  const int count = global_count(list);
  bool found = false;
  for (int i = 1; i <= count; ++i) {
    Global_Param_Type& p = param(list, i);
    if (p.Code == n) {
      p.Code = 0;
      p.Multiplier = 0.0f;
      found = true;
    } else if (p.Code > n) {
      --p.Code;
    }
  }
  // Sharers of n are all fixed in the loop, but the entry they shared is deleted just once.
  if (found) Remove_Vector_Param(n);
}

void Set_Global_Codes(int directive, std::string_view key, std::string_view name, float lower, float upper,
                      float step, int condition, Global_Param_List_Type& list,
                      std::optional<std::string_view> crystal_system, std::optional<int> phase) {
  Reset_Refcodes_Error();
  if (runtime::Trimmed_Length(name) == 0) {
    set_refcodes_error("No name for a parameter to be refined");
    return;
  }
  const std::string digits = phase_digits(phase);
  const std::string_view k = runtime::Trim_Right(key);
  const bool fixing = k == "gfix";
  // An unknown key leaves list and vector alone and sets no error.
  if (!fixing && k != "gvar") return;
  if (directive < 0 || directive > N_Global_Directives) {
    set_refcodes_error("Incompatible information for this Non-atomic parameter ", name);
    return;
  }
  const int n = global_count(list);
  if (directive == 0) {
    const std::string want = text::Lower_Case(runtime::Trim_Right(name));
    for (int i = 1; i <= n; ++i) {
      Global_Param_Type& p = param(list, i);
      if (lower_name(p) != want) continue;
      if (fixing) {
        if (p.Code != 0) Fix_Global_Param(p.Code, list);
        return;
      }
      // If names repeat, GVARY passes over a match that is already free and takes the next one,
      // while GFIX stops at the first match.
      if (p.Code == 0) {
        Add_Global_To_Vector(list, i, lower, upper, step, condition);
        return;
      }
    }
    // A name that matches nothing ends here without an error; labels are checked earlier, in
    // Read_Global_Item.
    return;
  }
  if (directive == 2 && !fixing && crystal_system) {
    apply_cell_rules(name, *crystal_system, digits, Limits{lower, upper, step, condition}, list);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    Global_Param_Type& p = param(list, i);
    if (!in_group(directive, fixing, lower_name(p), digits)) continue;
    // Fixing may change the codes of parameters still to come, so each is read at its turn. If a
    // and b share an entry, fixing a also sets b to 0, and b is then passed over instead of
    // deleting another entry.
    if (fixing && p.Code != 0) Fix_Global_Param(p.Code, list);
    if (!fixing && p.Code == 0) {
      Add_Global_To_Vector(list, i, lower, upper, step, condition);
      // Stops at the first parameter without room; those freed before it stay free.
      if (Refcodes_Error_State.flag) return;
    }
  }
}

void Split_Global_Items(std::string_view text, int& count,
                        std::vector<runtime::Fixed_Text<Global_Line_Length>>& items) {
  items.clear();
  count = 0;
  text = text.substr(0, std::min<std::size_t>(text.size(), Global_Line_Length));
  // Upper-casing for the search happens in a copy padded with blanks, so a position found in work
  // is also the position in text.
  std::string work = text::Upper_Case(text);
  work.resize(Work_Length, ' ');
  std::array<int, N_Non_Atomic_Code_Names> position{};  // 1-based, 0 when absent
  for (std::size_t k = 0; k < Non_Atomic_Code_Names.size(); ++k) {
    std::string padded = text::Upper_Case(Non_Atomic_Code_Names[k]);
    padded.resize(Code_Pad, ' ');
    // Only a name that begins a word cuts: "Size" inside "asize" does not.
    for (std::size_t p = work.find(padded); p != std::string::npos; p = work.find(padded, p + 1)) {
      if (p == 0 || work[p - 1] == ' ') {
        position[k] = static_cast<int>(p) + 1;
        break;
      }
    }
  }
  auto item = [&](int first, int last) {  // 1-based, inclusive, within the text
    const auto from = static_cast<std::size_t>(first - 1);
    const std::size_t to = std::min(static_cast<std::size_t>(last), text.size());
    // An empty range gives a blank item instead of a read past the end of the text.
    items.emplace_back(runtime::Adjust_Left(from < to ? text.substr(from, to - from) : std::string_view{}));
    ++count;
  };
  // An empty text also gives one item, a blank one, which leads to the missing-name error when it
  // is read.
  if (std::all_of(position.begin(), position.end(), [](int p) { return p == 0; })) {
    item(1, static_cast<int>(text.size()));
    return;
  }
  std::array<int, N_Non_Atomic_Code_Names> order{};
  // Yields the 1-based name numbers ordered by position. Absent names have position 0 and are
  // dropped below, so cuts holds ascending cut points.
  math::SORT(lib::Vector_View<const int>(position.data(), N_Non_Atomic_Code_Names), N_Non_Atomic_Code_Names,
             lib::Vector_View<int>(order.data(), N_Non_Atomic_Code_Names));
  std::vector<int> cuts;
  for (int k : order) {
    const int p = position[static_cast<std::size_t>(k - 1)];
    if (p > 0 && (cuts.empty() || cuts.back() != p)) cuts.push_back(p);
  }
  if (cuts.front() > 1) item(1, cuts.front() - 1);
  // Each piece ends just before the next cut. "Scalef    1.0 Cell-a    0 10" has cuts 1 and 15 and
  // gives "Scalef    1.0" and "Cell-a    0 10".
  for (std::size_t i = 0; i < cuts.size(); ++i)
    item(cuts[i], i + 1 < cuts.size() ? cuts[i + 1] - 1 : static_cast<int>(text.size()));
}

void Read_Global_Item(int directive, std::string_view key, std::string_view item, std::string_view name,
                      Global_Param_List_Type& list, std::optional<std::string_view> crystal_system,
                      std::optional<int> phase) {
  Reset_Refcodes_Error();
  if (runtime::Trimmed_Length(item) == 0) {
    Set_Global_Codes(directive, key, name, 0.0f, 0.0f, 0.0f, 0, list, crystal_system, phase);
    return;
  }
  // One word more than the limit fits, so that a thirty-first word can be noticed; the test below
  // also protects the array of 30 numbers.
  std::array<Word, Max_Item_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(item, words, nw);
  if (nw > Max_Item_Words) {
    set_refcodes_error("Too many words in ", item);
    return;
  }
  struct Number {
    float value = 0.0f;
    int ivalue = 0;
    bool is_number = false;
  };
  std::array<Number, Max_Item_Words> number{};
  bool any_label = false;
  for (int k = 0; k < nw; ++k) {
    std::array<float, 2> v{};
    std::array<int, 2> iv{};
    int count = 0;
    text::GETNUM(words[static_cast<std::size_t>(k)].view(), v, iv, count);
    // A word counts as a number when it reads as exactly one value; everything else is treated as
    // a label.
    number[static_cast<std::size_t>(k)] = {v[0], iv[0], count == 1};
    any_label = any_label || count != 1;
  }
  if (!any_label) {
    if (nw < 1 || nw > 4) {
      set_refcodes_error("Maximum of 4 numbers in ", name);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    for (int k = 0; k < nw; ++k) {
      v[k] = number[static_cast<std::size_t>(k)].value;
      iv[k] = number[static_cast<std::size_t>(k)].ivalue;
    }
    const Limits l = limits_of(v, iv, nw);
    Set_Global_Codes(directive, key, name, l.lower, l.upper, l.step, l.condition, list, crystal_system, phase);
    return;
  }
  const std::string digits = phase_digits(phase);
  const int n = global_count(list);
  for (int k = 0; k < nw; ++k) {
    if (number[static_cast<std::size_t>(k)].is_number) continue;  // numbers before the first label are ignored
    std::string label = text::Upper_Case(words[static_cast<std::size_t>(k)].trimmed());
    // With phase 1 the label "SCALEF" becomes "SCALEF_01", while "SCALEF_01" stays as it is. The
    // cut keeps the label no longer than a stored name.
    if (phase && label.find(digits) == std::string::npos) label = (label + "_" + digits).substr(0, Global_Name_Length);
    int found = 0;
    for (int i = 1; i <= n && found == 0; ++i)
      if (text::Upper_Case(param(list, i).Name.view()).find(label) != std::string::npos) found = i;
    if (found == 0) {
      set_refcodes_error(" NonAtomic label not found for ", item);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    int count = 0;
    // Takes the numbers up to the next label; from the fifth on they are passed over.
    for (int j = k + 1; j < nw && number[static_cast<std::size_t>(j)].is_number; ++j)
      if (count < 4) {
        v[count] = number[static_cast<std::size_t>(j)].value;
        iv[count] = number[static_cast<std::size_t>(j)].ivalue;
        ++count;
      }
    const Limits l = limits_of(v, iv, count);
    const runtime::Fixed_Text<Global_Name_Length> found_name = param(list, found).Name;
    // The full stored name is handed on because directive 0 compares whole names: the label
    // "CELL", without a phase, may have been resolved to "Cell-a".
    Set_Global_Codes(directive, key, found_name.view(), l.lower, l.upper, l.step, l.condition, list,
                     crystal_system, phase);
    // Must be tested before the next label, whose call would reset the error.
    if (Refcodes_Error_State.flag) return;
  }
}

void Read_Global_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                            Global_Param_List_Type& list, std::optional<std::string_view> crystal_system,
                            std::optional<int> phase) {
  Reset_Refcodes_Error();
  if (last_line < first_line) return;
  const int last = std::min(last_line, structure_files::usable_lines(text));
  std::vector<runtime::Fixed_Text<Global_Line_Length>> items;
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    std::string line, head;
    if (!Code_Instruction(text.Lines[static_cast<std::size_t>(i - 1)].view(), Global_Line_Length, 5, line, head)) continue;
    std::string_view key;
    if (head == "gfix ") key = "gfix";
    else if (head == "gvary") key = "gvar";
    else continue;
    text::Cut_First_Word(line);
    int count = 0;
    Split_Global_Items(line, count, items);
    for (runtime::Fixed_Text<Global_Line_Length>& item : items) {
      const std::string name =
          text::Lower_Case(runtime::Fixed_Text<Global_Name_Length>(runtime::Adjust_Left(item.view())).view());
      int directive = 0;
      // The whole text is compared, so "cell" selects group 2, while "cell 0 10" keeps directive 0
      // and is read as a label with two numbers.
      for (int d = 1; d <= N_Global_Directives; ++d)
        if (runtime::Trim_Right(name) == Global_Directives[static_cast<std::size_t>(d - 1)]) directive = d;
      // Removing the directive word leaves a blank item, which Read_Global_Item takes as the whole
      // group.
      if (directive != 0) text::Cut_First_Word(item.ref());
      Read_Global_Item(directive, key, item.view(), name, list,
                       key == "gvar" ? crystal_system : std::nullopt, phase);
      // Reading on would let the next item clear the error, so the line number is recorded and the
      // reading ends here.
      if (Refcodes_Error_State.flag) {
        Refcodes_Error_Line = i;
        return;
      }
    }
  }
}

}  // namespace qv::refinement_codes
