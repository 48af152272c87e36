/*
 * Decides from the switches of a control file which optional lines are present, how coefficient
 * lines are grouped and headed, and how a few words and numbers are read. The presence tests
 * depend on their arguments alone, and some rest on others: Integrated_Case can rule out the
 * March-Dollase block, Atom_Block_Present the transformation and symmetry-mode lines. The three
 * group functions choose a case by model and fill at most four groups through groups. For text,
 * testing or reading is kept apart from wording the error. Only Read_Max_Amplitude_Bound and
 * Mark_Fixed_Positions_Name change an argument.
 */
#include "library/pcr_rules/line_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <initializer_list>
#include <utility>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pcr_rules {

namespace {

Coefficient_Groups groups(std::initializer_list<std::pair<int, std::string_view>> list) {
  Coefficient_Groups g;
  std::size_t k = 0;
  for (const auto& [n, header] : list) {
    g.n[k] = n;
    g.header[k] = header;
    ++k;
  }
  return g;
}

}  // namespace

bool Integrated_Case(int irf, int cry) { return std::abs(irf) == 4 || cry == 4; }

// An irf of 4 or -4 rules the line out even when uni is 1; cry has no say here, unlike in
// Integrated_Case.
bool Second_Profile_Line(int irf, int npr, int uni) { return std::abs(irf) != 4 && (npr == 11 || uni == 1); }

bool March_Dollase_Block(int irf, int cry, int nor) {
  return !Integrated_Case(irf, cry) && (nor == 2 || nor == 3);
}

bool Shift_Lines(int sol) { return sol == 1; }

bool Laue_Shift_Model(int mods) { return mods == -102 || (mods >= 101 && mods <= 114); }

bool Size_Lines(int str) { return str <= 1 || str == 4; }

// The sign matters only in the middle range: -2 to -9 have lines and 2 to 9 have none, while 1 and
// 15 to 22 count with either sign.
bool Size_Model_Has_Lines(int sm) {
  const int a = std::abs(sm);
  return a == 1 || (sm <= -2 && sm >= -9) || (a >= 15 && a <= 22);
}

bool Lorentzian_Strain_Line(int strain_model, int npr) { return strain_model != 0 && npr >= 7; }

bool TLS_Lines(int furth, int jbt) { return furth != 0 && std::abs(jbt) == 4; }

// Types 3 and -3 never have the block, 2 and -2 only when nat is not 0; any other type has it even
// when nat is 0.
bool Atom_Block_Present(int jbt, int nat) {
  const int j = std::abs(jbt);
  return !(j == 3 || (j == 2 && nat == 0));
}

bool Transformation_Lines_Present(int jbt, int nat, int jdi) {
  return Atom_Block_Present(jbt, nat) && std::abs(jdi) == 2;
}

bool Symmetry_Mode_Lines_Present(int jbt, int nat) { return Atom_Block_Present(jbt, nat) && std::abs(jbt) == 6; }

bool Time_Reversal_Line_Present(int jbt, int isy, int mag_symmetry_below) {
  const int j = std::abs(jbt);
  return (j == 10 || j == 15) && isy == 0 && mag_symmetry_below == 1;
}

// Here -6 is taken with its sign and without regard to isy: 6 can have symmetry-mode lines too,
// but is not a magnetic group phase.
bool Magnetic_Group_Phase(int jbt, int isy) { return (std::abs(jbt) == 10 && isy == 2) || jbt == -6; }

bool Single_Layout_Kept(std::string_view title, bool int_pattern, int uni, bool data_file_exists) {
  return title.substr(0, 4) == "COMM" || (int_pattern && uni >= 0 && uni <= 2) || !data_file_exists;
}

// For pattern 1 the limits are compared exactly, so an unchanged range must be passed as the very
// same floats, and ls2 counts only as 4 or -4. For another pattern the limits are ignored.
bool Plot_Line_Present(int rpa, int ls2, int plot_pattern, float x1, float x2, float thmin1, float thmax1) {
  if (rpa == 2 || std::abs(ls2) == 4) return true;
  // Another pattern to plot with output switches of its own, or pattern 1
  // plotted over a range that is not its scan's.
  return plot_pattern != 1 ? ls2 != 0 : (x1 != thmin1 || x2 != thmax1);
}

// With |nba| from 2 to 5 the sign must be 1, from 6 on it does not matter, and 0 and 1 give no
// points: -3 needs background_sign 1, -7 does not.
bool Background_Points_Present(int nba, int background_sign) {
  const int a = std::abs(nba);
  return a >= 2 && (background_sign == 1 || a >= 6);
}

bool Betas_Lines_Present(int n_t) { return n_t == 2 || n_t == 5; }

// The sign is dropped here but not in Betas_Lines_Present: 5 has both kinds of line, -5
// form-factor lines only.
bool Form_Factor_Lines_Present(int n_t) { return std::abs(n_t) == 4 || std::abs(n_t) == 5; }

// The first group holds the second-order terms, the others the fourth-order ones. The terms follow
// the order of Laue_Term_Tables.Shift_Terms and the group sizes add up to its count: for 102, 4 +
// 5 + 4 = 13.
Coefficient_Groups Laue_Shift_Groups(int mods) {
  constexpr std::string_view q1 = "!   D4_400      D4_040      D4_004      D4_220      D4_202";
  constexpr std::string_view t4 = "!   D4_400      D4_004      D4_220      D4_202 ";
  constexpr std::string_view r4 = "!   D4_400      D4_004      D4_112      D4_211";
  constexpr std::string_view h3 = "!   D4_400      D4_004      D4_112";
  constexpr std::string_view c2 = "!   D4_400      D4_220    ";
  Coefficient_Groups g;
  switch (mods) {
    case 101:
      g = groups({{6, "!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)"},
                  {5, q1},
                  {5, "!   D4_022      D4_211      D4_121      D4_112      D4_310"},
                  {5, "!   D4_301      D4_130      D4_103      D4_013      D4_031"}});
      break;
    case 102:
      g = groups({{4, "!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) "},
                  {5, q1},
                  {4, "!   D4_022      D4_121      D4_301      D4_103"}});
      break;
    case -102:
      g = groups({{4, "!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)"},
                  {5, q1},
                  {4, "!   D4_022      D4_112      D4_310      D4_130"}});
      break;
    case 103:
      g = groups({{3, "!   D2_200      D2_020      D2_002    (Laue:mmm)"},
                  {6, "!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022"}});
      break;
    case 104: g = groups({{2, "!   D2_200      D2_002     (Laue:4/m)"}, {4, t4}}); break;
    case 105: g = groups({{2, "!   D2_200      D2_002     (Laue:4/mmm) "}, {4, t4}}); break;
    case 106: g = groups({{2, "!   D2_200      D2_002     (Laue:-3 R)  "}, {4, r4}}); break;
    case 107: g = groups({{2, "!   D2_200      D2_002     (Laue:-3m R)"}, {4, r4}}); break;
    case 108: g = groups({{2, "!   D2_200      D2_002     (Laue:-3 H)"}, {3, h3}}); break;
    case 109: g = groups({{2, "!   D2_200      D2_002     (Laue:-3m1)"}, {3, h3}}); break;
    case 110: g = groups({{2, "!   D2_200      D2_002     (Laue:-31m)"}, {3, h3}}); break;
    case 111: g = groups({{2, "!   D2_200      D2_002     (Laue:6/m)"}, {3, h3}}); break;
    case 112: g = groups({{2, "!   D2_200      D2_002     (Laue:6/mmm)"}, {3, h3}}); break;
    case 113: g = groups({{1, "!   D2_200     (Laue: m3)"}, {2, c2}}); break;
    case 114: g = groups({{1, "!   D2_200     (Laue: m3m)"}, {2, c2}}); break;
    default: break;
  }
  for (int k = 0; k < 4; ++k) {
    g.width[k] = 12;
    g.value_d[k] = 5;
    g.code_d[k] = 2;
  }
  return g;
}

Coefficient_Groups Size_Harmonic_Groups(int sm) {
  Coefficient_Groups g;
  // The sign is dropped, so -17 gets the groups of 17, whereas Laue_Term_Tables.Size_Terms has no
  // terms for -17. A line takes at most six terms: the seven of 16 split into 6 and 1.
  switch (std::abs(sm)) {
    case 15:
      g = groups({{6, "!   Y00        Y20         Y22+       Y22-        Y40       Y42+"},
                  {3, "!   Y42-       Y44+        Y44-"}});
      break;
    case 16:
      g = groups({{6, "!   Y00        Y20         Y40        Y43-        Y60       Y63 "}, {1, "!   Y66+ "}});
      break;
    case 17: g = groups({{5, "!   K00        K41         K61        K62         K81 "}}); break;
    case 18: g = groups({{6, "!   Y00        Y20         Y22+       Y40         Y42+      Y44+ "}}); break;
    case 19: g = groups({{6, "!   Y00        Y20         Y40        Y60         Y66+      Y66- "}}); break;
    case 20: g = groups({{5, "!   Y00        Y20         Y40        Y43+        Y43- "}}); break;
    case 21:
      g = groups({{6, "!   Y00        Y20         Y40        Y44+        Y44-      Y60 "},
                  {2, "!   Y64+       Y64-+ "}});
      break;
    case 22: g = groups({{6, "!   Y00        Y20         Y21+       Y21-        Y22+      Y22- "}}); break;
    default: break;
  }
  for (int k = 0; k < 4; ++k) {
    g.width[k] = 11;
    g.value_d[k] = 6;
    g.code_d[k] = 2;
  }
  return g;
}

// Only str 4 selects the harmonic headers; any other value gives the quartic ones. Unlike in the
// shift and size groups, the layout is left at the defaults of Coefficient_Groups except where a
// case below sets it.
Coefficient_Groups Strain_Groups(int model, int str) {
  Coefficient_Groups g;
  const bool harmonic = str == 4;
  constexpr std::string_view t4 = "!       S_400         S_004         S_220         S_202";
  constexpr std::string_view r4 = "!       S_400         S_004         S_112         S_211";
  constexpr std::string_view h3 = "!       S_400         S_004         S_112";
  constexpr std::string_view c2 = "!       S_400         S_220";
  constexpr std::string_view y43p = "!       Y00           Y20           Y40           Y43+   (Strain)";
  constexpr std::string_view y43m = "!       Y43-                                             (Strain)";
  constexpr std::string_view y43 = "!       Y00           Y20           Y40           Y43-  (Strain)";
  constexpr std::string_view y60 = "!       Y60           Y63-          Y66+                (Strain)";
  switch (model) {
    case 1:
      g = harmonic ? groups({{5, "!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)"},
                             {1, "!     Y22-                                                         (Strain)"}})
                   : groups({{5, "!   S_400         S_040         S_004         S_220         S_202"},
                             {5, "!   S_022         S_211         S_121         S_112         S_310"},
                             {5, "!   S_301         S_130         S_103         S_013         S_031"}});
      break;
    case 2:
      if (harmonic) {
        g = groups({{5, "!       Y00           Y20           Y22+          Y22-          Y40  (Strain)"},
                    {4, "!       Y42+          Y42-          Y44+          Y44-               (Strain)"}});
      } else {
        g = groups({{5, "!   S_400         S_040         S_004         S_220         S_202"},
                    {4, "!       S_022         S_121         S_301         S_103"}});
        g.code_d[0] = 6;
      }
      break;
    case -2:
      g = harmonic ? groups({{5, "!     Y00           Y20          Y22+          Y22-           Y40  (Strain)"},
                             {4, "!     Y42+          Y42-         Y44+          Y44-                (Strain)"}})
                   : groups({{5, "!       S_400         S_040         S_004         S_220         S_202"},
                             {4, "!       S_022         S_112         S_310         S_130"}});
      break;
    case 3:
      g = harmonic
              ? groups({{6, "!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)"}})
              : groups({{6, "!      S_400        S_040        S_004        S_220        S_202        S_022"}});
      // Six terms share this line in both forms, so the width is set after the choice between
      // them.
      g.width[0] = 13;
      break;
    case 4:
      g = harmonic ? groups({{4, "!       Y00           Y20           Y40           Y44+  (Strain)"},
                             {4, "!       Y44-          Y60           Y64+          Y64-  (Strain)"}})
                   : groups({{4, t4}});
      break;
    case 5:
      g = harmonic ? groups({{4, "!       Y00           Y20           Y40           Y44+   (Strain)"},
                             {2, "!       Y60           Y64+                               (Strain)"}})
                   : groups({{4, t4}});
      break;
    case 6: g = harmonic ? groups({{4, y43p}, {1, y43m}}) : groups({{4, r4}}); break;
    case 7: g = harmonic ? groups({{4, y43}, {3, y60}}) : groups({{4, r4}}); break;
    case 8: g = harmonic ? groups({{4, y43p}, {1, y43m}}) : groups({{3, h3}}); break;
    case 9:
    case 10: g = harmonic ? groups({{4, y43}, {3, y60}}) : groups({{3, h3}}); break;
    case 11:
      g = harmonic ? groups({{4, "!       Y00           Y20           Y40           Y60     (Strain)"},
                             {2, "!       Y66+          Y66-                                (Strain)"}})
                   : groups({{3, h3}});
      break;
    case 12:
      g = harmonic ? groups({{4, "!       Y00           Y20           Y40           Y60      (Strain)"},
                             {1, "!       Y66+                                               (Strain)"}})
                   : groups({{3, h3}});
      break;
    case 13:
      g = harmonic ? groups({{5, "!         K00            K41           K61           K62           K81   (Strain)"}})
                   : groups({{2, c2}});
      break;
    case 14:
      g = harmonic ? groups({{4, "!          K00           K41           K61           K81   (Strain)"}})
                   : groups({{2, c2}});
      break;
    default: break;
  }
  return g;
}

// Counts per line for reading, not interchangeable with the group sizes of Strain_Groups. They are
// never smaller but can be larger: harmonic model 1 reads 5 and 5 where the groups hold 5 and 1,
// and models 13 and 14 read 5 in either form where the quartic group holds 2.
std::array<int, 4> Strain_Read_Counts(int model, int str) {
  const bool harmonic = str == 4;
  switch (model) {
    case 1: return harmonic ? std::array<int, 4>{5, 5, 0, 0} : std::array<int, 4>{5, 5, 5, 0};
    case 2:
    case -2: return {5, 4, 0, 0};
    case 3: return {6, 0, 0, 0};
    case 4: case 5: case 6: case 7: return harmonic ? std::array<int, 4>{4, 4, 0, 0} : std::array<int, 4>{4, 0, 0, 0};
    case 8: case 9: case 10: case 11: case 12:
      return harmonic ? std::array<int, 4>{4, 4, 0, 0} : std::array<int, 4>{3, 0, 0, 0};
    case 13:
    case 14: return {5, 0, 0, 0};
    default: return {};
  }
}


Operator_Keyword Operator_Line_Keyword(std::string_view line) {
  const std::size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return Operator_Keyword::None;
  std::string word;
  // Five characters are looked at, one more than SYMM has, so that "SYMMX" is not taken for it;
  // "gen 1" stops at the blank and gives Gen.
  for (char c : line.substr(b, 5)) {
    if (c == ' ') break;
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (word == "SYMM") return Operator_Keyword::Symm;
  if (word == "GEN") return Operator_Keyword::Gen;
  return Operator_Keyword::None;
}

// Compares the whole word without regard to case after cutting blanks from its ends; the keyword
// itself is not trimmed. A blank word never matches, even against an empty keyword.
bool Is_Mode_Keyword(std::string_view word, std::string_view keyword) {
  const std::size_t b = word.find_first_not_of(' ');
  const std::size_t e = word.find_last_not_of(' ');
  if (b == std::string_view::npos) return false;
  const std::string_view w = word.substr(b, e - b + 1);
  // Equal lengths make keyword[i] valid in the loop and stop a mere prefix from matching.
  if (w.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(w[i])) != std::toupper(static_cast<unsigned char>(keyword[i])))
      return false;
  return true;
}

std::string Mode_Keyword_Error(int line, std::string_view word, std::string_view keyword, int phase) {
  const std::size_t b = word.find_first_not_of(' ');
  const std::size_t e = word.find_last_not_of(' ');
  const std::string_view w = b == std::string_view::npos ? std::string_view{} : word.substr(b, e - b + 1);
  return " Error reading the *.PCR at line " + std::to_string(line) + ": the word '" + std::string(w) +
         "' is not the keyword " + std::string(keyword) + " of the symmetry modes of Phase: " + std::to_string(phase);
}

std::string Negative_Mode_Count_Error(std::string_view keyword, int count, int phase, int line) {
  const std::string_view what = keyword == "M_MODES"    ? "magnetic vector modes"
                                : keyword == "MA_MODES" ? "magnetic amplitudes"
                                : keyword == "A_MODES"  ? "amplitudes"
                                                        : "modes";
  return runtime::Format_Text("(a,a,a,a,a,i8,a,i3,a,i6)", {" Negative number of ", what, " in ", keyword, ":", count,
                                                          " of Phase:", phase, " at line", line});
}

namespace {

// The first word of the text after a Max_Amplitude keyword, with one comma
// that closes it taken off.
std::string_view bound_word(std::string_view text) {
  // A carriage return counts as a blank, so a line ending in CR LF does not spoil its last word.
  constexpr std::string_view Blanks = " \t\r";
  const std::size_t b = text.find_first_not_of(Blanks);
  if (b == std::string_view::npos) return {};
  // When no blank follows, find_first_of gives npos and the huge length is clipped by substr to
  // the rest of the text.
  std::string_view w = text.substr(b, text.find_first_of(Blanks, b) - b);
  // A lone comma is kept and so fails as a number instead of passing for an empty word; "2.5,"
  // becomes "2.5".
  if (w.size() > 1 && w.back() == ',') w.remove_suffix(1);
  return w;
}

}  // namespace

// Checks the word character by character while copying it to number, then converts the copy:
// "1.5D1" becomes "1.5e1" and gives 15. A missing word is no error but means 2, and bound is left
// alone when the answer is false.
bool Read_Max_Amplitude_Bound(std::string_view text, float& bound) {
  const std::string_view w = bound_word(text);
  if (w.empty()) {
    bound = 2.0f;
    return true;
  }
  // A real of the free format: a sign, digits with one point, an exponent of
  // E or D; nothing else in the word.
  std::string number;
  std::size_t k = 0;
  if (w[k] == '+' || w[k] == '-') number += w[k++];
  int digits = 0, points = 0;
  for (; k < w.size() && (std::isdigit(static_cast<unsigned char>(w[k])) || w[k] == '.'); ++k) {
    (w[k] == '.' ? points : digits) += 1;
    number += w[k];
  }
  // "5." and ".5" pass, "." and "1.2.3" do not.
  if (digits == 0 || points > 1) return false;
  // strtod does not know the D exponent, so either letter is written as e.
  if (k < w.size() && std::strchr("eEdD", w[k]) != nullptr) {
    number += 'e';
    ++k;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) number += w[k++];
    const std::size_t e = k;
    for (; k < w.size() && std::isdigit(static_cast<unsigned char>(w[k])); ++k) number += w[k];
    if (k == e) return false;
  }
  if (k != w.size()) return false;
  const double v = std::strtod(number.c_str(), nullptr);
  // 1e999 overflows to infinity and 1e39 fits a double but not a float; both are refused before
  // the cast. -0 passes, since it is not below 0.
  if (!std::isfinite(v) || v < 0.0 || v > static_cast<double>(std::numeric_limits<float>::max())) return false;
  bound = static_cast<float>(v);
  return true;
}

std::string Max_Amplitude_Error(int line, std::string_view text, int phase) {
  // The word cut to keep the line within the 132 columns of a report line.
  std::string word(bound_word(text));
  if (word.size() > 24) word = word.substr(0, 21) + "...";
  return " Error reading the *.PCR at line " + std::to_string(line) + ": Max_Amplitude '" + word +
         "' is not a number of 0 or more (modes of Phase: " + std::to_string(phase) + ")";
}

// Works in place on a blank-padded name and never changes its length. A name that already carries
// the mark is not marked twice.
void Mark_Fixed_Positions_Name(std::string& name) {
  // Eight blanks replace the eight characters, so later columns stay put. This comes before the
  // length is taken, or the old mark would push the new one to the right.
  if (const std::size_t v = name.find("VARY xyz"); v != std::string::npos) name.replace(v, 8, 8, ' ');
  if (name.find("FIX xyz") != std::string::npos) return;
  const auto len = static_cast<std::size_t>(runtime::Trimmed_Length(name));
  // The mark goes to index 31, or one blank after a longer name: length 30 gives 31, length 31
  // gives 32.
  const std::size_t at = len <= 30 ? 31 : len + 1;
  // Past the end nothing is written, and a mark that does not fit is cut: with size 34 only "FIX"
  // goes in at 31.
  if (at < name.size()) name.replace(at, std::min<std::size_t>(7, name.size() - at), std::string_view("FIX xyz").substr(0, name.size() - at));
}

}  // namespace qv::pcr_rules
