/*
 * Sends text to numbered units and carries the three output files from opening to commit or
 * discard. Lines pass through put_line or put_formatted, which drop output for a unit that is not
 * open, so callers need no test of their own. Failures go through Stop_Run, which both shows and
 * stores the message. Open_Outputs must succeed before Commit_Outputs puts the files in place;
 * Discard_Outputs is the way out for a run that fails between the two.
 */
#include "reduction/reduction_io.h"

#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_data.h"

namespace qv::reduction {

void put_line(int unit, std::string_view text) {
  // The console is exempt from the open test, so its messages are written whatever Unit_Is_Open
  // says of unit 6.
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

bool Open_Outputs(const Output_Names& names) {
  const struct {
    int unit;
    const std::string* name;
    const char* tag;
  } files[] = {{Listing_Unit, &names.out, " (3)File (replace): "},
               {Int_Unit, &names.int_file, " (4)File (replace): "},
               {Rej_Unit, &names.rej, " (5)File (replace): "}};
  for (const auto& f : files) {
    const int status = runtime::Open_Replacing_Unit(f.unit, *f.name);
    if (status != runtime::Io_Ok) {
      // Units opened earlier in this loop are dropped first, so a failure on the third file leaves
      // none of the three connected and the caller has nothing to discard.
      Discard_Outputs(names);
      runtime::Write_Record(0, " => Error writing file " + *f.name + ": " +
                                   (status == runtime::Io_Read_Only_File ? "the file is read-only, it is left as it was"
                                                                         : "it cannot be created"));
      runtime::Flush_Unit(0);
      return Stop_Run(runtime::Format_Text("(a,i5,a,a)", {" ==> Error:", status, f.tag, *f.name}));
    }
  }
  return true;
}

bool Commit_Outputs(const Output_Names& names) {
  const struct {
    int unit;
    const std::string* name;
  } files[] = {{Listing_Unit, &names.out}, {Int_Unit, &names.int_file}, {Rej_Unit, &names.rej}};
  std::string failed;
  for (const auto& f : files) {
    // A failed close does not end the loop: the remaining units must still be closed, and the
    // final message names all the files that failed, separated by commas.
    if (runtime::Close_Unit(f.unit) == runtime::Io_Ok) continue;
    runtime::Write_Record(0, " => Error writing file " + *f.name +
                                 ": it could not be written whole, an earlier file of that name is kept");
    runtime::Flush_Unit(0);
    failed += (failed.empty() ? "" : ", ") + *f.name;
  }
  if (failed.empty()) return true;
  return Stop_Run(" => Error: the output files " + failed + " could not be written whole (earlier files kept)");
}

void Discard_Outputs(const Output_Names& names) {
  (void)names;
  // The open test lets this run after a partial opening, when some of the units were never
  // connected.
  for (int unit : {Listing_Unit, Int_Unit, Rej_Unit})
    if (runtime::Unit_Is_Open(unit)) runtime::Close_Unit(unit, true);
}

}  // namespace qv::reduction
