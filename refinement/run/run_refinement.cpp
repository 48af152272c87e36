#include "refinement/run/run_refinement.h"

#include <algorithm>
#include <array>

#include "library/text/findfmt.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/results/final_output.h"
#include "refinement/run/job_files.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/searches/start_config.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run {

namespace {
using run_services::Stop_Warning_Box;
using run_services::Write_Message;

constexpr int Out_Unit = 7;
constexpr int Sum_Unit = 8;

void to_listings(std::string_view record) {
  runtime::Write_Record(Out_Unit, record);
  runtime::Write_Record(Sum_Unit, record);
}

void stop_on_run_error() {
  if (tables::Run_Error_State.Run_Error_Flag) Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
}

// The reader's stored lines under `head`, then the stop box: the lines are
// its reason.
void stop_with_findfmt_lines(std::string_view head) {
  run_services::Write_Stop_Reason(head);
  const auto& report = text::FindFMT_Message_Lines;
  for (int i = 1; i <= std::min(report.count, text::FindFMT_Report_Lines); ++i)
    run_services::Write_Stop_Reason(report.line(i).view());
  Stop_Warning_Box(" Program interrupted", 1);
}

void write_listing_banner() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  for (std::string_view r : {std::string_view(""), std::string_view(""), std::string_view(stars),
                             std::string_view("        "), std::string_view(stars),
                             std::string_view("                       M U L T I -- P A T T E R N                 "),
                             std::string_view("            Rietveld, Profile Matching & Integrated Intensity     "),
                             std::string_view("                 Refinement of X-ray and/or Neutron Data"),
                             std::string_view(""), std::string_view("")}) {
    to_listings(r);
  }
}

// Write_Date_Time's texts for the stamps.
struct Stamp_Texts {
  runtime::Fixed_Text<10> date, time;
};
Stamp_Texts stamp_now() {
  Stamp_Texts s;
  run_services::Write_Date_Time(s.date, s.time);
  return s;
}
}  // namespace

std::string Stamp_Line(std::string_view head, std::string_view date, std::string_view time) {
  std::string line(head);
  line.append(date.substr(6, 2)).append("/").append(date.substr(4, 2)).append("/").append(date.substr(0, 4));
  line.append("  Time => ").append(time.substr(0, 2)).append(":").append(time.substr(2, 2)).append(":");
  line.append(time.substr(4, 6));
  return line;
}

void Write_Window_Banner() {
  const std::string stars = "  " + std::string(58, '*');
  std::string_view platform = "              (Multi_Pattern:  Linux-version)";
  if (tables::Platform_Tag == "WIND") {
    platform = "              (Multi_Pattern: Windows-version)";
  } else if (tables::OS_Tag == "MAC") {
    platform = "              (Multi_Pattern:  MAC OS-version)";
  }
  Write_Message("");
  Write_Message(stars);
  Write_Message("  ");
  Write_Message(stars);
  Write_Message("                  M U L T I -- P A T T E R N                ");
  Write_Message("       Rietveld, Profile Matching & Integrated Intensity");
  Write_Message("           Refinement of X-ray and/or Neutron Data");
  Write_Message(platform);
  Write_Message("");
}

void Run_Refinement(std::optional<int> plot_request) {
  // The run clock; suffixes off; no error left from before; the
  // extinction warning of an earlier run is not repeated.
  run_services::Write_CPU_Time(1);
  run_services::Reset_Run_Files();
  tables::Reset_Run_Error();
  tables::Extinction_Warning = {};
  Last_LSQ_Error = 0;

  // One run of a job at a time: a second run would mix its listings and
  // files with those of the first. A series holds the lock for all its runs.
  Job_Was_Busy = false;
  std::string why;
  bool own_lock = false;
  if (!Lock_Job(why, &own_lock)) {
    Job_Was_Busy = true;
    run_services::Error_Message_Box(why);
    return;
  }
  if (!why.empty()) Write_Message(why);

  // The control file, then the two listings.
  run_services::Open_Run_File(1, 0, 0);
  stop_on_run_error();
  run_services::Open_Run_File(2, 0, 0);
  stop_on_run_error();

  // Banner, date line, START, the code.
  write_listing_banner();
  const Stamp_Texts start = stamp_now();
  to_listings(run_services::Date_Time_Line.view());
  to_listings("");
  Write_Message("");
  Write_Message(Stamp_Line(" => START Date:", start.date.view(), start.time.view()));
  to_listings(" => PCR file code: " + std::string(tables::Run_File_Names.File_Code().trimmed()));
  Write_Message(" => Reading control file *.PCR ...");

  // The control file.
  control_file::Read_Control_File(plot_request);
  stop_on_run_error();
  if (text::FindFMT_Error_Code != 0) stop_with_findfmt_lines(" Error reading the PCR file:");

  // Suffixes for several patterns, then the set-up (a negative code
  // is not fatal here).
  if (tables::Run_Dimensions.NPATT > 1) run_services::Open_Run_File(1000, 0, 0);
  setup::Setup_Run();
  stop_on_run_error();
  if (text::FindFMT_Error_Code > 0) stop_with_findfmt_lines(" Error during treating the content of the PCR file:");

  // The engine, then the final output unless the cycles failed.
  auto& jc = tables::Job_Controls;
  int lsq_error = 0;
  switch (jc.Cry < 0 ? -jc.Cry : jc.Cry) {
    case 3: searches::Anneal_Start_Config(1, jc.Nre); break;
    case 2: searches::Search_Start_Config_MC(1); break;
    default: cycle::Run_LSQ_Cycles(lsq_error, jc.Number_Of_Refined_Parameters); break;
  }
  Last_LSQ_Error = lsq_error;
  if (lsq_error == 0) results::Write_Final_Output(16);

  // Extinction warning, run time, end stamps, listings closed.
  if (tables::Extinction_Warning.flag) Write_Message(tables::Extinction_Warning.text.view());
  run_services::Write_CPU_Time(2);
  const Stamp_Texts end = stamp_now();
  to_listings("");
  to_listings(" => Run finished at: " + std::string(run_services::Date_Time_Line.view()));
  Write_Message("");
  Write_Message(Stamp_Line(" => END   Date:", end.date.view(), end.time.view()));
  runtime::Close_Unit(Out_Unit);
  runtime::Close_Unit(Sum_Unit);
  if (own_lock) Unlock_Job();
}

}  // namespace qv::run
