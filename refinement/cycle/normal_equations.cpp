/*
 * Takes the normal matrix of a cycle from its upper triangle to an inverse and a set of shifts.
 * The matrix has to be completed before it is inverted, because the inversion reads the full
 * square, and the diagonal test finds an unusable parameter by number before the elimination mixes
 * the rows. Inversion overwrites both matrix and vector, so listings of the input must come first,
 * and scaling to the covariance applies to the inverse. Damping works on the shifts alone, with
 * the remembered values owned by the caller.
 */
#include "refinement/cycle/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
constexpr int Screen = 6;

// Turns 1-based (i, j) into a column-major offset: (2, 3) with lda = 10 gives 1 + 2 * 10 = 21. The
// widening comes before the product, so a large matrix does not overflow int.
inline std::size_t at(int i, int j, int lda) {
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda);
}

// Prints one row per parameter with its vector element last. The lower triangle is printed as it
// stands, so it shows useful values only after the matrix has been completed.
void write_rows(const float* a, int lda, const float* b, int n) {
  const std::string fmt = Matrix_Row_Format(n);
  runtime::Edit_Format parsed;
  if (runtime::Parse_Edit_Format(fmt, parsed) != runtime::Io_Ok) return;
  std::vector<runtime::Out_Item> items;
  items.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    items.clear();
    for (int j = 1; j <= n; ++j) items.emplace_back(a[at(i, j, lda)]);
    items.emplace_back(b[i - 1]);
    runtime::Write_Formatted(Listing, parsed, items);
  }
}

}  // namespace

std::string Matrix_Row_Format(int n) {
  std::string fmt = "(   g10.3,g14.3)";
  // i3 below 1000; above, as many digits as the count needs.
  fmt.replace(1, 3, runtime::Format_Text(n < 1000 ? "(i3)" : "(i0)", {n}));
  return fmt;
}

void Write_Matrix_Listing(const float* a, int lda, const float* b, int n, int cycle,
                          bool before_restraints) {
  const char* head = before_restraints
                         ? " => LSQ matrix and vector before applying restraints and inversion at cycle:"
                         : " => LSQ matrix and vector before inversion at cycle:";
  runtime::Write_Formatted(Listing, "(/,a,i5,/)", {head, cycle});
  runtime::Write_Formatted(Screen, "(/,a,i5,/)", {head, cycle});
  write_rows(a, lda, b, n);
}

void Write_Diagonal_Listing(const float* a, int lda, int n, int cycle) {
  runtime::Write_Formatted(Listing, "(/,a,i5,/)",
                           {" => Diagonal of LSQ matrix before inversion at cycle:", cycle});
  if (n < 1) return;
  std::vector<runtime::Out_Item> items;
  items.reserve(3 * static_cast<std::size_t>(n));
  // Three items per parameter match the group (i3,a,e9.2), which the format repeats eight times
  // per line.
  for (int i = 1; i <= n; ++i) {
    items.emplace_back(i);
    items.emplace_back(":");
    items.emplace_back(a[at(i, i, lda)]);
  }
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format("(8(i3,a,e9.2))", fmt);
  runtime::Write_Formatted(Listing, fmt, items);
}

void Complete_Symmetric_Matrix(float* a, int lda, int n) {
  // Column j of the lower part from row j of the upper part; blocked so that
  // both sides stay in cache for large n.
  constexpr int B = 64;
  for (int jb = 1; jb <= n; jb += B) {
    // Starting at ib = jb keeps to blocks on or below the diagonal, and the inner start at j + 1
    // leaves the diagonal alone. Reads come from the upper part and writes go to the lower, so
    // block order cannot affect the result.
    for (int ib = jb; ib <= n; ib += B) {
      const int ie = std::min(ib + B - 1, n), je = std::min(jb + B - 1, n);
      for (int j = jb; j <= je; ++j) {
        for (int i = std::max(ib, j + 1); i <= ie; ++i) a[at(i, j, lda)] = a[at(j, i, lda)];
      }
    }
  }
}

int First_Singular_Diagonal(const float* a, int lda, const float* b, int n) {
  for (int i = 1; i <= n; ++i) {
    const float d = a[at(i, i, lda)];
    // Written so that a NaN fails too.
    if (!(d >= Diagonal_Limit) || !std::isfinite(d) || !std::isfinite(b[i - 1])) return i;
  }
  return 0;
}

void Report_Singular_Diagonal(int i, std::string_view name) {
  runtime::Write_Formatted(Listing, "(a,i5,a,a)",
                           {" ==> Singular matrix!!, problem with parameter no.:", i, " ->", name});
  // Only the message text drops trailing blanks; the listing line above prints the name as given.
  std::string_view trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  std::string text = " ==> Singular matrix!!, problem with ";
  text += trimmed;
  text += " no.:";
  run_services::Write_Message_Int(text, i, 0.0f, 1);
  run_services::Stop_Warning_Box(" Singular Matrix!! ", 0);
}

// Gauss-Jordan elimination in place on a double copy. The rows are divided by their scales, so the
// work array ends up holding the inverse of the scaled matrix, with its rows and columns in pivot
// order; the last loop undoes both.
void Invert_LSQ_Matrix(float* a, int lda, float* b, int n, float& cond) {
  if (n < 1) {
    cond = 0.0f;
    return;
  }
  // The pivot test below is not reached for one parameter, so a[0] must be nonzero on entry.
  if (n == 1) {
    const double r = 1.0 / static_cast<double>(a[0]);
    a[0] = static_cast<float>(r);
    b[0] = static_cast<float>(static_cast<double>(b[0]) * r);
    cond = 1.0f;
    return;
  }
  const std::size_t nn = static_cast<std::size_t>(n);
  // Work rows are contiguous (row-major): the elimination sweeps whole rows.
  std::vector<double> w(nn * nn), rhs(nn), scale(nn);
  std::vector<int> order(nn);
  double norm_a = 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0, sum = 0.0;
    double* row = &w[static_cast<std::size_t>(i) * nn];
    for (int j = 0; j < n; ++j) {
      row[j] = a[at(i + 1, j + 1, lda)];
      s = std::max(s, std::fabs(row[j]));
      sum += std::fabs(row[j]);
    }
    norm_a = std::max(norm_a, sum);
    scale[static_cast<std::size_t>(i)] = s;
    const double inv = 1.0 / s;  // a zero row gives infinities, caught as a NaN pivot
    for (int j = 0; j < n; ++j) row[j] *= inv;
    // The right side takes the same row scale as the matrix, so the solution needs no correction
    // afterwards.
    rhs[static_cast<std::size_t>(i)] = b[i] * inv;
    order[static_cast<std::size_t>(i)] = i;
  }
  norm_a = static_cast<float>(norm_a);

  for (int k = 0; k < n; ++k) {
    int r = k;
    double big = std::fabs(w[static_cast<std::size_t>(order[static_cast<std::size_t>(k)]) * nn + k]);
    for (int q = k + 1; q < n; ++q) {
      const double v = std::fabs(w[static_cast<std::size_t>(order[static_cast<std::size_t>(q)]) * nn + k]);
      if (v > big) {
        big = v;
        r = q;
      }
    }
    // Rows stay where they are and only their indices move: order[k] is the work row that supplied
    // the pivot of column k.
    std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(r)]);
    const std::size_t p = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
    double* prow = &w[p * nn];
    const double pivot = prow[k];
    // The negated comparison also catches a NaN pivot. Up to here only the work arrays have
    // changed, which is why a and b survive a failed inversion.
    if (!(std::fabs(pivot) >= Pivot_Limit)) {
      runtime::Write_Formatted(Listing, "(a)", {" ==> Singular matrix!!, fix some parameters!"});
      run_services::Write_Message(" Singular matrix!!, fix some parameters!");
      run_services::Stop_Warning_Box(" Singular Matrix!! ", 1);
      cond = 0.0f;
      return;
    }
    const double inv = 1.0 / pivot;
    for (int j = 0; j < n; ++j) prow[j] *= inv;
    // The eliminated column is not stored as zeros and a one; its place takes the matching column
    // of the inverse.
    prow[k] = inv;
    rhs[p] *= inv;
    const double rp = rhs[p];
    for (std::size_t m = 0; m < nn; ++m) {
      if (m == p) continue;
      double* row = &w[m * nn];
      const double f = row[k];
      if (f == 0.0) continue;  // nothing to reduce: the result is the same
      for (int j = 0; j < n; ++j) row[j] -= f * prow[j];
      // Must follow the sweep, which has already altered row[k] using the new prow[k]; the saved f
      // supplies the right value.
      row[k] = -f * inv;
      rhs[m] -= f * rp;
    }
  }

  double norm_inv = 0.0;
  std::vector<double> row_sum(nn, 0.0);
  for (int i = 0; i < n; ++i) {
    const std::size_t qi = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
    b[i] = static_cast<float>(rhs[qi]);
    const double* row = &w[qi * nn];
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      const int qj = order[static_cast<std::size_t>(j)];
      const float v = static_cast<float>(row[j] / scale[static_cast<std::size_t>(qj)]);
      // Row i of the inverse lies in work row order[i], and work column j belongs to input row
      // order[j], whose scale is divided out. For rows (0, 2) and (4, 0), order is {1, 0} and the
      // scales are 2 and 4, giving rows (0, 0.25) and (0.5, 0).
      a[at(i + 1, qj + 1, lda)] = v;
      sum += std::fabs(v);
    }
    norm_inv = std::max(norm_inv, sum);
  }
  cond = static_cast<float>(norm_a * norm_inv);
}

void Scale_Covariance(float* a, int lda, int n, float chi2) {
  // A chi2 below 1 never shrinks the variances: 0.8 gives a factor of 1. With this argument order
  // a NaN also gives 1.
  const float f = std::max(1.0f, chi2);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a[at(i, j, lda)] *= f;
  }
}

void Damp_Shifts(std::span<float> shifts, std::span<float> remembered) {
  auto sign = [](float x) { return x < 0.0f ? -1 : 1; };
  const std::size_t n = std::min(shifts.size(), remembered.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float s = shifts[i], q = remembered[i];
    // With 0.4 remembered, a shift of -0.36 exceeds 0.3 in size and has the other sign, so it
    // becomes -0.18 and 0.4 stays remembered. A shift of -0.2 would stand and be remembered.
    if (q == 0.0f || sign(s) == sign(q) || std::fabs(s) < 0.75f * std::fabs(q)) {
      remembered[i] = s;
    } else {
      shifts[i] = 0.5f * s;
    }
  }
}

}  // namespace qv::cycle
