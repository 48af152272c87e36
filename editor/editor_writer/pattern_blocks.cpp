// The pattern block of the control file: the refined-parameter count, then
// for every powder pattern the zero (or time-of-flight and energy
// conversion) lines, the microabsorption and background-profile lines, the
// Fourier window and the background coefficients by Nba.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_writer/writer_blocks.h"

namespace qv::editor_writer::detail {

using editor_model::IRF_Tables;
using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

// Here slots 1-3 are the zero and its two companions, 4-8 the second time-of-flight set, 9 the
// wavelength or bank angle, 10-12 microabsorption, 14 onwards background and 291 onwards
// background profiles. The reference is also used to store into the model.
float& value(int k, int n) { return Pattern_Tables.Global_Param_Value(k, n); }
float& code(int k, int n) { return Pattern_Tables.Global_Param_Code(k, n); }

// Both lines use the same slots and the same width w, so each codeword stands under its value;
// only the decimals differ.
void value_code_lines(Editor_Lines& out, int n, int first, int count, int w, int dv, int dc) {
  std::string v, c;
  for (int k = first; k < first + count; ++k) {
    v += F(out, value(k, n), w, dv);
    c += F(out, code(k, n), w, dc);
  }
  out.line(v);
  out.line(c);
}
void six(Editor_Lines& out, int n, int first) { value_code_lines(out, n, first, 6, 12, 3, 2); }

// Uni 0 gets one line of angles and wavelength, Uni 1 and 2 the conversion lines, and other
// values, such as the Laue 10, get nothing. In every written form MORE ends the line, as it
// announces the optional blocks that follow.
void write_zero_lines(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  const int uni = p.Uni(n);
  if (uni == 0) {
    out.line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt#" + tag2(n));
    std::string s;
    for (int k = 1; k <= 3; ++k) s += F(out, value(k, n), 9, 5) + F(out, code(k, n), 7, 1);
    out.line(s + F(out, value(9, n), 9, 6) + F(out, code(9, n), 8, 2) + I(out, p.MORE(n), 4));
    return;
  }
  if (uni != 1 && uni != 2) return;
  // The bank angle is copied into slot 9 before the line below prints that slot. This changes the
  // model during a save and replaces whatever slot 9 held.
  value(9, n) = p.TwoTheta_Bank(n);
  const auto& irf = IRF_Tables;
  // The resolution file gives base values and the slots hold only shifts. Their sums are shown on
  // a line starting with "!", for the user to read: a base of 5000 and a shift of 1.5 show 5001.5,
  // while the data line keeps 1.5.
  if (uni == 1 && p.Res(n) == 5) {
    out.line("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Irf_Zero(n) + value(1, n), 14, 5) + F(out, irf.Irf_Dtt1(n) + value(2, n), 14, 5) +
             F(out, irf.Irf_Dtt2(n) + value(3, n), 14, 5) + F(out, irf.Irf_TwoTheta(n), 14, 5));
  } else if (uni == 1 && p.Res(n) == 6) {
    out.line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Irf_Zero(n) + value(1, n), 14, 5) + F(out, irf.Irf_Dtt1(n) + value(2, n), 14, 5) +
             F(out, irf.Irf_TwoTheta(n), 14, 5));
  } else if (uni == 2 && p.Res(n) != 0) {
    out.line("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
    out.line("!" + F(out, irf.Irf_Zero(n) + value(1, n), 14, 5) + F(out, irf.Irf_Dtt1(n) + value(2, n), 14, 5) +
             F(out, irf.Irf_Dtt2(n) + value(3, n), 14, 5) + F(out, irf.Irf_TwoTheta(n), 14, 5));
  }
  if (uni == 1)
    out.line("!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt#" + tag2(n));
  else
    out.line("!    Zero    Code      StE1    Code      StE2    Code    2ThetaBank  -> Patt#" + tag2(n));
  // The bank-angle codeword and MORE follow the bank angle: the reader takes
  // nine fields, and a line of seven would lose MORE and misread the lines
  // after it. Energy patterns keep five decimals.
  const int d = uni == 1 ? 3 : 5;
  std::string s;
  for (int k = 1; k <= 3; ++k) s += F(out, value(k, n), 10, d) + F(out, code(k, n), 8, 2);
  out.line(s + F(out, value(9, n), 10, 3) + F(out, 0.0f, 8, 2) + I(out, p.MORE(n), 4));
  // Only time-of-flight profile 10 has the second set of conversion values, in slots 4-8. The sums
  // with the resolution file are added just for Res 6.
  if (uni == 1 && p.Npr(n) == 10) {
    if (p.Res(n) == 6) {
      out.line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
      // The order of this array must match slots 4 to 8, because element k is added to slot 4 + k.
      const float base[5] = {irf.Irf_Zerot(n), irf.Irf_Dtt1t(n), irf.Irf_Dtt2t(n), irf.Irf_Xcross(n), irf.Irf_Wcross(n)};
      std::string t = "!";
      for (int k = 0; k < 5; ++k) t += F(out, base[k] + value(4 + k, n), 14, 5);
      out.line(t);
    }
    out.line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
    value_code_lines(out, n, 4, 5, 14, 4, 2);
  }
}

void write_background_coefficients(Editor_Lines& out, int n) {
  const int nba = Pattern_Tables.Nba(n);  // signed here
  std::string comment = " ";
  if (nba == 0) comment = "  (Polynomial of 6th degree)";
  if (nba == -1) comment = "  (Debye-like + Polynomial of 6th degree)";
  if (nba == -3) comment = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
  if (nba == -4) comment = "  (Fourier cosine series, up to 18 coefficients)";
  if (nba == -5) comment = "  (Chebychev polynomials, up to 24 coefficients)";
  const std::string header = "!   Background coefficients/codes  for Pattern#" + tag3(n) + trimmed(comment);
  // Nba 0 uses slots 14-19 and Nba -3 continues to 25. Nba -1 jumps from 19 to 26-37 for its
  // additional coefficients, leaving 20-25 unwritten.
  if (nba == 0 || nba == -1 || nba == -3) {
    out.line(header);
    six(out, n, 14);
    if (nba == -3) six(out, n, 20);
    if (nba == -1) {
      out.line("!  Additional background coefficients/codes for Pattern#" + tag3(n));
      six(out, n, 26);
      six(out, n, 32);
    }
  } else if (nba == -4 || nba == -5) {
    out.line("!");
    out.line(header);
    six(out, n, 14);
    six(out, n, 20);
    six(out, n, 26);
    if (nba == -5) six(out, n, 32);
  } else if (nba == 1) {
    out.line("!   Background Tranf_coefficients/codes for Pattern#" + tag3(n));
    value_code_lines(out, n, 14, 4, 14, 5, 5);
  }
}

void write_pattern_lines(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  out.line("!");
  write_zero_lines(out, n);
  // MORE works as two switches in one number: 1 is microabsorption, 2 background profiles, and 3
  // both, in that order. The test for 3 is therefore repeated in each condition.
  if (p.MORE(n) == 1 || p.MORE(n) == 3) {
    out.line("!");
    out.line("! Microabsorption coefficients for Pattern#" + tag3(n));
    out.line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    std::string s;
    for (int k = 10; k <= 12; ++k) s += F(out, value(k, n), 8, 4) + F(out, code(k, n), 8, 2);
    out.line(s);
  }
  if (p.MORE(n) == 2 || p.MORE(n) == 3) {
    out.line("!");
    out.line("! Number and coefficients of profiles contributing to background of Pattern#" + tag3(n));
    const int count = p.N_Back_Profiles(n);
    // The code line starts with four blanks, the width of the count field, so that the codes stand
    // under their values.
    std::string v = I(out, count, 4), c = "    ";
    for (int k = 0; k < count; ++k) {
      // Profile k, counted from 0, sits in slot 291 + k, so three profiles use slots 291 to 293.
      v += F(out, value(291 + k, n), 12, 4);
      c += F(out, code(291 + k, n), 12, 4);
    }
    out.line(v);
    out.line(c);
    // Only the first file code decides whether the line is written. Once it is, all the codes are
    // joined, including blank ones, which add just their two separating blanks.
    if (!p.Back_Profile_Codes(1, n).is_blank()) {
      // One line of the codes: the reader reads them from one line.
      out.line("! Codes of files containing additional background profiles");
      std::string t = "    ";
      for (int k = 1; k <= count; ++k) t += trimmed(p.Back_Profile_Codes(k, n).view()) + "  ";
      out.line(t);
    }
  }
  // With Nba -2 this window is the whole background description, as the coefficient function has
  // no branch for -2.
  if (p.Nba(n) == -2) {
    out.line("!");
    out.line(F(out, p.Fourier_Filtering_Window(n), 10, 2) + "    Window for Fourier filtering for Pattern#" + tag3(n));
  }
  write_background_coefficients(out, n);
}

}  // namespace

void write_pattern_blocks(Editor_Lines& out) {
  out.line("!");
  // The count is written for every job, before the test for single crystals, because only the
  // pattern lines after it are left out in that case.
  out.line(I(out, Job_Controls.N_Refined_Params, 8) + "    !Number of refined parameters");
  if (Job_Controls.Cry != 0) return;
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    if (!Pattern_Tables.Int(n)) write_pattern_lines(out, n);
}

}  // namespace qv::editor_writer::detail
