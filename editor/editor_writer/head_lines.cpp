// The head of the control file: job lines in the single and multi-pattern
// layouts, WGHT lines, data, resolution and profile-intensity file names,
// output lines, the instrument lines of every pattern (with the Laue and
// single-crystal block), the cycle and range lines, background points,
// excluded regions and additional scattering factors.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_writer/write_control_file.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/line_rules.h"
#include "platform/runtime/units.h"

namespace qv::editor_writer::detail {

using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

int npatt() { return Run_Dimensions.NPATT; }
// Slot numbers depend on the kind of pattern. In a Laue block, slots 1-12 are detector efficiency,
// 13-40 absorption, and 41 upwards the incident spectrum. Background points instead start at slot
// 14, so a slot has no meaning until the pattern's Uni is known.
float& value(int k, int n) { return Pattern_Tables.Global_Param_Value(k, n); }
// The codeword has the same slot and pattern numbers as its value, so a loop that prints both must
// use one index for the two calls.
float& code(int k, int n) { return Pattern_Tables.Global_Param_Code(k, n); }

// A job read in the single layout has its data file under the job's code.
std::string data_name(int n) {
  // The pattern's own code wins only when it is non-empty and the job was not read in the single
  // layout. Every other case falls through to the job's code.
  const std::string code = trimmed(Pattern_Tables.Data_File_Code(n).view());
  std::string ext = trimmed(Pattern_Tables.Data_File_Ext(n).view());
  if (!code.empty() && !Read_In_Single_Layout) return code + ext;
  const std::string job = trimmed(Job_Controls.File_Code.view());
  // The extension is guessed only on the job-code path; a pattern with its own code and no
  // extension is named without one. The guess looks at the disk at the moment of the call: with
  // job code "abc" it gives abc.dat if that file exists, otherwise abc.int.
  if (ext.empty()) ext = runtime::File_Exists(job + ".dat") ? ".dat" : ".int";
  return job + ext;
}

// Callers test Iwg == 3 before calling; nothing here checks it. The closing word carries the
// refine switch, and any non-zero WGHT_Refine counts as refine.
void write_weight_line(Editor_Lines& out, int n) {
  const auto& w = editor_model::Refinement_Arrays.WGHT(n);
  std::string s = "WGHT ";
  for (float v : w.WGHT_Values) s += F(out, v, 9, 4);
  out.line(s + (w.WGHT_Refine != 0 ? "  refine" : "  fixed"));
}

// The single layout puts run-wide and pattern values on one line, with the weight line directly
// under it. The multi-pattern layout splits them: flags and weights, one run-wide line, one line
// per pattern, then the weight lines together after the last job line.
void write_job_lines(Editor_Lines& out) {
  const auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  const int opt = j.Opt ? 1 : 0;
  const int aut = j.Aut ? 1 : 0;
  if (single_layout()) {
    out.line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    std::string s;
    // The order of this list is the order of the names in the heading, 19 values in fields of 4.
    // Adding or moving a value means changing the heading and the list together, since nothing
    // ties them but position.
    for (int v : {p.Job(1), p.Npr(1), j.Nph, p.Nba(1), p.Nex(1), p.Nsc(1), p.Nor(1), j.Dum, p.Iwg(1), p.Ilo(1), j.Ias,
                  p.Res(1), p.Ste(1), j.Nre, j.Cry, p.Uni(1), p.Cor(1), opt, aut})
      s += I(out, v, 4);
    out.line(s);
    if (p.Iwg(1) == 3) write_weight_line(out, 1);
    return;
  }
  std::string flags = "NPATT  " + I(out, npatt(), 5) + "      ";
  for (int n = 1; n <= npatt(); ++n) flags += I(out, p.Pattern_Flags(n), 2);
  out.line(trimmed(flags) + " <- Flags for patterns (1:refined, 0: excluded)");
  std::string w = "W_PAT  ";
  for (int n = 1; n <= npatt(); ++n) w += F(out, p.W_PAT(n), 6, 3);
  out.line(w);
  out.line("!Nph Dum Ias Nre Cry Opt Aut");
  std::string s;
  // Only the values held once for the run go here; those held per pattern follow in the loop
  // below. The heading above each list must keep the same order.
  for (int v : {j.Nph, j.Dum, j.Ias, j.Nre, j.Cry, opt, aut}) s += I(out, v, 4);
  out.line(s);
  out.line("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int n = 1; n <= npatt(); ++n) {
    std::string t;
    for (int v : {p.Job(n), p.Npr(n), p.Nba(n), p.Nex(n), p.Nsc(n), p.Nor(n), p.Iwg(n), p.Ilo(n), p.Res(n), p.Ste(n),
                  p.Uni(n), p.Cor(n), p.Anm(n), p.Int(n) ? 1 : 0})
      t += I(out, v, 4);
    out.line(t + "  !-> Patt#:" + tag2(n));
  }
  out.line("!");
  for (int n = 1; n <= npatt(); ++n)
    if (p.Iwg(n) == 3) write_weight_line(out, n);
}

// In the single layout no data file line is written, because the data file goes by the job's code.
// The resolution file names are written in both layouts.
void write_file_names(Editor_Lines& out) {
  auto& p = Pattern_Tables;
  if (!single_layout()) {
    out.line("!File names of data(patterns) files");
    const auto& o = Editor_Writer_Options;
    for (int n = 1; n <= npatt(); ++n) {
      if (o.Sequential_Mode == 1 && o.Advance_File_Number) {
        std::string warning;
        // The advanced name is stored back in the model, so a save in this mode changes it, and a
        // second save moves the name on again. It must happen before data_name is called, which
        // reads the stored code.
        p.Data_File_Code(n) = Editor_Advance_Data_Name(p.Data_File_Code(n).trimmed(), warning);
        if (!warning.empty()) out.warn(warning);
      }
      out.line(data_name(n));
    }
  }
  out.line("!");
  for (int n = 1; n <= npatt(); ++n) {
    // Res 0 means the pattern has no resolution file, and it then gets neither heading nor name.
    // The pattern number in the heading is what ties a name to its pattern when some are skipped.
    if (p.Res(n) == 0) continue;
    out.line("!  Resolution file for Pattern# " + tag3(n));
    out.line(trimmed(p.IRF_File_Name(n).view()));
  }
}

void write_spr_name(Editor_Lines& out, int n) {
  // Only Ipr -2 asks for a profile-intensity file. The name has to come straight after the output
  // line of its own pattern, so the multi-pattern loop calls this once per pass and not after the
  // loop.
  if (Pattern_Tables.Ipr(n) != -2) return;
  out.line(single_layout() ? "!  File name (or filecode) of the *.spr file containing profile points information"
                           : "!  File name of the *.spr file containing profile points information");
  out.line(Pattern_Tables.Spr_File_Name(n).view());
}

// As with the job lines, the single layout mixes run-wide values (Mat, Pcr, NLI, Rpa, Sym, Sho)
// with those of pattern 1, while the other layout writes the run-wide ones once and then a line
// for each pattern.
void write_output_lines(Editor_Lines& out) {
  const auto& j = Job_Controls;
  auto& p = Pattern_Tables;
  if (single_layout()) {
    out.line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    std::string s;
    for (int v : {p.Ipr(1), p.Ppl(1), p.Ioc(1), j.Mat, j.Pcr, p.Ls1(1), p.Ls2(1), p.Ls3(1), j.NLI, p.Prf(1), p.Ins(1),
                  j.Rpa, j.Sym, p.Hkl(1), p.Fou(1), j.Sho, p.Ana(1)})
      s += I(out, v, 4);
    out.line(s);
    write_spr_name(out, 1);
  } else {
    out.line("!Mat Pcr NLI Rpa Sym Sho");
    std::string s;
    for (int v : {j.Mat, j.Pcr, j.NLI, j.Rpa, j.Sym, j.Sho}) s += I(out, v, 4);
    out.line(s);
    out.line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int n = 1; n <= npatt(); ++n) {
      std::string t;
      for (int v : {p.Ipr(n), p.Ppl(n), p.Ioc(n), p.Ls1(n), p.Ls2(n), p.Ls3(n), p.Prf(n), p.Ins(n), p.Hkl(n), p.Fou(n),
                    p.Ana(n)})
        t += I(out, v, 4);
      out.line(t + "  !-> Patt#:" + tag2(n));
      write_spr_name(out, n);
    }
  }
  out.line("!");
}

// The VARY line brings its own "!" separator and the FIX line does not. Callers write VARY first
// and FIX second, and a pattern with neither adds nothing to the file.
void write_vary_line(Editor_Lines& out, int n) {
  if (!Pattern_Tables.Has_Vary_Line(n)) return;
  out.line("!");
  out.line(Pattern_Tables.Vary_Line(n).trimmed());
}
void write_fix_line(Editor_Lines& out, int n) {
  if (Pattern_Tables.Has_Fix_Line(n)) out.line(Pattern_Tables.Fix_Line(n).trimmed());
}

// Writes slots first to first + 5 of one pattern, from the values or from the codewords but not
// both. A caller that wants the codes in the file makes a second call with the same first slot,
// usually with fewer decimals.
void six_values(Editor_Lines& out, int first, int n, int d, bool codes) {
  std::string s;
  for (int k = first; k < first + 6; ++k) s += F(out, codes ? code(k, n) : value(k, n), 12, d);
  out.line(s);
}

void write_laue_block(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  // The two headings differ in text only; the data line has the same seven fields in both cases.
  // With all three correction switches at 0 the block is labelled as single crystals, otherwise as
  // Laue patterns.
  if (p.Inc_Spect(n) == 0 && p.Abs_Model(n) == 0 && p.Det_Eff(n) == 0) {
    out.line("!   Information about Monochromatic multiphasic single crystals");
    out.line("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    out.line("!   Information about Laue patterns");
    out.line("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  out.line(I(out, p.Laue_Sets(n), 10) + I(out, p.Inc_Spect(n), 10) + I(out, p.Abs_Model(n), 10) +
           I(out, p.Det_Eff(n), 10) + F(out, p.Thmin(n), 17, 5) + F(out, p.Thmax(n), 17, 5) +
           F(out, p.Delta_SinT_Lamb(n), 17, 5));
  out.line("!   List of Intensity files:");
  // The number of names must equal the Laue_Sets value written on the line above, so both come
  // from the same field. With 0 sets only the list heading appears.
  for (int k = 1; k <= p.Laue_Sets(n); ++k)
    out.line("     " + trimmed(editor_model::Laue_File_Names(k, n).view()));
  write_vary_line(out, n);
  if (p.Has_Fix_Line(n)) {
    write_fix_line(out, n);
    out.line("!");
  }
  // Inc_Spect is both a switch and a count: 0 writes nothing, 1 means Chebychev coefficients, 2 a
  // histogram file, and another positive value is the number of points in the table. A table of
  // one or two points therefore cannot be expressed.
  const int spect = p.Inc_Spect(n);
  if (spect == 1) {
    out.line("!");
    out.line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    out.line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    out.line("!   Lambda_min     Lambda_max    Lambda_norm");
    out.line(F(out, p.Lambda_min(n), 15, 5) + F(out, p.Lambda_max(n), 15, 5) + F(out, p.Lambda_norm(n), 15, 5));
    out.line("!");
    // Ten rows of six cover slots 41 to 100: row 0 starts at 41 and row 9 at 41 + 54 = 95. All
    // sixty are written whether used or not, and their codewords stay out of the file.
    for (int r = 0; r < 10; ++r) six_values(out, 41 + 6 * r, n, 5, false);
  } else if (spect == 2) {
    out.line("! The incident spectrum is fixed and stored in the file below");
    out.line("W_HISTOGRAM  " + trimmed(p.Flux_Histogram_File(n).view()));
    out.line("!");
  } else if (spect != 0) {
    out.line("!");
    out.line("! Histogram coefficients for interpolating the incident spectrum ");
    out.line("!    Wavelength         Flux             Code");
    // Point k takes its wavelength from Bck_Pos, the same array that holds the positions of
    // background points, and its flux and code from slot 40 + k. Inc_Spect 5 thus writes five
    // lines from slots 41 to 45.
    for (int k = 1; k <= spect; ++k)
      out.line(F(out, p.Bck_Pos(k, n), 15, 5) + F(out, value(40 + k, n), 15, 5) + F(out, code(40 + k, n), 15, 2));
  }
  if (p.Abs_Model(n) == 1) {
    out.line("!");
    out.line("! Coefficients for modelling the absorption correction");
    out.line("! A, B, C, D coefficients (exponential) and codes");
    std::string v, c;
    // The four exponential coefficients in slots 13-16 are gathered into two strings so that all
    // the values come on one line and all the codes on the next.
    for (int k = 13; k <= 16; ++k) {
      v += F(out, value(k, n), 12, 5);
      c += F(out, code(k, n), 12, 2);
    }
    out.line(v);
    out.line(c);
    out.line("! Absorption Chebychev coefficients for horizontal variable ");
    out.line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    // Twelve horizontal coefficients (slots 17-28) and then twelve vertical ones (29-40) follow
    // without codes. They end just below slot 41, where the incident spectrum begins.
    six_values(out, 17, n, 5, false);
    six_values(out, 23, n, 5, false);
    out.line("! Absorption Chebychev coefficients for vertical variable ");
    six_values(out, 29, n, 5, false);
    six_values(out, 35, n, 5, false);
    out.line("!");
  } else if (p.Abs_Model(n) == 2) {
    out.line("!");
    out.line("! Absorption Coefficients for pseudo-spherical correction ");
    // This model uses slots 13-18, of which 13-16 are the exponential coefficients of model 1, so
    // the meaning of those slots changes with Abs_Model. Here the codes are written too, with two
    // decimals.
    six_values(out, 13, n, 5, false);
    six_values(out, 13, n, 2, true);
  }
  if (p.Det_Eff(n) == 1) {
    out.line("!");
    out.line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (p.Job(n) == 0 || p.Job(n) == 2) out.line("! The First coefficient is the synchrotron polarisation: rho ");
    six_values(out, 1, n, 5, false);
    six_values(out, 7, n, 5, false);
  }
}

void write_instrument_lines(Editor_Lines& out) {
  auto& p = Pattern_Tables;
  for (int n = 1; n <= npatt(); ++n) {
    const int uni = p.Uni(n);
    // Patterns of integrated intensities and all patterns of a single-crystal job have no
    // instrument lines. Uni 10 is exempt from that rule, because the Laue block is also where its
    // data sets and limits are given.
    if (uni != 10 && (p.Int(n) || Job_Controls.Cry != 0)) continue;
    if (uni == 10) {
      write_laue_block(out, n);
    } else if (uni == 1 || uni == 2) {
      out.line("!  Bkpos        Wdt    Iabscor for Pattern#" + tag3(n));
      out.line(F(out, p.Bkpos(n), 12, 3) + F(out, p.Wdt(n), 8, 2) + I(out, p.Iabscor(n), 6));
      write_vary_line(out, n);
      write_fix_line(out, n);
    } else {
      // Ratio and muR are held as magnitudes with their markers.
      const float ratio = p.Lambda2_UVW(n) == 1 ? -std::fabs(p.Lambda_Weights(2, n)) : p.Lambda_Weights(2, n);
      // The sign tells the reader which option is on, so it is set from Iabscor and not taken from
      // the stored number: muR 0.5 is written -0.5 when Iabscor is 4. Taking the magnitude first
      // keeps a stored negative from turning positive.
      const float mur = p.Iabscor(n) == 4 ? -std::fabs(p.muR(1, n)) : p.muR(1, n);
      out.line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#" +
               tag2(n));
      out.line(F(out, p.Lambda1(n), 9, 6) + F(out, p.Lambda2(n), 9, 6) + F(out, ratio, 9, 5) + F(out, p.Bkpos(n), 9, 3) +
               F(out, p.Wdt(n), 8, 4) + F(out, p.Cthm(n), 8, 4) + F(out, mur, 8, 4) + F(out, p.AsyLim(n), 8, 2) + " " +
               F(out, p.Rpolarz(n), 9, 4) + F(out, p.muR(2, n), 8, 4));
      write_vary_line(out, n);
      write_fix_line(out, n);
      out.line("!");
    }
  }
}

// NCY, Eps and the relaxation factors, (I3,1X,5(F5.2,1X)); the last 1X only
// before further fields (an X at the end of a record writes nothing).
std::string cycle_values(Editor_Lines& out, bool more) {
  const auto& j = Job_Controls;
  std::string s = I(out, j.NCY, 3) + " ";
  for (float v : {j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl}) s += F(out, v, 5, 2) + " ";
  // The line is 3 + 1 + 5 * 6 = 34 characters when a range follows and 33 when it stands alone.
  // Callers that append a range must pass true, or its first field starts one column early.
  if (!more) s.pop_back();
  return s;
}

// Thmin, Step and Thmax hold angles, times of flight or energies by the pattern's Uni; the three
// range functions differ in field widths and decimals. PSD and Sent0 are written for angles only.
std::string cw_range(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  return F(out, p.Thmin(n), 11, 4) + F(out, p.Step(n), 11, 6) + F(out, p.Thmax(n), 11, 4) + F(out, p.PSD(n), 8, 3) +
         F(out, p.Sent0(n), 8, 3);
}
std::string tof_range(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  return F(out, p.Thmin(n), 12, 4) + F(out, p.Step(n), 12, 4) + F(out, p.Thmax(n), 12, 4);
}
std::string energy_range(Editor_Lines& out, int n) {
  auto& p = Pattern_Tables;
  return F(out, p.Thmin(n), 11, 4) + F(out, p.Step(n), 11, 6) + F(out, p.Thmax(n), 11, 4);
}

// In the single layout the cycle values and the range share one line; otherwise the cycle line
// stands alone and the ranges follow pattern by pattern.
void write_cycle_lines(Editor_Lines& out) {
  const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  auto& p = Pattern_Tables;
  if (single_layout()) {
    switch (p.Uni(1)) {
      case 0:
        out.line(head + "     Thmin       Step       Thmax    PSD    Sent0");
        out.line(cycle_values(out, true) + cw_range(out, 1));
        break;
      case 1:
        out.line(head + "    TOF-min      <Step>       TOF-max ");
        out.line(cycle_values(out, true) + tof_range(out, 1));
        break;
      case 2:
        out.line(head + "      Emin       <Step>       Emax    ");
        out.line(cycle_values(out, true) + energy_range(out, 1));
        break;
      // A Laue pattern has already given Thmin and Thmax in its own block, so the cycle values
      // stand alone here.
      case 10:
        out.line(head);
        out.line(cycle_values(out, false));
        break;
      default:
        break;
    }
  } else {
    out.line(head);
    out.line(cycle_values(out, false));
    for (int n = 1; n <= npatt(); ++n) {
      // Integrated intensities have no scan to describe, so no range line is written. The single
      // layout makes no such test, as its line also carries the cycle values.
      if (p.Int(n)) continue;
      if (p.Uni(n) == 0) {
        out.line("!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:" + tag2(n));
        out.line(cw_range(out, n));
      } else if (p.Uni(n) == 1) {
        out.line("!    TOF-min      <Step>       TOF-max  -> Patt#:" + tag2(n));
        out.line(tof_range(out, n));
      } else if (p.Uni(n) == 2) {
        out.line("!      Emin      <Step>       Emax    -> Patt#:" + tag2(n));
        out.line(energy_range(out, n));
      }
    }
  }
  out.line("!");
}

void write_background_lines(Editor_Lines& out) {
  auto& p = Pattern_Tables;
  for (int n = 1; n <= npatt(); ++n) {
    const int nba = p.Nba(n);  // signed here
    // Points with their codewords for either sign: the reader reads three
    // fields a point.
    if (pcr_rules::Background_Points_Present(nba, p.Nba_Sign(n))) {
      out.line("!2Theta/TOF/E(Kev)   Background  for Pattern#" + tag3(n));
      // The size of Nba is the number of points and its sign does not shorten the list. Point k
      // lies in slot 13 + k, so Nba 3 writes slots 14 to 16, with the positions from Bck_Pos.
      for (int k = 1; k <= std::abs(nba); ++k)
        out.line(" " + F(out, p.Bck_Pos(k, n), 14, 4) + " " + F(out, p.Global_Param_Value(13 + k, n), 14, 4) +
                 F(out, p.Global_Param_Code(13 + k, n), 14, 2));
      out.line("! ");
    }
    // Excluded regions do not depend on how the background is given, so this test stands outside
    // the background branch.
    if (p.Nex(n) > 0) {
      out.line("! Excluded regions (LowT  HighT) for Pattern#" + tag3(n));
      for (int k = 1; k <= p.Nex(n); ++k) out.line(F(out, p.LowT(k, n), 12, 2) + F(out, p.HighT(k, n), 12, 2));
      out.line("! ");
    }
  }
}

// The parameter is a reference to an array of exactly nine floats, so a caller with another size
// does not compile. The line is 9 * 12 + 8 = 116 characters, with no blank after the last field.
std::string coefficient_line(Editor_Lines& out, const float (&c)[9]) {
  std::string s;
  for (int i = 0; i < 9; ++i) s += F(out, c[i], 12, 5) + (i < 8 ? " " : "");
  return s;
}

void write_scattering_factors(Editor_Lines& out) {
  auto& p = Pattern_Tables;
  for (int n = 1; n <= npatt(); ++n) {
    // The sign of Nsc picks the form for all entries of the pattern: positive for coefficients,
    // negative for tables of points. The magnitude is the number of entries, so Nsc -2 writes two
    // tables.
    const int nsc = p.Nsc(n);
    if (nsc == 0) continue;
    // Job 1 and 3 count as neutron with either sign. This decides whether a type 0 entry is
    // complete on its first line: with Job -1 it is, with Job 0 more lines must follow.
    const bool neutron = std::abs(p.Job(n)) == 1 || std::abs(p.Job(n)) == 3;
    out.line("! Additional scattering factors for Pattern#" + tag3(n));
    for (int k = 1; k <= std::abs(nsc); ++k) {
      const int type = p.Scat_Type(k, n);
      out.line(std::string(p.Scat_Name(k, n).view()) + " " + F(out, p.Scat_Df1(k, n), 10, 5) + " " +
               F(out, p.Scat_Df2(k, n), 10, 5) + I(out, type, 4));
      // The lines the reader reads after the entry line.
      if (type == 2 || (type == 0 && neutron)) continue;
      if (nsc > 0) {
        // Each auxiliary pair fills the first two fields of a nine-field line and zeros fill the
        // rest. These lines come before the nine coefficients, which are written even when
        // Sf_Aux_N is 0.
        for (int i = 1; i <= p.Sf_Aux_N(k, n); ++i)
          out.line(coefficient_line(out, {p.Sf_Aux1(i, k, n), p.Sf_Aux2(i, k, n), 0, 0, 0, 0, 0, 0, 0}));
        float c[9];
        for (int i = 0; i < 9; ++i) c[i] = p.Scat_Coeff(i + 1, k, n);
        out.line(coefficient_line(out, c));
      } else {
        // In this form Scat_Coeff holds the ordinates of the table instead of the nine
        // coefficients, so its length follows Scat_Tab_N.
        for (int i = 1; i <= p.Scat_Tab_N(k, n); ++i)
          out.line(F(out, p.Scat_Tab_X(i, k, n), 8, 3) + " " + F(out, p.Scat_Coeff(i, k, n), 12, 5));
        // A table of the most points the reader takes ends by its count.
        if (p.Scat_Tab_N(k, n) < editor_model::Max_Scattering_Points - 1) out.line("  -100.0");
      }
    }
  }
}

}  // namespace

// Gives other writer code the same name that goes into the file. The answer follows the stored
// code, so it can differ before and after a save that advances the file number.
std::string data_file_name(int n) { return data_name(n); }

// The calls are in file order and must stay so, since the lines are placed by position. Work on
// the data names also happens here, so this is more than printing: it can change the model.
void write_head(Editor_Lines& out) {
  write_job_lines(out);
  write_file_names(out);
  write_output_lines(out);
  write_instrument_lines(out);
  write_cycle_lines(out);
  // A single-crystal job drops the background points and the excluded regions together, while
  // scattering factors are written for any job.
  if (Job_Controls.Cry == 0) write_background_lines(out);
  write_scattering_factors(out);
}

}  // namespace qv::editor_writer::detail
