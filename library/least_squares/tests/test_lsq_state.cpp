// The module state: the weighted chi-square, the box rule with its names,
// the module matrices sized by the fits, and the error state of each thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "library/least_squares/lsq_state.h"

using namespace qv;
using namespace qv::least_squares;

TEST(Weighted_Chi2, SumsOverTheDegreesOfFreedom) {
  const std::vector<float> a = {1, 2, 3}, w = {1, 2, 0.5f}, b = {0, 0, 1};
  EXPECT_FLOAT_EQ(Weighted_Chi2(1, 3, a, w, b), 1 + 8 + 2);
  EXPECT_FLOAT_EQ(Weighted_Chi2(2, 3, a, w, b), 5.5f);
  EXPECT_EQ(Weighted_Chi2(1, 0, a, w, b), 0.0f);
  EXPECT_EQ(Weighted_Chi2(1, -2, a, w, b), 0.0f);
  EXPECT_FLOAT_EQ(Weighted_Chi2(1, 9, a, w, b), 11.0f);  // cut to the arrays
}

// Moves of the free parameters from their start values at 10 % (12.5 % for
// a change that is exactly representable).
TEST(Restore_Divergent_Parameters, RestoresWhatMovedBeyondTheBox) {
  const struct { float p0, x, percent; bool restored; } cases[] = {
      {2.0f, 2.3f, 10, true},    {2.0f, 2.2f, 10, false},  {2.0f, 2.19f, 10, false}, {-2.0f, -2.3f, 10, true},
      {0.0f, 5.0f, 10, false},   {1e-7f, 1.0f, 10, false}, {2.0f, 2.25f, 12.5f, false},
      {2.0f, 1.74f, 12.5f, true}, {2.0f, 2.2501f, 12.5f, true},
  };
  for (const auto& c : cases) {
    LSQ_Parameters_Type p;
    p.np = 2;
    p.codes[0] = 0, p.codes[1] = 1;
    p.values[0] = 99.0f, p.values[1] = c.p0;
    p.names[1] = "b";
    Free_Parameter_Names[0] = "b";
    Parameter_Values[1] = -1, Parameter_Shifts[1] = -1;
    LSQ_Control_Type control;
    control.percent = c.percent;
    std::vector<float> x = {c.x}, shift = {c.x - c.p0};
    bool restored = !c.restored;
    Restore_Divergent_Parameters(x, shift, restored, control, p);
    EXPECT_EQ(restored, c.restored) << c.p0 << " -> " << c.x;
    EXPECT_EQ(x[0], c.restored ? c.p0 : c.x);
    EXPECT_EQ(shift[0], c.restored ? 0.0f : c.x - c.p0);
    EXPECT_EQ(Free_Parameter_Names[0], c.restored ? "b-*" : "b");
    EXPECT_EQ(Parameter_Values[1], c.restored ? c.p0 : -1.0f);
    EXPECT_EQ(Parameter_Shifts[1], c.restored ? 0.0f : -1.0f);
  }
}

TEST(Restore_Divergent_Parameters, MarkIsCutAtFortyCharacters) {
  const struct { std::string name, marked; } cases[] = {
      {std::string(38, 'n'), std::string(38, 'n') + "-*"},
      {std::string(39, 'n'), std::string(39, 'n') + "-"},
      {std::string(40, 'n'), std::string(40, 'n')},
      {"Scale   ", "Scale-*"},
  };
  for (const auto& c : cases) {
    LSQ_Name n(c.name);
    Mark_Restored_Name(n);
    EXPECT_EQ(n.trimmed(), c.marked);
  }
}

// The matrices grow to the largest order asked and keep every element in
// its place; a smaller fit works on the leading block.
TEST(LSQ_Matrix, GrowsAndKeepsWhatItHolds) {
  LSQ_Matrix a;
  a.ensure_order(2);
  a(1, 2) = 12, a(2, 2) = 22;
  a.ensure_order(3);
  EXPECT_EQ(a.order(), 3);
  EXPECT_EQ(a(1, 2), 12.0f);
  EXPECT_EQ(a(2, 2), 22.0f);
  EXPECT_EQ(a(3, 3), 0.0f);
  a(3, 3) = 33;
  a.ensure_order(1);
  EXPECT_EQ(a.order(), 3);
  const lib::Matrix_View<float> b = a.block(2);
  EXPECT_EQ(b.rows(), 2);
  EXPECT_EQ(b(2, 2), 22.0f);
  b(2, 1) = 21;
  EXPECT_EQ(a(2, 1), 21.0f);
  EXPECT_EQ(a(3, 3), 33.0f);
}

// Each thread has its own error state; the module never clears it, the
// reset does.
TEST(LSQ_Error_State, IsPerThreadAndResetOnlyByTheCaller) {
  Reset_LSQ_Error();
  lib::Set_Error(LSQ_Error_State, "main thread");
  bool other_flag = true;
  std::thread t([&] { other_flag = LSQ_Error_State.flag; });
  t.join();
  EXPECT_FALSE(other_flag);
  EXPECT_TRUE(LSQ_Error_State.flag);
  Reset_LSQ_Error();
  EXPECT_FALSE(LSQ_Error_State.flag);
  EXPECT_TRUE(LSQ_Error_State.message.is_blank());
}
