/*
 * Carries one job from the command line to the exit status: it reads the job file and the observed
 * G(r), or builds an r grid, fits or calculates, then writes the reports and result files. The
 * stages pass data through the thread-local Driver (names, flags, restraint totals, chi2) and
 * through the run data (patterns, phases). Their order is fixed, because later stages rely on what
 * earlier ones stored: the totals need the points read, and the fit needs m. Driver.refinement
 * picks the branch and can turn false midway when there is nothing to refine.
 */
#include "pdf/pdf_program/pdf_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lm_reports.h"
#include "library/least_squares/lsq_state.h"
#include "library/refinement_codes/listings.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/structure_files/cif_writer.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/numeric_columns.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/pdf_cost.h"
#include "pdf/pdf_engine/pdf_derivatives.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_engine/pdf_model_vector.h"
#include "pdf/pdf_engine/pdf_phases.h"
#include "pdf/pdf_engine/profiles.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_program/pdf_vesta.h"
#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_program/refined_cfl.h"
#include "pdf/pdf_program/result_files.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program {
namespace {

namespace prd = pdf_run_data;
using runtime::Format_Text;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
// Whether a job code ends with "_new", the suffix of the files this program rewrites.
bool ends_with_new(std::string_view code) { return code.size() > 4 && code.substr(code.size() - 4) == "_new"; }
void console(std::string_view s) { runtime::Write_Record(6, s); }
void listing(std::string_view s) { runtime::Write_Record(Log_Unit, s); }
void both(std::string_view s) {
  console(s);
  listing(s);
}
void console_fmt(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(6, fmt, items);
}
void listing_fmt(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Log_Unit, fmt, items);
}

// Counts the points of each pattern, active or not. Apply_Restraint_Switches sets npts of an
// inactive pattern to 0, so only after it does the sum hold just the points to fit.
int total_points() {
  int n = 0;
  for (const auto& p : prd::Pdf_Run_Data.patterns) n += p.npts;
  return n;
}
bool any_active() {
  for (bool a : prd::Pdf_Run_Data.pattern_active)
    if (a) return true;
  return false;
}

void wait_enter() {
  std::string answer;
  // The result of the read is ignored, so console input that has already ended finishes the wait
  // instead of raising an error.
  runtime::Read_Record(5, answer);
}

// The plain-column reading of pattern i through the engine's loader.
bool read_plain_columns(int i) {
  auto& run = prd::Pdf_Run_Data;
  prd::PDF_Pattern_Type& p = run.patterns[static_cast<std::size_t>(i - 1)];
  std::vector<std::vector<float>> data;
  std::vector<int> lines;
  int rows = 0, cols = 0;
  bool ok = false;
  const std::string name = trim(p.file_name.view());
  pdf_engine::Read_Numeric_Columns(name, data, rows, cols, ok, &lines);
  if (!ok) return false;
  if (cols < 2) {
    console(" => " + name + ": fewer than two columns of numbers");
    return false;
  }
  rows = std::min(rows, static_cast<int>(data.size()));
  std::vector<prd::Gr_Point> pts;
  for (int k = 0; k < rows; ++k) {
    const auto& row = data[static_cast<std::size_t>(k)];
    if (row.size() < 2) continue;
    // A point keeps the line it came from in the data file; the row's own number, k + 1, stands in
    // when the loader gave no line for it.
    const int line = k < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(k)] : k + 1;
    // A third column is the sigma. It is used only when cols exceeds 2, the same test that decides
    // below whether sigmas are made up; a shorter row in such a file gets 0.
    pts.push_back({row[0], row[1], row.size() > 2 && cols > 2 ? row[2] : 0.0f, line});
  }
  run.pattern_active[static_cast<std::size_t>(i - 1)] = true;
  if (cols <= 2) {
    // sigma = sqrt(G - base) over the points in range.
    float gmin = std::numeric_limits<float>::max(), gmax = -gmin;
    // The range counts only when rmax is above rmin; with both at 0 the whole file sets gmin and
    // gmax.
    const bool cut = p.rmax > p.rmin;
    for (const auto& q : pts)
      if (!cut || (q.r >= p.rmin && q.r <= p.rmax)) {
        gmin = std::min(gmin, q.g);
        gmax = std::max(gmax, q.g);
      }
    // The base lies 1% of the span under the smallest G, so that even this point gets a sigma
    // above zero as long as the values differ. With G from -2 to 8 the base is -2.1, and sigma
    // runs from sqrt(0.1) = 0.32 to sqrt(10.1) = 3.18.
    const float base = gmin - 0.01f * (gmax - gmin);
    // Points outside the range had no part in the base and may lie below it; the clamp to 0 keeps
    // the square root from giving NaN.
    for (auto& q : pts) q.s = std::sqrt(std::max(q.g - base, 0.0f));
  }
  return prd::Set_Pattern_Points(p, name, pts, p.rmin, p.rmax);
}

}  // namespace

void Write_Pdf_Banner(std::optional<int> unit) {
  runtime::Write_Formatted(unit.value_or(6), "(/,/,6(a,/))",
                           {"                      ------ PROGRAM: Kelmora  ------",
                            "                    ---- Version 0.7 October 2016 ----",
                            "    **********************************************************************",
                            "    *       Refinement of PDF patterns from *.CFL and *.GR  files        *",
                            "    *              with Restraints on distances and angles               *",
                            "    **********************************************************************"});
}

void Write_Pdf_Banner_Console() { Write_Pdf_Banner(6); }

void Abort_Pdf_Program(std::string_view message, std::string_view error) {
  console_fmt("(/,a)", {" => " + trim(message)});
  console(" => Kelmora aborted! ");
  console_fmt("(/,a)", {" => Press <enter> to finish "});
  // The flush has to come before the wait: a prompt still in the buffer would leave the user in
  // front of a silent program.
  runtime::Flush_Unit(6);
  wait_enter();
  runtime::Program_Stop(Status_Stopped, error);
}

void Take_File_Code() {
  Driver_State& d = Driver;
  const int nargs = runtime::Command_Argument_Count();
  if (nargs > 2) prd::Stop_With_Message("You need 0, 1 (cfl file) or 2 (cfl file and 'calc' keyword) variables");
  if (nargs >= 1) {
    // Only the program's own extension comes off: run.v2 is the job
    // run.v2.cfl, never run.cfl.
    const std::string code = trim(runtime::Command_Argument(1));
    d.file_code = os::name_stem(code, ".cfl");
  } else {
    const std::string_view ask = " => Code of the file xx.cfl (give xx): ";
    runtime::Write_Bytes(6, ask.data(), ask.size());
    runtime::Flush_Unit(6);
    std::string answer;
    if (runtime::Read_Record(5, answer) != runtime::Io_Ok) runtime::Program_Stop(Status_No_Code);
    d.file_code = trim(runtime::Adjust_Left(answer));
    if (d.file_code.empty()) runtime::Program_Stop(Status_No_Code);
  }
  d.file_code = trim(d.file_code);
  d.cfl_file = d.file_code + ".cfl";
  if (!runtime::File_Exists(d.cfl_file)) Abort_Pdf_Program(" File: " + d.cfl_file + " doesn't exist!");
  // Only the suffix this program adds to the files it rewrites is taken
  // off: ni_new (written from ni) writes ni_pdf.out, but ni_new_b and
  // a_newt are codes of their own.
  d.out_code = ends_with_new(d.file_code) ? d.file_code.substr(0, d.file_code.size() - 4) : d.file_code;
  d.file_kind = "CFL";
}

void Read_Observed_Data() {
  auto& run = prd::Pdf_Run_Data;
  for (int i = 1; i <= run.npatt; ++i) {
    prd::PDF_Pattern_Type& p = run.patterns[static_cast<std::size_t>(i - 1)];
    // The format word is compared without regard to case or leading blanks. A word other than
    // PDFGUI and XYSIGMA, a blank one included, means plain columns.
    const std::string fmt = text::Upper_Case(trim(runtime::Adjust_Left(p.file_format.view())));
    bool ok = false;
    if (fmt == "PDFGUI") {
      console(" => Reading the data G(r) (PDF_GUI format) file ");
      prd::Read_Gr_Pdfgui(p, p.rmin, p.rmax, ok);
    } else if (fmt == "XYSIGMA") {
      console(" => Reading the data G(r) (XYSIGMA) file ");
      prd::Read_Gr_Columns(p, ok);
    } else {
      console(" => Reading the data G(r) (ascii format) file ");
      ok = read_plain_columns(i);
    }
    console_fmt("(2x,a,2f8.3,a)", {"=> Data is limited to range: ", p.rmin, p.rmax, " for refinement"});
    if (!ok) Abort_Pdf_Program("Error reading the PDF experimental data file: " + trim(p.file_name.view()));
  }
}

// Fills in a range the job left out: with rmin, rmax and step at 0 the grid runs from 0.1 to 20 in
// steps of 0.01, which is 1990 intervals and 1991 points. Only pattern 1 gets a grid, the one
// Pdf_Refinement_Main calculates in this mode.
void Build_Calculation_Grid() {
  auto& run = prd::Pdf_Run_Data;
  if (run.patterns.empty()) return;
  prd::PDF_Pattern_Type& p = run.patterns[0];
  run.pattern_active[0] = true;
  if (p.rmax < 1.01f) p.rmax = 20.0f;
  p.rmin = std::max(0.1f, p.rmin);
  if (p.step < 0.005f) p.step = 0.01f;
  // Rounded, not truncated: a float quotient such as 1989.9999 would otherwise lose the last
  // point. The + 1 counts both ends.
  const int n = static_cast<int>(std::lround((p.rmax - p.rmin) / p.step)) + 1;
  prd::Allocate_PDF_Pattern(p, n);
  // Each r comes from its index instead of from repeated adding, so rounding errors do not pile up
  // along the grid.
  for (int k = 1; k <= p.npts; ++k) p.r[static_cast<std::size_t>(k - 1)] = p.rmin + static_cast<float>(k - 1) * p.step;
  // No data file is read in this mode; the pattern borrows out_code as its name, from which the
  // name ending in _cmp_gr.dat is made later.
  p.file_name = Driver.out_code;
  run.phases[0].write_pairs = true;
  run.phases[0].pairs_file = Driver.out_code + "_pairs.lst";
}

// Needs the data points read and the three totals set, for it lowers both before adding them up in
// d.m. With 1500 and 1000 points, the second pattern inactive, and 12 distance restraints of which
// a switched-off phase holds 4, m is 1500 + 8 = 1508.
void Apply_Restraint_Switches() {
  auto& run = prd::Pdf_Run_Data;
  Driver_State& d = Driver;
  for (int i = 1; i <= run.npatt; ++i) {
    if (run.pattern_active[static_cast<std::size_t>(i - 1)]) continue;
    run.patterns[static_cast<std::size_t>(i - 1)].npts = 0;
    const char* t = " => Refinement of G(r) not applied because PATT_NOACTIVE directive has been found for pattern:";
    console_fmt("(a,i2)", {t, i});
    listing_fmt("(/,a,i2)", {t, i});
  }
  if (total_points() == 0) listing(" => Refinement to be performed ONLY on RESTRAINTS");
  auto& pdist = run.dist_restraint_counts;
  auto& pangl = run.angle_restraint_counts;
  for (int c = 1; c <= run.nphase; ++c) {
    const auto ic = static_cast<std::size_t>(c - 1);
    if (!run.restr_given[ic]) continue;
    if (run.norest_dist[ic]) {
      // The count vectors may hold fewer entries than there are phases; a phase beyond their end
      // has nothing to subtract. Zeroing the entry keeps it in step with the total.
      if (ic < pdist.size()) {
        d.total_dist -= pdist[ic];
        pdist[ic] = 0;
      }
      const char* t = " => Distance restraints not applied because NOREST_DIST directive has been found for phase:";
      console_fmt("(a,i2)", {t, c});
      listing_fmt("(/,a,i2)", {t, c});
    }
    if (run.norest_angl[ic]) {
      if (ic < pangl.size()) {
        d.total_angle -= pangl[ic];
        pangl[ic] = 0;
      }
      const char* t = " => Angle restraints not applied because NOREST_ANGL directive has been found for phase:";
      console_fmt("(a,i2)", {t, c});
      listing_fmt("(/,a,i2)", {t, c});
    }
    if (run.norest_dist[ic] && run.norest_angl[ic]) {
      run.restr_given[ic] = false;
      const char* t =
          " => No restraints are applied because NOREST_DIST+NOREST_ANGL directives have been found for phase:";
      console_fmt("(a,i2)", {t, c});
      listing_fmt("(/,a,i2)", {t, c});
    }
  }
  const int total = d.total_torsion + d.total_dist + d.total_angle;
  console_fmt("(a,i6)", {" => Total number of restraints: ", total});
  d.m = total_points() + total;
  const int nfree = pdf_engine::Pdf_Lsq_Control.free_params;
  console_fmt("(a,i4)", {" => Total number of free parameters: ", nfree});
  listing_fmt("(/,a,i4)", {" => Total number of free parameters: ", nfree});
}

// Repeats the least-squares fit until chi2 stops falling or global_iterations passes are done,
// then reports. Without free parameters, or with JUST_CALC, it evaluates the model at most once;
// d.fitted then stays false, which keeps a chi2 out of the refined job file.
void Run_Fit() {
  auto& run = prd::Pdf_Run_Data;
  Driver_State& d = Driver;
  auto& control = pdf_engine::Pdf_Lsq_Control;
  if (run.just_calc || control.free_params <= 0) {
    if (run.just_calc) {
      control.free_params = 0;
      console(" => Levenberg-Marquardt Fit not applied because the keyword JUST_CALC has been provided");
    } else {
      console(" => Levenberg-Marquardt Fit not applied because there are no free parameters");
    }
    if (any_active()) pdf_engine::Compute_Pdf_Derivatives(std::nullopt);
    return;
  }
  const int total = d.total_torsion + d.total_dist + d.total_angle;
  auto& vec = refinement_codes::Refinable_Vector;
  const int n = control.free_params;
  // The views x and sx below cover n elements through raw pointers and know nothing of the
  // vectors' real length; shorter vectors would be accessed past their end.
  if (static_cast<int>(vec.Vector_Values.size()) < n || static_cast<int>(vec.Vector_Sigmas.size()) < n)
    prd::Stop_With_Message("The refinable vector holds fewer values than the free parameters of the fit");
  const least_squares::LSQ_Model_Function model = pdf_engine::Pdf_Cost_Function;
  float previous = 1.0e9f;
  int iteration = 0;
  while (true) {
    ++iteration;
    console_fmt("(2(a,i6),a,i4)", {" => Applying Levenberg-Marquardt Fit procedure to", total_points(),
                                   " G(r) points and ", total, " restraints for GLOBAL ITERATION: ", iteration});
    listing_fmt("(/,2(a,i6),a,i4,/)", {" => Applying Levenberg-Marquardt Fit procedure to", total_points(),
                                       " G(r) points and ", total, " restraints for GLOBAL ITERATION: ", iteration});
    runtime::Flush_Unit(Log_Unit);
    // The views alias the refinable vector, so each pass starts from the values the pass before
    // left there, and nothing has to be copied back.
    lib::Vector_View<float> x(vec.Vector_Values.data(), n), sx(vec.Vector_Sigmas.data(), n);
    least_squares::LM_Der_Arrays(model, d.m, control, x, sx, d.chi2, true, d.lsq_message.ref());
    d.fitted = true;
    // After an error the message is shown and the vector is not carried over into the model.
    if (least_squares::LSQ_Error_State.flag) {
      both(" => " + trim(least_squares::LSQ_Error_State.message.view()));
    } else {
      pdf_engine::Vector_To_Pdf_Model("v");
    }
    const int gauss = static_cast<int>(std::min<long long>(pdf_engine::Gaussian_Count, 2147483647));
    console_fmt("(a,e12.5,a,i10)", {" -> Current Value of Chi2: ", d.chi2, "    Number of calculated Gaussians: ", gauss});
    listing_fmt("(a,e12.5,a,i10)", {" -> Current Value of Chi2: ", d.chi2, "    Number of calculated Gaussians: ", gauss});
    both(" => " + trim(d.lsq_message.view()));
    // Another pass needs a strict decrease and passes left. With global_iterations at 5 and chi2
    // of 3.2, 2.9 and 2.9, the third pass ends the loop. A chi2 of NaN compares false and ends it
    // too.
    if (d.chi2 < previous && iteration < run.global_iterations) {
      previous = d.chi2;
      continue;
    }
    break;
  }
  // d.m exceeds the number of points only when restraints were counted, so a fit without them gets
  // no restraint report.
  if (d.m > total_points())
    for (int j = 1; j <= run.nphase; ++j)
      refinement_codes::Report_Restraint_Fit(run.asym_atoms[static_cast<std::size_t>(j - 1)], Log_Unit);
  least_squares::Report_LM_Arrays(d.chi2, Log_Unit, control, lib::Vector_View<const float>(vec.Vector_Values.data(), n),
                                  lib::Vector_View<const float>(vec.Vector_Sigmas.data(), n),
                                  text::Const_Text_Array(vec.Vector_Names));
  if (any_active()) pdf_engine::Compute_Pdf_Derivatives(std::nullopt);
}

void Write_Size_Block() {
  const auto& run = prd::Pdf_Run_Data;
  bool any = false;
  for (const auto& ph : run.phases)
    if (ph.size > 0.1f) any = true;
  if (!any) return;
  listing_fmt("(/,/,a)", {"   INFORMATION ABOUT SIZE OF NANOCRYSTALS FOR THE DIFFERENT PHASES"});
  listing("   ===============================================================");
  auto vs = [](float v, float s) {
    runtime::Fixed_Text<256> t;
    text::Value_Sigma_Text(v, s, t.ref());
    return trim(t.view());
  };
  for (int j = 1; j <= run.nphase; ++j) {
    const prd::PDF_Phase_Type& ph = run.phases[static_cast<std::size_t>(j - 1)];
    if (ph.size < 0.1f) continue;
    // n1 turns the refined D-value into a mean diameter, D * n1, and a width, D * n1 / sqrt(n1),
    // which equals D * sqrt(n1). With D = 10 and size_order = 3, n1 is 4, the diameter 40 and the
    // width 20. The sigmas scale by the same factors.
    const float n1 = static_cast<float>(ph.size_order + 1);
    listing_fmt("(a,i3)", {" => Phase number ", j});
    listing("         Refined  D-value: " + vs(ph.size, ph.size_sigma) + " Angstroms");
    listing("         Average diameter: " + vs(ph.size * n1, ph.size_sigma * n1) + " Angstroms");
    listing_fmt("(a,/,/)", {"    Width of distribution: " + vs(ph.size * n1 / std::sqrt(n1), ph.size_sigma * n1 / std::sqrt(n1)) +
                                " Angstroms"});
  }
}

std::string Profile_Name(int i) {
  // A single pattern needs no number: job ni gives ni, while with several patterns the second one
  // gives ni_NP02.
  if (prd::Pdf_Run_Data.npatt <= 1) return trim(Driver.out_code);
  return Format_Text("(a,a,i2.2)", {trim(Driver.out_code), "_NP", i});
}

std::string Numbered_Copy_Name(std::string_view file_code) {
  // The lowest free number wins, gaps included: with ni000.cfl and ni002.cfl present the result is
  // ni001.cfl.
  for (int k = 0; k <= 999; ++k) {
    const std::string name = Format_Text("(a,i3.3,a)", {trim(file_code), k, ".cfl"});
    if (!runtime::File_Exists(name)) return name;
  }
  return {};
}

void Pdf_Refinement_Main() {
  auto& run = prd::Pdf_Run_Data;
  Driver_State& d = Driver;
  const double t0 = runtime::Cpu_Seconds();
  Write_Pdf_Banner_Console();
  Take_File_Code();
  // A job file that is no text, or holds a line longer than the readers
  // take, is refused before any output is made.
  if (const std::string why = runtime::Check_Text_File(d.cfl_file); !why.empty())
    prd::Stop_With_Message(why + ": no output file is written");
  // The listing gathers in memory until the job is read: a job refused
  // leaves the listing of an earlier run as it was.
  runtime::Connect_Unit_To_Memory(Log_Unit);
  Write_Pdf_Banner(Log_Unit);
  // The keyword.
  if (runtime::Command_Argument_Count() == 2) {
    d.second_arg = runtime::Command_Argument(2);
    // The keyword may be part of a longer word, and calc is tried before new: calcp selects a
    // calculation and also carries the p looked for further down.
    if (d.second_arg.find("calc") != std::string::npos) d.refinement = false;
    else if (d.second_arg.find("new") != std::string::npos) d.new_copy = true;
    else prd::Stop_With_Message("ERROR! the keyword is wrong. Try again. ");
  }
  // The job.
  bool ok = false;
  Read_Pdf_Cfl(d.file_code, d.file_kind, ok);
  if (!ok) {
    std::string why = " => Error reading the CFL file " + d.cfl_file;
    if (structure_files::Structure_Files_Error_State.flag) {
      const std::string m = trim(structure_files::Structure_Files_Error_State.message.view());
      console(m.rfind(" =>", 0) == 0 ? m : " => " + m);
      why += ": " + trim(m.rfind(" =>", 0) == 0 ? m.substr(3) : m);
    }
    Abort_Pdf_Program("Error reading the CFL file!", why);
  }
  // The listing, created anew with what was gathered.
  {
    // Taken out first, because Open_Unit below connects the same unit number to the file.
    const std::string gathered = runtime::Memory_Unit_Output(Log_Unit);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (runtime::Open_Unit(Log_Unit, d.out_code + "_pdf.out", o) != runtime::Io_Ok)
      prd::Stop_With_Message("Error opening the file: " + d.out_code + "! Check if the file is opened in another process!");
    for (std::size_t at = 0, end; (end = gathered.find('\n', at)) != std::string::npos; at = end + 1)
      runtime::Write_Record(Log_Unit, std::string_view(gathered).substr(at, end - at));
  }
  pdf_engine::Set_Pdf_Scattering();
  // Remembered now because d.refinement may still drop to false when the set-up finds nothing to
  // refine. That case has observed data to compare with; a pure calculation has none.
  const bool pure_calc = !d.refinement;
  // Observed data.
  if (d.refinement) Read_Observed_Data();
  // Least-squares set-up, or the calculation grid.
  if (d.refinement) {
    int n_gvary = 0;
    std::vector<std::string> gvary(pdf_engine::Max_Gvary_Lines, std::string(132, ' '));
    bool lsq_ok = false;
    pdf_engine::Read_Lsq_Setup(lsq_ok, Log_Unit, n_gvary, gvary);
    if (!lsq_ok) {
      // The job goes on as a calculation against the data already read. The calculation branch
      // writes a pairs list, so its name is set here just as Build_Calculation_Grid does.
      pdf_engine::Pdf_Lsq_Control.free_params = 0;
      console(" => NO parameter to refine!, putting refinement=.false.");
      listing_fmt("(/,a)", {" => NO parameter to refine!, Just a calculation will be performed to compare with experiment ..."});
      d.refinement = false;
      run.phases[0].write_pairs = true;
      run.phases[0].pairs_file = d.out_code + "_pairs.lst";
    }
  } else {
    Build_Calculation_Grid();
  }
  // Restraints and counts.
  d.total_dist = refinement_codes::Num_Dist_Restraints;
  d.total_angle = refinement_codes::Num_Angle_Restraints;
  d.total_torsion = refinement_codes::Num_Torsion_Restraints;
  if (d.refinement) Apply_Restraint_Switches();
  // Sharpened distances.
  if (std::find(run.sharpf_given.begin(), run.sharpf_given.end(), true) != run.sharpf_given.end())
    pdf_engine::Write_Sharpened_Distances(d.out_code, run.write_sharp_distances, run.dist_kind);
  // The fit.
  if (d.refinement) Run_Fit();
  // Calculation mode.
  if (!d.refinement) {
    prd::PDF_Pattern_Type& p1 = run.patterns[0];
    pdf_engine::Compute_Pdf_Phases(1, 1, p1);
    if (pure_calc) {
      if (!p1.gcalc.empty()) {
        // A pure calculation has no measured curve; the calculated one takes its place, so gobs
        // and gcalc agree in the files written below. When the set-up found nothing to refine,
        // pure_calc is false and the observed data stay.
        p1.gobs = p1.gcalc;
      } else {
        p1.gobs.clear();
      }
    }
    console(" => Writing pairs-file in " + trim(run.phases[0].pairs_file.view()));
    Write_Pairs_List(1, 1, pdf_engine::Pairs_PDF, run.phases[0].pairs_file.view());
    if (d.second_arg.find('p') != std::string::npos) {
      std::string name = trim(runtime::Adjust_Left(p1.file_name.view()));
      const std::size_t dot = os::extension_dot(name);
      // A data file ni.gr gives ni_cmp_gr.dat; a name without an extension just gets the ending
      // added.
      if (dot != std::string::npos) name.resize(dot);
      name += "_cmp_gr.dat";
      console(" => Writing calculated PDF in file: " + name);
      Write_Gcalc_File(p1, name);
    }
  }
  // Sizes.
  Write_Size_Block();
  // Profile files.
  for (int i = 1; i <= run.npatt; ++i)
    if (run.pattern_active[static_cast<std::size_t>(i - 1)])
      Write_Pdf_Prf(run.patterns[static_cast<std::size_t>(i - 1)], Profile_Name(i));
  // Structure and input files.
  if (d.refinement) {
    d.cif_block_name = Format_Text("(a,i2.2)", {"phase_", 1});
    // The atoms are given in the cell of the asymmetric unit, not the super-cell's.
    if (!structure_files::Write_CIF_Submission_Form(d.out_code + ".cif", 2, trim(d.cif_block_name.view()),
                                                   Unit_Cell_Of_Phase(1), run.groups[0], run.asym_atoms[0]))
      console(" => " + trim(structure_files::Structure_Files_Error_State.message.view()));
    // The VESTA file holds no atoms of its own but names the CIF written just above, so both must
    // be given the same d.out_code.
    Write_Pdf_Vesta(d.out_code);
    // Job ni gives ni_new.cfl, and job ni_new gives ni_new.cfl again, its own input, so repeated
    // runs do not pile up suffixes.
    d.cfl_file = ends_with_new(d.file_code) ? d.file_code + ".cfl" : d.file_code + "_new.cfl";
    // The sigmas are cleared only after Run_Fit has reported them; done earlier, the fit report
    // would show zeros.
    std::fill(refinement_codes::Refinable_Vector.Vector_Sigmas.begin(),
              refinement_codes::Refinable_Vector.Vector_Sigmas.end(), 0.0f);
    // With no fit run there is no chi2 to quote.
    Write_Refined_Cfl(d.cfl_file, d.fitted ? std::optional<float>(d.chi2) : std::nullopt);
  }
  // CPU time.
  const float dt = static_cast<float>(runtime::Cpu_Seconds() - t0);
  float factor = 1.0f;
  pdf_engine::Write_Elapsed_Time(dt, factor, d.time_unit);
  console_fmt("(a,f10.4,a)", {" => CPU-time used for everything: ", dt * factor, d.time_unit.view()});
  listing_fmt("(a,f10.4,a)", {" => CPU-time used for everything: ", dt * factor, d.time_unit.view()});
  // Numbered copy.
  if (d.new_copy) {
    // Numbered from file_code, not out_code, so a run of ni_new makes ni_new000.cfl.
    const std::string name = Numbered_Copy_Name(d.file_code);
    if (name.empty())
      console(" => No free name " + d.file_code + "000.cfl ... " + d.file_code + "999.cfl: no numbered copy written");
    else
      Write_Refined_Cfl(name);
  }
  // End.
  listing(" => Kelmora Finished! ");
  console(" => Kelmora Finished! ");
  console_fmt("(/,a)", {" => Press <enter> to finish "});
  runtime::Flush_Unit(6);
  wait_enter();
  runtime::Program_Stop(Status_Done);
}

}  // namespace qv::pdf_program
