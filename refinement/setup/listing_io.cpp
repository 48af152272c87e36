#include "refinement/setup/listing_io.h"

#include "platform/runtime/stop.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/job_tables.h"

namespace qv::setup {

void Write_Out(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Out_Unit, fmt, items);
}

void Write_Both(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Out_Unit, fmt, items);
  runtime::Write_Formatted(Sum_Unit, fmt, items);
}

void Write_Out_Line(std::string_view text) { runtime::Write_Formatted(Out_Unit, "(a)", {text}); }

void Write_Both_Line(std::string_view text) { Write_Both("(a)", {text}); }

std::string Title_Text() {
  const std::string_view t = tables::Control_File_Head.Title.view();
  if (t.substr(0, 4) == "COMM") return std::string(runtime::Trim_Right(t.substr(4)));
  return std::string(runtime::Trim_Right(t));
}

int Signed_Nba(int n) {
  const auto& p = tables::Pattern_Tables(n);
  return p.Nba * p.Background_Sign;
}

void Trace_Entry(const char* name, int n) {
  detail::Trace(n < 0 ? std::string(name) : std::string(name) + "(" + std::to_string(n) + ")");
}

void Stop_Run(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  runtime::Program_Stop(1);  // not reached: the stop box ends the program
}

}  // namespace qv::setup
