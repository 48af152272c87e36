/*
 * Formats the results of a run: the listing's header and treatment lines, the reflection file on
 * Int_Unit and the closing statistics. Write_Int_File takes the merged groups 1..n_indep and gets
 * the values that are not averaged, such as angles, from the first row of each group. The powder
 * list, the propagation vector and the layout number together decide the line format, and the
 * header written by Write_Int_Header has to announce the same format as the data lines that
 * follow. Merging must be complete before the reflection file is written, and Merge_Statistics
 * must have run before Write_Run_Statistics.
 */
#include "reduction/reduction_outputs.h"

#include <cmath>
#include <string>

#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "reduction/reduction_io.h"
#include "reduction/reflection_input.h"

namespace qv::reduction {

namespace {

// Halves round away from zero: 1.5 gives 2 and -1.5 gives -2, so h and -h round to opposite
// indices.
int nint(float x) { return int(std::lround(x)); }
const char* mark_text(int dubious) { return dubious ? " <- Dubious reflection" : ""; }

// Cuts or pads the title to exactly 132 characters, so the title record has a fixed width.
std::string full_title(const Reduction_Settings& s) {
  std::string t = s.title.substr(0, std::min<std::size_t>(s.title.size(), 132));
  t.resize(132, ' ');
  return t;
}

reflections::Hkl ints_of(const Vec3& h) { return {nint(h[0]), nint(h[1]), nint(h[2])}; }

}  // namespace

void Write_Listing_Header(const Reduction_Settings& s) {
  const int L = Listing_Unit;
  put_line(L, "       ===============================");
  put_line(L, "       DATA REDUCTION PROGRAM: VenoKal");
  put_line(L, "       ===============================");
  put_line(L, "          version:30-5-2006");
  put_line(L, "       ");
  if (s.control_mode)
    put_line(L, " Control file: " + s.control_file);
  else
    put_line(L, " Control file: interactive");
  put_line(L, " Input   file: " + s.input_file);
  put_line(L, " Output  file: " + s.output_code + ".out");
  put_line(L, " Reflex  file: " + s.output_code + ".int");
  put_line(L, " Reject  file: " + s.output_code + ".rej");
  put_line(L, "");
  put_line(L, "");
  for (const std::string& line : Layout_Description(s)) put_line(L, line);
  put_line(L, "");
  put_formatted(L, "(a,i6)", {" => Number of reflections read: ", s.n_refl});
}

// The vector printed here is the one read in; run() applies the transformation matrix to it only
// after this call and then prints the transformed one. The index treatment and the sigma mode also
// go to the console, the other lines to the listing alone.
void Write_Treatment_Settings(const Reduction_Settings& s) {
  const int L = Listing_Unit;
  if (s.scale_given)
    put_formatted(L, "(a,f8.4,a)", {" => A scale factor ", s.scale, " has been applied to intensities and sigmas "});
  if (s.real_indices) console_and_listing(" => hkl indices will be treated as real numbers ");
  if (s.kvec_given) put_formatted(L, "(a,3f8.4)", {" => Input propagation vector: ", s.kvec[0], s.kvec[1], s.kvec[2]});
  console_and_listing(
      s.stats_given
          ? " => Statistical errors are considered for sigmas of average intensisites (propagation error formula)"
          : " => Statistics is NOT considered for sigmas of average intensities: exp. variance weighted with 1/sigmas^2");
  if (s.trans_given) {
    put_line(L, " => Input indices trasformed with matrix: ");
    const char* lead[3] = {"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
    const char* tail[3] = {" )   (Hold)", " )   (Kold)", " )   (Lold)"};
    // Row i of the matrix produces new index i from the three old ones, so one row is printed per
    // line.
    for (int i = 0; i < 3; ++i)
      put_formatted(L, "(a,3f7.2,a)", {lead[i], s.trans[i][0], s.trans[i][1], s.trans[i][2], tail[i]});
  }
}

void Write_Treatment_Heading(const Reduction_Settings& s) {
  const int L = Listing_Unit;
  put_line(L, "");
  if (s.trans_given) {
    put_line(L, "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
    put_line(L, "    " + std::string(74, '='));
  } else {
    put_line(L, "    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
    put_line(L, "    " + std::string(69, '='));
  }
  put_line(L, "");
  // The propagation vector is tested before real_indices, so a run with both gets the heading that
  // has the extra integer indices and iv columns.
  if (s.kvec_given)
    put_line(L, "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       Numor    2Theta");
  else if (s.real_indices)
    put_line(L, "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma       Numor    2Theta");
  else
    put_line(L, "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta");
}

// Builds the vector for omega = 0 from the detector angles gamma and nu, then turns it by omega
// about the third axis. The turn changes neither the length nor the third component. With lambda
// 1, gamma 90 and the other angles 0 it gives (1, -1, 0), whose squared length 2 equals (2 sin
// 45)^2.
std::array<double, 3> Normal_Beam_Scattering_Vector(double lambda, double gamma, double omega, double nu) {
  constexpr double to_rad = 3.14159265358979323846 / 180.0;
  const double g = gamma * to_rad, o = omega * to_rad, v = nu * to_rad;
  const double x = std::sin(g) * std::cos(v) / lambda;
  const double y = (std::cos(g) * std::cos(v) - 1.0) / lambda;
  const double z3 = std::sin(v) / lambda;
  return {x * std::cos(o) - y * std::sin(o), x * std::sin(o) + y * std::cos(o), z3};
}

void Write_Layout7_Line(const Reduction_Settings& s, const Reflection_Table& t, int row, const std::array<int, 3>& h,
                        int ivk, float inten, float sigma, const char* mark) {
  std::string fmt = s.run_format;
  // Drops the closing parenthesis of run_format so that a text item for the mark can be added:
  // "(3i4,2f10.2)" becomes "(3i4,2f10.2,a)".
  if (!fmt.empty()) fmt.pop_back();
  fmt += ",a)";
  // The item list has to match run_format field by field; ivk is passed only in runs with a
  // propagation vector, and otherwise the argument is ignored.
  if (s.kvec_given)
    put_formatted(Int_Unit, fmt,
                  {h[0], h[1], h[2], ivk, inten, sigma, t.cod[row], t.lambda[row], t.twotheta[row], t.absorpt[row],
                   t.tbar[row], mark});
  else
    put_formatted(Int_Unit, fmt,
                  {h[0], h[1], h[2], inten, sigma, t.cod[row], t.lambda[row], t.twotheta[row], t.absorpt[row],
                   t.tbar[row], mark});
}

void Write_Int_Header(const Reduction_Settings& s, bool twin) {
  const int I = Int_Unit;
  if (s.hkl_type == 7) return;
  put_line(I, full_title(s));
  // The header is chosen by the propagation vector first and by the layout second. The twin
  // argument has an effect only without a vector.
  if (s.kvec_given) {
    put_line(I, "(3i4,i5,2F14.4,i5,4f8.2)");
    put_formatted(I, "(f9.5,a)", {s.wavelength, s.hkl_type == 8 ? "   2   0" : "   0   0"});
  } else if (s.hkl_type == 8) {
    put_line(I, "(3i4,2f10.6,i5,f8.5,3f8.2,a)");
    if (twin) {
      put_formatted(I, "(f9.5,a)", {s.wavelength, "   0   1"});
    } else {
      put_line(I, "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf");
      put_formatted(I, "(f9.5,a)", {s.wavelength, "    2       0      0.9400    0.9400    0      0       0"});
    }
  } else {
    put_line(I, "(3i4,2F14.4,i5,4f8.2)");
    put_formatted(I, "(f9.5,a)", {s.wavelength, twin ? "   0   1" : "   0   0"});
  }
}

// Writes one line per group in one of three forms: the powder list, which returns early and
// ignores the layout, the propagation-vector form with the arms of the star ahead of the data, or
// the plain form by layout. Only the powder list can return a count other than 0.
int Write_Int_File(const Reduction_Settings& s, const Reflection_Table& t, const Merge_Work& w,
                   const Run_Symmetry& sym) {
  const int I = Int_Unit;
  int n_not_positive = 0;
  if (s.powder_given) {
    put_line(I, full_title(s));
    put_line(I, "Intensities to be read from Quorvane JBT=-3, IRF=2");
    for (int m = 1; m <= w.n_indep; ++m) {
      const int r = w.group_first[m];
      // The indices are reduced to the asymmetric unit before the multiplicity is counted, and the
      // reduced indices are also the ones printed.
      const reflections::Hkl h = reflections::Reduce_Hkl_To_Asu(ints_of(t.hkl[r]), sym.group);
      const int mult = reflections::Count_Hkl_Multiplicity(h, sym.group, s.friedel);
      float F = 0, sF = 0;
      if (w.group_inten[m] > 0) {
        F = std::sqrt(w.group_inten[m]);
        // Since I = F^2, sigma(F) = sigma(I) / (2F): an intensity of 100 with sigma 4 gives F = 10
        // and sigma(F) = 0.2. The test for a positive intensity keeps the root real and the
        // divisor above zero.
        sF = w.group_sigma[m] * 0.5f / F;
      } else {
        // F is not defined: 0, with the square root of sigma(I) as its sigma.
        ++n_not_positive;
        sF = std::sqrt(w.group_sigma[m]);
      }
      put_formatted(I, "(3i4,i6,2f14.4)", {h[0], h[1], h[2], mult, F, sF});
    }
    if (n_not_positive > 0)
      console_and_listing(" => Powder list: " + std::to_string(n_not_positive) +
                          " reflections with an average intensity of 0 or below written with F = 0 and "
                          "sigma(F) = sqrt(sigma(I))");
    return n_not_positive;
  }
  Write_Int_Header(s, false);
  if (s.kvec_given) {
    const int nk = sym.kgroup.Nk;
    put_formatted(I, "(i6,a)", {nk, "  ! Number of Propagation vectors (star_k)"});
    for (int i = 1; i <= nk; ++i) {
      // Arms are numbered from 1 in the file but stored from 0, hence the shift by one.
      const auto& k = sym.kgroup.Star_Arms[i - 1];
      put_formatted(I, "(i4,3f10.4)", {i, k[0], k[1], k[2]});
    }
    for (int m = 1; m <= w.n_indep; ++m) {
      const int r = w.group_first[m];
      // The integer indices come from group_hkl and not from rounding the row's own hkl, which
      // with a propagation vector need not be near integers.
      const auto& H = w.group_hkl[m];
      if (s.hkl_type == 7)
        Write_Layout7_Line(s, t, r, H, w.group_ivk[m], w.group_inten[m], w.group_sigma[m], mark_text(w.group_dubious[m]));
      else
        put_formatted(I, "(3i4,i5,2f14.4,i5,4f8.2,a)",
                      {H[0], H[1], H[2], w.group_ivk[m], w.group_inten[m], w.group_sigma[m], 1, t.angle1[r],
                       t.angle2[r], t.angle3[r], t.angle4[r], mark_text(w.group_dubious[m])});
    }
    return 0;
  }
  for (int m = 1; m <= w.n_indep; ++m) {
    const int r = w.group_first[m];
    const reflections::Hkl hi = ints_of(t.hkl[r]);
    const char* mark = mark_text(w.group_dubious[m]);
    if (s.hkl_type == 7) {
      // The 0 stands in the ivk position and is never printed, because this branch is reached only
      // without a propagation vector.
      Write_Layout7_Line(s, t, r, {hi[0], hi[1], hi[2]}, 0, w.group_inten[m], w.group_sigma[m], mark);
    } else if (s.hkl_type == 8) {
      // For this layout angle4 is passed as gamma, angle2 as omega and angle3 as nu; the order of
      // the arguments is not the order of the columns.
      const auto z = Normal_Beam_Scattering_Vector(s.wavelength, t.angle4[r], t.angle2[r], t.angle3[r]);
      const double zz = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
      // This is the squared sine of the angle between the scattering vector and the third axis: 1
      // for a vector perpendicular to it, 0.5 for (1, 0, 1), 0 along it. A vector of zero length
      // gives 0 instead of a division by zero.
      const float c = zz > 0 ? float(1.0 - z[2] * z[2] / zz) : 0.0f;
      put_formatted(I, "(3i4,2f10.6,i5,f8.5,3f8.2,a)",
                    {hi[0], hi[1], hi[2], w.group_inten[m], w.group_sigma[m], 1, c, 0.0f, 0.0f, 0.0f, mark});
    } else {
      // Only this layout moves the indices into the asymmetric unit; layouts 7 and 8 keep the
      // rounded indices of the group's first row.
      const reflections::Hkl h = reflections::Reduce_Hkl_To_Asu(hi, sym.group);
      put_formatted(I, "(3i4,2f14.4,i5,4f8.2,a)",
                    {h[0], h[1], h[2], w.group_inten[m], w.group_sigma[m], 1, t.angle1[r], t.angle2[r], t.angle3[r],
                     t.angle4[r], mark});
    }
  }
  return 0;
}

void Write_Run_Statistics(const Reduction_Settings& s, const Merge_Work& w, const Domain_Counts& d) {
  for (int unit : {Listing_Unit, Console_Unit}) {
    put_line(unit, "");
    put_formatted(unit, "(a,i10)", {" => Number of reflections read               : ", s.n_refl});
    put_formatted(unit, "(a,i10)", {" => Number of valid independent   reflections: ", w.n_indep});
    put_formatted(unit, "(a,i10)", {" => Number of obs. with equival.  reflections: ", w.n_with_equiv});
    put_formatted(unit, "(a,i10)", {" => Number of rejected (absences) reflections: ", w.n_absent});
    put_formatted(unit, "(a,f10.2)", {" => R-internal for equivalent reflections (%): ", w.r_internal});
    put_formatted(unit, "(a,f10.2)", {" => R-weighted for equivalent reflections (%): ", w.r_weighted});
    put_formatted(unit, "(a,f10.2)", {" => Average Intensity of reflections         : ", w.average_inten});
    put_formatted(unit, "(a,f10.2)", {" => Average sigma for equivalent reflections : ", w.average_sigma});
    if (w.n_indep == 0) put_line(unit, " => No independent reflection: every reflection was rejected as absent");
  }
  if (s.twin_given) {
    // With no rejected reflection the average is reported as 0, which avoids dividing by a zero
    // count.
    const float avg = d.n_dom_rejected > 0 ? float(d.rejected_inten_sum / d.n_dom_rejected) : 0.0f;
    for (int unit : {Listing_Unit, Console_Unit})
      put_formatted(unit, "(a,i10)", {" => Number of domain rejected reflections    : ", d.n_dom_rejected});
    for (int unit : {Listing_Unit, Console_Unit})
      put_formatted(unit, "(a,f10.2)", {" => Average intensity of domain rejected ref.: ", avg});
  }
}

}  // namespace qv::reduction
