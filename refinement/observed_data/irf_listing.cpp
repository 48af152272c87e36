// The resolution listing of one pattern.
#include "refinement/observed_data/irf_listing.h"

#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

// Writes one pattern's instrumental resolution parameters to the run listing, choosing the layout
// from the pattern's Res, Uni and Npr. Write_IRF_Listing hands the pattern's table entry to
// helpers that print through put. The order of its tests matters: tabulated half-widths (Res 4 and
// 8) are handled first and return, time of flight (Uni 1) returns next, and what is left gets the
// U, V, W table. Listing is not read-only: tof_type_5 can clear analytic coefficients in the
// shared IRF_Tables entry after printing, so a second call for the same pattern can list zeros.
constexpr int Listing = 7;

// One format can yield several records, since a slash starts a new one, so the result is collected
// in a vector and written record by record. For example "(/,a)" gives an empty record and then the
// text.
void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) runtime::Write_Record(Listing, r);
}

// The caller supplies the end of the StE1 line because the two callers word the energy formula
// differently; the lines above and below it close with a plain bar.
void energy_lines(const tables::IRF_Entry& e, std::string_view ste1_text) {
  put("(a)", {" => The resolution function is for Energy Dispersive mode"});
  put("(a,f10.5,a)", {" =>    Zero-inst: ", e.Zero_i, " |"});
  put("(a,f10.5,a)", {" =>    StE1-inst: ", e.Dtt1_i, ste1_text});
  put("(a,f10.5,a)", {" =>    StE2-inst: ", e.Dtt2_i, " |"});
}

// Prints the terms from the highest index down to 0. tof_type_5 must call this before
// zero_sig_gam, or the listing would show zeros in place of the values held until then.
void sig_gam(const tables::IRF_Entry& e) {
  put("(/,a)", {"        Sig2_i        Sig1_i        Sig0_i"});
  put("(3f14.5)", {e.Sig2_i, e.Sig1_i, e.Sig0_i});
  put("(/,a)", {"      Gamma2_i      Gamma1_i      Gamma0_i"});
  put("(3f14.5)", {e.Gamma2_i, e.Gamma1_i, e.Gamma0_i});
}

// Clears the terms in the shared table entry itself, so the change outlasts the listing. It is
// called only where Tab_HG and Tab_HL are listed as their replacement.
void zero_sig_gam(tables::IRF_Entry& e) {
  e.Sig2_i = e.Sig1_i = e.Sig0_i = 0.0f;
  e.Gamma2_i = e.Gamma1_i = e.Gamma0_i = 0.0f;
}
// Leaves the Alpha0t_i, Beta0t_i, Alpha1t_i and Beta1t_i terms alone; those are listed by
// tof_type_6.
void zero_alf_bet(tables::IRF_Entry& e) { e.Alpha0_i = e.Beta0_i = e.Alpha1_i = e.Beta1_i = 0.0f; }

void tof_type_5(tables::IRF_Entry& e, int npr) {
  put("(/,a)", {"        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i"});
  put("(4f14.5)", {e.Dtt1_i, e.Dtt2_i, e.TwoThetaBank, e.Zero_i});
  sig_gam(e);
  // For this profile the listing ends here, so no table is printed and no coefficient is cleared,
  // whatever the two flags say.
  if (npr == 7) return;
  if (npr == 13) put("(/,a)", {"      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i"});
  const int rows = e.Irf_Npoints;
  // The case with both flags has to be tested first, because each later branch handles one flag
  // alone. With only Irf_Has_SigGam set, for example, the sigma and gamma terms are cleared while
  // alpha and beta keep their values.
  if (e.Irf_Has_AlfBet && e.Irf_Has_SigGam) {
    zero_sig_gam(e);
    zero_alf_bet(e);
    put("(/,a)", {"      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:"});
    put("(a)", {"          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)"});
    for (int i = 1; i <= rows; ++i) {
      // Table rows count from 1: three rows are elements 1 to 3, and element 0 is not listed.
      const auto k = static_cast<std::size_t>(i);
      put("(f19.5,5('  ',f14.6))", {e.Tab_Pos[k], e.Tab_HG[k], e.Tab_HL[k], e.Tab_Alpha[k], e.Tab_Beta[k], e.Tab_Shift[k]});
    }
    put("(a)", {" "});
    put("(a)", {"  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! "});
    put("(a)", {"  The calculation of the instrumental parameters are done by interpolating the above  values for each reflection"});
  } else if (e.Irf_Has_AlfBet) {
    zero_alf_bet(e);
    put("(/,a)", {"      Variation of alpha and beta decay parameters with d-spacing:"});
    put("(a)", {"          d-spacing          Alpha            Beta"});
    for (int i = 1; i <= rows; ++i) {
      const auto k = static_cast<std::size_t>(i);
      put("(f19.5,2('  ',f14.6))", {e.Tab_Pos[k], e.Tab_Alpha[k], e.Tab_Beta[k]});
    }
    put("(a)", {" "});
    put("(a)", {"  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! "});
    put("(a)", {"  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each reflection"});
  } else if (e.Irf_Has_SigGam) {
    zero_sig_gam(e);
    put("(/,a)", {"      Variation of Sigma and Gamma FWHM parameters with d-spacing:"});
    put("(a)", {"          d-spacing          Sigma            Gamma"});
    for (int i = 1; i <= rows; ++i) {
      const auto k = static_cast<std::size_t>(i);
      put("(f19.5,2('  ',f14.6))", {e.Tab_Pos[k], e.Tab_HG[k], e.Tab_HL[k]});
    }
    put("(a)", {" "});
    put("(a)", {"  The instrumental coefficients: sig_i and gamma_i have been put to zero! "});
    put("(a)", {"  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each reflection"});
  } else {
    // With neither flag set the analytic coefficients stay in force, so they are printed and not
    // cleared.
    put("(/,a)", {"      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i"});
    put("(4f14.5,/)", {e.Alpha0_i, e.Beta0_i, e.Alpha1_i, e.Beta1_i});
  }
}

// Takes the entry as const: unlike type 5, this listing changes nothing in the tables.
void tof_type_6(const tables::IRF_Entry& e) {
  put("(/,a)", {"        Dtt1_i  TwoThetaBank"});
  put("(2f14.5)", {e.Dtt1_i, e.TwoThetaBank});
  put("(/,a)", {"       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i"});
  put("(4f14.5)", {e.Dtt1t_i, e.Dtt2t_i, e.xcross_i, e.wcross_i});
  sig_gam(e);
  put("(/,a)", {"      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i"});
  put("(4f14.5,/)", {e.Alpha0_i, e.Beta0_i, e.Alpha1_i, e.Beta1_i});
  put("(/,a)", {"     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i"});
  put("(4f14.5,/)", {e.Alpha0t_i, e.Beta0t_i, e.Alpha1t_i, e.Beta1t_i});
}

}  // namespace

void Write_IRF_Listing(int n) {
  const auto& p = tables::Pattern_Tables(n);
  auto& irf = tables::IRF_Tables;
  // This must stay a reference: tof_type_5 clears coefficients through it, and a copy would leave
  // the old values in the table.
  auto& e = irf(n);
  put("(a,a)", {" => Instrumental Resolution read from file: ",
                tables::Run_File_Names.IRF_File_Name[static_cast<std::size_t>(n)].trimmed()});
  put("(a,a,/)", {" => Title of data: ", irf.Irf_Title.trimmed()});
  put("(2(a,i4))", {" => The resolution function is IRESOL:", p.Res, " for profile function #", p.Npr});
  put("(a)", {"    Input resolution parameters:"});
  // These types are described by a table of half-widths alone, so they return before the
  // time-of-flight and U, V, W parts. Type 8 adds the two columns Tab_SL and Tab_DL.
  if (p.Res == 4 || p.Res == 8) {
    if (p.Uni == 2) energy_lines(e, "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
    if (p.Res == 4) {
      put("(/,a,/)", {"   2-Theta/Energy    Gaussian-HW   Lorentzian-HW"});
      for (int i = 1; i <= e.Irf_Npoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        put("(f12.4,'    ',f12.6,'   ',f12.6)", {e.Tab_Pos[k], e.Tab_HG[k], e.Tab_HL[k]});
      }
    } else {
      put("(/,a,/)", {"   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)"});
      for (int i = 1; i <= e.Irf_Npoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        put("(f12.4,'  ',4('  ',f12.6))", {e.Tab_Pos[k], e.Tab_HG[k], e.Tab_HL[k], e.Tab_SL[k], e.Tab_DL[k]});
      }
    }
    put("(a)", {" "});
    return;
  }
  if (p.Uni == 1) {
    // At most one of the two helpers runs. Any other Res of a time-of-flight pattern lists only
    // the range, if there is one.
    if (p.Res == 5) tof_type_5(e, p.Npr);
    if (p.Res == 6) tof_type_6(e);
    if (e.Irf_Has_Range)
      put("(/,a,f12.2,a,f12.2,a)",
          {"  => Time of flight limited to the range: [", e.Tof_Min_i, " , ", e.Tof_Max_i, "] microseconds"});
    return;
  }
  // There is no return here: the energy lines only explain the U, V, W table that follows them.
  if (p.Uni == 2) {
    energy_lines(e, "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
    put("(a)", {"    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W"});
    put("(a)", {"    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)"});
    if (p.Npr == 7) put("(a)", {"    Strains affect U and Sizes affect W in energy space"});
  }
  if (p.Res == -1) {
    put("(/,a)", {"   U-inst    V-inst     W-inst     Eta-inst    X-inst   "});
    // For this type X_inst is printed under the Eta heading and Y_inst under the X heading, and
    // Z_inst is left out. The second row holds the set at index 1.
    put("(5f11.5,/,5f11.5,/)", {e.U_inst[0], e.V_inst[0], e.W_inst[0], e.X_inst[0], e.Y_inst[0],
                                e.U_inst[1], e.V_inst[1], e.W_inst[1], e.X_inst[1], e.Y_inst[1]});
  } else {
    put("(/,a)", {"     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst"});
    put("(6f11.5,/,6f11.5,/)", {e.U_inst[0], e.V_inst[0], e.W_inst[0], e.X_inst[0], e.Y_inst[0], e.Z_inst[0],
                                e.U_inst[1], e.V_inst[1], e.W_inst[1], e.X_inst[1], e.Y_inst[1], e.Z_inst[1]});
  }
}

}  // namespace qv::observed_data
