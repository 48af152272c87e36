// The programs the editor starts, always by argument vector through the
// kit's command runner, never through a shell: the refinement program on the
// job (waited for, in the job's directory, then "Re-load PCR File?"), the
// outside text editor (waited for), the representation-analysis front end,
// the Fourier-map program and the user tools (not waited for); the job's
// files shown, the model shown as it would be saved, and printing.
// Uses: the kit's runner, choosers, child windows and text printing, the
// shell state and settings, the model.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

namespace qv::editor_shell {

// The refinement program on the job, waited for; then the question
// "Re-load PCR File?" (titled Run_Question_Title) under the run's outcome.
void Run_Refinement_On_Job();
inline constexpr const char* Run_Question_Title = "Quorvane Program";
// What a run came to, for that question: "<run> ended with status N: <what
// the status means>", the final Chi2 of each pattern from the run's last
// " => R-Factors:" lines, and for a failed run its last line of errors (or
// of output); a run that did not start, its reason.
std::string Refinement_Run_Outcome(std::string_view run, const os::Run_Result& r, std::string_view output,
                                   std::string_view errors);
// The first file (in name order) matching Job_Path + "*." + ext, shown in the
// outside editor or in the kit's text window.
void View_Job_File(std::string_view ext);
// The model written by the write preparation into a file of its own (named
// Unsaved.pcr, in a new private directory), shown, and removed.
void View_Unsaved_Control_File();
void Print_Text_File();
// Starts a program without waiting; one that cannot be started gets an error
// box naming it.
void Start_Program(const std::vector<std::string>& argv);
// The same for a program of the suite, by its name, found beside this
// program, in QUORVANE or on PATH; one that is in none of them gets the box
// naming it and the places looked in.
void Start_Suite_Program(std::string_view name);
// A tool's command line split into words: blanks separate them, a
// double-quoted part is one word (its quotes removed).
std::vector<std::string> Command_Words(std::string_view line);

}  // namespace qv::editor_shell
