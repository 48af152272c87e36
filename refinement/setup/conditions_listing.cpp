// The set-up's first listings: data-file lines, title, the conditions of
// each pattern and its correction file.
#include "refinement/setup/conditions_listing.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_files.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/pattern_description.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::setup {
namespace {

using tables::Pattern_Tables;

// Writes the opening listings of a run and reads the intensity corrections a pattern asks for.
// List_Pattern_Conditions is the centre: it loads the pattern's numerical profile and correction
// file, sets its background flag, then prints the conditions in a fixed order, leaving early for
// jobs and patterns to which the later parts do not apply. Write_Summary_Title has to run before
// it, because it clears the flag that marks the numerical profile as read. Faults in a correction
// file end the run through correction_error.
void list_weighting(int n) {
  const auto& p = Pattern_Tables(n);
  const auto& w = dimensions::Refinement_Arrays.WGHT(n).field;  // elements 2 to 7 are a .. f
  const bool integrated = p.Int_Pattern;
  switch (p.Iwg) {
    case 1:
      Write_Out_Line(integrated ? " => Same weights for all reflections will be applied, using average variance"
                                : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      return;
    case 2:
      Write_Out_Line(integrated ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                                : " => Unit weights will be applied");
      return;
    case 3:
      if (integrated) {
        Write_Out_Line(" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
        Write_Out_Line("    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        Write_Out_Line("    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        Write_Out_Line("    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        Write_Out("(/,a)", {"    User=gigen weighting coefficients:   a        b        c        d        e        f"});
        Write_Out("(a,6f9.4)", {"    WGHT                            ", w[1], w[2], w[3], w[4], w[5], w[6]});
      } else {
        Write_Out_Line(" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        Write_Out_Line("    with P = f*max(0,yobs)+(1-f)*ycal");
        Write_Out("(/,a)", {"    User=gigen weighting coefficients:   a        b        d        f"});
        // The powder formula has no c or e, so w[3] and w[5] are left out; the array counts from 0
        // with a in w[1]. The values must stay in step with the column heads above.
        Write_Out("(a,4f9.4)", {"    WGHT                            ", w[1], w[2], w[4], w[6]});
      }
      return;
    // Any other Iwg, 0 included, means conventional weights, with the same text for integrated and
    // profile data.
    default: Write_Out_Line(" => Conventional weights: w=1.0/Variance(yobs)"); return;
  }
}

// Closes the file before stopping. As it does not return, the reader can go on after each check as
// if the values were good.
[[noreturn]] void correction_error(int unit, const std::string& file, const std::string& what) {
  runtime::Close_Unit(unit);
  Stop_Run(" => Error in the intensity-correction file " + file + ": " + what);
}

}  // namespace

void List_Data_File_Line(int n) {
  Trace_Entry("List_Data_File_Line", n);
  const auto& names = tables::Run_File_Names;
  std::string file(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed());
  file += names.Data_File_Ext[static_cast<std::size_t>(n)].trimmed();
  // A pattern without file name and extension is shown as a single blank.
  if (file.empty()) file = " ";
  runtime::Fixed_Text<132> line;
  // The second text starts at column 40 so that the contributions of several patterns line up. The
  // heading takes 19 characters, which leaves 20 columns for the file name.
  runtime::Write_Internal(line, "(a,a,t40,a,f7.4)",
                          {" => DAT file code: ", file, " -> Relative contribution:",
                           tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)]});
  Write_Both_Line(line.view());
}

void Write_Summary_Title() {
  Trace_Entry("Write_Summary_Title");
  // The title is written once per run, before any pattern's conditions: the
  // numerical profile is read again by the first pattern that needs it.
  Numerical_Profile.read = false;
  runtime::Write_Formatted(Sum_Unit, "(a)", {" => Title:" + Title_Text()});
}

void List_Pattern_Conditions(int n) {
  Trace_Entry("List_Pattern_Conditions", n);
  auto& p = Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  // Both reads come before the first line is written, so a pattern whose correction file is faulty
  // stops the run before its conditions are listed.
  if (p.Npr == 8) Read_Numerical_Profile(n);
  if (p.Cor != 0) Read_Correction_File(n);
  const int nba = Signed_Nba(n);
  // True for the codes 1, -2 and -3; any other value clears the flag, so nothing remains from an
  // earlier setting.
  p.Read_Background = nba == 1 || nba == -2 || nba == -3;
  Write_Both("(/,a,i3,/)", {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", n});
  List_Job_Description(n);
  if (p.Cor != 0) Write_Both_Line(" => Intensities corrections in file *.cor");
  // A nonzero Cry ends the listing after the job description; nothing on phases, weights,
  // background or profile follows.
  if (jc.Cry != 0) return;
  List_Pattern_Calculation(n);
  Write_Out("(a,/)", {Title_Text()});
  Write_Out("(a,i4,/,a,i4,/,a,i4)", {" => Number of phases: ", jc.Nph, " => Number of excluded regions: ", p.Nex,
                                     " => Number of scattering factors supplied: ", p.Nsc});
  List_Preferred_Orientation_Model(n);
  list_weighting(n);
  // Integrated intensities have no profile points, so asymmetry, background and profile function
  // are listed for the other patterns only.
  if (p.Int_Pattern) return;
  Write_Out_Line(" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  List_Background_Model(n);
  Write_Both("(a,i4,a)", {" => The ", p.Npr, "th default profile function was selected"});
  List_Profile_Function(n);
}

// Fills the correction table of pattern n from its file. Cor 1 reads rows of abscissa and factor
// up to the end of the file, Cor 2 a counted set of coefficients; any other value reads just the
// title. The table counts from 1.
void Read_Correction_File(int n) {
  auto& p = Pattern_Tables(n);
  run_services::Open_Run_File(21, n, 0);
  // The open reports failure through the shared error state, which must be looked at before the
  // unit is used.
  if (tables::Run_Error_State.Run_Error_Flag) Stop_Run(tables::Run_Error_State.Run_Error_Text.trimmed());
  const int unit = run_services::Run_Unit;
  const std::string file(tables::Run_File_Names.Current_File_Name.trimmed());
  std::string record;
  // The title is read and dropped, but it must be there: without it the first data row would be
  // lost as the title.
  if (runtime::Read_Record(unit, record) != runtime::Io_Ok) correction_error(unit, file, "no title line");
  if (p.Cor == 1) {
    // One row a line; blank lines are passed over as a list-directed read
    // passes them. A row that cannot be read stops the run rather than
    // entering the table with the values of an earlier file.
    p.Cor_Count = 0;
    int line = 1;
    // Stops when the table is full and leaves further rows unread. A file that ends after its
    // title gives a count of 0, which is no error.
    while (p.Cor_Count < tables::N_Correction_Values) {
      const int io = runtime::Read_Record(unit, record);
      if (io == runtime::Io_End_Of_File) break;
      ++line;
      if (io != runtime::Io_Ok) correction_error(unit, file, "line " + std::to_string(line) + " cannot be read");
      if (runtime::Trim_Right(record).empty()) continue;
      const auto i = static_cast<std::size_t>(p.Cor_Count + 1);
      // The row is read into locals and the count raised last, so Cor_Count covers only complete
      // rows.
      float x = 0.0f, f = 0.0f;
      if (runtime::List_Read_Text(record, {x, f}) != runtime::Io_Ok)
        correction_error(unit, file, "line " + std::to_string(line) + ": an abscissa and a factor expected");
      p.Cor_Sigma[i] = x;
      p.Cor_Coeff[i] = f;
      ++p.Cor_Count;
    }
  } else if (p.Cor == 2) {
    int kind = 0, function = 0, count = 0;
    if (runtime::Read_List(unit, {kind, function, count}) != runtime::Io_Ok)
      correction_error(unit, file, "the kind, function and count cannot be read");
    // Checked before anything is stored, because the count bounds the loop that picks table
    // elements below. A count of 0 is accepted.
    if (count < 0 || count > tables::N_Correction_Values)
      correction_error(unit, file, "the count " + std::to_string(count) + " is outside 0 to 150");
    p.Cor_Kind = kind;
    p.Cor_Function = function;
    p.Cor_Count = count;
    std::vector<runtime::In_Item> items;
    // Kind 1 has one value per entry; kind 2 has pairs with the coefficient first, the reverse of
    // the Cor 1 rows. A count of 2 is read as coefficient 1, sigma 1, coefficient 2, sigma 2.
    // Other kinds read no coefficients.
    for (int i = 1; i <= count && (kind == 1 || kind == 2); ++i) {
      items.emplace_back(p.Cor_Coeff[static_cast<std::size_t>(i)]);
      if (kind == 2) items.emplace_back(p.Cor_Sigma[static_cast<std::size_t>(i)]);
    }
    // With no items there is nothing to read, and a file that ends after its three numbers is
    // accepted.
    if (!items.empty()) {
      const int io = runtime::Read_List(unit, items);
      if (io == runtime::Io_End_Of_File) correction_error(unit, file, "the file ends before its coefficients");
      if (io != runtime::Io_Ok) correction_error(unit, file, "a coefficient cannot be read");
    }
  }
  runtime::Close_Unit(unit);
}

}  // namespace qv::setup
