// The fixed descriptions of the size, strain and shift models.
#include "refinement/setup/model_listings.h"

#include <initializer_list>
#include <string>

#include "platform/runtime/units.h"
#include "refinement/setup/listing_io.h"

namespace qv::setup {
namespace {

// Writes each text as a record of its own on the output listing. The flag adds an empty record
// that sets the block off from what follows.
void lines(std::initializer_list<const char*> texts, bool empty_after) {
  for (const char* t : texts) runtime::Write_Record(Out_Unit, t);
  if (empty_after) runtime::Write_Record(Out_Unit, "");
}

// The source of the harmonic size models, one line of 52 characters.
constexpr const char* Harmonic_Reference = "    Anisotropic size broadening: see Quorvane manual";

}  // namespace

// Selects a block of text by the size code and writes it; nothing is computed, so the formulas are
// descriptions that must be kept in step with the model by hand. A code with neither a case nor a
// place in the default's range, such as 0 or 23, writes nothing.
void Write_Size_Model_Listing(int code) {
  switch (code) {
    case 1:
      // The cosine gives the full extra width when [hkl] lies along [uvw]: with Y = 0.1 and e =
      // 0.2 the sum is 0.3 at Phi = 0 and 0.1 at 90 degrees.
      lines({" => Platelet-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
             "    e is the anisotropic component and Phi=[hkl]^[uvw]"}, false);
      return;
    case -1:
      // The sine turns this round: the same Y and e give 0.1 at Phi = 0 and 0.3 at 90 degrees.
      lines({" => Needle-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
             "    e is the anisotropic component AND phi=[hkl]^[uvw]"}, false);
      return;
    // Codes 2 to 4 pick reflections along one reciprocal axis, codes 5 to 7 those in a plane with
    // one index zero.
    case 2: lines({" => Only 00L reflections are broadened by size"}, false); return;
    case 3: lines({" => Only 0K0 reflections are broadened by size"}, false); return;
    case 4: lines({" => Only H00 reflections are broadened by size"}, false); return;
    case 5: lines({" => Only HK0 reflections are broadened by size"}, false); return;
    case 6: lines({" => Only H0L reflections are broadened by size"}, false); return;
    case 7: lines({" => Only 0KL reflections are broadened by size"}, false); return;
    case 8: lines({" => Only satellites are broadened by size effects"}, false); return;
    case 9: lines({" => Only h=2n+1,k=2m+1 are broadened by size effects"}, false); return;
    // For example (1 0 1), with H+L = 2, is broadened and (1 0 2), with 3, is not.
    case 10: lines({" => Only (H0L) wiht H+L=2n are broadened by size effects"}, false); return;
    case 11: lines({" => Only (HKL) with H<>K are broadened by size effects"}, false); return;
    case 12: lines({" => Only (HKL) with h=2n+1 are broadened by size effects"}, false); return;
    case 13: lines({" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"}, false); return;
    case 14:
      lines({" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"}, false);
      return;
    case -14:
      // Unlike its neighbours, this text names the reflections that stay sharp: (1 1 1) and (2 0
      // 0) have indices all odd or all even, while (1 0 0) is mixed and broadened.
      lines({" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) "}, false);
      return;
    case 15:
      // Here and in the harmonic models that follow, the orders are all even: odd harmonics change
      // sign between hkl and -h-k-l, which a Laue class makes equivalent.
      lines({" => Lorentzian broadening for Monoclinic with b-axis up to",
             "    4th-order (Laue class: 2/m, only lorentzian comp.)",
             "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Harmonic_Reference}, false);
      return;
    case 16:
      // The second index of the harmonics is 0, 3 or 6, as the threefold axis along z requires.
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Harmonic_Reference}, false);
      return;
    case 17:
      // With K62 zero, class m -3 m keeps four of the five terms; m -3 keeps all five.
      lines({" => Cubic Anisotropic Broadening using Cubic Harmonics up", "    to 8-th order (only lorentzian comp.) ",
             "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ", "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
             "    No restrictions for Laue class m -3  (SPG:195-206)", Harmonic_Reference}, false);
      return;
    case 18:
      // The mirror planes of mmm leave only terms with an even second index and the plus sign.
      lines({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
             "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
             "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Harmonic_Reference}, false);
      return;
    case 19:
      // The sixfold axis allows a second index of 0 or 6 only, so Y66 is the first term that
      // varies around the axis.
      lines({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
             "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
             "    No restrictions for Laue class 6/m  (SPG:168-176)", Harmonic_Reference}, false);
      return;
    case 20:
      // Class -3 lacks the twofold axes of -3 m, so Y43 appears with both signs, where code 16 has
      // the minus form alone.
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
             "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Harmonic_Reference}, false);
      return;
    case 21:
      // The fourfold axis restricts the second index to 0 or 4.
      lines({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up", "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
             "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
             "    No restrictions for Laue class 4/m  (SPG:75-88)", Harmonic_Reference}, false);
      return;
    case 22:
      // No symmetry removes a term here: one of order 0 and five of order 2 make the six listed.
      lines({" => Triclinic Anisotropic Broadening using Spherical Harmonics up", "    to 2-th order (only lorentzian comp.) ",
             "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", Harmonic_Reference}, false);
      return;
    default:
      // Code -1 has its own case above and never gets here. The text leads up to conditions in n1
      // to n5 that this function does not write. As an example of their form, H+K = 2n+1 holds for
      // (1 0 0), sum 1, and fails for (1 1 0), sum 2.
      if (code >= -9 && code <= -2)
        lines({" =>  Broadening of Bragg reflections according to the expressions: ",
               "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
               "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
               "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
               "     SZ is the refined parameter for reflections with hkl satisfying the ",
               "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
               "     The presence of this type of broadening is typical of antiphase domains "}, true);
      return;
  }
}

// Works like the size listing, but each block ends with an empty record, and any code outside 1 to
// 11 writes nothing.
void Write_Strain_Model_Listing(int code) {
  switch (code) {
    case 1:
      // The difference of squares makes the width vanish for H = K, as for (1 1 0), and largest in
      // relation to SQ along the a and b axes.
      lines({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 2:
      // Along (H 0 0), where SQ = H^2/a^2, the quotient is 1 and the width is 2Pe for every order;
      // with H = 0 there is no broadening.
      lines({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
             "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 3:
      // The sum H+K means that reflections with K = -H, such as (1 -1 0), are not broadened.
      lines({" => Strain along [110] in a monoclinic P112/m lattice ", "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 4:
      // Each direction acts alone on its own diagonal: (1 1 0) makes D2 zero and (1 -1 0) makes D1
      // zero. In between, the two widths add as squares.
      lines({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
             "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)", "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
             "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 5:
      // With corr(ab) = -1 the braces become the square of sx(h/a)^2 - sy(k/b)^2, so the width
      // vanishes where the two terms are equal.
      lines({" => Strain along a and/or b in an orthorrombic lattice ",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and corr(ab)",
             "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 6:
      lines({" => Strain along a, b and c in an orthorrombic lattice ", "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +", "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
             "    the refined parameters are: sx,sy and sz", "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"}, true);
      return;
    case 7:
      lines({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
             "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
            true);
      return;
    case 8:
      // Here m^2 stands for h^2+k^2+hk, so (1 1 0) has m^2 = 3 and m^4 = 9, and Var(SQ) = 9 Saa^2.
      lines({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
             "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)", "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
             "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}, true);
      return;
    case 9:
      // For (0 0 2) the first term is Par(1), the second 16/4 = 4 times Par(2), and the last two
      // are zero because h and k are.
      lines({" => Strain adapted for compounds LaNi5-like. Formula by:  ",
             "    Anisotropic strain of LaNi5-like compounds: see Manual",
             "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
             "    -> S(1) =                                   x   Par(1)",
             "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
             "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
             "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"}, true);
      return;
    case 10:
      // SQ is linear in A, B and C, so its variance is the sum of the squared terms plus twice
      // each correlated product; three sigmas and three correlations make the six parameters.
      lines({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ", "  ->     SQ = A h^2+ B k^2 + C l^2 ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
             " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}, true);
      return;
    case 11:
      // The extra metric term D hk brings a fourth sigma. Of the correlations with D the text
      // lists the one with C, giving four sigmas and four correlations.
      lines({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)", "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+", "              2 Saa Sbb Cab h^2 k^2 +",
             "              2 Saa Scc Cac h^2 l^2 +", "              2 Sbb Scc Cbc k^2 l^2 ",
             "              2 Scc Sdd Ccd h k l^2 ", " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"}, true);
      return;
    default:
      return;
  }
}

// Tests the codes from single values to ranges. Unlike the other two listings, it does not pass
// over an unknown code in silence, so a caller that passes 0 gets the message of the last branch.
void Write_Shift_Model_Listing(int code) {
  if (code == 1 || code == -1) {
    // One text serves both signs. At Phi = 0 the shift is Shift1 for code 1 and zero for -1; at 90
    // degrees it is the other way round.
    lines({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
           "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
           "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"}, true);
  } else if (code == 2) {
    lines({" =>  Shift of Bragg reflections of the form (Ishif= 2): ", "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
           "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl"}, true);
  } else if (code >= -10 && code <= -2) {
    // The opposite signs for angle and flight time describe one and the same change: a positive
    // Shift(i) means a smaller d, which raises the angle and shortens the time.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of shifts is typical of stacking and twin faults "}, true);
  } else if ((code >= 101 && code <= 114) || code == -102) {
    // The 21 parameters are the ways to share the exponents among h, k and l: 6 when they add up
    // to 2 and 15 when they add up to 4.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift is calculated according to a general expression of the form:",
           "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ Y1K_HKL h^H k^K l^L}",
           "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
           "     and quartic, Y1K_HKL, forms. A maximum of 21 (6+15) parameters are refinable "}, true);
  } else {
    // Goes through Put because the code has to be edited into the line; the fixed texts above need
    // no format.
    Put(Out_Unit, "(a,i3)", {" ==> Sorry, no shift model available! ", code});
  }
}

}  // namespace qv::setup
