/*
 * Turns a list of measured reflections into averaged independent ones with their agreement
 * factors. Order_Reflections has to run first, because Merge_Equivalents walks the rows by
 * ascending angle1 and gives up the search for partners at the edge of a narrow window. The merge
 * stores groups, means and sigmas in Merge_Work and writes the listing and the rejected rows;
 * Merge_Statistics then finds the members again through row_group, group_first and group_last.
 * Rows and groups count from 1, and row_group holds the number of the group's first row, or 0 for
 * a row in no group.
 */
#include "reduction/merging.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/math/math_core.h"
#include "library/math/sorting.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "reduction/reduction_io.h"

namespace qv::reduction {

namespace {

constexpr float Window = 0.2f;        // angle1 window of the candidates
constexpr float Lambda_Window = 0.1f; // layout 7: wavelengths farther apart are passed over

bool integral(const Vec3& h) { return math::Is_Integer_Vector(lib::Vector_View<const float>(h.data(), 3)); }
// Adding 0.0f turns the negative zero that rounding -0.3 gives into plain zero.
Vec3 nearest(const Vec3& h) { return {std::round(h[0]) + 0.0f, std::round(h[1]) + 0.0f, std::round(h[2]) + 0.0f}; }
reflections::Hkl_R as_hkl(const Vec3& h) { return {h[0], h[1], h[2]}; }
int nint(float x) { return int(std::lround(x)); }

// order[i] names the old row that moves to row i: with 3, 1, 2 the new row 1 is the old row 3. The
// copy counts from 0, hence the - 1; entry 0 of the column is not touched.
template <class T>
void permute(std::vector<T>& col, const std::vector<int>& order, int n) {
  std::vector<T> copy(col.begin() + 1, col.begin() + 1 + n);
  for (int i = 1; i <= n; ++i) col[i] = copy[order[i] - 1];
}

const char* mark_text(int dubious) { return dubious ? " <- Dubious reflection" : ""; }

}  // namespace

// A column added to the table needs its own permute call here, or its values would stay behind and
// describe other reflections.
void Order_Reflections(const Reduction_Settings& s, Reflection_Table& t, Merge_Work& w) {
  const int n = s.n_refl;
  // The sort delivers just the order; angle1 itself is moved below with the other columns.
  math::SORT(lib::Vector_View<const float>(t.angle1.data() + 1, n), n, lib::Vector_View<int>(w.sort_order.data() + 1, n));
  // Rows move in memory: every column of a row keeps describing one reflection.
  permute(t.numor, w.sort_order, n);
  permute(t.hkl, w.sort_order, n);
  permute(t.inten, w.sort_order, n);
  permute(t.sigma, w.sort_order, n);
  permute(t.angle1, w.sort_order, n);
  permute(t.angle2, w.sort_order, n);
  permute(t.angle3, w.sort_order, n);
  permute(t.angle4, w.sort_order, n);
  permute(t.ivk, w.sort_order, n);
  permute(t.cod, w.sort_order, n);
  permute(t.lambda, w.sort_order, n);
  permute(t.twotheta, w.sort_order, n);
  permute(t.absorpt, w.sort_order, n);
  permute(t.tbar, w.sort_order, n);
  console(" => Reflections ordered by ascending two-theta O.K.!");
}

// Finds the arm k for which h - k is integral, the first one winning, and returns that difference
// as H. For h = (1.5, 0, 2) and k = (0.5, 0, 0), H is (1, 0, 2). When no arm fits, H is the
// nearest integral index and the arm keeps its default.
Arm_Class Classify_Arm(const Vec3& h, const kvectors::Propagation_Vector_Group_Type& kgroup) {
  Arm_Class c;
  const Vec3 r = nearest(h);
  c.H = {nint(r[0]), nint(r[1]), nint(r[2])};
  for (int i = 1; i <= kgroup.Nk; ++i) {
    const auto& k = kgroup.Star_Arms[i - 1];
    const Vec3 d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    if (integral(d)) {
      c.arm = i;
      c.H = {nint(d[0]), nint(d[1]), nint(d[2])};
      break;
    }
  }
  return c;
}

// One row with fractional or very large indices sends the whole run to the plain scan. The negated
// comparison also turns NaN away, and the upper limit keeps the integer sums of Laue_Family far
// from overflow.
bool Families_Apply(const Reduction_Settings& s, const Reflection_Table& t) {
  for (int i = 1; i <= s.n_refl; ++i)
    for (float x : t.hkl[i])
      if (!(std::fabs(x - std::round(x)) <= 2.0e-4f) || std::fabs(x) > 1.0e6f) return false;
  return true;
}

// The key of a family is its largest image, compared by h, then k, then l. With the rotations of P
// 21/c, (-1, 2, 3) has the images (1, 2, -3), (1, -2, -3) and (-1, -2, 3), so the key is (1, 2,
// -3). The negatives always take part, so Friedel mates share a key even when they must not be
// merged; the operator test in Merge_Equivalents then separates them.
std::array<int, 3> Laue_Family(const Vec3& h, const symmetry::SpaceGroup_Type& group) {
  const int a = nint(h[0]), b = nint(h[1]), c = nint(h[2]);
  std::array<int, 3> best{a, b, c};
  if (-a > best[0] || (-a == best[0] && (-b > best[1] || (-b == best[1] && -c > best[2])))) best = {-a, -b, -c};
  for (const auto& op : group.Ops) {
    const auto& R = op.Rotation;
    std::array<int, 3> img{};
    for (int j = 1; j <= 3; ++j) img[j - 1] = a * R(1, j) + b * R(2, j) + c * R(3, j);
    if (img > best) best = img;
    const std::array<int, 3> neg{-img[0], -img[1], -img[2]};
    if (neg > best) best = neg;
  }
  return best;
}

void Merge_Equivalents(const Reduction_Settings& s, const Reflection_Table& t, const Run_Symmetry& sym,
                       Merge_Work& w, bool families) {
  const int n = s.n_refl;
  const bool kvec = s.kvec_given;
  // Zero marks a row as free. Absent rows keep it, which also holds them out of the statistics.
  std::fill(w.row_group.begin(), w.row_group.end(), 0);
  w.n_indep = w.n_absent = w.n_with_equiv = 0;
  w.sum_group_sigma = 0;
  w.real_output = s.kvec_given || s.real_indices;
  // A progress line every 100 rows, or every sixtieth of a longer list: 400000 rows give one per
  // 6666.
  const int progress = std::max(100, n / 60);
  // With k, a reference with integral indices is a main reflection (absence
  // test, arm 0) only when no arm of the star is integral: otherwise such an
  // arm would claim it as a satellite.
  bool arms_fractional = true;
  if (kvec)
    for (int i = 1; i <= sym.kgroup.Nk; ++i) {
      const auto& k = sym.kgroup.Star_Arms[i - 1];
      if (integral({k[0], k[1], k[2]})) arms_fractional = false;
    }
  // Families: with integral indices and no k, two rows can only be
  // equivalent when their indices are images of each other under the Laue
  // class, so rows of other families are passed over without the operator
  // test; the groups are those of the plain scan.
  w.family_scan = families && !kvec && Families_Apply(s, t);
  if (w.family_scan) {
    for (int i = 1; i <= n; ++i) w.row_family[i] = Laue_Family(t.hkl[i], sym.group);
    // Rows of one family in row order, linked: the scan walks the links and
    // ends, as the plain scan does, at the first row beyond the window.
    std::vector<int> by_family(n);
    for (int i = 0; i < n; ++i) by_family[i] = i + 1;
    // The row number as second key makes the links run upward. The scan needs this, since it
    // breaks at the first row beyond the window and takes the last row found as group_last.
    std::sort(by_family.begin(), by_family.end(), [&](int a, int b) {
      return w.row_family[a] != w.row_family[b] ? w.row_family[a] < w.row_family[b] : a < b;
    });
    for (int i = 0; i < n; ++i) {
      const int r = by_family[i];
      // When rows 2, 5 and 9 form a family, 2 points to 5, 5 to 9 and 9 to 0, the end.
      w.next_in_family[r] = i + 1 < n && w.row_family[by_family[i + 1]] == w.row_family[r] ? by_family[i + 1] : 0;
    }
  }
  const int L = Listing_Unit;
  std::vector<int> members;
  for (int g = 1; g <= n; ++g) {
    if (g % progress == 0) console_formatted("(a,i10)", {"=> Reflection:", g});
    // The first free row in angle order becomes the reference of a new group, so a group's
    // reference has its lowest row number.
    if (w.row_group[g] != 0) continue;
    const Vec3& hg = t.hkl[g];
    Vec3 ref = hg;
    Arm_Class c0;
    bool absent = false;
    if (!kvec || (integral(hg) && arms_fractional)) {
      ref = nearest(hg);
      c0.H = {nint(ref[0]), nint(ref[1]), nint(ref[2])};
      absent = reflections::Check_Hkl_Absent_R(as_hkl(ref), sym.group);
      // With k, the rounded index served the absence test alone; the listing goes back to the
      // measured one.
      if (kvec) ref = hg;
    } else {
      c0 = Classify_Arm(hg, sym.kgroup);
    }
    if (absent) {
      ++w.n_absent;
      if (w.real_output)
        put_formatted(Rej_Unit, "(3f8.4,2f12.3,4f8.2,i12)",
                      {ref[0], ref[1], ref[2], t.inten[g], t.sigma[g], t.angle1[g], t.angle2[g], t.angle3[g],
                       t.angle4[g], t.numor[g]});
      else
        put_formatted(Rej_Unit, "(3i4,2f12.3,4f8.2,i12)",
                      {nint(ref[0]), nint(ref[1]), nint(ref[2]), t.inten[g], t.sigma[g], t.angle1[g], t.angle2[g],
                       t.angle3[g], t.angle4[g], t.numor[g]});
      // An absent row starts no group. Its equivalents are tested, counted and written to the
      // rejected rows when their own turn comes.
      continue;
    }
    // The group is filled under the next number, and n_indep follows once its mean and sigma are
    // stored.
    const int m = w.n_indep + 1;
    w.group_count[m] = 1;
    w.row_group[g] = g;
    w.group_first[m] = w.group_last[m] = g;
    w.group_dubious[m] = 0;
    w.group_ivk[m] = c0.arm;
    w.group_hkl[m] = c0.H;
    const std::string blanks18(18, ' ');
    // Without k, the first line of a group shows the reference index and the later ones the row's
    // own; the arm and H are printed with k alone.
    auto row_line = [&](int row, const Arm_Class& c, bool first) {
      const Vec3& h = t.hkl[row];
      if (kvec)
        put_formatted(L, "(i8,3f8.4,a,2f12.3,a,3i4,i5,i12,f10.4)",
                      {row, h[0], h[1], h[2], blanks18, t.inten[row], t.sigma[row], "   ", c.H[0], c.H[1], c.H[2],
                       c.arm, t.numor[row], t.angle1[row]});
      else if (s.real_indices) {
        const Vec3& x = first ? ref : h;
        put_formatted(L, "(i8,3f8.4,a,2f12.3,i12,f10.4)",
                      {row, x[0], x[1], x[2], blanks18, t.inten[row], t.sigma[row], t.numor[row], t.angle1[row]});
      } else {
        const Vec3& x = first ? ref : h;
        put_formatted(L, "(i8,3i4,a,2f12.3,i12,f10.4)",
                      {row, nint(x[0]), nint(x[1]), nint(x[2]), blanks18, t.inten[row], t.sigma[row], t.numor[row],
                       t.angle1[row]});
      }
    };
    row_line(g, c0, true);
    members.assign(1, g);
    const auto next = [&](int l) { return w.family_scan ? w.next_in_family[l] : (l < n ? l + 1 : 0); };
    for (int l = next(g); l != 0; l = next(l)) {
      // The distance is taken from the reference, not from the last member: with g at 20.00, a row
      // at 20.15 is still tested and one at 20.25 ends the search. Ending is right only because
      // angle1 ascends.
      if (std::fabs(t.angle1[g] - t.angle1[l]) > Window) break;
      // Wavelengths are not in order, so a distant one skips this row and the search goes on.
      if (s.hkl_type == 7 && std::fabs(t.lambda[g] - t.lambda[l]) > Lambda_Window) continue;
      // A row already averaged in an earlier group stays there: one
      // measurement never enters two averages.
      if (w.row_group[l] != 0) continue;
      bool equivalent = false;
      Arm_Class c;
      if (!kvec) {
        equivalent = reflections::Check_Hkl_Equivalent_R(as_hkl(ref), as_hkl(t.hkl[l]), sym.group, s.friedel);
      } else {
        c = Classify_Arm(t.hkl[l], sym.kgroup);
        // A satellite joins only a reference of the same arm, and a row without an arm only a
        // reference without one.
        if (c.arm > 0)
          equivalent = c.arm == c0.arm &&
                       kvectors::Check_K_Equivalent(as_hkl(hg), as_hkl(t.hkl[l]), sym.kgroup, s.friedel);
        else
          equivalent = c0.arm == 0 &&
                       reflections::Check_Hkl_Equivalent_R(as_hkl(hg), as_hkl(t.hkl[l]), sym.group, s.friedel);
      }
      if (!equivalent) continue;
      ++w.group_count[m];
      w.row_group[l] = g;
      w.group_last[m] = l;
      members.push_back(l);
      row_line(l, c, false);
    }
    // Weighted mean, mark and sigmas over the members in row order.
    double W = 0;
    // Weights are 1/sigma^2, so sigmas must not be zero. For intensities 100 and 110 with sigmas 1
    // and 2, W is 1.25, the weights are 0.8 and 0.2, and the mean is 102.
    for (int j : members) W += 1.0 / (double(t.sigma[j]) * t.sigma[j]);
    w.weights.resize(members.size());
    double avg = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const int j = members[i];
      w.weights[i] = (1.0 / (double(t.sigma[j]) * t.sigma[j])) / W;
      avg += w.weights[i] * t.inten[j];
    }
    const float avg_f = float(avg);
    double sw2 = 0, sum_s2 = 0, sum_s = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const int j = members[i];
      const double d = t.inten[j] - avg;
      sw2 += w.weights[i] * d * d;
      sum_s2 += double(t.sigma[j]) * t.sigma[j];
      sum_s += t.sigma[j];
      const double dev = std::fabs(double(avg_f) - t.inten[j]);
      // The threshold is a fraction of the mean: 110 against 102 deviates by 0.078 and is marked
      // at a threshold of 0.05. With a mean of zero there is no ratio, and a nonzero intensity
      // marks the group.
      if (avg_f != 0 ? dev / avg_f > s.warn_threshold : t.inten[j] != 0) w.group_dubious[m] = 1;
    }
    const double N = double(members.size());
    const double s_w = std::sqrt(sw2), s_p = std::sqrt(sum_s2) / N, s_m = sum_s / N;
    w.group_inten[m] = avg_f;
    // In the example above the weighted scatter s_w is 4, the mean sigma s_m 1.5 and the
    // propagated s_p 1.12, so the result is 4, or 1.12 with stats_given. A single row has no
    // scatter and keeps its own sigma in both cases.
    w.group_sigma[m] = float(s.stats_given ? s_p : std::max(s_w, s_m));
    w.sum_group_sigma += w.group_sigma[m];
    w.n_indep = m;
    if (w.real_output)
      put_formatted(L, "(a,3f8.4,3i7,2f12.3,a,/)",
                    {"   =>", ref[0], ref[1], ref[2], w.group_count[m], w.group_first[m], w.group_last[m],
                     w.group_inten[m], w.group_sigma[m], mark_text(w.group_dubious[m])});
    else
      put_formatted(L, "(a,3i4,i4,2i7,2f12.3,a,/)",
                    {"   =>   ", nint(ref[0]), nint(ref[1]), nint(ref[2]), w.group_count[m], w.group_first[m],
                     w.group_last[m], w.group_inten[m], w.group_sigma[m], mark_text(w.group_dubious[m])});
  }
}

// Needs the groups of Merge_Equivalents and the table in the same row order. Groups of one row are
// left out of the two R values, as they show no disagreement, but count in the averages.
void Merge_Statistics(const Reflection_Table& t, Merge_Work& w) {
  double A = 0, B = 0, C = 0, D = 0;
  w.n_with_equiv = 0;
  for (int m = 1; m <= w.n_indep; ++m) {
    if (w.group_count[m] < 2) continue;
    const int g = w.group_first[m];
    double S = 0;
    // Rows of other groups can lie between the first and last member, so row_group decides who
    // belongs.
    for (int j = g; j <= w.group_last[m]; ++j)
      if (w.row_group[j] == g) S += 1.0 / (double(t.sigma[j]) * t.sigma[j]);
    for (int j = g; j <= w.group_last[m]; ++j) {
      if (w.row_group[j] != g) continue;
      const double wj = (1.0 / (double(t.sigma[j]) * t.sigma[j])) / S;
      const double d = double(w.group_inten[m]) - t.inten[j];
      A += std::fabs(d);
      B += t.inten[j];
      C += wj * d * d;
      D += wj * double(t.inten[j]) * t.inten[j];
      ++w.n_with_equiv;
    }
  }
  // For the pair 100 and 110 around 102, A is 10 and B is 210, which gives 4.76 %; C = 16 and D =
  // 10420 give 3.92 % for the weighted value. The lower limit of 1 avoids a division by zero, so
  // without repeated rows both are 0.
  w.r_internal = float(100.0 * A / std::max(B, 1.0));
  w.r_weighted = float(100.0 * std::sqrt(C / std::max(D, 1.0)));
  // The mean of the merged intensities, every group once (the sum B holds
  // only the rows of groups of two or more and is no mean of anything).
  // Without groups (every reflection absent) the averages are 0.
  double merged = 0;
  for (int m = 1; m <= w.n_indep; ++m) merged += w.group_inten[m];
  w.average_inten = w.n_indep > 0 ? float(merged / w.n_indep) : 0.0f;
  w.average_sigma = w.n_indep > 0 ? float(w.sum_group_sigma / w.n_indep) : 0.0f;
}

}  // namespace qv::reduction
