// Matrices from the database: every fixture record passes the
// multiplication-table test and a copy with one code changed fails it; the
// matrix of every stored operator, shifted by lattice and centring
// translations, equals the script's T·S; the unitary matrices are unitary;
// and the edge cases and refusals of each operation.
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <numbers>

#include "representations/irreps_database/irreps_matrices.h"
#include "representations/irreps_database/tests/db_fixture.h"

namespace qv::irreps_database {
namespace {

using namespace testing;

// The expected texts in the tests are compared exactly, so the error state's blank padding has to
// come off first. A leading blank stays: the text expected for the changed record below begins
// with one.
std::string message() { return std::string(Irreps_Database_Error_State().message.trimmed()); }

// Record numbers are the table indices themselves and count from 1. A record with no operators
// counts as not loaded, so the list holds just what the file read last has filled.
std::vector<int> fixture_records() {
  std::vector<int> out;
  for (int n = 1; n <= Max_Records; ++n)
    if (pir_tables().pir_nops[n] > 0) out.push_back(n);
  return out;
}

// Takes sixteen values row by row, the last one being the common denominator of the operator. The
// iterator runs on without looking at the list's length, so a list of fewer than sixteen values
// would be read past its end.
Op_Matrix op_of(std::initializer_list<int> rows) {
  Op_Matrix M{};
  auto it = rows.begin();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) M[i][j] = *it++;
  return M;
}

// The count of 33 is asserted before the loop, because a loop over an empty or shortened list
// would pass without testing much.
TEST(IrrepsMatrices, EveryFixtureRecordPassesTheMultiplicationTable) {
  ASSERT_TRUE(load_fixture());
  const std::vector<int> recs = fixture_records();
  ASSERT_EQ(recs.size(), 33u);
  for (int n : recs) EXPECT_TRUE(pir_data_test_multiplication_table(n)) << n << ": " << message();
}

// The change is made in the text and not in the tables, so the altered value takes the same way
// through the reader as a real one.
TEST(IrrepsMatrices, OneChangedCodeFailsTheMultiplicationTable) {
  // The E1u record of P 6/m m m with one value of its second operator's
  // matrix turned from 0.5 into -0.5.
  std::string text = read_text(data_path("PIR_fixture.txt"));
  // The record is found by the start of its header line. The assertion matters because the
  // positions that follow are all counted from here.
  const std::size_t rec = text.find("8659 191 \"P6/mmm\"");
  ASSERT_NE(rec, std::string::npos);
  std::size_t op2 = rec;
  // Each turn moves to the start of the next line, so after four turns op2 stands on the line of
  // the second operator.
  for (int i = 0; i < 4; ++i) op2 = text.find('\n', op2) + 1;  // past the header, k, op1 and its matrix
  // The search starts one line further on, at the matrix of the second operator, and stops at the
  // first character that can begin a number. The value then runs up to a comma, a blank or the
  // line's end.
  const std::size_t v = text.find_first_of("0123456789-", text.find('\n', op2) + 1);
  const std::size_t end = text.find_first_of(", \n", v);
  const std::string old = text.substr(v, end - v);
  // The sign is turned in the text: "0.5" becomes "-0.5" and "-0.5" becomes "0.5". The size of the
  // value stays, so the reader still accepts the file and the product test alone can notice the
  // change.
  text.replace(v, end - v, old[0] == '-' ? old.substr(1) : "-" + old);
  ASSERT_TRUE(pir_data_read_file(scratch_file("scratch_changed.txt", text))) << message();
  // Clears the error state so that the text compared below can come from the multiplication test
  // alone.
  Reset_Irreps_Database_Error();
  EXPECT_FALSE(pir_data_test_multiplication_table(8659));
  EXPECT_EQ(message(),
            " Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication table as "
            "the operators");
  // The next record of the same file still passes, which shows that the failure belongs to the
  // changed record and not to the file as a whole.
  EXPECT_TRUE(pir_data_test_multiplication_table(8660));
}

// Each line of the reference file holds a record number, an operator number, a shift as three
// numerators over a common denominator, and then the dim x dim values of the expected matrix.
TEST(IrrepsMatrices, MatricesOfShiftedOperatorsEqualTheReference) {
  ASSERT_TRUE(load_fixture());
  const std::array<double, 3> p = {0.1, 0.2, 0.3};
  int compared = 0;
  for (const std::string& line : lines_of(read_text(data_path("PIR_fixture_matrices.txt")))) {
    std::istringstream in(line);
    int n, op;
    Rational_Vector s;
    in >> n >> op >> s[0] >> s[1] >> s[2] >> s[3];
    Op_Matrix M;
    ASSERT_TRUE(pir_data_unpack_operatormatrix(n, op, M));
    // Adds the shift s/s[3] to the translation t/d over the common denominator d·s[3]: t/d +
    // s/s[3] = (t·s[3] + s·d)/(d·s[3]). With t = 1, d = 2 and s = 1/2 this gives (2 + 2)/4 = 1. It
    // has to come before M[3][3] is scaled, as it needs the old denominator.
    for (int i = 0; i < 3; ++i) M[i][3] = M[i][3] * s[3] + s[i] * M[3][3];
    // The rotation part is scaled by the same factor as the denominator, so the rotation itself
    // does not change. The operator is handed over unreduced on purpose of the arithmetic:
    // numerators and denominator may share a factor.
    for (int i = 0; i < 4; ++i) M[i][0] *= s[3], M[i][1] *= s[3], M[i][2] *= s[3];
    M[3][3] *= s[3];
    const int dim = pir_tables().pir_dim[n];
    // The leading dimension equals dim here, so D has no gaps and its values can be compared one
    // after another, column by column, in the order of the reference line.
    std::vector<double> D(dim * dim);
    ASSERT_TRUE(pir_data_get_irmatrix(n, p, M, D, dim)) << line << ": " << message();
    for (int i = 0; i < dim * dim; ++i) {
      double ref;
      in >> ref;
      EXPECT_NEAR(D[i], ref, 1e-12) << line;
    }
    ++compared;
  }
  // Guards against a reference file that is empty or cut short, for which the loop would compare
  // little or nothing.
  EXPECT_GT(compared, 500);
}

// With no translation added there is nothing to multiply by, so the two matrices must agree
// exactly and not just within a tolerance, whatever the k parameters in p are.
TEST(IrrepsMatrices, StoredOperatorUnchangedGivesTheStoredMatrix) {
  ASSERT_TRUE(load_fixture());
  const std::array<double, 3> p = {0.3, 0.1, 0.7};
  for (int n : {10203, 8659, 5520})
    for (int op = 1; op <= pir_tables().pir_nops[n]; ++op) {
      Op_Matrix M;
      ASSERT_TRUE(pir_data_unpack_operatormatrix(n, op, M));
      // Both arrays start as zeros and are compared whole, so the comparison also covers the part
      // beyond the record's dimension.
      std::vector<double> D(48 * 48), S(48 * 48);
      ASSERT_TRUE(pir_data_get_irmatrix(n, p, M, D, 48));
      ASSERT_TRUE(irr_data_unpack_irmatrix_pointoperator(n, op, S, 48));
      EXPECT_EQ(D, S) << n << " " << op;
    }
}

TEST(IrrepsMatrices, TranslationsOutsideTheLatticeAreRefused) {
  ASSERT_TRUE(load_fixture());
  std::vector<double> D(48 * 48);
  const std::array<double, 3> p{};
  Op_Matrix M;
  // P 4/m m m: a shift of (1/2, 0, 0) is no lattice translation
  ASSERT_TRUE(pir_data_unpack_operatormatrix(5518, 3, M));
  // Rewrites the operator over the denominator 2, so that half a lattice translation becomes a
  // whole number. The denominator is set to 2 and not multiplied, which relies on the stored
  // operator having the denominator 1.
  Op_Matrix half = M;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) half[i][j] *= 2;
  half[3][3] = 2;
  // One more in the numerator over 2 is the shift (1/2, 0, 0).
  half[0][3] += 1;
  Reset_Irreps_Database_Error();
  EXPECT_FALSE(pir_data_get_irmatrix(5518, p, half, D, 48));
  // The rotation is one of the group's, so the refusal must concern the translation. The last case
  // of this test gives the other message.
  EXPECT_EQ(message(), "Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // I m -3 m: (1/2, 1/2, 1/2) is a centring translation, (1/2, 0, 0) is not
  ASSERT_TRUE(pir_data_unpack_operatormatrix(10203, 7, M));
  Op_Matrix c = M;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) c[i][j] *= 2;
  c[3][3] = 2;
  // Adds (1/2, 1/2, 1/2). Taking 1 off the second and third numerators further down leaves (1/2,
  // 0, 0).
  for (int i = 0; i < 3; ++i) c[i][3] += 1;
  EXPECT_TRUE(pir_data_get_irmatrix(10203, p, c, D, 48)) << message();
  c[1][3] -= 1;
  c[2][3] -= 1;
  EXPECT_FALSE(pir_data_get_irmatrix(10203, p, c, D, 48));
  // a rotation the group has not: a fourfold axis in P m m m
  EXPECT_FALSE(pir_data_get_irmatrix(1699, p, op_of({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), D, 48));
  // No reset stands between this refusal and the one before it, so the later message has to
  // replace the earlier one.
  EXPECT_EQ(message(), "Error in pir_data_get_irmatrix: operator not found");
}

TEST(IrrepsMatrices, UnitaryMatricesAreUnitary) {
  // type 1 with as many k specifications as arms, each way round, and the
  // other types with the permutation of quarters when they differ
  const std::string k1 = "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::string e = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
  // The same text as e, but read as something else: e is the identity operator, id4 the 4 x 4
  // matrix that represents it.
  const std::string id4 = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
  // Sixty-four values, the unit matrix for the record of dimension 8.
  const std::string id8 = [] {
    std::string s;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) s += r == c ? "1 " : "0 ";
    return s + "\n";
  }();
  ASSERT_TRUE(load_fixture());
  // After the two names come the dimension (4, 4 and 8, which must fit id4 and id8) and the type
  // (1, 2 and 3). The last number but one counts the k lines, so the third record carries k1
  // twice.
  const std::string extra = db_text("20 2 \"P-1\" \"T1F\" 4 1 2 1 1\n" + k1 + e + id4 +
                                    "21 2 \"P-1\" \"T2F\" 4 2 2 1 1\n" + k1 + e + id4 +
                                    "22 2 \"P-1\" \"T3F\" 8 3 1 2 1\n" + k1 + k1 + e + id8);
  // The first nine characters of extra are cut off so that its records follow straight on those of
  // the fixture. The 9 depends on what db_text puts in front of the records and has to change with
  // it.
  std::string both = read_text(data_path("PIR_fixture.txt")) + extra.substr(9);
  ASSERT_TRUE(pir_data_read_file(scratch_file("scratch_types.txt", both))) << message();
  // identity tells whether U must be exactly the unit matrix or a real change of basis.
  struct Case {
    int n;
    bool identity;
  };
  for (const Case c : {Case{10203, true}, Case{5520, true}, Case{1, false}, Case{20, false}, Case{21, false},
                       Case{22, false}}) {
    // N is larger than each dimension used here, the largest of the added ones being 8, so a
    // mix-up of leading dimension and matrix order would show.
    const int N = 10, dim = pir_tables().pir_dim[c.n];
    // The value (7, 7) marks the elements of Uh that the call must not touch.
    std::vector<std::complex<double>> U(N * N), Uh(N * N, std::complex<double>(7, 7));
    ASSERT_TRUE(pir_data_get_unitarymatrix(c.n, U, Uh, N)) << message();
    std::vector<std::complex<double>> P(N * N);
    complex_matrix_product(U.data(), Uh.data(), P.data(), dim, dim, dim, N, N, N);
    for (int r = 0; r < dim; ++r)
      for (int k = 0; k < dim; ++k) {
        // Storage is by columns: row r of column k stands at k·N + r. U times Uh must be the unit
        // matrix within rounding.
        EXPECT_NEAR(std::abs(P[k * N + r] - (r == k ? 1.0 : 0.0)), 0.0, 1e-12) << c.n;
        if (c.identity) EXPECT_EQ(U[k * N + r], (r == k ? 1.0 : 0.0)) << c.n;
      }
    EXPECT_EQ(Uh[N * N - 1], std::complex<double>(7, 7)) << "beyond dim is left as it was";
    // Makes sure that a record expected to need a transformation does not get by with a unit
    // matrix, which would pass the product test as well.
    if (!c.identity) EXPECT_NE(U[0], 1.0) << c.n;
  }
}

TEST(IrrepsMatrices, EdgeCasesOfTheOperations) {
  const std::string k1 = "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ASSERT_TRUE(pir_data_read_file(scratch_file(
      "scratch_edges.txt",
      db_text("2 1 \"P1\" \"A\" 2 1 1 1 1\n" + k1 + "-12 0 0 6 0 12 0 0 0 0 12 0 0 0 0 12\n0.5 -1 0.25 1\n" +
              "3 1 \"X1\" \"A\" 1 1 1 1 1\n" + k1 + "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n" +
              "4 1 \"P1\" \"K\" 2 1 1 1 1\n1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1 0 0 1\n"))))
      << message();
  Op_Matrix M;
  ASSERT_TRUE(pir_data_unpack_operatormatrix(2, 1, M));
  EXPECT_EQ(M[0][0], -12);  // signed bytes
  EXPECT_EQ(M[0][3], 6);
  // nr above the dimension writes only the leading block
  std::vector<double> D(3 * 3, 9.0);
  // The file gives the matrix by rows, (0.5 -1; 0.25 1), and D holds it by columns with three
  // places to a column. So 0.5 and 0.25 come first, -1 and 1 start at index 3, and the five places
  // outside the 2 x 2 block keep their 9.
  ASSERT_TRUE(irr_data_unpack_irmatrix_pointoperator(2, 1, D, 3));
  EXPECT_EQ(D, (std::vector<double>{0.5, 0.25, 9, -1, 1, 9, 9, 9, 9}));
  // tvector (0, 0, 0, 1): the unit matrix of order dim inside zeros
  std::vector<double> T(3 * 3, 9.0);
  // Unlike the call above, this one clears the whole nr x nr array: the places beyond the
  // dimension turn from 9 to 0.
  ASSERT_TRUE(pir_data_get_irmatrix_translation(2, {0, 0, 0}, {0, 0, 0, 1}, T, 3));
  EXPECT_EQ(T, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 0}));
  std::vector<double> big(48 * 48);
  const std::array<double, 3> p{};
  const Op_Matrix unit = op_of({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // The call is kept as a function so that it runs inside the loop, after the error state has been
  // reset.
  struct Refusal {
    std::function<bool()> call;
    const char* text;
  };
  // The lambdas hold M, big, p and unit by reference, and M is still the operator of record 2. For
  // record -1 the message names pir_data_unpack_operatormatrix, as the refusal comes from that
  // inner call. Record 3 has the symbol "X1", whose first letter is no known centring, and is
  // refused by both operations that need one.
  const Refusal refusals[] = {
      {[&] { return pir_data_unpack_operatormatrix(0, 1, M); },
       "Error in pir_data_unpack_operatormatrix: invalid value of irnumber"},
      {[&] { return pir_data_unpack_operatormatrix(2, 2, M); },
       "Error in pir_data_unpack_operatormatrix: invalid value of opnumber"},
      {[&] { return irr_data_unpack_irmatrix_pointoperator(10295, 1, big, 48); },
       "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber"},
      {[&] { return irr_data_unpack_irmatrix_pointoperator(2, 0, big, 48); },
       "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber"},
      {[&] { return irr_data_unpack_irmatrix_pointoperator(2, 1, big, 1); },
       "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr"},
      {[&] { return pir_data_get_irmatrix_translation(0, p, {0, 0, 0, 1}, big, 48); },
       "Error in pir_data_get_irmatrix_translation: invalid value of irnumber"},
      {[&] { return pir_data_get_irmatrix_translation(2, p, {1, 0, 0, 0}, big, 48); },
       "Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)"},
      {[&] { return pir_data_get_irmatrix_translation(2, p, {0, 0, 0, 1}, big, 1); },
       "Error in pir_data_get_irmatrix_translation: invalid value of nr"},
      {[&] { return pir_data_get_irmatrix(-1, p, M, big, 48); },
       "Error in pir_data_unpack_operatormatrix: invalid value of irnumber"},
      {[&] { return pir_data_get_irmatrix(3, p, unit, big, 48); },
       "Error in pir_data_get_irmatrix: centering type not found"},
      // nr below the dimension is refused, not written past
      {[&] { return pir_data_get_irmatrix(2, p, M, big, 1); }, "Error in pir_data_get_irmatrix: invalid value of nr"},
      {[&] { return pir_data_test_multiplication_table(3); },
       "Error in pir_data_get_test_multiplication_table:centering type not found"},
  };
  for (const Refusal& r : refusals) {
    // Without this a call that failed silently could pass on the message of the one before.
    Reset_Irreps_Database_Error();
    EXPECT_FALSE(r.call()) << r.text;
    EXPECT_EQ(message(), r.text);
  }
  // a translation with sin phi below 1e-6: no off-diagonal elements, cos as computed
  std::vector<double> T2(4, 9.0);
  // Record 4 has k = (1/2, 0, 0), so the translation (1, 0, 0) gives the angle 2π·1/2 = π. In
  // double precision sin π is about 1.2e-16 and not 0, which is why the off-diagonal elements
  // depend on the threshold.
  ASSERT_TRUE(pir_data_get_irmatrix_translation(4, p, {1, 0, 0, 1}, T2, 2));
  EXPECT_EQ(T2[0], std::cos(std::numbers::pi));
  EXPECT_EQ(T2[1], 0.0);
  EXPECT_EQ(T2[2], 0.0);
}

TEST(IrrepsMatrices, IntegerAndMatrixHelpers) {
  struct Case {
    std::vector<int> in, out;
  };
  // The numbers are divided by their greatest common divisor with signs kept: -6, 9, 0, 3 share 3
  // and give -2, 3, 0, 1. A vector of zeros has no divisor and must come back as it is.
  const Case cases[] = {{{0, 2, 4, 2}, {0, 1, 2, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{3, 5, 7, 1}, {3, 5, 7, 1}},
                        {{-6, 9, 0, 3}, {-2, 3, 0, 1}}, {{4, 0, 0, 8}, {1, 0, 0, 2}}};
  // Each case is copied, because the reduction works in place.
  for (Case c : cases) {
    reduce_integer_vector(c.in);
    EXPECT_EQ(c.in, c.out);
  }
  Rational_Vector r;
  rational_vector_sum({1, 0, 0, 2}, {1, 1, 0, 2}, r);
  EXPECT_EQ(r, (Rational_Vector{2, 1, 0, 2}));  // (1, 1/2, 0)
  // A zero result is reduced as well: 0/2 becomes 0/1.
  rational_vector_difference({1, 0, 0, 2}, {1, 0, 0, 2}, r);
  EXPECT_EQ(r, (Rational_Vector{0, 0, 0, 1}));
  // Each row adds two of the three halves, so each component is 2/2 and the reduced result is (1,
  // 1, 1) over 1.
  rational_vector_transform({{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, {1, 1, 1, 2}, r);
  EXPECT_EQ(r, (Rational_Vector{1, 1, 1, 1}));
  Op_Matrix C;
  // The fourfold rotation with translation (1/2, 0, 1/2), multiplied by itself. The raw product
  // has the denominator 4 and the translation numerators 2, 2, 4; halving gives 1, 1, 2 over 2.
  // The z translation of 1 stays and is not brought back into the cell.
  operator_matrix_product(op_of({0, -2, 0, 1, 2, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2}),
                          op_of({0, -2, 0, 1, 2, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2}), C);
  EXPECT_EQ(C, op_of({-2, 0, 0, 1, 0, -2, 0, 1, 0, 0, 2, 2, 0, 0, 0, 2}));  // {2z|1/2,1/2,1}
  // the products go through a temporary: C may be A
  double A[4] = {1, 3, 2, 4};  // (1 2; 3 4) by columns
  const double B[4] = {0, 1, 1, 0};
  // B swaps the columns, so (1 2; 3 4) becomes (2 1; 4 3), which is 2, 4, 1, 3 by columns. Written
  // straight into A, the first results would overwrite values still to be read.
  real_matrix_product(A, B, A, 2, 2, 2, 2, 2, 2);
  EXPECT_EQ(std::vector<double>(A, A + 4), (std::vector<double>{2, 4, 1, 3}));
  // Z is i times the unit matrix, so its square is -1 on the diagonal. Here both factors and the
  // result are the same array.
  std::complex<double> Z[4] = {{0, 1}, 0, 0, {0, 1}};
  complex_matrix_product(Z, Z, Z, 2, 2, 2, 2, 2, 2);
  EXPECT_EQ(Z[0], -1.0);
  EXPECT_EQ(Z[3], -1.0);
}

}  // namespace
}  // namespace qv::irreps_database
