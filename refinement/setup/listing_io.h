// What the listing stages of the set-up share: the two listings and the
// one-line writes to one or both of them, and the job title by its "COMM"
// rule.
// Uses: the run time's edit formats, the control-file head.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"

namespace qv::setup {

constexpr int Out_Unit = 7;  // the output listing, .out
constexpr int Sum_Unit = 8;  // the summary listing, .sum

// One formatted write on the output listing, or on the output and then the
// summary listing.
void Write_Out(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
void Write_Both(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
void Write_Out_Line(std::string_view text);   // format (A)
void Write_Both_Line(std::string_view text);  // format (A)

// The trimmed title, from its fifth character when it begins with "COMM".
std::string Title_Text();

// The signed Nba of pattern n, as the control file gave it.
int Signed_Nba(int n);

// Reports an entry point to the stage trace: "name(n)", or "name" when n < 0.
void Trace_Entry(const char* name, int n = -1);

// The stop box with `text` and the stop flag: the run ends.
[[noreturn]] void Stop_Run(std::string_view text);

}  // namespace qv::setup
