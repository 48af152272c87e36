// The run set-up: the job the control-file reader put into the run tables
// turned into a runnable job, in sixteen stages, with the long listing of
// the conditions of the run on the output (.out, unit 7) and summary (.sum,
// unit 8) listings.
// Uses: the run tables, the run services, the observed data, the chemical
// tables, FindFMT's error store, the stage entry points of this folder.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qv::setup {

// Turns the tables read into a runnable job. Three ways out: the final code
// assignment returns after a code error with a positive FindFMT_Error_Code
// (the run driver then lists the stored lines and stops); the check of
// calculated patterns returns after " => End of preliminary calculations !"
// when some pattern has |Job| > 1; the refinement checks are the normal end. Every other failure stops the program in the stage.
void Setup_Run();

// A test hook: called with the name of every stage and entry point as it
// starts ("stage observed data", "Read_Pattern_Data(2)"); empty by default.
void Set_Stage_Trace(std::function<void(std::string_view)> trace);

namespace detail {
void Trace(const std::string& what);
}  // namespace detail

}  // namespace qv::setup
