/*
 * Turns a format and a list of items into records on the listing units, and answers small lookups
 * on the job, pattern and phase tables. Put parses its format into an edit format before writing,
 * while the Write_ functions hand the format text straight to the run time. The lookups read the
 * shared tables afresh at each call, so they follow whatever the tables hold at that moment.
 */
#include "refinement/setup/listing_io.h"

#include <span>
#include <string>

#include "platform/runtime/stop.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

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

void Put(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  runtime::Edit_Format f;
  // A format that does not parse ends the call with nothing written and no report to the caller.
  if (runtime::Parse_Edit_Format(fmt, f) != 0) return;  // the formats are the program's own
  runtime::Write_Formatted(unit, f, std::span<const runtime::Out_Item>(items));
}

void Put_Both(std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  Put(Out_Unit, fmt, items);
  Put(Sum_Unit, fmt, items);
}

std::string Title_Text() {
  const std::string_view t = tables::Control_File_Head.Title.view();
  // Only trailing blanks are trimmed, so "COMM Ni" gives " Ni" with its leading blank.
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

void Trace_Entry(const char* name, int a, int b) {
  detail::Trace(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}

int First_Atom_Offset(int p) {
  int n0 = 0;
  // With 4 and 6 atoms in phases 1 and 2, phase 3 gets 10 and its first atom is entry 11; phase 1
  // gets 0.
  for (int q = 1; q < p; ++q) n0 += tables::Phase_Tables(q).Nat;
  return n0;
}

void Stop_Run(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  runtime::Program_Stop(1);  // not reached: the stop box ends the program
}

}  // namespace qv::setup
