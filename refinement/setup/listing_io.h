// What the listing stages of the set-up share: the two listings and the
// one-line writes to one or both of them, writes whose item lists are built
// at run time, and the job title by its "COMM" rule.
// Uses: the run time's edit formats, the control-file head.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::setup {

constexpr int Out_Unit = 7;  // the output listing, .out
constexpr int Sum_Unit = 8;  // the summary listing, .sum
constexpr int Sym_Unit = 3;  // the symmetry file, .sym

// One formatted write on the output listing, or on the output and then the
// summary listing.
void Write_Out(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
void Write_Both(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);
void Write_Out_Line(std::string_view text);   // format (A)
void Write_Both_Line(std::string_view text);  // format (A)

// One formatted write of `items` with the edit format `fmt` on `unit`, and
// the same on both the output and the summary listing.
void Put(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items);
void Put_Both(std::string_view fmt, const std::vector<runtime::Out_Item>& items);

// The trimmed title, from its fifth character when it begins with "COMM".
std::string Title_Text();

// The signed Nba of pattern n, as the control file gave it.
int Signed_Nba(int n);

// Reports an entry point to the stage trace: "name(n)", or "name" when n < 0;
// "name(a,b)" with two arguments.
void Trace_Entry(const char* name, int n = -1);
void Trace_Entry(const char* name, int a, int b);

// The number of atoms of the phases before phase p.
int First_Atom_Offset(int p);

// The stop box with `text` and the stop flag: the run ends.
[[noreturn]] void Stop_Run(std::string_view text);

}  // namespace qv::setup
