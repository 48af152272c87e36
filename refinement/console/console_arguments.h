// The command line of the console refinement program:
//   zq2k CODE[.pcr] [DATA] [lprompt|LOGFILE]
//   zq2k seq|cyc ITEMS...        (the first three letters in any case)
//   zq2k                         (the code is asked for)
// Uses: the free-format text basics.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::console {

// The exit statuses of the program.
inline constexpr int Status_Done = 0;          // the run reached its final output
inline constexpr int Status_Stopped = 1;       // a fatal stop box ended it
inline constexpr int Status_Diverged = 2;      // the cycles diverged or the matrix was singular
inline constexpr int Status_Not_Saved = 3;     // the refined values could not be saved
inline constexpr int Status_Command_Line = 4;  // unusable command line, refused log name, end of input
inline constexpr int Status_Not_Written = 5;   // an output file could not be written completely
inline constexpr int Status_Job_Busy = 6;      // another run holds the job's lock

enum class Command_Kind {
  Job,     // one run of the job named by `job`
  Series,  // a sequential series: `series` holds the items after the word
  Prompt,  // no arguments: the code is asked for
  Usage,   // unusable: `error` says why
};

struct Console_Command {
  Command_Kind kind = Command_Kind::Usage;
  std::string job;                  // the first argument as given
  std::optional<std::string> data;  // the second argument
  std::optional<std::string> log;   // a third argument other than "lprompt"
  std::string series;               // the series items joined by single blanks
  std::string error;
};

// The program's usage text (several lines).
std::string Usage_Text();

// Sorts the arguments (without the program name) into a command.
Console_Command Parse_Command_Line(const std::vector<std::string>& args);

// The job's code from the first argument: the quotes removed, trailing blanks
// cut, the directory part kept, ".pcr" in the spellings pcr, PCR, Pcr and PCr
// cut off. Blank when the argument names no file: empty, a directory, or only
// an extension (".pcr").
std::string Job_Code_Path(std::string_view first);

// Why `log` may not be the log file of the job (`first`, `data`), or nothing:
// a log name must not be one of the job's own files (code + .pcr, .out, .sum,
// .prf, or the data file named, ".dat" when it has no extension). Names
// are compared as absolute paths from the current directory, where a data
// name is taken in the job's directory.
std::optional<std::string> Refused_Log_Name(std::string_view log, std::string_view first,
                                            const std::optional<std::string>& data);

// The log name as an absolute path from the current directory, so that it
// names the same file after the job's directory becomes current.
std::string Absolute_Log_Path(std::string_view log);

}  // namespace qv::console
