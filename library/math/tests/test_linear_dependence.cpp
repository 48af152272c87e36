/*
 * Runs the real, integer and complex dependence routines over stored cases, small cases worked by
 * hand and malformed calls. A call passes the vector with its length na and a column-major matrix
 * view with its counts nb and mb, and the answer comes back in dep. No row or column switch is
 * passed: na equal to mb means comparison with the rows, na equal to nb with the columns. Errors
 * are reported through Math_Error_State, so the last test reads the message straight after the
 * call that should have set it.
 */
#include "library/math/linear_dependence.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using cf = std::complex<float>;
using lib::Matrix_View;
using lib::Vector_View;

// Committed cases (row and column case, random, combination and self-dependent
// matrices, for real, integer and complex data) against numpy's matrix_rank
// with tol 1e-6, complex data ranked over the complex field.
TEST(LinearDependence, AgreesWithNumpyMatrixRank) {
  const test_data::Reference ref("linear_dependence.txt");
  const int count = static_cast<int>(ref["count"].scalar());
  for (int k = 0; k < count; ++k) {
    const std::string id = "case" + std::to_string(k);
    const int kind = static_cast<int>(ref[id + ".kind"].scalar());
    const bool row = ref[id + ".row"].scalar() != 0;
    const bool want = ref[id + ".dependent"].scalar() != 0;
    // Complex cases are stored as separate real and imaginary parts, so the shape is taken from
    // the real part.
    const auto& shape = kind == 2 ? ref[id + ".a.re"] : ref[id + ".a"];
    const int nb = shape.rows, mb = shape.cols, na = row ? mb : nb;
    // Starting from the wrong answer makes the check fail if the routine leaves dep unwritten.
    bool dep = !want;
    if (kind == 2) {
      const auto ad = ref.complex(id + ".a"), bd = ref.complex(id + ".b");
      std::vector<cf> a(ad.begin(), ad.end()), b(bd.begin(), bd.end());
      math::Linear_DependentC(b, na, Matrix_View<const cf>(a.data(), nb, mb), nb, mb, dep);
    } else if (kind == 1) {
      std::vector<int> a, b;
      for (double x : ref[id + ".a"].v) a.push_back(static_cast<int>(x));
      for (double x : ref[id + ".b"].v) b.push_back(static_cast<int>(x));
      math::Linear_DependentI(b, na, Matrix_View<const int>(a.data(), nb, mb), nb, mb, dep);
    } else {
      const std::vector<float> a = ref[id + ".a"].floats(), b = ref[id + ".b"].floats();
      math::Linear_DependentR(b, na, Matrix_View<const float>(a.data(), nb, mb), nb, mb, dep);
    }
    EXPECT_FALSE(math::Math_Error_State.flag) << id;
    EXPECT_EQ(dep, want) << id << " kind " << "RIC"[kind] << (row ? " row" : " column");
  }
}

TEST(LinearDependence, HandDerivedCases) {
  // nb = 0, mb = 3 (row case): the vector alone.
  const struct {
    std::vector<float> b;
    bool dependent;
  } alone[] = {{{0, 0, 0}, true}, {{1, 0, 0}, false}, {{1e-7f, 0, 0}, true}};
  for (const auto& c : alone) {
    bool dep = !c.dependent;
    math::Linear_DependentR(c.b, 3, Matrix_View<const float>(nullptr, 0, 3), 0, 3, dep);
    EXPECT_EQ(dep, c.dependent) << c.b[0];
  }
  // a = rows (1,0,0), (0,1,0); and with two equal rows.
  const std::vector<float> a = {1, 0, 0, 1, 0, 0}, twice = {1, 1, 0, 0, 0, 0};
  const struct {
    const std::vector<float>* a;
    std::vector<float> b;
    // The last case shows that the whole set is judged, not whether b lies in the span: (0,0,2) is
    // no combination of the rows (1,0,0), yet those two equal rows already make the set dependent.
    bool dependent;
  } rows[] = {{&a, {1, 1, 0}, true}, {&a, {0, 0, 2}, false}, {&twice, {0, 0, 2}, true}};
  for (const auto& c : rows) {
    bool dep = !c.dependent;
    math::Linear_DependentR(c.b, 3, Matrix_View<const float>(c.a->data(), 2, 3), 2, 3, dep);
    EXPECT_EQ(dep, c.dependent);
  }
  // Complex column (1, i): i times it depends, (1, -i) does not.
  const std::vector<cf> col = {{1, 0}, {0, 1}};
  const struct {
    std::vector<cf> b;
    bool dependent;
  } cols[] = {{{{0, 1}, {-1, 0}}, true}, {{{1, 0}, {0, -1}}, false}};
  for (const auto& c : cols) {
    bool dep = !c.dependent;
    math::Linear_DependentC(c.b, 2, Matrix_View<const cf>(col.data(), 2, 1), 2, 1, dep);
    EXPECT_EQ(dep, c.dependent);
  }
  // Square a: the row case with mb not greater than nb is true at once.
  const std::vector<int> sq = {1, 0, 0, 1}, bi = {1, 1};
  bool dep = false;
  math::Linear_DependentI(bi, 2, Matrix_View<const int>(sq.data(), 2, 2), 2, 2, dep);
  EXPECT_TRUE(dep);
  EXPECT_FALSE(math::Math_Error_State.flag);
}

TEST(LinearDependence, DimensionErrorsNameTheRoutine) {
  const std::vector<float> a(6, 1.0f), b(3, 1.0f);
  // Cleared before both real calls so that the checks prove the error path itself writes true.
  bool dep = false;
  math::Linear_DependentR(b, 4, Matrix_View<const float>(a.data(), 2, 3), 2, 3, dep);  // b too short
  EXPECT_TRUE(dep);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(), " Linear_DependentR: Error in dimension of input matrix or vector");
  dep = false;
  math::Linear_DependentR(b, 1, Matrix_View<const float>(a.data(), 2, 3), 2, 3, dep);  // na neither 2 nor 3
  EXPECT_TRUE(dep);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(),
            " Linear_DependentR: input dimension of vector incompatible with matrix");
  const std::vector<int> ai(6, 1), bi(3, 1);
  // The expected text differs from that of the call before, so a message left over from it would
  // fail the check.
  math::Linear_DependentI(bi, 3, Matrix_View<const int>(ai.data(), 2, 3), 3, 3, dep);  // a has 2 rows
  EXPECT_EQ(math::Math_Error_State.message.trimmed(), " Linear_DependentI: Error in dimension of input matrix or vector");
  const std::vector<cf> ac(6), bc(3);
  math::Linear_DependentC(bc, 3, Matrix_View<const cf>(ac.data(), 2, 3), 2, -3, dep);  // negative count
  EXPECT_EQ(math::Math_Error_State.message.trimmed(), " Linear_DependentC: Error in dimension of input matrix or vector");
}
