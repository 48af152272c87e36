/*
 * Checks the one-based views by known elements of small arrays, then the error state's cut
 * message, its clearing and its separation by thread.
 */
#include "library/core/views.h"

#include <gtest/gtest.h>

#include <thread>

#include "library/core/module_error_state.h"

using namespace qv;

using lib::Matrix_View;
using lib::Vector_View;

TEST(Views, SectionsAndStridesAddressTheRightElements) {
  std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Vector_View<double> a(v);
  EXPECT_EQ(a.section(2, 10, 3).size(), 3);  // 2, 5, 8
  EXPECT_EQ(a.section(2, 10, 3)(3), 8);
  EXPECT_EQ(a.section(10, 1, -4)(3), 2);  // 10, 6, 2
  EXPECT_EQ(a.section(5, 4).size(), 0);

  // 3 x 4 column-major with leading dimension 5: a(i,j) = 10*i + j.
  std::vector<int> m(5 * 4, -1);
  Matrix_View<int> A(m.data(), 3, 4, 5);
  // The values spell their indices, so a wrong stride shows at once: 23 must lie at offset 1 + 2 *
  // 5 because the leading dimension is 5, not the 3 rows.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) A(i, j) = 10 * i + j;
  EXPECT_EQ(m[1 + 2 * 5], 23);
  EXPECT_EQ(A.row(2)(4), 24);
  EXPECT_EQ(A.column(3)(3), 33);
  EXPECT_EQ(A.transposed()(4, 1), 14);
  Matrix_View<const int> B = A.block(2, 3, 2, 4);
  EXPECT_EQ(B.rows(), 2);
  EXPECT_EQ(B(2, 3), 34);
  EXPECT_EQ(B.transposed()(3, 1), 24);
}

TEST(ModuleErrorState, MessageIsCutAndStateIsPerThread) {
  thread_local lib::Module_Error_State state;
  lib::Set_Error(state, std::string(200, 'x'));
  EXPECT_TRUE(state.flag);
  EXPECT_EQ(state.message.view(), std::string(150, 'x'));
  bool other_flag = true;
  // A new thread gets its own clear copy of the state; starting other_flag as true proves that the
  // thread really wrote it.
  std::thread([&] { other_flag = state.flag; }).join();
  EXPECT_FALSE(other_flag);
  lib::Clear_Error(state);
  EXPECT_FALSE(state.flag);
  EXPECT_EQ(state.message.view(), std::string(150, ' '));
}
