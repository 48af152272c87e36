// Matrices of operators and irreps from the loaded database.
#include "representations/irreps_database/irreps_matrices.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace qv::irreps_database {

namespace {

// Records the message in the module's error state and hands back false, so that a caller can
// report and leave in one step with "return fail(...)".
bool fail(std::string_view message) {
  lib::Set_Error(Irreps_Database_Error_State(), message);
  return false;
}

// Has to hold before irnumber indexes a table. It tests the range only: a record number that was
// not loaded passes here and is then caught by its zero operator or k count, or by its blank
// symbol.
bool record_ok(int irnumber) { return irnumber >= 1 && irnumber <= Max_Records; }

// The lattice belonging to one centring letter. v[j] / e are three translations that generate the
// lattice, and T takes a vector from the symbol's axes to components that are whole numbers
// exactly when the vector belongs to the lattice.
struct Centring {
  std::array<std::array<int, 3>, 3> T;
  std::array<std::array<int, 3>, 3> v;  // v[j] = v_c(j+1)
  int e;
};

// The order is that of the letters in centring_of. For F, T turns (0, 1, 1) / 2 into (2, 0, 0) / 2
// = (1, 0, 0), a lattice vector, whereas (1, 0, 0) / 2 becomes (-1, 1, 1) / 2 and is none.
const std::array<Centring, 7> centrings = {{
    {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},
    {{{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}}, {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}, 2},
    {{{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}, {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}, 2},
    {{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}, 2},
    {{{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, 2},
    {{{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, 2},
    {{{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}}, {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}, 3},
}};

// Position 0..6 of the centring letter in "PABCFIR", or -1.
int centring_of(int irnumber) {
  // A record that was not loaded has a blank symbol, which is not among the letters and so gives
  // -1.
  const char c = pir_tables().pir_sg_symbol[irnumber][0];
  const std::string_view letters = "PABCFIR";
  const std::size_t k = letters.find(c);
  return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

std::string at_record(int irnumber) { return " (record " + std::to_string(irnumber) + ")"; }

}  // namespace

void reduce_integer_vector(std::span<int> v) {
  int smallest = 0;
  for (int x : v) {
    // Zeros are passed over because every number divides them; they must not become the starting
    // divisor.
    const int a = std::abs(x);
    if (a != 0 && (smallest == 0 || a < smallest)) smallest = a;
  }
  if (smallest == 0) return;
  // No common divisor can exceed the smallest non-zero magnitude, so the first hit on the way down
  // is the greatest one. (6, -4, 0, 2) starts at 2 and becomes (3, -2, 0, 1); the signs stay where
  // they were.
  for (int g = smallest; g >= 2; --g) {
    bool all = true;
    for (int x : v)
      if (x % g != 0) {
        all = false;
        break;
      }
    if (all) {
      for (int& x : v) x /= g;
      return;
    }
  }
}

// Adds over the product of the two denominators and then reduces: (1, 0, 0, 2) + (1, 0, 0, 3)
// gives (5, 0, 0, 6). The sum is built in r, so c may be a or b, which pir_data_get_irmatrix
// relies on.
void rational_vector_sum(const Rational_Vector& a, const Rational_Vector& b, Rational_Vector& c) {
  Rational_Vector r;
  for (int i = 0; i < 3; ++i) r[i] = a[i] * b[3] + b[i] * a[3];
  r[3] = a[3] * b[3];
  reduce_integer_vector(r);
  c = r;
}

// Works like the sum, aliasing included. Equal vectors leave only the denominator non-zero, so (1,
// 0, 0, 2) less itself is (0, 0, 0, 4) and reduces to (0, 0, 0, 1).
void rational_vector_difference(const Rational_Vector& a, const Rational_Vector& b, Rational_Vector& c) {
  Rational_Vector r;
  for (int i = 0; i < 3; ++i) r[i] = a[i] * b[3] - b[i] * a[3];
  r[3] = a[3] * b[3];
  reduce_integer_vector(r);
  c = r;
}

// R is integer, so the denominator carries over and only the reduction can lower it. After that a
// positive denominator of 1 means that all three components are whole, which is how
// pir_data_get_irmatrix recognises a lattice vector.
void rational_vector_transform(const std::array<std::array<int, 3>, 3>& R, const Rational_Vector& v,
                               Rational_Vector& w) {
  Rational_Vector r;
  for (int i = 0; i < 3; ++i) r[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2];
  r[3] = v[3];
  reduce_integer_vector(r);
  w = r;
}

// The scale factors of A and B multiply, and dividing all 16 elements by one common divisor lowers
// the scale without changing the operator. The translation (1/2, 0, 0) with d = 2, squared, has 4
// on the diagonal and 4 as its x translation, and reduces to the translation (1, 0, 0) with d = 1.
void operator_matrix_product(const Op_Matrix& A, const Op_Matrix& B, Op_Matrix& C) {
  std::array<int, 16> r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int s = 0;
      for (int k = 0; k < 4; ++k) s += A[i][k] * B[k][j];
      r[4 * i + j] = s;
    }
  reduce_integer_vector(r);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) C[i][j] = r[4 * i + j];
}

void real_matrix_product(const double* A, const double* B, double* C, int m, int k, int n, int lda, int ldb,
                         int ldc) {
  // Packed with leading dimension m, independent of lda, ldb and ldc.
  std::vector<double> tmp(static_cast<std::size_t>(m) * n, 0.0);
  for (int c = 0; c < n; ++c)
    for (int l = 0; l < k; ++l) {
      const double b = B[c * ldb + l];
      for (int r = 0; r < m; ++r) tmp[c * m + r] += A[l * lda + r] * b;
    }
  // Copied only when the product is complete, since C may be an input. Elements of C outside the m
  // x n part are not touched, so a caller that needs zeros there has to set them.
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < m; ++r) C[c * ldc + r] = tmp[c * m + r];
}

void complex_matrix_product(const std::complex<double>* A, const std::complex<double>* B, std::complex<double>* C,
                            int m, int k, int n, int lda, int ldb, int ldc) {
  std::vector<std::complex<double>> tmp(static_cast<std::size_t>(m) * n, 0.0);
  for (int c = 0; c < n; ++c)
    for (int l = 0; l < k; ++l) {
      const std::complex<double> b = B[c * ldb + l];
      for (int r = 0; r < m; ++r) tmp[c * m + r] += A[l * lda + r] * b;
    }
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < m; ++r) C[c * ldc + r] = tmp[c * m + r];
}

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix& M) {
  if (!record_ok(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Pir_Tables& t = pir_tables();
  // An entry that was not loaded has no operators, so any opnumber is refused for it.
  if (opnumber < 1 || opnumber > t.pir_nops[irnumber])
    return fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  // The 16 elements lie row by row from q, one signed byte each, and widen to int here.
  const int q = t.pir_opstart(opnumber, irnumber);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) M[i][j] = t.pir_opdata[q + 4 * i + j];
  return true;
}

bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::span<double> D, int nr) {
  if (!record_ok(irnumber)) return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber");
  const Pir_Tables& t = pir_tables();
  if (opnumber < 1 || opnumber > t.pir_nops[irnumber])
    return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
  const int dim = t.pir_dim[irnumber];
  // Only dim columns are written, so nr * dim values are enough here, while the translation and
  // product routines clear and need nr * nr.
  if (nr < dim || D.size() < static_cast<std::size_t>(nr) * dim)
    return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
  const int q = t.pir_matstart(opnumber, irnumber);
  // The codes are stored row by row and D is column-major, so the two indices trade places. With
  // nr = 48 the second code, row 0 and column 1, lands in D[48].
  for (int r = 0; r < dim; ++r)
    for (int c = 0; c < dim; ++c) D[c * nr + r] = pir_constants[t.pir_matcodes[q + r * dim + c]];
  return true;
}

// Builds a block-diagonal matrix with one block for each k specification. Within a block, element
// i is coupled to element i + h by a rotation through the angle 2 pi k.t.
bool pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& p, const Rational_Vector& tvector,
                                       std::span<double> T, int nr) {
  if (!record_ok(irnumber)) return fail("Error in pir_data_get_irmatrix_translation: invalid value of irnumber");
  if (tvector[3] == 0) return fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
  const Pir_Tables& t = pir_tables();
  const int dim = t.pir_dim[irnumber];
  if (nr < dim || T.size() < static_cast<std::size_t>(nr) * nr)
    return fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
  const int nk = t.pir_nk[irnumber];
  // Must come before the division by nk below; a record that was not loaded has nk = 0.
  if (nk < 1)
    return fail("Error in pir_data_get_irmatrix_translation: the record has no k specification" + at_record(irnumber));
  for (int i = 0; i < nr * nr; ++i) T[i] = 0.0;
  // Each k specification owns m rows, split into two halves of h. A dimension of 4 with two
  // specifications gives m = 2 and h = 1.
  const int m = dim / nk, h = m / 2;
  const double tv[3] = {static_cast<double>(tvector[0]) / tvector[3], static_cast<double>(tvector[1]) / tvector[3],
                        static_cast<double>(tvector[2]) / tvector[3]};
  for (int s = 0; s < nk; ++s) {
    // Four groups of four bytes: the constant part of k with its denominator, then the
    // coefficients of p[0], p[1] and p[2], each with a denominator of its own.
    const signed char* K = &t.pir_kspec[t.pir_kstart[irnumber] + 16 * s];  // K(i,j) at 4(j-1)+(i-1)
    double k[3];
    for (int i = 0; i < 3; ++i) {
      k[i] = static_cast<double>(K[i]) / K[3];
      // A fixed k ignores p. Otherwise a group with denominator 0 is skipped; a second group of 1
      // 0 0 2 adds p[0] / 2 to the x component, 0.055 for p[0] = 0.11.
      if (!t.pir_fixedk[irnumber])
        for (int j = 1; j < 4; ++j)
          if (K[4 * j + 3] != 0) k[i] += K[4 * j + i] * p[j - 1] / K[4 * j + 3];
    }
    const double phi = 2 * std::numbers::pi * (k[0] * tv[0] + k[1] * tv[1] + k[2] * tv[2]);
    const double cs = std::cos(phi), sn = std::sin(phi);
    const int b = s * m;
    for (int i = 0; i < m; ++i) T[(b + i) * nr + b + i] = cs;
    // Rounding leaves a sine of about 1e-16 where it should vanish. With k = (1/2, 0, 0) and t =
    // (1, 0, 0) the angle is pi, and the block stays exactly diagonal with -1.
    if (std::fabs(sn) > 1e-6)
      for (int i = 0; i < h; ++i) {
        T[(b + h + i) * nr + (b + i)] = sn;   // T(b+i, b+h+i)
        T[(b + i) * nr + (b + h + i)] = -sn;  // T(b+h+i, b+i)
      }
  }
  return true;
}

// Splits M into a pure translation times the stored operator with the same rotation part, and
// multiplies their matrices in that order. Any operator of the group can be asked for this way
// although only one representative per rotation is looked up.
bool pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& p, const Op_Matrix& M, std::span<double> D,
                           int nr) {
  if (!record_ok(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const int c = centring_of(irnumber);
  if (c < 0) return fail("Error in pir_data_get_irmatrix: centering type not found");
  const Pir_Tables& t = pir_tables();
  // d is a divisor below, and a positive d keeps the reduced denominators positive for the test of
  // L[3].
  if (M[3][3] < 1 || M[3][0] != 0 || M[3][1] != 0 || M[3][2] != 0)
    return fail("Error in pir_data_get_irmatrix: the operator has not the row (0, 0, 0, d) with d > 0");
  int found = 0;
  Op_Matrix P{};
  for (int op = 1; op <= t.pir_nops[irnumber] && found == 0; ++op) {
    if (!pir_data_unpack_operatormatrix(irnumber, op, P)) return false;
    bool same = true;
    // The rotation entries are d times integers, so each side is divided by its own d: 2 / 2 and 1
    // / 1 agree although the two operators are scaled differently.
    for (int i = 0; i < 3 && same; ++i)
      for (int j = 0; j < 3; ++j)
        if (M[i][j] / M[3][3] != P[i][j] / P[3][3]) {
          same = false;
          break;
        }
    // Ends the search through the loop condition, which leaves P holding the operator that was
    // found; its translation is needed next.
    if (same) found = op;
  }
  if (found == 0) return fail("Error in pir_data_get_irmatrix: operator not found");
  Rational_Vector delta;
  // Translation of M less that of P over the common denominator. With x translations 3/2 and 1/2,
  // both at d = 2, this is (3 * 2 - 1 * 2) / 4 = 1.
  for (int i = 0; i < 3; ++i) delta[i] = M[i][3] * P[3][3] - P[i][3] * M[3][3];
  delta[3] = M[3][3] * P[3][3];
  reduce_integer_vector(delta);
  Rational_Vector L;
  rational_vector_transform(centrings[c].T, delta, L);
  // L is reduced, so any fractional lattice component leaves a denominator above 1. Such an M
  // differs from the representative by something that is no lattice translation and does not
  // belong to the group.
  if (L[3] != 1 && !(L[0] == 0 && L[1] == 0 && L[2] == 0))
    return fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // The stored phase translation enters only after the lattice test, which has to judge the plain
  // difference.
  if (!t.pir_fixedk[irnumber]) rational_vector_sum(delta, t.pir_phase(found, irnumber), delta);
  const int dim = t.pir_dim[irnumber];
  if (nr < dim || D.size() < static_cast<std::size_t>(nr) * nr)
    return fail("Error in pir_data_get_irmatrix: invalid value of nr");
  // One pair of scratch matrices per thread, kept between calls to save allocations. S may hold
  // old values outside its dim x dim part, but the product reads only that part.
  static thread_local std::vector<double> T(Max_Dim * Max_Dim), S(Max_Dim * Max_Dim);
  if (!pir_data_get_irmatrix_translation(irnumber, p, delta, T, Max_Dim)) return false;
  if (!irr_data_unpack_irmatrix_pointoperator(irnumber, found, S, Max_Dim)) return false;
  // The product fills just the leading dim x dim part, so the rest is cleared here.
  for (int i = 0; i < nr * nr; ++i) D[i] = 0.0;
  real_matrix_product(T.data(), S.data(), D.data(), dim, dim, dim, Max_Dim, Max_Dim, nr);
  return true;
}

// Compares D(g1) D(g2) with D(g1 g2) for every ordered pair out of the stored operators and three
// lattice translations.
bool pir_data_test_multiplication_table(int irnumber) {
  if (!record_ok(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Pir_Tables& t = pir_tables();
  const int nops = t.pir_nops[irnumber];
  if (nops < 1) return fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  std::vector<Op_Matrix> g(nops + 3);
  for (int op = 1; op <= nops; ++op)
    if (!pir_data_unpack_operatormatrix(irnumber, op, g[op - 1])) return false;
  const int c = centring_of(irnumber);
  if (c < 0) return fail("Error in pir_data_get_test_multiplication_table:centering type not found");
  for (int j = 0; j < 3; ++j) {
    // Builds e times the augmented matrix of the translation v[j] / e. For A and j = 0 that is a
    // diagonal of 2 with the translation (2, 0, 0), which reduces to the unit translation along x.
    std::array<int, 16> r{};
    const int e = centrings[c].e;
    for (int i = 0; i < 3; ++i) {
      r[4 * i + i] = e;
      r[4 * i + 3] = centrings[c].v[j][i];
    }
    r[15] = e;
    reduce_integer_vector(r);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) g[nops + j][i][k] = r[4 * i + k];
  }
  const int N = nops + 3;
  // Three different values, so that the parameters of a free k are told apart; a fixed k ignores
  // them.
  const std::array<double, 3> p = {static_cast<double>(0.11f), static_cast<double>(0.12f),
                                   static_cast<double>(0.13f)};
  const int nr = Max_Dim;
  std::vector<std::vector<double>> D(N, std::vector<double>(nr * nr));
  for (int i = 0; i < N; ++i)
    if (!pir_data_get_irmatrix(irnumber, p, g[i], D[i], nr)) return false;
  const int dim = t.pir_dim[irnumber];
  std::vector<double> Dg(nr * nr), P(nr * nr);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      Op_Matrix gg;
      operator_matrix_product(g[i], g[j], gg);
      // The product must itself be recognised as an operator of the group; if its rotation or
      // translation is not, that error ends the test.
      if (!pir_data_get_irmatrix(irnumber, p, gg, Dg, nr)) return false;
      real_matrix_product(D[i].data(), D[j].data(), P.data(), dim, dim, dim, nr, nr, nr);
      for (int cc = 0; cc < dim; ++cc)
        for (int r = 0; r < dim; ++r)
          if (std::fabs(P[cc * nr + r] - Dg[cc * nr + r]) > 1e-6)
            return fail(
                " Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                "table as the operators");
    }
  return true;
}

// Builds U as a product of up to three steps, each applied from the left: a swap of quarter
// blocks, a change from cosine and sine to exponentials, and a regrouping of half blocks. Uh is
// its conjugate transpose.
bool pir_data_get_unitarymatrix(int irnumber, std::span<std::complex<double>> U,
                                std::span<std::complex<double>> Uh, int N) {
  if (!record_ok(irnumber)) return fail("Error in pir_data_get_unitarymatrix: invalid value of irnumber");
  const Pir_Tables& t = pir_tables();
  const int dim = t.pir_dim[irnumber], nk = t.pir_nk[irnumber];
  if (N < dim || U.size() < static_cast<std::size_t>(N) * N || Uh.size() < static_cast<std::size_t>(N) * N)
    return fail("Error in pir_data_get_unitarymatrix: invalid value of N");
  if (nk < 1) return fail("Error in pir_data_get_unitarymatrix: the record has no k specification" + at_record(irnumber));
  const int m = dim / nk, q4 = m / 4, h = m / 2;
  const bool F = nk != t.pir_narms[irnumber];
  const int type = t.pir_type[irnumber];
  using C = std::complex<double>;
  auto at = [N](int r, int c) { return c * N + r; };  // 0-based
  for (int i = 0; i < N * N; ++i) U[i] = 0.0;
  if (F && type != 1) {
    // Within each k block the first and third quarters stay and the second and fourth change
    // places.
    static constexpr int P4[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}};
    for (int s = 0; s < nk; ++s)
      for (int a = 0; a < 4; ++a)
        for (int a2 = 0; a2 < 4; ++a2)
          for (int i = 0; i < q4; ++i) U[at(s * m + a * q4 + i, s * m + a2 * q4 + i)] = P4[a][a2];
  } else {
    for (int i = 0; i < dim; ++i) U[at(i, i)] = 1.0;
  }
  if (!(type == 1 && !F)) {
    std::vector<C> V(static_cast<std::size_t>(N) * N, 0.0);
    const double r2 = 1 / std::sqrt(2.0);
    // Applied to the rotation blocks of pir_data_get_irmatrix_translation, W T W^H is diagonal:
    // the first half gets exp(i phi), the second exp(-i phi).
    const C W[2][2] = {{C(r2, 0), C(0, -r2)}, {C(r2, 0), C(0, r2)}};
    for (int s = 0; s < nk; ++s)
      for (int a = 0; a < 2; ++a)
        for (int a2 = 0; a2 < 2; ++a2)
          for (int i = 0; i < h; ++i) V[at(s * m + a * h + i, s * m + a2 * h + i)] = W[a][a2];
    // U is both factor and result, which works because the product goes through a temporary.
    complex_matrix_product(V.data(), U.data(), U.data(), dim, dim, dim, N, N, N);
    if (type != 1) {
      // V still holds the W blocks and has to be emptied before it serves as a permutation.
      std::fill(V.begin(), V.end(), C(0.0));
      int y = 1;
      // Takes the odd-numbered half blocks first and then the even ones, so the first halves of
      // all k blocks come before the second halves. For nk = 2 the order is 1, 3, 2, 4.
      for (int x = 0; x < 2 * nk; ++x) {
        for (int i = 0; i < h; ++i) V[at(x * h + i, (y - 1) * h + i)] = 1.0;
        y += 2;
        if (y > 2 * nk) y = 2;
      }
      complex_matrix_product(V.data(), U.data(), U.data(), dim, dim, dim, N, N, N);
    }
  }
  // Only the leading dim x dim part of Uh is written, while U was cleared over the whole N x N.
  for (int r = 0; r < dim; ++r)
    for (int k = 0; k < dim; ++k) Uh[at(k, r)] = std::conj(U[at(r, k)]);
  return true;
}

}  // namespace qv::irreps_database
