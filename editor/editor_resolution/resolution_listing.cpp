/*
 * Prints the resolution values of a pattern to a unit and turns them into instrument widths for
 * single reflections. All of it works on the shared resolution tables, so Editor_Read_IRF_File has
 * to run first for the pattern. The listing chooses its blocks by Res and Uni; it also changes the
 * model, because it zeroes coefficients that a lookup list replaces.
 * Editor_Set_Refl_Profile_Params evaluates a formula or a table by Res, and
 * Editor_Interpolate_Refl_Profile_Params looks up the time-of-flight lists by d; both use
 * interpolate and write into the per-reflection arrays. Patterns outside 1 to 7 are ignored
 * without a message.
 */
#include "editor/editor_resolution/resolution_listing.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_resolution/resolution_file.h"
#include "library/peaks/tch_widths.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_resolution {

namespace {

using editor_model::IRF_Tables;
using editor_model::Pattern_Tables;

// Must keep the numbering of the same enum in the reader, which fills the columns that are read
// here.
enum Column { Abscissa = 1, Gauss = 2, Lorentz = 3, Alpha = 4, Beta = 5, Shift = 6, S_L = 7, D_L = 8 };

float cell(int column, int row, int p) { return IRF_Tables.Irf_Table(column, row, p); }
// The clamp keeps the loops inside the table whatever count is stored.
int rows(int p) { return std::clamp(IRF_Tables.Irf_Table_N(p), 0, editor_model::Irf_Table_Rows); }

// Every record through the edit-format layer; a format with "/" gives
// several records.
struct Listing {
  int unit;
  void text(std::string_view line) const { runtime::Write_Record(unit, line); }
  void fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) const {
    runtime::Write_Formatted(unit, f, items);
  }
};

// The flag split changes the layout only: the same three numbers stand on six lines with the
// formula between them, or on three. With Zero 0.5, StE1 2 and StE2 0.1 the printed formula gives
// 0.5 + 20 + 10 = 30.5 at S = 10.
void energy_block(const Listing& out, int p, bool split) {
  auto& irf = IRF_Tables;
  out.text(" => The resolution function is for Energy Dispersive mode");
  if (split) {
    out.fmt("(A,F10.5)", {" =>    Zero-inst: ", irf.Irf_Zero(p)});
    out.text(" |");
    out.fmt("(A,F10.5)", {" =>    StE1-inst: ", irf.Irf_Dtt1(p)});
    out.text("  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
    out.fmt("(A,F10.5)", {" =>    StE2-inst: ", irf.Irf_Dtt2(p)});
    out.text(" |");
  } else {
    out.fmt("(A,F10.5,A)", {" =>    Zero-inst: ", irf.Irf_Zero(p), " |"});
    out.fmt("(A,F10.5,A)",
            {" =>    StE1-inst: ", irf.Irf_Dtt1(p), "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2"});
    out.fmt("(A,F10.5,A)", {" =>    StE2-inst: ", irf.Irf_Dtt2(p), " |"});
  }
  out.text("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
  out.text("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
  if (Pattern_Tables.Npr(p) == 7) out.text("    Strains affect U and Sizes affect W in energy space");
}

void instrument_sets(const Listing& out, int p) {
  // k is the place on the instrument line, set is 1 or 2 for the two lines.
  const auto v = [&](int k, int set) { return IRF_Tables.Irf_Inst_Values(k, set, p); };
  out.text("");
  // For Res -1 the fourth and fifth values are the constant and the slope of eta, as
  // Editor_Set_Refl_Profile_Params uses them, and the sixth has no part, so five numbers a set are
  // printed.
  if (Pattern_Tables.Res(p) == -1) {
    out.text("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    out.fmt("(5F11.5/5F11.5/)", {v(1, 1), v(2, 1), v(3, 1), v(4, 1), v(5, 1), v(1, 2), v(2, 2), v(3, 2), v(4, 2), v(5, 2)});
  } else {
    out.text("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    out.fmt("(6F11.5/6F11.5/)", {v(1, 1), v(2, 1), v(3, 1), v(4, 1), v(5, 1), v(6, 1), v(1, 2), v(2, 2), v(3, 2),
                                 v(4, 2), v(5, 2), v(6, 2)});
  }
}

void sig_gamma_lines(const Listing& out, int p) {
  auto& irf = IRF_Tables;
  out.text("        Sig2_i        Sig1_i        Sig0_i");
  out.fmt("(3F14.5)", {irf.Irf_Sig2(p), irf.Irf_Sig1(p), irf.Irf_Sig0(p)});
  out.text("      Gamma2_i      Gamma1_i      Gamma0_i");
  out.fmt("(3F14.5)", {irf.Irf_Gamma2(p), irf.Irf_Gamma1(p), irf.Irf_Gamma0(p)});
}

void list_part(const Listing& out, int p) {
  auto& irf = IRF_Tables;
  // The two flags select one of four forms. A pattern with only one kind of list keeps the
  // coefficients of the other kind.
  const bool ab = irf.Irf_Gives_Alpha_Beta_List(p), sg = irf.Irf_Gives_Sigma_Gamma_List(p);
  const int n = rows(p);
  if (ab && sg) {
    // Changes the model and not just the print. The caller prints sigma and gamma before this, so
    // the first listing shows them as they were read, and a second listing shows zeros.
    irf.Irf_Sig2(p) = irf.Irf_Sig1(p) = irf.Irf_Sig0(p) = 0.0f;
    irf.Irf_Gamma2(p) = irf.Irf_Gamma1(p) = irf.Irf_Gamma0(p) = 0.0f;
    irf.Irf_Alpha0(p) = irf.Irf_Beta0(p) = irf.Irf_Alpha1(p) = irf.Irf_Beta1(p) = 0.0f;
    out.text("");
    out.text("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
    out.text("          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
    for (int r = 1; r <= n; ++r)
      out.fmt("(F19.5,5('  ',F14.6))", {cell(Abscissa, r, p), cell(Gauss, r, p), cell(Lorentz, r, p), cell(Alpha, r, p),
                                        cell(Beta, r, p), cell(Shift, r, p)});
    out.text(" ");
    out.text("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
    out.text("  The calculation of the instrumental parameters are done by interpolating the above  values for each "
             "reflection");
  } else if (ab) {
    irf.Irf_Alpha0(p) = irf.Irf_Beta0(p) = irf.Irf_Alpha1(p) = irf.Irf_Beta1(p) = 0.0f;
    out.text("");
    out.text("      Variation of alpha and beta decay parameters with d-spacing:");
    out.text("          d-spacing          Alpha            Beta");
    for (int r = 1; r <= n; ++r)
      out.fmt("(F19.5,2('  ',F14.6))", {cell(Abscissa, r, p), cell(Alpha, r, p), cell(Beta, r, p)});
    out.text(" ");
    out.text("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
    out.text("  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each "
             "reflection");
  } else if (sg) {
    irf.Irf_Sig2(p) = irf.Irf_Sig1(p) = irf.Irf_Sig0(p) = 0.0f;
    irf.Irf_Gamma2(p) = irf.Irf_Gamma1(p) = irf.Irf_Gamma0(p) = 0.0f;
    out.text("");
    out.text("      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
    out.text("          d-spacing          Sigma            Gamma");
    for (int r = 1; r <= n; ++r)
      out.fmt("(F19.5,2('  ',F14.6))", {cell(Abscissa, r, p), cell(Gauss, r, p), cell(Lorentz, r, p)});
    out.text(" ");
    out.text("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
    out.text("  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each "
             "reflection");
  } else {
    // Without either list the alpha and beta coefficients stay in force and are printed as they
    // are.
    out.text("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    out.fmt("(4F14.5/)", {irf.Irf_Alpha0(p), irf.Irf_Beta0(p), irf.Irf_Alpha1(p), irf.Irf_Beta1(p)});
  }
}

// The value of `column` at x in the rows of `p`: the first row below the
// first abscissa, the last at or above the last, else linear between the
// rows of the first interval holding x; false when none does.
bool interpolate(int p, int column, float x, float& value) {
  // With abscissas 1, 2, 4 and values 10, 20, 26, x = 3 lies in the second interval: f = (3 - 2) /
  // (4 - 2) = 0.5 and the value is 20 + 0.5 * 6 = 23. x = 0.5 gives 10 and x = 4 gives 26.
  const int n = rows(p);
  // Without rows value is left alone, so the caller's array keeps what it held.
  if (n < 1) return false;
  if (x < cell(Abscissa, 1, p)) {
    value = cell(column, 1, p);
    return true;
  }
  // With a single row this and the test above cover every ordinary x, and the loop does not run.
  if (x >= cell(Abscissa, n, p)) {
    value = cell(column, n, p);
    return true;
  }
  for (int i = 1; i < n; ++i) {
    const float x0 = cell(Abscissa, i, p), x1 = cell(Abscissa, i + 1, p);
    // The half-open test can hold only when x1 is greater than x0, so the division below never has
    // a zero divisor and rows with a repeated abscissa are stepped over.
    if (x0 <= x && x < x1) {
      const float f = (x - x0) / (x1 - x0);
      value = cell(column, i, p) + f * (cell(column, i + 1, p) - cell(column, i, p));
      return true;
    }
  }
  // Reached when x or an abscissa is not a number, since the comparisons above are then false.
  return false;
}

// The per-reflection arrays hold (reflection, pattern).
bool in_arrays(const editor_model::Editor_Array<float, 2>& a, int reflection, int p) {
  // The reflection index starts at the lower bound of the array, the pattern index at 1. An array
  // that is not allocated gives false, which callers take as nothing to write.
  return a.allocated() && reflection >= a.lower() && reflection < a.lower() + a.extent(1) && p >= 1 && p <= a.extent(2);
}

}  // namespace

void Editor_Write_IRF_Listing(int p, int unit) {
  if (p < 1 || p > Max_Irf_Patterns) return;
  const Listing out{unit};
  auto& pt = Pattern_Tables;
  auto& irf = IRF_Tables;
  out.text(" => Instrumental Resolution read from file: " + std::string(pt.IRF_File_Name(p).trimmed()));
  out.fmt("(A,A/)", {" => Title of data: ", std::string(editor_model::Job_Controls.Irf_Title.trimmed())});
  out.fmt("(2(A,I4))", {" => The resolution function is IRESOL:", pt.Res(p), " for profile function #", pt.Npr(p)});
  out.text("    Input resolution parameters:");
  const int res = pt.Res(p);
  // The table layouts are finished here whatever Uni is; energy mode gets its coefficients and
  // instrument sets printed before the table.
  if (res == 4 || res == 8) {
    if (pt.Uni(p) == 2) {
      energy_block(out, p, true);
      instrument_sets(out, p);
    }
    out.text("");
    out.text(res == 4 ? "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW"
                      : "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
    out.text("");
    for (int r = 1; r <= rows(p); ++r) {
      if (res == 4)
        out.fmt("(F12.4,'    ',F12.6,'   ',F12.6)", {cell(Abscissa, r, p), cell(Gauss, r, p), cell(Lorentz, r, p)});
      else
        out.fmt("(F12.4,'  ',4('  ',F12.6))",
                {cell(Abscissa, r, p), cell(Gauss, r, p), cell(Lorentz, r, p), cell(S_L, r, p), cell(D_L, r, p)});
    }
    out.text(" ");
    return;
  }
  if (pt.Uni(p) == 1) {
    if (res == 5) {
      out.text("");
      out.text("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
      out.fmt("(4F14.5)", {irf.Irf_Dtt1(p), irf.Irf_Dtt2(p), irf.Irf_TwoTheta(p), irf.Irf_Zero(p)});
      sig_gamma_lines(out, p);
      const int npr = pt.Npr(p);
      // For profile 7 list_part is not called, so neither its lists nor its alpha and beta
      // coefficients are printed, and nothing is set to zero.
      if (npr != 7) {
        if (npr == 13) out.text("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
        list_part(out, p);
      }
    } else if (res == 6) {
      out.text("        Dtt1_i  TwoThetaBank");
      out.fmt("(2F14.5)", {irf.Irf_Dtt1(p), irf.Irf_TwoTheta(p)});
      out.text("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
      out.fmt("(4F14.5)", {irf.Irf_Dtt1t(p), irf.Irf_Dtt2t(p), irf.Irf_Xcross(p), irf.Irf_Wcross(p)});
      sig_gamma_lines(out, p);
      out.text("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
      out.fmt("(4F14.5/)", {irf.Irf_Alpha0(p), irf.Irf_Beta0(p), irf.Irf_Alpha1(p), irf.Irf_Beta1(p)});
      out.text("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
      out.fmt("(4F14.5/)", {irf.Irf_Alpha0t(p), irf.Irf_Beta0t(p), irf.Irf_Alpha1t(p), irf.Irf_Beta1t(p)});
    }
    if (irf.Irf_Gives_Range(p))
      out.fmt("(/A,F12.2,A,F12.2,A)", {"  => Time of flight limited to the range: [", irf.Irf_Tof_Min(p), " , ",
                                       irf.Irf_Tof_Max(p), "] microseconds"});
    return;
  }
  // Energy mode prints its conversion coefficients first; the two instrument sets then follow for
  // every pattern that gets this far.
  if (pt.Uni(p) == 2) energy_block(out, p, false);
  instrument_sets(out, p);
}

void Editor_Set_Refl_Profile_Params(int p, int wavelength, int reflection, float s, float t2, float t1, float c) {
  // An invalid pattern or wavelength number, or a reflection outside the arrays, leaves the arrays
  // unchanged and reports nothing.
  if (p < 1 || p > Max_Irf_Patterns || (wavelength != 1 && wavelength != 2)) return;
  auto& arr = editor_model::Refinement_Arrays;
  if (!in_arrays(arr.GGI, reflection, p) || !in_arrays(arr.CCI, reflection, p)) return;
  const auto v = [&](int k) { return IRF_Tables.Irf_Inst_Values(k, wavelength, p); };
  const float U = v(1), V = v(2), W = v(3), X = v(4), Y = v(5), Z = v(6);
  // G receives the square of the Gaussian width, L the Lorentzian width itself. The cases below
  // keep to that, squaring where they start from a plain width.
  float& G = arr.GGI(reflection, p);
  float& L = arr.CCI(reflection, p);
  const int res = Pattern_Tables.Res(p);
  switch (res) {
    case 1:
      // With U = 0.02, V = -0.01, W = 0.01, t2 = 0.25 and t1 = 0.5 this gives 0.005 - 0.005 + 0.01
      // = 0.01.
      G = U * t2 + V * t1 + W;
      // c is a divisor here and must not be 0; the other cases do not use it.
      L = X * t1 + Y / c + Z;
      break;
    case 2:
      G = U * t2 + V * t1 + W;
      L = X * s * s + Y * s + Z;
      break;
    case 3:
      G = U * s * s + V * s + W;
      L = X * s * s + Y * s + Z;
      break;
    case -1: {
      // Here the polynomial gives the square of a total width, which is split by eta into its
      // Gaussian and Lorentzian parts. It must not be negative, or the root is not a number and
      // carries on into G and L.
      const float H = std::sqrt(U * t2 + V * t1 + W);
      const float eta = X + Y * s;
      float HG = 0.0f, HL = 0.0f;
      peaks::Split_Breadth_GL(H, eta, HG, HL);
      G = HG * HG;
      L = HL;
      break;
    }
    case 4:
    case 8: {
      // s is the abscissa of the table in this case, so it has to be in the unit of the first
      // column. Both lookups must succeed before G or L is changed.
      float g = 0.0f, l = 0.0f;
      if (!interpolate(p, Gauss, s, g) || !interpolate(p, Lorentz, s, l)) return;
      // The table holds plain widths: 0.2 is stored as 0.04.
      G = g * g;
      L = l;
      if (res == 8 && in_arrays(arr.SL_I, reflection, p) && in_arrays(arr.DL_I, reflection, p)) {
        interpolate(p, S_L, s, arr.SL_I(reflection, p));
        interpolate(p, D_L, s, arr.DL_I(reflection, p));
      }
      // Leaves before the step below, which would put the values of row 1 in place of the
      // interpolated ones.
      return;
    }
    default:
      return;
  }
  // The pair from an ASYM line is the same for every reflection of the pattern; it is copied only
  // when both arrays can hold it.
  if (IRF_Tables.Irf_Gives_Asymmetry(p) && in_arrays(arr.SL_I, reflection, p) && in_arrays(arr.DL_I, reflection, p)) {
    arr.SL_I(reflection, p) = cell(S_L, 1, p);
    arr.DL_I(reflection, p) = cell(D_L, 1, p);
  }
}

void Editor_Interpolate_Refl_Profile_Params(int p, int reflection, float d) {
  if (p < 1 || p > Max_Irf_Patterns) return;
  auto& arr = editor_model::Refinement_Arrays;
  // An array that does not cover the reflection is passed over, and a lookup without rows leaves
  // the old value.
  const auto set = [&](editor_model::Editor_Array<float, 2>& a, int column) {
    if (in_arrays(a, reflection, p)) interpolate(p, column, d, a(reflection, p));
  };
  // The list columns are stored as they stand. Nothing is squared, unlike for Res 4 and 8, because
  // these lists already give sigma squared.
  if (IRF_Tables.Irf_Gives_Sigma_Gamma_List(p)) set(arr.GGI, Gauss), set(arr.CCI, Lorentz);
  if (IRF_Tables.Irf_Gives_Alpha_Beta_List(p)) set(arr.ALFI, Alpha), set(arr.BETI, Beta);
  // The shift goes into SL_I, the array that takes the S_L asymmetry in
  // Editor_Set_Refl_Profile_Params, so a reader of it must know which of the two applies to the
  // pattern.
  if (IRF_Tables.Irf_Gives_Shift_List(p)) set(arr.SL_I, Shift);
}

}  // namespace qv::editor_resolution
