/*
 * Turns the job tables back into control-file text and puts that text on disk. Write_Control_File
 * chooses the target, has Compose_Control_File build all records in memory, and hands them to
 * Write_Lines_To_File, which replaces the old file once the new one is complete. The records must
 * come in the order the reader expects, so the order of calls in Compose_Control_File is part of
 * the file format. Composing also changes the shared tables: it restores signs, sets switches, may
 * change the layout and, in a sequential run, moves data names on.
 */
#include "refinement/control_file/write_control_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/control_file/pattern_blocks.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/control_file/instrument_lines.h"
#include "refinement/control_file/laue_block.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using tables::Control_File_Head;
using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Pattern_Tables;
using tables::Run_Dimensions;
using tables::Run_File_Names;

namespace {

// Must differ from the unit of the control file, which may still be open on the same file while
// its replacement is written.
constexpr int Output_Unit = 19;

std::string tag2(int n) { return runtime::Format_Text("(i2)", {n}); }
std::string tag3(int n) { return runtime::Format_Text("(i3)", {n}); }
std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Name and extension are trimmed separately, since blanks at the end of the name would otherwise
// stand before the extension. The name job with .dat gives job.dat.
std::string data_name(int n) {
  return trimmed(Run_File_Names.Data_File_Name[n].view()) + trimmed(Run_File_Names.Data_File_Ext[n].view());
}

// The data file that a reader finds under the name data_name gives (a name
// without an extension is read as name.dat, or name.int when that is
// missing).
bool data_file_found(int n) {
  const std::string name = data_name(n);
  // A blank name counts as not found, which Compose_Control_File passes on when it decides whether
  // the single-pattern layout is kept.
  if (name.empty()) return false;
  // A name with an extension is looked up exactly as it stands. The two default extensions are
  // tried for a bare name alone.
  if (os::extension_dot(name) != std::string::npos) return runtime::File_Exists(name);
  return runtime::File_Exists(name + ".dat") || runtime::File_Exists(name + ".int");
}

// Brings the tables into the form they have in the file. It must run before the line writers,
// which print Nba, Opt, Aut and the number of refined parameters straight from the tables.
void prepare_tables() {
  auto& j = Job_Controls;
  for (int n = 1; n <= tables::Max_Patterns; ++n) {
    auto& p = Pattern_Tables(n);
    // Taking the absolute value first makes a repeated call harmless: both 4 and -4 become -4,
    // where a plain change of sign would turn the value back.
    if (p.Background_Sign == -1) p.Nba = -std::abs(p.Nba);
  }
  if (j.Codes_Split) Make_Atom_Codewords();
  j.Opt = j.Opt_Switch ? 1 : 0;
  j.Aut = 0;
  // Aut stays 1 unless a phase with Jbt 2 has Irf 0 for some pattern. The number of refined
  // parameters is then set to 0 with it, so the file does not keep a count while numbering is off.
  if (j.Aut_Switch) {
    j.Aut = 1;
    for (int ph = 1; ph <= j.Nph && j.Aut == 1; ++ph) {
      if (tables::Phase_Tables(ph).Jbt != 2) continue;
      for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
        if (tables::Phase_Pattern_Tables(ph, n).Irf == 0) {
          j.Aut = 0;
          j.Number_Of_Refined_Parameters = 0;
          // Leaves the pattern loop alone. The phase loop ends because its condition also tests
          // Aut.
          break;
        }
    }
  }
}

// Element 0 of the field is the refine flag and elements 1 to 6 are the weights, so the loop
// starts at 1.
void write_weight_line(Control_File_Lines& out, int n) {
  const auto& w = dimensions::Refinement_Arrays.WGHT(n).field;
  std::string s = "WGHT ";
  for (int k = 1; k <= 6; ++k) s += F(out, w[static_cast<std::size_t>(k)], 9, 4);
  out.line(s + (w[0] != 0.0f ? "  refine" : "  fixed"));
}

// In the single-pattern layout the job values and those of pattern 1 share one line of 19 numbers.
// In the other layout the job values come once and each pattern has its own line. Values are read
// back by position, so a change in a list needs the same change in the heading and in the reader.
void write_job_lines(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  const int npatt = Run_Dimensions.NPATT;
  if (Control_File_Head.Single_Pattern_Form) {
    const auto& p = Pattern_Tables(1);
    out.line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    std::string s;
    for (int v : {p.Job, p.Npr, j.Nph, p.Nba, p.Nex, p.Nsc, p.Nor, j.Dum, p.Iwg, p.Ilo, j.Ias, p.Res, p.Ste, j.Nre,
                  j.Cry, p.Uni, p.Cor, j.Opt, j.Aut})
      s += I(out, v, 4);
    out.line(s);
    if (p.Iwg == 3) write_weight_line(out, 1);
    return;
  }
  std::string flags = "NPATT  " + I(out, npatt, 5) + "      ";
  // One field of two characters for each pattern, after the count. Two patterns with flags 1 and 0
  // end the line with " 1 0".
  for (int n = 1; n <= npatt; ++n) flags += I(out, Control_File_Head.Pattern_Use_Flags[n], 2);
  out.line(trimmed(flags) + " <- Flags for patterns (1:refined, 0: excluded)");
  std::string w = "W_PAT  ";
  // A weight that does not fit F6.3 is widened and counted in out. A weight of 150 is written as
  // 150.000 with a blank before it.
  for (int n = 1; n <= npatt; ++n) w += F(out, Control_File_Head.W_PAT[n], 6, 3);
  out.line(w);
  out.line("!Nph Dum Ias Nre Cry Opt Aut");
  std::string s;
  for (int v : {j.Nph, j.Dum, j.Ias, j.Nre, j.Cry, j.Opt, j.Aut}) s += I(out, v, 4);
  out.line(s);
  out.line("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    std::string t;
    for (int v : {p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor, p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor, p.Anm,
                  p.Int_Pattern ? 1 : 0})
      t += I(out, v, 4);
    out.line(t + "  !-> Patt#:" + tag2(n));
  }
  out.line("!");
  // Here the weight lines follow the complete list of patterns, in pattern order, and not the line
  // of the pattern they belong to.
  for (int n = 1; n <= npatt; ++n)
    if (Pattern_Tables(n).Iwg == 3) write_weight_line(out, n);
}

void write_file_names(Control_File_Lines& out) {
  const int npatt = Run_Dimensions.NPATT;
  // The single-pattern layout has no lines for data names. The name then appears just in the "!
  // Files" comment line written by Compose_Control_File.
  if (!Control_File_Head.Single_Pattern_Form) {
    out.line("!File names of data(patterns) files");
    const bool advance = tables::Sequential_Mode == 1 && tables::Multi_Pattern_Sequential;
    for (int n = 1; n <= npatt; ++n) {
      // The new name is stored in the table as well as written. In this mode each composition
      // looks for the next file again, so composing is not repeatable here as it is otherwise.
      if (advance)
        Run_File_Names.Data_File_Name[n] =
            Advance_Sequence_Name(Run_File_Names.Data_File_Name[n].trimmed(), Run_File_Names.Data_File_Ext[n].trimmed());
      out.line(data_name(n));
    }
  }
  out.line("!");
  for (int n = 1; n <= npatt; ++n) {
    // The reader expects a resolution file name exactly where Res is not 0, so no line, not even
    // an empty one, stands for the other patterns.
    if (Pattern_Tables(n).Res == 0) continue;
    out.line("!  Resolution file for Pattern# " + tag3(n));
    out.line(trimmed(Run_File_Names.IRF_File_Name[n].view()));
  }
}

// The job table keeps its own value, and write_live_plot_lines still tests that one. Writing -2
// back into the table would change which case is seen there.
int written_rpa(int rpa) { return rpa == -5 || rpa == -3 ? -2 : rpa; }

// The name line exists for Ipr -2 alone. It must come directly after the switches of its pattern,
// as both callers arrange.
void write_profile_points_name(Control_File_Lines& out, int n) {
  const auto& p = Pattern_Tables(n);
  if (p.Ipr != -2) return;
  out.line(Control_File_Head.Single_Pattern_Form
               ? "!  File name (or filecode) of the *.spr file containing profile points information"
               : "!  File name of the *.spr file containing profile points information");
  out.line(p.Profile_Points_File.view());
}

// The single-pattern layout mixes job and pattern switches in one line of 17 values. The other
// layout gives six job switches first and then eleven for each pattern.
void write_output_switches(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  if (Control_File_Head.Single_Pattern_Form) {
    const auto& p = Pattern_Tables(1);
    out.line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    std::string s;
    for (int v : {p.Ipr, p.Ppl, p.Ioc, j.Mat, j.Pcr, p.Ls1, p.Ls2, p.Ls3, j.NLI, p.Prf, p.Ins, written_rpa(j.Rpa),
                  j.Sym, p.Hkl, p.Fou, j.Sho, p.Ana})
      s += I(out, v, 4);
    out.line(s);
    write_profile_points_name(out, 1);
  } else {
    out.line("!Mat Pcr NLI Rpa Sym Sho");
    std::string s;
    for (int v : {j.Mat, j.Pcr, j.NLI, written_rpa(j.Rpa), j.Sym, j.Sho}) s += I(out, v, 4);
    out.line(s);
    out.line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      const auto& p = Pattern_Tables(n);
      std::string t;
      for (int v : {p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3, p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana}) t += I(out, v, 4);
      out.line(t + "  !-> Patt#:" + tag2(n));
      write_profile_points_name(out, n);
    }
  }
  out.line("!");
}

// The VARY and FIX lines are copied as text and not rebuilt from the codes, so they come back as
// they were read.
void write_vary_fix(Control_File_Lines& out, const tables::Pattern_Entry& p) {
  if (p.Vary_Given) {
    out.line("!");
    out.line(p.Vary_Line.trimmed());
  }
  if (p.Fix_Given) out.line(p.Fix_Line.trimmed());
}

// Each pattern gets the line its Uni calls for: a Laue block for 10, a short line with Bkpos, Wdt
// and Iabscor for 1 and 2, and the wavelength line otherwise. The signs are restored before the
// test of Cry, so the tables have them even when no line is written.
void write_instrument_lines(Control_File_Lines& out) {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    auto& p = Pattern_Tables(n);
    // A pattern of integrated intensities has no instrument line, except with Uni 10, where its
    // Laue block is still needed.
    if (p.Int_Pattern && p.Uni != 10) continue;
    // Negative signs in the file carry a choice apart from the size of the value. A Ratio read as
    // -0.5 and held as 0.5 is written as -0.5 again, and a value that is already negative stays
    // so.
    if (p.Ratio_Was_Negative == 1) p.Ratio = -std::fabs(p.Ratio);
    // The wavelength line has no field for Iabscor, so the value 4 shows there as a minus sign on
    // muR. With Uni 1 and 2 Iabscor has its own field and muR is not written.
    if (p.Uni != 1 && p.Uni != 2 && p.Iabscor == 4) p.muR = -std::fabs(p.muR);
    // With Cry not 0 the wavelength and short lines are left out, while a Laue block is written
    // all the same.
    if (Job_Controls.Cry != 0 && p.Uni != 10) continue;
    if (p.Uni == 10) {
      detail::Write_Laue_Block(out, n);
      continue;
    }
    if (p.Uni == 1 || p.Uni == 2) {
      out.line("!  Bkpos        Wdt    Iabscor for Pattern#" + tag3(n));
      out.line(F(out, p.Bkpos, 12, 3) + F(out, p.Wdt, 8, 2) + I(out, p.Iabscor, 6));
      write_vary_fix(out, p);
      continue;
    }
    out.line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#" + tag2(n));
    out.line(F(out, p.Lambda1, 9, 6) + F(out, p.Lambda2, 9, 6) + F(out, p.Ratio, 9, 5) + F(out, p.Bkpos, 9, 3) +
             F(out, p.Wdt, 8, 4) + F(out, p.Cthm, 8, 4) + F(out, p.muR, 8, 4) + F(out, p.AsyLim, 8, 2) + " " +
             F(out, p.Rpolarz, 9, 4) + F(out, p.muR2, 8, 4));
    write_vary_fix(out, p);
    out.line("!");
  }
}

// NCY, Eps and the relaxation factors, (I3,1X,5(F5.2,1X)); the last 1X only
// before further fields (an X at the end of a record writes nothing).
std::string cycle_values(Control_File_Lines& out, bool more) {
  const auto& j = Job_Controls;
  std::string s = I(out, j.NCY, 3) + " ";
  for (float v : {j.Eps, j.R_at, j.R_an, j.R_pr, j.R_gl}) s += F(out, v, 5, 2) + " ";
  if (!more) s.pop_back();
  return s;
}

// Uni decides the limits and their widths: F12.4 throughout for 1, and F11.4 with a step of six
// decimals for 2 and the angle form. PSD and Sent0 belong to the angle form alone.
void write_cycle_lines(Control_File_Lines& out) {
  const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  if (Control_File_Head.Single_Pattern_Form) {
    const auto& p = Pattern_Tables(1);
    if (p.Uni == 1) {
      out.line(head + "    TOF-min      <Step>       TOF-max ");
      out.line(cycle_values(out, true) + F(out, p.Thmin, 12, 4) + F(out, p.Step, 12, 4) + F(out, p.Thmax, 12, 4));
    } else if (p.Uni == 10) {
      // With Uni 10 the line ends after the relaxation factors, so cycle_values drops its last
      // blank.
      out.line(head);
      out.line(cycle_values(out, false));
    } else if (p.Uni == 2) {
      out.line(head + "      Emin       <Step>       Emax    ");
      out.line(cycle_values(out, true) + F(out, p.Thmin, 11, 4) + F(out, p.Step, 11, 6) + F(out, p.Thmax, 11, 4));
    } else {
      out.line(head + "     Thmin       Step       Thmax    PSD    Sent0");
      out.line(cycle_values(out, true) + F(out, p.Thmin, 11, 4) + F(out, p.Step, 11, 6) + F(out, p.Thmax, 11, 4) +
               F(out, p.PSD, 8, 3) + F(out, p.Sent0, 8, 3));
    }
  } else {
    out.line(head);
    out.line(cycle_values(out, false));
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
      const auto& p = Pattern_Tables(n);
      // A pattern of integrated intensities has no scan range, and the reader expects no line for
      // it.
      if (p.Int_Pattern) continue;
      if (p.Uni == 1) {
        out.line("!    TOF-min      <Step>       TOF-max  -> Patt#:" + tag2(n));
        out.line(F(out, p.Thmin, 12, 4) + F(out, p.Step, 12, 4) + F(out, p.Thmax, 12, 4));
      } else if (p.Uni == 2) {
        out.line("!      Emin      <Step>       Emax    -> Patt#:" + tag2(n));
        out.line(F(out, p.Thmin, 11, 4) + F(out, p.Step, 11, 6) + F(out, p.Thmax, 11, 4));
      } else {
        out.line("!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:" + tag2(n));
        out.line(F(out, p.Thmin, 11, 4) + F(out, p.Step, 11, 6) + F(out, p.Thmax, 11, 4) + F(out, p.PSD, 8, 3) +
                 F(out, p.Sent0, 8, 3));
      }
    }
  }
  out.line("!");
}

void write_background_lines(Control_File_Lines& out) {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const auto& p = Pattern_Tables(n);
    if (p.Int_Pattern) continue;
    if (pcr_rules::Background_Points_Present(p.Nba, p.Background_Sign)) {  // Nba with its file sign here
      out.line("!2Theta/TOF/E(Kev)   Background  for Pattern#" + tag3(n));
      // Nba may be negative here, so its size gives the number of points. The height and code of
      // point k are in slot 13 + k: point 1 uses slot 14 and point 4 uses slot 17. The positions
      // have an array of their own, counted from 1.
      for (int k = 1; k <= std::abs(p.Nba); ++k)
        out.line(" " + F(out, p.Background_Position[static_cast<std::size_t>(k)], 14, 4) + " " +
                 F(out, Global_Parameters.Value(13 + k, n), 14, 4) + F(out, Global_Parameters.Code(13 + k, n), 14, 2));
      out.line("! ");
    }
    if (p.Nex >= 1) {
      out.line("! Excluded regions (LowT  HighT) for Pattern#" + tag3(n));
      // One line for each region, with the lower limit first. LowT and HighT are counted from 1
      // like the background positions.
      for (int k = 1; k <= p.Nex; ++k)
        out.line(F(out, p.LowT[static_cast<std::size_t>(k)], 12, 2) + F(out, p.HighT[static_cast<std::size_t>(k)], 12, 2));
      out.line("! ");
    }
  }
}

// Nine F12.5 fields with a blank between them and none after the last, used both for coefficients
// and for value pairs filled up with zeros.
std::string coefficient_line(Control_File_Lines& out, const std::array<float, 9>& c) {
  std::string s;
  for (int i = 0; i < 9; ++i) s += F(out, c[static_cast<std::size_t>(i)], 12, 5) + (i < 8 ? " " : "");
  return s;
}

// Each entry starts with a line of name, two real numbers and type. Whether more lines follow
// depends on that type, the radiation and the sign of Nsc, and the reader has to come to the same
// answer to find the next entry.
void write_scattering_factors(Control_File_Lines& out) {
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n) {
    const auto& p = Pattern_Tables(n);
    if (p.Nsc == 0) continue;
    const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
    out.line("! Additional scattering factors for Pattern#" + tag3(n));
    for (int k = 1; k <= p.Scattering_Entries; ++k) {
      const auto& e = tables::Scattering_Tables(k, n);
      out.line(std::string(e.Name.view()) + " " + F(out, e.Real1, 10, 5) + " " + F(out, e.Real2, 10, 5) +
               I(out, e.Type, 4));
      // These entries are complete with their first line. An entry such as "FE 0.9 0 0" has type
      // 0, so with Job 1 nothing follows it.
      if (e.Type == 2 || (e.Type == 0 && neutron)) continue;
      // A positive Nsc means coefficients and a negative one a table of points.
      if (p.Nsc > 0) {
        // Value pairs first: coefficient lines whose third value is 0.
        for (int i = 1; i <= e.N_Pairs; ++i)
          out.line(coefficient_line(out, {e.Pair_X[static_cast<std::size_t>(i)], e.Pair_Y[static_cast<std::size_t>(i)],
                                          0, 0, 0, 0, 0, 0, 0}));
        // Coeff is counted from 1 and the line from 0, hence the shift. This line comes after the
        // pairs and closes the entry.
        std::array<float, 9> c{};
        for (int i = 0; i < 9; ++i) c[static_cast<std::size_t>(i)] = e.Coeff[static_cast<std::size_t>(i + 1)];
        out.line(coefficient_line(out, c));
      } else {
        for (int i = 1; i <= e.N_Points; ++i)
          out.line(F(out, e.Table_X[static_cast<std::size_t>(i)], 8, 3) + " " +
                   F(out, e.Table_Y[static_cast<std::size_t>(i)], 12, 5));
        // A full table ends by its count; the reader would take a closing
        // line after the 59th point as the next data line.
        if (e.N_Points < tables::Max_Scattering_Points) out.line("  -100.0");
      }
    }
  }
}

void write_live_plot_lines(Control_File_Lines& out) {
  const auto& j = Job_Controls;
  // Keeps the index within the pattern table when Plot_Pattern is 0 or too large. The clamped
  // number is also the one written to the file.
  const int n = std::clamp(j.Plot_Pattern, 1, tables::Max_Patterns);
  const auto& p = Pattern_Tables(n);
  // Rpa goes in as the job table holds it, not as written_rpa puts it in the file.
  if (!pcr_rules::Plot_Line_Present(j.Rpa, p.Ls2, n, p.Plot_Xmin, p.Plot_Xmax, Pattern_Tables(1).Thmin,
                                    Pattern_Tables(1).Thmax))
    return;
  out.line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  out.line(F(out, p.Plot_Xmin, 12, 3) + F(out, p.Plot_Xmax, 12, 3) + I(out, n, 8));
}

}  // namespace

// Fills out with the complete text and opens no output file, so a target stays untouched until all
// records exist. The calls follow the order of the blocks in the file. The layout must be settled
// first and prepare_tables must come before the line writers.
void Compose_Control_File(Control_File_Lines& out) {
  auto& head = Control_File_Head;
  // A one-pattern job that does not meet the rule changes to the multi-pattern layout. The change
  // stays in the head table, so later compositions use that layout too.
  if (Run_Dimensions.NPATT == 1 &&
      !pcr_rules::Single_Layout_Kept(head.Title.view(), Pattern_Tables(1).Int_Pattern, Pattern_Tables(1).Uni,
                                     data_file_found(1)))
    head.Single_Pattern_Form = false;
  out.line(head.Title.trimmed());
  // The chi-square of the finished run, which the next run reads back as the
  // one its result is compared with.
  if (Job_Controls.Chi2_Current > 0.0f)
    out.line("! Current global Chi2 (Bragg contrib.) = " + G(out, Job_Controls.Chi2_Current, 14, 4));
  if (head.Single_Pattern_Form)
    out.line("! Files => DAT-file: " + data_name(1) + ",  PCR-file: " + trimmed(Run_File_Names.File_Code().view()));
  prepare_tables();
  write_job_lines(out);
  write_file_names(out);
  write_output_switches(out);
  write_instrument_lines(out);
  write_cycle_lines(out);
  // With Cry not 0 there are no background or excluded-region lines.
  if (Job_Controls.Cry == 0) write_background_lines(out);
  write_scattering_factors(out);
  Write_Pattern_Blocks(out);
  // After a head-only read the phase tables were not filled from the file, so their blocks are
  // left out and not written from other contents.
  if (!Read_Head_Only)
    for (int ph = 1; ph <= Job_Controls.Nph; ++ph) {
      Write_Phase_Header(out, ph);
      Write_Atom_Block(out, ph);
      Write_Phase_Pattern_Lines(out, ph);
      Write_Soft_Constraints(out, ph);
    }
  if (!Read_Head_Only) Write_Closing_Blocks(out);
  // Stands last in the file, after the closing blocks when these are written.
  write_live_plot_lines(out);
}

// Returns an empty string on success and otherwise the text to report. The caller supplies the
// line for a failed opening, because it depends on the kind of target.
std::string Write_Lines_To_File(const Control_File_Lines& out, std::string_view target,
                                std::string_view open_failure_line) {
  // The new file takes the old one's place only complete (its mode kept, a
  // symbolic link's file rewritten, synced to disk); a read-only file is kept.
  const int opened = runtime::Open_Replacing_Unit(Output_Unit, target);
  if (opened == runtime::Io_Read_Only_File) return "Error writing file: " + std::string(target) + " is read-only";
  if (opened != runtime::Io_Ok) return std::string(open_failure_line);
  // Each write is checked, and the first failure ends the job, so a full disk cannot leave a
  // shortened file in place of the old one.
  for (const std::string& rec : out.records)
    if (runtime::Write_Record(Output_Unit, rec) != runtime::Io_Ok) {
      // Closing with true gives up the unfinished output, so the target keeps its old contents and
      // no temporary file remains.
      runtime::Close_Unit(Output_Unit, true);
      return "Error writing file: " + std::string(target);
    }
  // Closing can fail as well as writing, so success is reported after it and not after the last
  // record.
  if (runtime::Close_Unit(Output_Unit) != runtime::Io_Ok) return "Error writing file: " + std::string(target);
  return {};
}

// Pcr 1 writes over the control file and any other value writes to a file named from the code with
// .new. A failure is stored for the caller and sent to the message window, and nothing is thrown
// or returned here.
void Write_Control_File() {
  const std::string code = trimmed(Run_File_Names.File_Code().view());
  std::string target, open_failure;
  if (Job_Controls.Pcr == 1) {
    // The name comes from the open unit, so the file that was read is the one replaced, even if it
    // is not called after the code. The code with .pcr is used when the unit gives no name.
    target = runtime::Unit_File_Name(Control_Unit);
    if (target.empty()) target = code + ".pcr";
    open_failure = "Error opening file: a temporary file beside " + target;
  } else {
    target = code + ".new";
    open_failure = "Error opening file: " + code + ".new";
  }
  Control_File_Lines out;
  Compose_Control_File(out);
  const std::string failure = Write_Lines_To_File(out, target, open_failure);
  if (failure.empty()) return;
  // Just the failure itself is stored as an error. The note that the file is left as it was is for
  // the window.
  detail::store_error({failure});
  run_services::Write_Message(failure);
  run_services::Write_Message(" The file " + target + " is left as it was");
}

// Finds the next existing data file of a numbered series. With run_007 and .dat, and with
// run_008.dat and run_010.dat present, d is 3, current is 7 and the result is run_008. The name
// comes back unchanged when it has no usable number or no higher file exists.
std::string Advance_Sequence_Name(std::string_view name, std::string_view ext) {
  const std::string s = trimmed(name);
  const std::size_t u = s.rfind('_');
  const std::size_t dot = s.rfind('.');
  // A dot ends the number just when it stands after the last underscore. In run_007.dat the number
  // ends at the dot, while in a.b_007 the dot is part of the prefix and the number runs to the
  // end.
  const std::size_t end = dot != std::string::npos && (u == std::string::npos || dot > u) ? dot : s.size();
  const std::size_t d = u == std::string::npos ? 0 : end - u - 1;
  // Nine digits give at most 999999999, which fits a long even where that has 32 bits. A name
  // without an underscore has d 0 and fails here, so the loop below does not run for it.
  bool digits = d >= 1 && d <= 9;
  for (std::size_t k = u + 1; digits && k < end; ++k) digits = s[k] >= '0' && s[k] <= '9';
  if (!digits) {
    run_services::Write_Message(" W A R N I N G: the data-file name " + s +
                                " has no \"_\" and number of at most 9 digits: it is not advanced");
    return s;
  }
  const long current = std::strtol(s.substr(u + 1, d).c_str(), nullptr, 10);
  // What follows the number in the name comes before the extension: run_007 with .dat looks for
  // files ending in .dat, and run_007_a is refused earlier.
  const std::string prefix = s.substr(0, u + 1), suffix = s.substr(end) + trimmed(ext);
  // The nearest higher number of d digits whose file exists: one look at the
  // directory instead of trying up to 10^d - 1 names.
  std::filesystem::path dir = std::filesystem::path(prefix).parent_path();
  // For series/run_ the leaf is run_x and the stem becomes run_, the part to compare with bare
  // file names from the directory.
  const std::string leaf_prefix = std::filesystem::path(prefix + "x").filename().string();
  const std::string stem_prefix = leaf_prefix.substr(0, leaf_prefix.size() - 1);
  long best = -1;
  std::error_code ec;
  // The error code keeps a directory that cannot be opened from throwing. The loop then sees no
  // entries and the name is returned unchanged.
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string f = entry.path().filename().string();
    // Equal length keeps the number of digits fixed, so run_0010.dat is not taken as the successor
    // of run_007. It also ensures that the suffix and number positions below lie within the name.
    if (f.size() != stem_prefix.size() + d + suffix.size()) continue;
    if (f.compare(0, stem_prefix.size(), stem_prefix) != 0) continue;
    if (f.compare(f.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string number = f.substr(stem_prefix.size(), d);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    const long k = std::strtol(number.c_str(), nullptr, 10);
    // Directory entries come in no fixed order, so the smallest number above the current one is
    // kept over the whole loop.
    if (k > current && (best < 0 || k < best)) best = k;
  }
  // The end of the series is a normal case and gives no warning, unlike a name without a number.
  if (best < 0) return s;
  std::string number = std::to_string(best);
  // Puts back the leading zeros, so 8 becomes 008. The difference cannot be negative, because best
  // was read from exactly d digits.
  number.insert(0, d - number.size(), '0');
  // The extension is not part of the result, since the caller keeps it in a table of its own and
  // data_name adds it again.
  return prefix + number + s.substr(end);
}

}  // namespace qv::control_file
