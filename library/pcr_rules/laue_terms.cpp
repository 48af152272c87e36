/*
 * Supplies the names and slots of the Laue-class terms and translates between model codes and list
 * items. A term query picks its case by code and hands literal names to shift, strain or size,
 * which add the first slot of their series and let terms number the names in order. The item and
 * code queries search or index the constant lists through two shared templates. No state changes
 * between calls, but the order of names in a case decides their slots, and the order of a list
 * decides its item numbers.
 */
#include "library/pcr_rules/laue_terms.h"

#include <cstdlib>
#include <initializer_list>

namespace qv::pcr_rules {

namespace {

// Terms from two runs of names: the first from `first`, the second from
// `then` (a run may be empty).
Laue_Terms terms(std::initializer_list<std::string_view> a, int first, std::initializer_list<std::string_view> b = {},
                 int then = 0) {
  // Names and slots past count stay empty and 0. The arrays hold 21 entries and k is not checked
  // against that; code 101, with 6 and 15 names, fills them exactly.
  Laue_Terms t;
  int k = 0;
  int s = first;
  for (std::string_view n : a) {
    t.name[k] = n;
    t.slot[k] = s++;
    ++k;
  }
  // Only a table with two runs has a second-order part: 104 gives 2, every strain or size table 0.
  t.second = b.size() == 0 ? 0 : k;
  // Slots restart here while k runs on, so a short first run leaves a gap: 113 takes slots 64, 70
  // and 71.
  s = then;
  for (std::string_view n : b) {
    t.name[k] = n;
    t.slot[k] = s++;
    ++k;
  }
  t.count = k;
  return t;
}

// More than six second-order names would run into slot 70, where the fourth-order ones begin.
Laue_Terms shift(std::initializer_list<std::string_view> second, std::initializer_list<std::string_view> fourth) {
  return terms(second, Shift_Second_First, fourth, Shift_Fourth_First);
}

Laue_Terms strain(std::initializer_list<std::string_view> names) { return terms(names, Strain_Terms_First); }
Laue_Terms size(std::initializer_list<std::string_view> names) { return terms(names, Size_Terms_First); }

}  // namespace

Laue_Terms Laue_Term_Tables_Type::Shift_Terms(int mods) {
  switch (mods) {
    case 101:
      return shift({"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"},
                   {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121", "D4_112", "D4_310",
                    "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"});
    case 102:
      return shift({"D2_200", "D2_020", "D2_002", "D2_101"},
                   {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121", "D4_301", "D4_103"});
    case -102:
      return shift({"D2_200", "D2_020", "D2_002", "D2_110"},
                   {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112", "D4_310", "D4_130"});
    case 103:
      return shift({"D2_200", "D2_020", "D2_002"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"});
    case 104:
    case 105: return shift({"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_220", "D4_202"});
    case 106:
    case 107: return shift({"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112", "D4_211"});
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return shift({"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"});
    case 113:
    case 114: return shift({"D2_200"}, {"D4_400", "D4_220"});
    // An empty result has count 0, so a loop up to count does nothing for an unknown code.
    default: return {};
  }
}

Laue_Terms Laue_Term_Tables_Type::Strain_Quartic_Terms(int model) {
  switch (model) {
    case 1:
      return strain({"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301",
                     "S_130", "S_103", "S_013", "S_031"});
    case 2: return strain({"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"});
    // Differs from model 2 in the last three names only; slots 24 to 26 therefore change meaning
    // with the unique axis.
    case -2: return strain({"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"});
    case 3: return strain({"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"});
    case 4:
    case 5: return strain({"S_400", "S_004", "S_220", "S_202"});
    case 6:
    case 7: return strain({"S_400", "S_004", "S_112", "S_211"});
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return strain({"S_400", "S_004", "S_112"});
    case 13:
    case 14: return strain({"S_400", "S_220"});
    default: return {};
  }
}

// Harmonic terms start at the same slot 18 as the quartic ones, so a stored value can be named
// only when the form is known too. For model 3, slot 20 is S_004 in one form and Y22+ in the
// other.
Laue_Terms Laue_Term_Tables_Type::Strain_Harmonic_Terms(int model) {
  switch (model) {
    case 1: return strain({"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"});
    case 2:
    case -2: return strain({"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"});
    case 3: return strain({"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"});
    case 4: return strain({"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"});
    case 5: return strain({"Y00", "Y20", "Y40", "Y44+", "Y60", "Y64+"});
    case 6:
    case 8: return strain({"Y00", "Y20", "Y40", "Y43+", "Y43-"});
    case 7:
    case 9:
    case 10: return strain({"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"});
    case 11: return strain({"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"});
    case 12: return strain({"Y00", "Y20", "Y40", "Y60", "Y66+"});
    case 13: return strain({"K00", "K41", "K61", "K62", "K81"});
    // Without K62 the last term moves up: K81 has slot 21 here and 22 in model 13.
    case 14: return strain({"K00", "K41", "K61", "K81"});
    default: return {};
  }
}

Laue_Terms Laue_Term_Tables_Type::Size_Terms(int model) {
  switch (model) {
    case 15: return size({"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"});
    case 16: return size({"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"});
    case 17: return size({"K00", "K41", "K61", "K62", "K81"});
    case 18: return size({"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"});
    case 19: return size({"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"});
    case 20: return size({"Y00", "Y20", "Y40", "Y43+", "Y43-"});
    case 21: return size({"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"});
    case 22: return size({"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"});
    default: return {};
  }
}

const std::array<Laue_List_Item, 15> Laue_Term_Tables_Type::Shift_List{{
    {"-1", 101, true},  {"1 2/m 1", 102, true}, {"1 1 2/m", -102, true}, {"mmm", 103, true},  {"4/m", 104, true},
    {"4/mmm", 105, true}, {"-3R", 106, true},   {"-3mR", 107, true},     {"-3H", 108, true},  {"-3m1", 109, true},
    {"-31m", 110, true}, {"6/m", 111, true},    {"6/mmm", 112, true},    {"m3", 113, true},   {"m3m", 114, true},
}};

const std::array<Laue_List_Item, 16> Laue_Term_Tables_Type::Strain_List{{
    {"-1", 1, true},     {"1 2/m 1", 2, true}, {"1 1 2/m", -2, true}, {"mmm", 3, true},   {"4/m", 4, true},
    {"4/mmm", 5, true},  {"-3R", 6, true},     {"-3mR", 7, true},     {"-3", 8, true},    {"-3m1", 9, true},
    {"-31m", 10, true},  {"6/m", 11, true},    {"6/mmm", 12, true},   {"m3", 13, true},   {"m3m", 14, true},
    {" ", 0, false},
}};

// The codes are neither in order nor unique here. Items 4 and 5 both give 17, so m3m does not
// survive a round trip: looking 17 up again finds item 4, m3.
const std::array<Laue_List_Item, 12> Laue_Term_Tables_Type::Size_List{{
    {"-1", 22, true},  {"2/m", 15, true},   {"-3mH", 16, true}, {"m3", 17, true},  {"m3m", 17, true}, {"mmm", 18, true},
    {"6/m", 19, true}, {"6/mmm", 19, true}, {"-3H", 20, true},  {"4/m", 21, true}, {"4/mmm", 21, true}, {" ", 0, false},
}};

namespace {

template <std::size_t N>
int item_of(const std::array<Laue_List_Item, N>& list, int code) {
  // Testing has_code keeps code 0 from matching the blank item, so Strain_Item(0) is 0 and not 16.
  // The first match wins.
  for (std::size_t i = 0; i < N; ++i)
    if (list[i].has_code && list[i].code == code) return static_cast<int>(i) + 1;
  return 0;
}

template <std::size_t N>
bool code_of(const std::array<Laue_List_Item, N>& list, int item, int& code) {
  // The range is tested before the list is indexed, and code keeps its old value when the answer
  // is false.
  if (item < 1 || item > static_cast<int>(N) || !list[item - 1].has_code) return false;
  code = list[item - 1].code;
  return true;
}

}  // namespace

int Laue_Term_Tables_Type::Shift_Item(int mods) { return item_of(Shift_List, mods); }
int Laue_Term_Tables_Type::Strain_Item(int model) { return item_of(Strain_List, model); }
int Laue_Term_Tables_Type::Size_Item(int model) { return item_of(Size_List, model); }
bool Laue_Term_Tables_Type::Shift_Code(int item, int& mods) { return code_of(Shift_List, item, mods); }
bool Laue_Term_Tables_Type::Strain_Code(int item, int& model) { return code_of(Strain_List, item, model); }
bool Laue_Term_Tables_Type::Size_Code(int item, int& model) { return code_of(Size_List, item, model); }

}  // namespace qv::pcr_rules
