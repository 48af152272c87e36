/*
 * Works out which twin domains contribute to a reflection and writes the merged intensities,
 * either per domain or averaged over the arms of a star. Twin_Domain_Indices gives every domain an
 * index and a flag: 1 contributes, 0 does not, -1 is absent by symmetry. Where an index is not
 * integral it can fall back on comparing setting angles from Bisecting_Angles. Write_Twinned_Int
 * calls it for each merged group and writes either intensity lines or a rejection, while
 * Write_Domain_Averaged_Int works on the groups alone. Groups and domains are numbered from 1, and
 * both writers add to counters that the caller owns.
 */
#include "reduction/twin_domains.h"

#include <cmath>
#include <vector>

#include "library/instruments/console_messages.h"
#include "library/math/math_core.h"
#include "library/structure/reflections.h"
#include "reduction/reduction_io.h"

namespace qv::reduction {

namespace {

Vec3 times(const Mat3& m, const Vec3& h) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return r;
}
bool integral(const Vec3& h) { return math::Is_Integer_Vector(lib::Vector_View<const float>(h.data(), 3)); }
// Rounds to the nearest integer; a plain cast would turn 1.9999 into 1.
int nint(float x) { return int(std::lround(x)); }
const char* mark_text(int dubious) { return dubious ? " <- Dubious reflection" : ""; }

}  // namespace

// Returns 2theta, theta, chi and phi in degrees, with theta from sin(theta) = lambda |z| / 2. For
// |z| = 0.5 and lambda = 1 the sine is 0.25, so theta is 14.48 and 2theta 28.96.
std::array<float, 4> Bisecting_Angles(const Mat3& ub, const Vec3& h, float lambda) {
  std::array<float, 4> a{0, 0, 0, 0};
  const Vec3 z = times(ub, h);
  const float zn = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  // A vector of zero length has no direction, so chi and phi would be undefined; four zeros are
  // returned.
  if (zn < 1e-5f) return a;
  const float s = lambda * zn / 2.0f;
  if (s > 1.0f) {
    // Despite its name this call can come back, as the test of the bisecting angles shows, so the
    // return below is needed to keep a sine above 1 out of the arcsine.
    instruments::Write_Error_And_Stop(" => Reciprocal vector outside resolution sphere!");
    return a;
  }
  const float theta = math::Asin_Degrees(s);
  float phi = 0, chi = 0;
  math::Polar_Angle(z[1], z[0], phi, "D");
  math::Polar_Angle(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]), chi, "D");
  // Both angles are folded into -180 to 180, so 270 becomes -90.
  if (phi > 180) phi -= 360;
  if (phi < -180) phi += 360;
  if (chi > 180) chi -= 360;
  if (chi < -180) chi += 360;
  // Chi then gets its own range, -160 to 200: a value of -170 is reported as 190.
  if (chi >= -180 && chi < -160) chi += 360;
  a = {2 * theta, theta, chi, phi};
  return a;
}

void Twin_Domain_Indices(const Twin_Law& twin, const Vec3& h, Domain_Lists& d, const std::array<float, 4>* observed,
                         const symmetry::SpaceGroup_Type* twin_group) {
  // The caller reuses one Domain_Lists for all reflections, so flags of the previous one must be
  // cleared first.
  d.domain_hkl.fill(Vec3{});
  d.domain_flag.fill(0);
  const int nd = twin.n_domains;
  // In type 1 every domain, the first included, goes through its matrix, and only an integral
  // result contributes.
  if (twin.twin_type == 1) {
    for (int n = 1; n <= nd; ++n) {
      d.domain_hkl[n] = times(twin.domain_matrix[n], h);
      if (integral(d.domain_hkl[n])) d.domain_flag[n] = 1;
    }
  } else if (twin.twin_type >= 2 && twin.twin_type <= 4) {
    // In types 2 to 4 domain 1 is the frame of the input indices: h is taken as it is and always
    // flagged here, whatever domain_matrix[1] holds.
    if (nd >= 1) {
      d.domain_hkl[1] = h;
      d.domain_flag[1] = 1;
    }
    for (int n = nd; n >= 2; --n) {
      d.domain_hkl[n] = times(twin.domain_matrix[n], h);
      if (integral(d.domain_hkl[n])) {
        d.domain_flag[n] = 1;
      } else if (twin.ub_given && observed != nullptr) {
        // Takes the nearest integral node of the domain, say (1, 3, 0) for (1.02, 2.98, 0), brings
        // it back to the input frame with the inverse and asks whether it would be measured at
        // nearly the same angles. The stored index stays fractional.
        const Vec3 H{std::round(d.domain_hkl[n][0]), std::round(d.domain_hkl[n][1]), std::round(d.domain_hkl[n][2])};
        const Vec3 back = times(twin.domain_inverse[n], H);
        const auto c = Bisecting_Angles(twin.ub_matrix, back, twin.twin_lambda);
        bool close = true;
        // All four angles must agree within Twin_Delta. Written as a negated "less than", the test
        // also rejects a NaN.
        for (int i = 0; i < 4; ++i)
          if (!(std::fabs((*observed)[i] - c[i]) < Twin_Delta)) close = false;
        if (close) d.domain_flag[n] = 1;
      }
    }
  }
  // Runs last so that an absence overrides any earlier flag, that of domain 1 included.
  if (twin_group != nullptr)
    for (int n = 1; n <= nd; ++n)
      if (reflections::Check_Hkl_Absent_R({d.domain_hkl[n][0], d.domain_hkl[n][1], d.domain_hkl[n][2]}, *twin_group))
        d.domain_flag[n] = -1;
}

void Write_Domain_Averaged_Int(const Reduction_Settings& s, const Reflection_Table& t, Merge_Work& w,
                               const Run_Symmetry& sym, Domain_Counts& counts) {
  const int I = Int_Unit;
  const auto& kg = sym.kgroup;
  const int nk = kg.Nk;
  const bool all_arms = kg.K_Equiv_Minus_K;
  // Number of arms the average is scaled by. When k and -k are not equivalent, only half of the
  // star counts, the other half being the -k arms.
  const int m = all_arms ? nk : nk / 2;
  Write_Int_Header(s, false);
  const auto& k1 = kg.Star_Arms[0];
  if (all_arms) {
    put_formatted(I, "(i6,a)", {1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)"});
    put_formatted(I, "(i4,3f10.4)", {1, k1[0], k1[1], k1[2]});
  } else if (s.hkl_type != 7) {
    put_formatted(I, "(i6,a)", {2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)"});
    put_formatted(I, "(i4,3f10.4)", {1, k1[0], k1[1], k1[2]});
    // Adding 0.0f turns a negative zero into a plain zero, so no "-0.0000" is printed.
    put_formatted(I, "(i4,3f10.4)", {2, -k1[0] + 0.0f, -k1[1] + 0.0f, -k1[2] + 0.0f});
  }
  for (int g = 1; g <= w.n_indep; ++g) {
    int& a = w.group_ivk[g];
    // Reduces the arm number to a class: with nk = 4 and m = 2, arms 1 and 2 become 1, arms 3 and
    // 4 become 2, and 0 stays 0. This changes the caller's table and must run only once, since
    // with m = 2 a second pass would turn class 2 into 1.
    if (a > m) a = 2;
    else if (a >= 1) a = 1;
  }
  std::vector<int> done(w.n_indep + 1, 0);
  for (int g = 1; g <= w.n_indep; ++g) {
    if (done[g] != 0) continue;
    int c = 1;
    double SI = w.group_inten[g], Ss = w.group_sigma[g], Sd = 0;
    const float a0 = t.angle1[w.group_first[g]];
    for (int i = g + 1; i <= w.n_indep; ++i) {
      // Leaving the loop here, rather than skipping the group, relies on the groups being ordered
      // by their first angle.
      if (std::fabs(a0 - t.angle1[w.group_first[i]]) > 0.4f) break;
      if (w.group_hkl[i] == w.group_hkl[g] && w.group_ivk[i] == w.group_ivk[g]) {
        ++c;
        SI += w.group_inten[i];
        Ss += w.group_sigma[i];
        // Deviations are taken from the first group of the set, not from the mean.
        Sd += std::fabs(double(w.group_inten[g]) - w.group_inten[i]);
        done[i] = i;
      }
    }
    done[g] = g;
    ++counts.n_dom_avg;
    // With m = 2 and intensities 100 and 110, c is 2, SI 210 and Sd 10, which gives an intensity
    // of 210 and R = 4.76. Sigmas are averaged linearly. A zero intensity gets R = 0 instead of a
    // division by zero.
    const float inten = float(m * SI / c), sig = float(m * Ss / c);
    const float R = inten != 0 ? float(100.0 * m * Sd / (c * double(inten))) : 0.0f;
    const int r = w.group_first[g];
    const auto& H = w.group_hkl[g];
    if (s.hkl_type == 7)
      Write_Layout7_Line(s, t, r, H, w.group_ivk[g], inten, sig, mark_text(w.group_dubious[g]));
    else
      put_formatted(I, "(3i4,i5,2f14.4,i5,4f8.2,a,f8.2,i5,a)",
                    {H[0], H[1], H[2], w.group_ivk[g], inten, sig, 1, t.angle1[r], t.angle2[r], t.angle3[r],
                     t.angle4[r], "     ", R, c, mark_text(w.group_dubious[g])});
  }
  console_formatted("(a,i6)", {" => Number of domain-averaged reflections    : ", counts.n_dom_avg});
}

void Write_Twinned_Int(const Reduction_Settings& s, const Reflection_Table& t, const Merge_Work& w,
                       const Twin_Law& twin, const symmetry::SpaceGroup_Type* twin_group, Domain_Counts& counts) {
  const int I = Int_Unit;
  if (s.hkl_type == 7) {
    // Layout 7 keeps the header copied from its file.
  } else {
    Write_Int_Header(s, true);
  }
  put_line(Console_Unit, "");
  put_line(Console_Unit, " => Indices have been transformed according to TWIN commands ");
  put_line(Listing_Unit, "");
  put_line(Listing_Unit, " => Indices have been transformed according to TWIN commands ");
  Domain_Lists d;
  bool heading_done = false;
  for (int g = 1; g <= w.n_indep; ++g) {
    const int r = w.group_first[g];
    // The order must match the result of Bisecting_Angles, because the two are compared element by
    // element.
    const std::array<float, 4> observed{t.angle1[r], t.angle2[r], t.angle3[r], t.angle4[r]};
    Twin_Domain_Indices(twin, t.hkl[r], d, &observed, twin_group);
    // Becomes the lowest contributing domain; 0 means that none contributes.
    int l = 0;
    for (int n = 1; n <= twin.n_domains; ++n)
      if (d.domain_flag[n] == 1) {
        l = n;
        break;
      }
    // The other contributing domains come first, from the highest down, with intensity -1 and
    // sigma 0; the measured intensity follows on the line of domain l. Flags 1, 0, 1 give a line
    // for domain 3 and then one for domain 1.
    for (int n = twin.n_domains; n >= l + 1 && l >= 1; --n)
      if (d.domain_flag[n] == 1)
        put_formatted(I, "(3i4,2f14.4,i5)",
                      {nint(d.domain_hkl[n][0]), nint(d.domain_hkl[n][1]), nint(d.domain_hkl[n][2]), -1.0f, 0.0f, n});
    if (l == 0) {
      if (!heading_done) {
        put_line(Rej_Unit, "");
        put_line(Rej_Unit, " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
        put_line(Rej_Unit, "");
        heading_done = true;
      }
      put_line(Rej_Unit, "");
      put_formatted(Rej_Unit, "(a,3f6.2,2f10.2,a)",
                    {" => Reflection:", t.hkl[r][0], t.hkl[r][1], t.hkl[r][2], w.group_inten[g], w.group_sigma[g],
                     " has been rejected for the present TWIN LAW"});
      for (int n = 1; n <= twin.n_domains; ++n) {
        // Separates domains forbidden by the space group from those whose index simply did not
        // fit.
        if (d.domain_flag[n] == -1)
          put_formatted(Rej_Unit, "(a,i3,a,3f6.2,a)",
                        {"                Domain:", n, "    -> ", d.domain_hkl[n][0], d.domain_hkl[n][1],
                         d.domain_hkl[n][2], " Forbidden in " + twin.twin_spg_symbol});
        else
          put_formatted(Rej_Unit, "(a,i3,a,3f6.2)",
                        {"                Domain:", n, "    -> ", d.domain_hkl[n][0], d.domain_hkl[n][1],
                         d.domain_hkl[n][2]});
      }
      ++counts.n_dom_rejected;
      counts.rejected_inten_sum += w.group_inten[g];
      continue;
    }
    put_formatted(I, "(3i4,2f14.4,i5,4f8.2,a)",
                  {nint(d.domain_hkl[l][0]), nint(d.domain_hkl[l][1]), nint(d.domain_hkl[l][2]), w.group_inten[g],
                   w.group_sigma[g], l, t.angle1[r], t.angle2[r], t.angle3[r], t.angle4[r],
                   mark_text(w.group_dubious[g])});
  }
}

}  // namespace qv::reduction
