#include "reduction/reduction_io.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/runtime/units.h"
#include "reduction/reduction_data.h"

namespace qv::reduction {

void put_line(int unit, std::string_view text) {
  if (runtime::Unit_Is_Open(unit) || unit == Console_Unit) runtime::Write_Record(unit, text);
}

void put_formatted(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(unit) || unit == Console_Unit) runtime::Write_Formatted(unit, fmt, items);
}

void console(std::string_view text) { put_line(Console_Unit, text); }

void console_formatted(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  put_formatted(Console_Unit, fmt, items);
}

void console_and_listing(std::string_view text) {
  console(text);
  put_line(Listing_Unit, text);
}

bool Stop_Run(std::string_view message) {
  console(message);
  lib::Set_Error(Reduction_Error_State, message);
  return false;
}

bool Input_Error(std::string_view file, int line, std::string_view item, std::string_view what) {
  std::string m = " => Input error: " + std::string(runtime::Trim_Right(file)) + ", line " + std::to_string(line) +
                  ", " + std::string(item) + ": " + std::string(what);
  return Stop_Run(m);
}

std::string Temporary_Name(std::string_view target) { return std::string(target) + ".part"; }

bool Open_Outputs(const Output_Names& names) {
  const runtime::Open_Options replace{runtime::File_Status::Replace, runtime::File_Action::Write};
  const struct {
    int unit;
    const std::string* name;
    const char* tag;
  } files[] = {{Listing_Unit, &names.out, " (3)File (replace): "},
               {Int_Unit, &names.int_file, " (4)File (replace): "},
               {Rej_Unit, &names.rej, " (5)File (replace): "}};
  for (const auto& f : files) {
    const int status = runtime::Open_Unit(f.unit, Temporary_Name(*f.name), replace);
    if (status != runtime::Io_Ok) {
      Discard_Outputs(names);
      return Stop_Run(runtime::Format_Text("(a,i5,a,a)", {" ==> Error:", status, f.tag, *f.name}));
    }
  }
  return true;
}

bool Commit_Outputs(const Output_Names& names) {
  for (int unit : {Listing_Unit, Int_Unit, Rej_Unit}) runtime::Close_Unit(unit);
  for (const std::string* name : {&names.out, &names.int_file, &names.rej}) {
    std::error_code ec;
    std::filesystem::rename(Temporary_Name(*name), *name, ec);
    if (ec) {
      Discard_Outputs(names);
      return Stop_Run(" => Error: the output file " + *name + " could not be put in place: " + ec.message());
    }
  }
  return true;
}

void Discard_Outputs(const Output_Names& names) {
  for (int unit : {Listing_Unit, Int_Unit, Rej_Unit})
    if (runtime::Unit_Is_Open(unit)) runtime::Close_Unit(unit);
  for (const std::string* name : {&names.out, &names.int_file, &names.rej}) {
    std::error_code ec;
    std::filesystem::remove(Temporary_Name(*name), ec);
  }
}

}  // namespace qv::reduction
