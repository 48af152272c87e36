// A job as the editor handles it from load to save, with its real stages:
// the editor's reader with the phase symmetry, the code numbering and the
// codeword rebuild after the load; the phase symmetry, the numbering and
// the writer on save (the shell's order). And the refinement's pcr_tool
// reading a file back into its tables (`pcr_tool dump`, one JSON item a
// line), its standard output taken through a file.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/os/process.h"
#include "platform/runtime/units.h"

namespace saved_job {

namespace fs = std::filesystem;
namespace em = qv::editor_model;

// The messages of a failed stage.
inline std::string stored_lines() {
  std::string s;
  for (int i = 1; i <= qv::text::FindFMT_Message_Lines.count; ++i)
    s += std::string(qv::text::FindFMT_Message_Lines.line(i).trimmed()) + "\n";
  return s;
}

// The shell's load of `pcr` (its path without ".pcr" the job).
inline bool load(const fs::path& pcr, std::string& why) {
  em::Job_Controls.File_Code = (pcr.parent_path() / pcr.stem()).string();
  qv::editor_reader::Read_Head_Only = false;
  qv::editor_reader::Install_Reader_Services({[](int) {}, qv::editor_codes::Reader_Phase_Symmetry});
  qv::runtime::Open_Options opt;
  opt.status = qv::runtime::File_Status::Old;
  opt.action = qv::runtime::File_Action::Read;
  if (qv::runtime::Open_Unit(1, pcr.string(), opt) != qv::runtime::Io_Ok) {
    why = "cannot open " + pcr.string();
    return false;
  }
  em::Editor_Reset_Job_Data();
  qv::editor_codes::Editor_Code_State = {};
  qv::text::FindFMT_Error_Code = 0;
  qv::text::FindFMT_Message_Lines.count = 0;
  qv::editor_reader::Editor_Read_Control_File();
  qv::runtime::Close_Unit(1);
  if (em::Editor_Error_State.Flag || qv::text::FindFMT_Error_Code != 0) {
    why = std::string(em::Editor_Error_State.Message.trimmed()) + stored_lines();
    return false;
  }
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  if (!qv::editor_codes::Assign_Codes_Stage(why) || !qv::editor_codes::Make_Codewords_Stage(why)) return false;
  qv::editor_code_cells::Note_Codewords_Changed();
  return true;
}

// The shell's save as `pcr`.
inline bool save(const fs::path& pcr, std::string& why) {
  em::Job_Controls.Pcr = 1;
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = std::abs(em::Pattern_Tables.Nba(p));
  for (int k = 1; k <= std::min(em::Job_Controls.Nph, em::Max_Phases); ++k)
    if (em::Phase_Tables.Nvk_Negative(k).trimmed() == "Y") em::Phase_Tables.Nvk(k) /= 2;
  bool ok = qv::editor_codes::Phase_Symmetry_Stage(false, why);
  if (ok) qv::editor_writer::Editor_Clear_Unwritten_Codewords();
  ok = ok && qv::editor_codes::Save_Codes_Stage(why) && qv::editor_writer::Editor_Write_Control_File(pcr.string(), why);
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  qv::editor_code_cells::Note_Codewords_Changed();
  return ok;
}

// Runs `argv` with its standard output into `out`; the exit status, or -1.
inline int run_to_file(const std::vector<std::string>& argv, const fs::path& out, const fs::path& dir) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (saved < 0 || fd < 0) return -1;
  ::dup2(fd, 1);
  ::close(fd);
  qv::os::Run_Options o;
  o.flags = qv::os::Run_Wait | qv::os::Run_Kill_On_Timeout;
  o.timeout_seconds = 600;
  o.working_directory = dir.string();
  const auto r = qv::os::run(argv, o);
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  return r.outcome == qv::os::Run_Outcome::Exited ? r.exit_status : -1;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The refinement's tables of `pcr`: key -> value, one item of the JSON a
// line ("key": value).
using Dump = std::map<std::string, std::string>;
inline Dump dump(const fs::path& pcr, const char* pcr_tool) {
  const fs::path out = pcr.string() + ".dump";
  Dump d;
  if (run_to_file({pcr_tool, "dump", pcr.string()}, out, pcr.parent_path()) != 0) {
    d["<failed>"] = slurp(out);
    return d;
  }
  std::istringstream in(slurp(out));
  for (std::string line; std::getline(in, line);) {
    const std::size_t q1 = line.find('"');
    const std::size_t q2 = q1 == std::string::npos ? q1 : line.find("\": ", q1 + 1);
    if (q2 == std::string::npos) continue;
    std::string value = line.substr(q2 + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    d[line.substr(q1 + 1, q2 - q1 - 1)] = value;
  }
  return d;
}

// True for the keys of a dump that hold codewords ("...c4", "...code98",
// "...gcode3").
inline bool code_key(const std::string& k) {
  std::string last = k.substr(k.rfind('.') == std::string::npos ? 0 : k.rfind('.') + 1);
  while (!last.empty() && last.back() >= '0' && last.back() <= '9') last.pop_back();
  return last == "c" || last == "code" || last == "gcode";
}

// The codewords of a dump as the constraints they give: each replaced by its
// multiplier and the first key (in key order) whose codeword carries the
// same parameter number, so that numbers closed up or renamed compare equal.
inline Dump codes_as_constraints(Dump d) {
  std::map<long, std::string> first;
  for (auto& [k, v] : d) {
    if (!code_key(k)) continue;
    char* end = nullptr;
    const double c = std::strtod(v.c_str(), &end);
    if (end == v.c_str()) continue;
    const long n = static_cast<long>(std::fabs(c) / 10.0);
    const double m = (std::fabs(c) - 10.0 * static_cast<double>(n)) * (c < 0 ? -1.0 : 1.0);
    std::ostringstream t;
    t.precision(4);
    t << std::fixed << m;
    if (n != 0) t << " with " << first.emplace(n, k).first->second;
    v = t.str();
  }
  return d;
}

// "key: a -> b" for every key whose values differ (or that one side lacks).
inline std::vector<std::string> differences(const Dump& a, const Dump& b) {
  std::vector<std::string> v;
  for (const auto& [k, x] : a) {
    const auto it = b.find(k);
    if (it == b.end()) v.push_back(k + ": " + x + " -> (none)");
    else if (it->second != x) v.push_back(k + ": " + x + " -> " + it->second);
  }
  for (const auto& [k, y] : b)
    if (a.count(k) == 0) v.push_back(k + ": (none) -> " + y);
  return v;
}

}  // namespace saved_job
