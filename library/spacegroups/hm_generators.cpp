/*
 * Splits the Hermann-Mauguin symbol into element symbols and looks for an operator of the group
 * that shows each of them. Operators are scanned in list order, and each goes to the first symbol
 * that is still free and matches its geometric symbol. Gen_Numbers carries the state of the
 * search, with 0 for a free symbol and otherwise the operator number counted from 1; the operator
 * texts are copied from it at the end.
 */
#include "library/spacegroups/hm_generators.h"

#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {
namespace {

// The rotation order of a screw-axis symbol, or the symbol itself.
std::string rotation_of(const std::string& s) {
  // The search compares with a geometric symbol cut at its first blank: "2 (0,1/2,0)" leaves "2",
  // in which "21" would not be found.
  static constexpr std::pair<std::string_view, std::string_view> screws[] = {
      {"21", "2"}, {"31", "3"}, {"32", "3"}, {"41", "4"}, {"42", "4"}, {"43", "4"},
      {"61", "6"}, {"62", "6"}, {"63", "6"}, {"64", "6"}, {"65", "6"}};
  for (const auto& [screw, order] : screws)
    if (s == screw) return std::string(order);
  return s;
}

}  // namespace

void Get_HM_Symbol_Generators(const SpaceGroup_Type& Spg,
                              std::array<runtime::Fixed_Text<Op_Text_Length>, Max_HM_Generators>& Gen_Texts,
                              std::array<int, Max_HM_Generators>& Gen_Numbers, int& NGen) {
  Reset_Symmetry_Error();
  Gen_Numbers.fill(0);
  for (auto& t : Gen_Texts) t.blank();
  NGen = 0;

  // The first character is dropped as the lattice letter, and a colon with what follows it goes
  // too: "F d -3 m:1" leaves "d -3 m".
  std::string work = runtime::Adjust_Left(Spg.HM_Symbol.view().substr(1));
  if (const std::size_t colon = work.find(':'); colon != std::string::npos) work.erase(colon);
  work = std::string(runtime::Trim_Right(work));

  // Three words: up to the first blank, up to the next, and the rest.
  std::vector<std::string> words;
  std::size_t pos = 0;
  for (int w = 0; w < 3 && pos < work.size(); ++w) {
    while (pos < work.size() && work[pos] == ' ') ++pos;
    if (pos >= work.size()) break;
    std::size_t end = w < 2 ? work.find(' ', pos) : std::string::npos;
    if (end == std::string::npos) end = work.size();
    std::string word = work.substr(pos, end - pos);
    if (w == 2) word = std::string(runtime::Trim_Right(word.substr(0, 6)));
    words.push_back(word);
    pos = end;
  }
  std::vector<std::string> symbols;
  for (const std::string& w : words) {
    const std::size_t slash = w.find('/');
    std::vector<std::string> parts = slash == std::string::npos
                                         ? std::vector<std::string>{w}
                                         : std::vector<std::string>{w.substr(0, slash), w.substr(slash + 1)};
    for (std::string& p : parts) {
      p = p.substr(0, 6);
      // A part starting with "1" asks for no operator, so "P 1 21/c 1" gives just "2" and "c".
      // "-1" starts with the minus and is kept.
      if (p.empty() || p[0] == '1') continue;
      if (static_cast<int>(symbols.size()) < Max_HM_Generators) symbols.push_back(rotation_of(p));
    }
  }
  NGen = static_cast<int>(symbols.size());

  const int n_ops = std::min(Spg.Multiplicity, static_cast<int>(Spg.Op_Texts.size()));
  int assigned = 0;
  for (int j = 2; j <= n_ops && assigned < NGen; ++j) {
    math3d::Matrix3<int> r;
    math3d::Vector3<float> t{};
    Read_SymOp_String(Spg.Op_Texts[static_cast<std::size_t>(j - 1)].view(), 1, r, &t);
    runtime::Fixed_Text<60> symbol;
    Make_Geometric_Symbol(r, t, symbol);
    std::string first(runtime::Adjust_Left(symbol.view()));
    first = first.substr(0, std::min<std::size_t>(first.find(' '), 6));
    for (int k = 0; k < NGen; ++k) {
      if (Gen_Numbers[static_cast<std::size_t>(k)] != 0) continue;
      // Containment rather than equality lets "4" match "4+". The break below gives an operator to
      // one symbol only, so the three "2" of "P 2 2 2" take three different operators.
      if (first.find(symbols[static_cast<std::size_t>(k)]) == std::string::npos) continue;
      Gen_Numbers[static_cast<std::size_t>(k)] = j;
      ++assigned;
      break;
    }
  }
  // Drops any error left from reading the operators, so the flag tested below stands for a missing
  // element alone.
  Reset_Symmetry_Error();
  for (int k = 0; k < NGen; ++k) {
    const int j = Gen_Numbers[static_cast<std::size_t>(k)];
    if (j >= 1) {
      Gen_Texts[static_cast<std::size_t>(k)] = Spg.Op_Texts[static_cast<std::size_t>(j - 1)];
    } else if (!Symmetry_Error_State.flag) {
      // The first missing element is the one reported; the loop goes on so that symbols found
      // later still get their texts.
      lib::Set_Error(Symmetry_Error_State, " Get_HM_Symbol_Generators: no operator of the group shows the element " +
                                               symbols[static_cast<std::size_t>(k)]);
    }
  }
}

}  // namespace qv::symmetry
