// Hall-type texts of operator lists, hand-derived.
#include "library/spacegroups/hall_type_symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"

using namespace qv;

namespace qv::symmetry {
namespace {

using Texts = std::vector<runtime::Fixed_Text<60>>;

TEST(HallTypeSymbol, OperatorLists) {
  const struct {
    Texts texts;
    const char* want;
  } cases[] = {
      // The lattice from the pure translations, the centre at the origin.
      {{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z"}, "-P 2(0,1/2,0)"},
      {{"x,y,z", "x+1/2,y+1/2,z", "-x,-y,z", "-x+1/2,-y,-z"}, "C 2 -1(1/4,0,0)"},
      {{"x,y,z", "x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}, "F"},
      // A lattice part named by the first text.
      {{"-C", "-x,-y,z", "x,-y,z+1/2"}, "-C 2 c"},
      {{"I", "-y,x,z+1/4", "x+1/2,-y,z+1/2"}, "I 4(0,0,1/4) n(1/2,0,1/2)"},
      {{"P", "-y,x-y,z+1/3", "y,-x,-z", "-y,x,-z", "x,x-y,z"}, "P 3(0,0,1/3) -4 -4- m"},
      // The centre at the origin keeps the named lattice letter.
      {{"-C", "-x,-y,-z", "-x,-y,z"}, "-C 2"},
      {{"P", "x+1/2,y+1/2,z"}, "P t(1/2,1/2,0)"},
      // Not a crystallographic rotation: its order code.
      {{"P", "2x,y,z"}, "P 0[]"},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<90> out("stale");
    Write_Hall_Type_Symbol(text::Const_Text_Array(c.texts), static_cast<int>(c.texts.size()), out);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.want;
    EXPECT_EQ(out.trimmed(), c.want);
  }
}

TEST(HallTypeSymbol, CutAtTheResultAndFailures) {
  const Texts ops = {"I", "-y,x,z+1/4", "x+1/2,-y,z+1/2"};
  runtime::Fixed_Text<6> shorter;
  Write_Hall_Type_Symbol(text::Const_Text_Array(ops), 3, shorter);
  EXPECT_EQ(shorter.view(), "I 4(0,");
  // A count beyond the texts reads only the texts there are.
  runtime::Fixed_Text<40> out;
  Write_Hall_Type_Symbol(text::Const_Text_Array(ops), 7, out);
  EXPECT_EQ(out.trimmed(), "I 4(0,0,1/4) n(1/2,0,1/2)");
  const Texts bad = {"P", "x,q,z", "-x,-y,z"};
  Write_Hall_Type_Symbol(text::Const_Text_Array(bad), 3, out);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Invalid character... q in operator string");
  EXPECT_TRUE(out.is_blank());
}

}  // namespace
}  // namespace symmetry
