// The set-up's listing of the job options, the symmetry and .rpa files with
// the .rpa header, the instrument and list lines of each pattern, cycles and
// relaxation, background points, excluded regions and the supplied
// scattering data.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "library/pcr_rules/line_rules.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/pattern_model_lines.h"
#include "refinement/setup/names/param_numbers.h"
#include "refinement/setup/phase_scattering.h"
#include "refinement/setup/run_checks.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using tables::Pattern_Tables;

// The header lines go to this unit, so List_Job_Options opens the .rpa file before it calls
// write_rpa_header.
constexpr int Rpa_Unit = 2;

// Number of patterns kept within the tables, which are indexed from 1. A negative count gives 0,
// and the loops over patterns then do nothing.
int patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }

// For lines whose number of items is known only at run time; the other writers take a fixed list
// in the call.
void write_items(int unit, std::string_view format, const std::vector<runtime::Out_Item>& items) {
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(format, f);
  runtime::Write_Formatted(unit, f, std::span<const runtime::Out_Item>(items.data(), items.size()));
}

// Writes each restraint as a sum followed by its value and sigma. Coefficients 1 and -1 on
// parameters 5 and 7 come out as "1.0000 * Par(  5) + -1.0000 * Par(  7) ->" and then the value.
void list_linear_restraints() {
  const auto& jc = tables::Job_Controls;
  Write_Out("(/,a,/)", {" ==>  GLOBAL LINEAR RESTRAINTS"});
  Write_Out("(a,i2,a)", {" =>  A set of ", jc.NLI, " linear restraints have been provided:"});
  // The heading gives the count as supplied, while the loop stays within the restraint table. The
  // terms of each restraint are limited in the same way.
  for (int r = 1; r <= std::min(jc.NLI, tables::Max_Linear_Restraints); ++r) {
    const auto& lr = tables::Linear_Restraints[static_cast<std::size_t>(r)];
    const int m = std::clamp(lr.Terms, 0, tables::Max_Restraint_Terms);
    Write_Out("(a,a,a,i3,a)", {"    Restraint named: ", lr.Name, " with ", m, " coefficients"});
    std::vector<runtime::Out_Item> items;
    // Each term adds four items, matching the group f8.4,a,i3,a of the format below. A change to
    // one needs the same change to the other.
    for (int t = 1; t <= m; ++t) {
      items.emplace_back(lr.Coefficient[static_cast<std::size_t>(t)]);
      items.emplace_back(" * Par(");
      items.emplace_back(lr.Parameter[static_cast<std::size_t>(t)]);
      items.emplace_back(") +");
    }
    runtime::Fixed_Text<256> line;
    runtime::Edit_Format f;
    runtime::Parse_Edit_Format("(10(f8.4,a,i3,a))", f);
    // A restraint without terms writes nothing here; the line stays blank, the arrow is skipped
    // and the value stands alone.
    if (!items.empty()) runtime::Write_Internal(line, f, std::span<const runtime::Out_Item>(items.data(), items.size()));
    // The final "+" and the blank after it become "->".
    const int last = line.trimmed_length();
    if (last > 0) {
      line(last) = '-';
      // The text has a fixed length, so the ">" is written only if there is a place left after the
      // "-".
      if (last < line.capacity()) line(last + 1) = '>';
    }
    Write_Out("(a,f10.5,a,f10.5)", {line.trimmed(), lr.Value, "+/-", lr.Sigma});
  }
}

// Opens a file that belongs to the whole job, hence pattern 0. A failed open leaves its text in
// the run error state, and the run stops with it before anything is written to that file.
void open_checked(int kind) {
  run_services::Open_Run_File(kind, 0, 0);
  if (tables::Run_Error_State.Run_Error_Flag) Stop_Run(tables::Run_Error_State.Run_Error_Text.trimmed());
}

void write_rpa(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Rpa_Unit, fmt, items);
}

// Writes blocks of a REM line with the column names followed by the values. The tags GLB1, OUT1
// and OUT2 each occur with two different column sets, so the REM line before a value line is what
// tells its columns, and the order of the writes must be kept.
void write_rpa_header() {
  const auto& jc = tables::Job_Controls;
  const auto& names = tables::Run_File_Names;
  const int npatt = patterns();
  write_rpa("(a,a)", {"TITL ", Title_Text()});
  write_rpa("(a,a)", {"FILES => PCR-file : ", names.File_Code().trimmed()});
  std::vector<runtime::Out_Item> files{"FILES => DAT-files: "};
  for (int n = 1; n <= npatt; ++n) files.emplace_back(names.Data_File_Name[static_cast<std::size_t>(n)]);
  write_items(Rpa_Unit, "(a,20a)", files);
  write_rpa("(a,a)", {"DATE & TIME ", run_services::Date_Time_Line});
  write_rpa("(a)", {"REM   NPHASE    IDUM   IASG    NRELL   ICRYG "});
  write_rpa("(a,5(i5,3x))", {"GLB1 ", jc.Nph, jc.Dum, jc.Ias, jc.Nre, jc.Cry});
  write_rpa("(a)", {"REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI"});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    write_rpa("(a,6(i5,3x))", {"GLB1 ", p.Job, p.Npr, Signed_Nba(n), p.Nex, p.Nsc, p.Nor});
  }
  write_rpa("(a)", {"REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR "});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    write_rpa("(a,6(i5,3x))", {"GLB2 ", p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor});
  }
  write_rpa("(a,a)", {"REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF"});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    // Mat, Pcr and NLI belong to the job and are repeated on the line of each pattern; the other
    // columns are the pattern's own.
    write_rpa("(a,10(i4,2x))", {"OUT1 ", p.Ipr, p.Ppl, p.Ioc, jc.Mat, jc.Pcr, p.Ls1, p.Ls2, p.Ls3, jc.NLI, p.Prf});
  }
  write_rpa("(a,a)", {"REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly"});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    write_rpa("(a,7(i4,2x))", {"OUT2 ", p.Ins, jc.Rpa, jc.Sym, p.Hkl, p.Fou, jc.Sho, p.Ana});
  }
  // From here the output switches are written a second time, now split up: the job-wide ones once,
  // then those of each pattern under OUT2 and OUT3.
  write_rpa("(a)", {"REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR "});
  write_rpa("(a,6(i4,2x))", {"OUT1 ", jc.Mat, jc.Pcr, jc.NLI, jc.Rpa, jc.Sym, jc.Sho});
  write_rpa("(a)", {"REM    IOT   IPL   IPC  LST1  LST2  LST3  "});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    write_rpa("(a,10(i4,2x))", {"OUT2 ", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3});
  }
  write_rpa("(a)", {"REM  PL_PRF INSTR  JLKH JFOU  IANALY"});
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    write_rpa("(a,10(i4,2x))", {"OUT3 ", p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana});
  }
}

// The lines carry no pattern number; with several patterns they follow one another in pattern
// order. Patterns marked Int_Pattern are passed over, and so are all patterns when Cry is not 0.
void list_output_switches() {
  const auto& jc = tables::Job_Controls;
  if (jc.Cry == 0)
    for (int n = 1; n <= patterns(); ++n) {
      const auto& p = Pattern_Tables(n);
      if (p.Int_Pattern) continue;
      if (p.Ipr != 0) Write_Out_Line(" => Output Obs and Calc intensities on last cycle");
      if (p.Ppl == 1) Write_Out_Line(" => Generate line printer plot");
      if (p.Ppl == 2) Write_Out_Line(" => Generate bacground file *.bac");
      if (p.Ppl == 3) Write_Out_Line(" => Difference curve in file *.bac ");
      if (p.Prf != 0) Write_Out_Line(" => Generate file *.PRF for plot");
      if (p.Ioc != 0) Write_Out_Line(" => Output Integrated Intensities");
      if (p.Ls1 != 0) Write_Out_Line(" => Print reflection list");
    }
  // A correlation needs two parameters, so the matrix is announced only when more than one is
  // refined.
  if (jc.Mat != 0 && jc.Number_Of_Refined_Parameters > 1) Write_Out_Line(" => Output Correlation Matrix");
  if (jc.Pcr != 0) Write_Out_Line(" => Generate new input file *.PCR");
}

// What the cut of every peak at its base leaves out, said once: the share
// of the area of a Lorentzian and of a Gaussian beyond Wdt FWHM on both
// sides (a pseudo-Voigt loses eta times the first), and for time of flight,
// whose windows reach Wdt ln 4/alpha and Wdt ln 4/beta further, that of
// the exponential tails.
void list_peak_cut(const tables::Pattern_Entry& p) {
  const double w = p.Wdt;
  // A Lorentzian holds the share 2/pi × atan(2w) of its area within w FWHM on each side. For Wdt 5
  // that is 93.65 %, so 6.35 % is lost; for Wdt 1 about 29.5 % is lost.
  const double lorentz = 100.0 * (1.0 - 2.0 / 3.14159265358979 * std::atan(2.0 * w));
  // The same share for a Gaussian, whose FWHM is 2 sqrt(2 ln 2) sigma. It falls much faster: about
  // 1.85 % is lost for Wdt 1 and practically nothing for Wdt 5.
  const double gauss = 100.0 * std::erfc(2.0 * w * std::sqrt(std::log(2.0)));
  // The bound on the tails follows from the extra reach of the window: at a distance Wdt ln
  // 4/alpha, exp(-alpha × distance) is 4 to the power -Wdt, about 0.098 % for Wdt 5.
  if (p.Uni == 1) {
    Write_Out("(a,/,a,f7.3,a,f7.3,a,f9.6,a)",
              {" => Each peak is calculated from Wdt*(FWHM + ln 4/alpha) before to Wdt*(FWHM + ln 4/beta) after"
               " its position:",
               "    beyond, a Lorentzian loses at most", static_cast<float>(lorentz), " % of its area, a Gaussian",
               static_cast<float>(gauss), " %, the exponential tails at most", static_cast<float>(100.0 * std::pow(4.0, -w)),
               " %"});
  } else {
    Write_Out("(a,f7.3,a,f7.3,a)",
              {" => Each peak is cut at +-Wdt*FWHM: a Lorentzian loses", static_cast<float>(lorentz),
               " % of its area there, a Gaussian", static_cast<float>(gauss), " %"});
  }
}

// Besides listing, this may clear Ls3 in the pattern table, so it must not be left out as mere
// output.
void list_instrument_lines(int n) {
  auto& p = Pattern_Tables(n);
  const int ins = p.Ins;
  // Ins 0 is free format. The other formats with a line of their own are 1 to 3, 5 to 10, 12 and
  // both signs of 4 and 11. Anything else is reported on the summary unit, and the listing goes
  // on.
  if (ins == 0) {
    Write_Both("(/,' => Data supplied in free format for pattern:',i3)", {n});
  } else if ((ins >= 1 && ins <= 3) || (ins >= 5 && ins <= 10) || ins == 12 || std::abs(ins) == 4 ||
             std::abs(ins) == 11) {
    List_Data_Format_Line(n);
  } else {
    runtime::Write_Formatted(Sum_Unit, "(a,i3)", {" => Invalid instr parameter for pattern:", n});
  }
  // With a single phase there is nothing to merge, so the switch is turned off for the rest of the
  // run as well. The .rpa header is written earlier and shows the value from before this reset.
  if (tables::Job_Controls.Nph == 1)
    p.Ls3 = 0;
  else if (p.Ls3 != 0)
    Write_Out_Line(" => Print merged reflection list");
  if (p.Ls2 == 1) Write_Out_Line(" => Print corrected data");
  if (p.Ls2 == 4) Write_Out_Line(" => Plot pattern at each cycle");
  if (p.Ana == 1) Write_Out_Line(" => Analysis of refinement at the end");
  // Patterns with Uni 0 or below get the wavelength block; the others get the absorption
  // correction type in its place.
  if (p.Uni <= 0)
    List_Wavelength_Block(n);
  else
    Write_Both("(a,i2)", {" => Absorption correction type:", p.Iabscor});
  Write_Both("(a,f8.2)", {" => Base of peaks: 2.0*HW*", p.Wdt});
  list_peak_cut(p);
}

// Lists the background points and the excluded regions, and in between fixes the heights of points
// that lie in a region by setting their codes to 0. The points are listed first, so that table
// still shows the codes as they were.
void list_background_and_regions(int n) {
  auto& p = Pattern_Tables(n);
  auto& gp = tables::Global_Parameters;
  const int nba = std::min(p.Nba, tables::Max_Background_Points);
  const int nex = std::min(p.Nex, tables::Max_Excluded_Regions);
  // The table is written for 6 points or more, and not when Read_Background is set. Height and
  // code of point i are the value and code of global item 13 + i, the same item the starting
  // background uses.
  if (p.Nba >= 6 && !p.Read_Background) {
    std::vector<runtime::Out_Item> items{" => Background ==> ", "    Position   Intensity"};
    for (int i = 1; i <= nba; ++i) {
      items.emplace_back(p.Background_Position[static_cast<std::size_t>(i)]);
      items.emplace_back(gp.Value(13 + i, n));
      items.emplace_back(gp.Code(13 + i, n));
    }
    write_items(Out_Unit, "(a,/,a,/,20(3f12.2,/))", items);
    Write_Out_Line(" ");
  }
  if (nex <= 0) return;
  // Both limits count as inside: with a region from 30 to 40, a point at exactly 30 or 40 is fixed
  // too.
  auto inside = [&](float x, int j) {
    return p.LowT[static_cast<std::size_t>(j)] <= x && x <= p.HighT[static_cast<std::size_t>(j)];
  };
  // Only a background of points has heights at positions; the coefficients
  // of a polynomial or Fourier background (Nba 0, 1, -1 to -5) hold no
  // position, and the zeros of the unused position table are no points.
  const bool points = pcr_rules::Background_Points_Present(p.Nba, p.Background_Sign);
  // The background-in-excluded-region flag: some point lies in some region.
  bool flagged = false;
  for (int i = 1; points && i <= nba; ++i)
    for (int j = 1; j <= nex; ++j) flagged = flagged || inside(p.Background_Position[static_cast<std::size_t>(i)], j);
  if (flagged && nba > 0)
    for (int i = 1; i <= nba; ++i)
      for (int j = 1; j <= nex; ++j) {
        const float x = p.Background_Position[static_cast<std::size_t>(i)];
        if (!inside(x, j)) continue;
        // A reference, so setting c to 0 below changes the code in the global parameter table
        // itself.
        float& c = gp.Code(13 + i, n);
        // The codeword number has to be saved before the code is cleared, since it cannot be
        // recovered afterwards. Points without a positive number were not tied to a parameter and
        // are not recorded.
        if (const int number = names::Codeword_Number(c); number > 0)
          Fixed_Background_Heights.push_back({n, i, number, x, p.LowT[static_cast<std::size_t>(j)],
                                              p.HighT[static_cast<std::size_t>(j)]});
        // Takes the height out of the refinement and leaves its value as it is. A point in two
        // overlapping regions is listed once for each, the second time with its code already 0.
        c = 0.0f;
        Write_Out("(2(a,f12.2))",
                  {" => Background height fixed to", gp.Value(13 + i, n), " at point (in excluded region): ", x});
      }
  std::vector<runtime::Out_Item> items{" => Excluded regions for Pattern#", n, "    From     to"};
  for (int j = 1; j <= nex; ++j) {
    items.emplace_back(p.LowT[static_cast<std::size_t>(j)]);
    items.emplace_back(p.HighT[static_cast<std::size_t>(j)]);
  }
  write_items(Out_Unit, "(/,a,i3,/,a,/,20(2f12.4,/))", items);
}

// Prepares and lists the entries: it also changes names to lower case, reports missing ones and,
// for scattering lengths, clears coefficients. The sign of Nsc selects the kind of table, so the
// count is its absolute value.
void list_supplied_scattering(int n) {
  auto& p = Pattern_Tables(n);
  const int count = std::min(std::abs(p.Nsc), tables::Max_Scattering_Entries);
  const bool neutron = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
  int kinds = 0;
  for (int k = 1; k <= count; ++k) {
    auto& s = tables::Scattering_Tables(k, n);
    // A non-zero sum means that some entry is not of Type 0. This alone sends a neutron pattern to
    // the scattering factor listing below.
    kinds += s.Type;
    if (!neutron && s.Type == 0)
      for (char& c : std::span<char>(s.Name.data(), static_cast<std::size_t>(s.Name.capacity())))
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s.Type == 2) structure_factors::Report_Missing_Scattering(k, n);
  }
  if (p.Job == 0 || p.Job == 2 || kinds != 0) {
    Write_Out_Line(" => Scattering factors ==>");
    // A negative Nsc means interpolation tables, which have their own listing; the coefficient
    // lines below do not apply to them.
    if (p.Nsc < 0) {
      List_Interpolation_Tables(n);
      return;
    }
    if (p.Job == 4) List_Electron_Scattering(n);
    for (int k = 1; k <= count; ++k) {
      const auto& s = tables::Scattering_Tables(k, n);
      Write_Out("(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6,/,'    Coefficients: ',9f10.6)",
                {s.Name, s.Real1, s.Real2, s.Coeff[1], s.Coeff[2], s.Coeff[3], s.Coeff[4], s.Coeff[5], s.Coeff[6],
                 s.Coeff[7], s.Coeff[8], s.Coeff[9]});
    }
    return;
  }
  Write_Out_Line(" => Scattering lengths (real & imaginary parts) ==>");
  for (int k = 1; k <= count; ++k) {
    const auto& s = tables::Scattering_Tables(k, n);
    Write_Out("(a,a,1x,2f10.6)", {"    For ", s.Name, s.Real1, s.Real2});
  }
  // Entries listed as scattering lengths are described by Real1 and Real2, so their nine
  // coefficients are set to zero once the listing is done.
  for (int k = 1; k <= count; ++k)
    for (int c = 1; c <= 9; ++c) tables::Scattering_Tables(k, n).Coeff[static_cast<std::size_t>(c)] = 0.0f;
}

}  // namespace

// The order matters: files are opened before their first line is written, the cycle count is
// settled before it is listed, and the patterns are gone through several times so that the listing
// is grouped by subject.
void List_Job_Options() {
  Trace_Entry("List_Job_Options");
  // list_background_and_regions appends to this list, so records of an earlier call are dropped
  // first.
  Fixed_Background_Heights.clear();
  auto& jc = tables::Job_Controls;
  const int npatt = patterns();
  if (jc.Cry == 2) List_Monte_Carlo_Conditions();
  if (jc.NLI > 0) list_linear_restraints();
  if (jc.Cry == 3) List_Annealing_Conditions();
  if (jc.Sym > 0) open_checked(3);
  if (jc.Rpa > 0) open_checked(4);
  Write_Out("(/,a,/)", {" ==> INPUT/OUTPUT OPTIONS:"});
  // The symmetry file is opened for any positive Sym, but the title line is written only for the
  // value 1.
  if (jc.Sym == 1) runtime::Write_Formatted(Sym_Unit, "(1x,a)", {Title_Text()});
  if (jc.Rpa > 0) write_rpa_header();
  list_output_switches();
  if (jc.Cry == 0)
    for (int n = 1; n <= npatt; ++n)
      if (!Pattern_Tables(n).Int_Pattern) list_instrument_lines(n);
  bool calculated = false;
  for (int n = 1; n <= npatt; ++n) {
    const int job = std::abs(Pattern_Tables(n).Job);
    // True as soon as one pattern has a Job of 2, 3 or above 4 in absolute value. Job 2 or -3 sets
    // it; 1 and 4 do not.
    calculated = calculated || (job > 1 && job != 4);
  }
  // One such pattern, or Cry of 2 or more, brings the whole job down to one cycle, whatever number
  // was given.
  if (jc.Cry >= 2 || calculated) jc.NCY = 1;
  Write_Out("(/,a,i4)", {" => Number of cycles: ", jc.NCY});
  // The reader makes a cycle count of 0 or less one cycle; the user is told.
  if (jc.NCY_Given < 1 && !(jc.Cry >= 2 || calculated)) {
    const std::string text = runtime::Format_Text(
        "(a,i0,a)", {" => NCY = ", jc.NCY_Given, " in the control file: one cycle is run (NCY is at least 1)"});
    Write_Out_Line(text);
    run_services::Write_Message(text);
  }
  // The factors for halfwidth and lattice parameters are listed for Cry 0 only; the other modes
  // show the two for coordinates and temperature factors.
  if (jc.Cry == 0)
    Write_Out("(a,a,f5.2,/,a,f5.2,/,a,f5.2,/,a,f5.2)",
              {" => Relaxation factors ==>", "    for coordinates: ", jc.R_at,
               " => for anisotropic temperature factors: ", jc.R_an, " => for halfwidth/strain/size parameters: ",
               jc.R_pr, " => for lattice constants and propagation vectors: ", jc.R_gl});
  else
    Write_Out("(a,a,f5.2,/,a,f5.2)", {" => Relaxation factors ==>", "    for coordinates: ", jc.R_at,
                                      " => for anisotropic temperature factors: ", jc.R_an});
  if (std::abs(jc.Cry) < 2) Write_Out("(a,f6.1)", {" => EPS-value for convergence: ", jc.Eps});
  // This pass takes in every pattern, also those marked Int_Pattern, which the background pass
  // below leaves out.
  for (int n = 1; n <= npatt; ++n) List_Low_Angle_Scale(n);
  if (jc.Cry == 0)
    for (int n = 1; n <= npatt; ++n)
      if (!Pattern_Tables(n).Int_Pattern) list_background_and_regions(n);
  for (int n = 1; n <= npatt; ++n)
    if (Pattern_Tables(n).Nsc != 0) list_supplied_scattering(n);
}

}  // namespace qv::setup
