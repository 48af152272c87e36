// vigol_hand_off: one control file handed between the editor and the
// refinement program, headless, as a user hands a job from one to the other:
//   vigol_hand_off FILE --zq2k PROGRAM --work DIR [--data DATA] [--toggles]
// FILE's folder (its regular files) is copied twice into DIR, with DATA
// (the data file given to zq2k on its command line, as the example runs
// give it) when it lies elsewhere.
// - The refinement program's reader, the one zq2k runs, reads the first
//    copy or refuses it.
// - The editor's shell on the headless kit is started on the second copy,
//    as `ViGOL FILE` is: a file that the refinement reads it opens and saves
//    (Save, then Exit); one that the refinement refuses it refuses too, with
//    an error box that names the file and the line, and Save greyed.
// - Both copies through the refinement's reader and its code stage: the
//    same values and the same constraints (the parameter numbers may be
//    renamed). zq2k runs each: the same status, the same listing and summary
//    (the dates and times apart) and the same rewritten control file.
// - With --toggles: every refine box of the saved job (each codeword that
//    the saved file carries) is toggled in turn as the dialogs' boxes do it
//    (a refined value's box cleared, a fixed value's ticked), the job saved
//    by the shell's save and run by zq2k: status 0 or 2, never a hole in the
//    matrix, and the count of refined parameters (on the file and in the
//    run) changed by exactly what the toggled codeword gave or took.
// Prints one row "file|read|opened|saved|run|same|toggles", then the reasons
// of a failure; exit status 0 when the row passes, 1 when it fails, 3 for a
// usage error. Programs are started from their argument vectors (no shell).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>
#include <variant>
#include <string>
#include <vector>

#include "editor/editor_codes/tests/two_programs.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/editor_main.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_shell/tests/saved_job_compare.h"
#include "editor/editor_writer/write_control_file.h"
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/line_rules.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/control_file/tests/table_dump.h"
#include "refinement/run/job_files.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

const qv::guikit::Resource_Set& vigol_resources();
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace es = qv::editor_settings;
namespace sh = qv::editor_shell;
using namespace qv;

std::vector<std::string> failures;
void fail(const std::string& why) { failures.push_back(why); }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& s) { return two_programs::lines_of(s); }

// The regular files of `from` (and `data` when given) copied into `to`.
void copy_job(const fs::path& from, const fs::path& data, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
  if (!data.empty() && !fs::exists(to / data.filename())) fs::copy_file(data, to / data.filename());
}

// ---- The refinement program's reading ---------------------------------------

// The job's files as zq2k settles them from `zq2k JOB [DATA]`, without the
// data-file prompt (an empty answer takes the job's code).
bool settle_job_files(const fs::path& pcr, const std::string& data) {
  run::Job_Directory = pcr.parent_path().string() + "/";
  std::optional<std::string_view> second;
  if (!data.empty()) second = data;
  const run::Job_Outcome o = run::Job_From_Arguments(pcr.string(), second);
  if (o == run::Job_Outcome::Refused) return false;
  if (o == run::Job_Outcome::Data_Needed && data.empty()) {
    tables::Run_File_Names.Data_File_Name[1] = tables::Run_File_Names.File_Code().view();
    tables::Run_File_Names.Data_File_Ext[1].blank();
  }
  return true;
}

struct Reading {
  bool read = false;
  std::string message;
};

Reading refinement_read(const fs::path& pcr, const std::string& data) {
  Reading r;
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = 0;
  tables::Reset_Run_Error();
  if (!settle_job_files(pcr, data) || !two_programs::open_on_unit_1(pcr)) {
    r.message = "cannot open " + pcr.string();
    return r;
  }
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  r.read = text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag;
  // A run numbers the codes next: a codeword it refuses refuses the file.
  if (r.read) {
    control_file::Assign_Refinement_Codes();
    r.read = text::FindFMT_Error_Code == 0;
  }
  if (tables::Run_Error_State.Run_Error_Flag) r.message = tables::Run_Error_State.Run_Error_Text.trimmed();
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    r.message += (r.message.empty() ? "" : " / ") + std::string(text::FindFMT_Message_Lines.line(i).trimmed());
  tables::Reset_Run_Error();
  return r;
}

// The refinement's tables of a file with its code stage (split, rebuild,
// split again, as a run sets the codes up): the values without codes, and
// the listing of the codes.
bool refinement_tables(const fs::path& pcr, const std::string& data, control_file::testing::Table_Dump& values,
                       saved_job_compare::Codes& codes) {
  if (!refinement_read(pcr, data).read) return false;
  control_file::Make_Atom_Codewords();
  control_file::Assign_Refinement_Codes();
  if (text::FindFMT_Error_Code != 0) return false;
  values = saved_job_compare::values_only(control_file::testing::dump_tables());
  codes = saved_job_compare::parse(two_programs::refinement_listing());
  return true;
}

// ---- The editor --------------------------------------------------------------

// The shell's load of the job's file by its own stages (the reading with
// the phase symmetry, the Nba signs, the numbering and the codeword
// rebuild), as Load does it.
bool editor_load(const fs::path& pcr, std::string& why) {
  auto& st = es::Editor_Shell_State;
  st.Job_Path = (pcr.parent_path() / pcr.stem()).string();
  em::Job_Controls.File_Code = st.Job_Path;
  em::Editor_Reset_Whole_Job();
  qv::editor_codes::Editor_Code_State = {};
  text::FindFMT_Error_Code = 0;
  text::FindFMT_Message_Lines.count = 0;
  if (!two_programs::open_on_unit_1(pcr)) {
    why = "cannot open " + pcr.string();
    return false;
  }
  if (!qv::editor_reader::Installed_Reader_Services().Set_Phase_Symmetry)
    qv::editor_reader::Install_Reader_Services({{}, editor_codes::Reader_Phase_Symmetry});
  qv::editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (em::Editor_Error_State.Flag || text::FindFMT_Error_Code != 0) {
    why = "the editor refuses " + pcr.string();
    em::Editor_Error_State.Flag = false;
    return false;
  }
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  return editor_codes::Assign_Codes_Stage(why) && editor_codes::Make_Codewords_Stage(why);
}

struct Session {
  bool passed = false;
  std::string report, box;
};

// ViGOL started on `pcr` and played by `script`.
Session vigol(const fs::path& pcr, const fs::path& home, const std::string& script) {
  Session out;
  fs::current_path(pcr.parent_path());
  fs::create_directories(home / ".zqs");
  setenv("HOME", home.c_str(), 1);
  es::Reset_Editor_Shell_State();
  es::Editor_Settings = es::Editor_Settings_Type{};
  {
    guikit_session::test::Harness h(vigol_resources());
    const std::string job = pcr.filename().string();
    const char* argv[] = {"ViGOL", job.c_str()};
    runtime::Set_Command_Arguments(2, argv);
    if (!h.load_script(script)) {
      out.report = h.report();
      return out;
    }
    const int rc = sh::Control_File_Editor_Main();
    out.passed = h.passed() && rc == 0 && h.steps_left() == 0;
    out.report = h.report();
    for (const std::string& l : guikit_session::transcript())
      if (l.rfind("box \"Error Message\"", 0) == 0) out.box += l + "\n";
  }
  return out;
}

// ---- zq2k --------------------------------------------------------------------

struct Run {
  int status = -1;
  std::string out, sum, pcr, messages;  // the listing, summary, rewritten file, standard output and error
};

int spawn(const std::string& exe, const std::vector<std::string>& args, const fs::path& output) {
  std::string program = exe;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1000 - rc;
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid) return -2000;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -3000 - WTERMSIG(ws);
}

std::string zq2k_program;

// The refinement codes of the moment lines ("<-MagPar" and the line of codes
// under it) that are not 0 in `before` and are 0 in `after`, the files' atoms
// taken in order.
int cleared_moment_codes(const std::string& before, const std::string& after) {
  auto codes = [](const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find("<-MagPar") != std::string::npos && std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> row;
        for (double v; words >> v;) row.push_back(v);
        rows.push_back(row);
      }
    return rows;
  };
  const auto a = codes(before), b = codes(after);
  int n = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (std::size_t k = 0; k < std::min(a[i].size(), b[i].size()); ++k)
      if (a[i][k] != 0.0 && b[i][k] == 0.0) ++n;
  return n;
}


Run zq2k(const fs::path& pcr, const std::string& data) {
  const fs::path dir = pcr.parent_path();
  const std::string code = pcr.stem().string();
  std::vector<std::string> args{pcr.string()};
  if (!data.empty()) {
    args.push_back(data);
    args.push_back(code + ".log");
  }
  for (const char* ext : {".out", ".sum", ".log"}) fs::remove(dir / (code + ext));
  Run r;
  r.status = spawn(zq2k_program, args, dir / "zq2k_messages.txt");
  r.out = slurp(dir / (code + ".out"));
  r.sum = slurp(dir / (code + ".sum"));
  r.pcr = slurp(pcr);
  r.messages = slurp(dir / "zq2k_messages.txt") + slurp(dir / (code + ".log"));
  return r;
}

// The first lines where two texts differ, at most a few.
std::string first_differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::ostringstream d;
  int shown = 0;
  for (std::size_t k = 0; k < std::max(a.size(), b.size()) && shown < 4; ++k) {
    const std::string x = k < a.size() ? a[k] : "(none)", y = k < b.size() ? b[k] : "(none)";
    if (x == y) continue;
    d << "    line " << k + 1 << ": \"" << x << "\" / \"" << y << "\"\n";
    ++shown;
  }
  return d.str();
}

// Two rewritten control files alike: equal lines, or lines whose numbers
// differ by less than one unit of their last printed decimal.
bool same_numbers(const std::string& x, const std::string& y) {
  static const std::regex number(R"([-+]?[0-9]*\.?[0-9]+([eEdD][-+]?[0-9]+)?)");
  auto tokens = [](const std::string& s) {
    std::vector<std::string> t;
    std::istringstream in(s);
    for (std::string w; in >> w;) t.push_back(w);
    return t;
  };
  const auto a = tokens(x), b = tokens(y);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (!std::regex_match(a[i], number) || !std::regex_match(b[i], number)) return false;
    const std::size_t dot = a[i].find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(a[i].size() - dot - 1);
    if (std::fabs(std::stod(a[i]) - std::stod(b[i])) > 1.0001 * std::pow(10.0, -decimals)) return false;
  }
  return true;
}

// Two rewritten files read by the refinement to the same values (within a
// part in 10^4, the least any of their formats prints) and the same
// constraints, whatever numbers the runs gave the parameters.
bool same_rewritten_tables(const fs::path& a, const fs::path& b, const std::string& data, std::string& why) {
  control_file::testing::Table_Dump va, vb;
  saved_job_compare::Codes ca, cb;
  if (!refinement_tables(a, data, va, ca) || !refinement_tables(b, data, vb, cb)) return false;
  std::string d;
  for (const auto& [k, x] : va) {
    const auto it = vb.find(k);
    const bool close = it != vb.end() &&
                       (x == it->second || (std::holds_alternative<double>(x) && std::holds_alternative<double>(it->second) &&
                                            std::fabs(std::get<double>(x) - std::get<double>(it->second)) <=
                                                1e-4 * std::max({std::fabs(std::get<double>(x)), std::fabs(std::get<double>(it->second)), 1e-2})));
    if (!close) d += "  " + k + "\n";
  }
  for (const auto& [k, y] : vb)
    if (!va.count(k)) d += "  " + k + "\n";
  d += saved_job_compare::constraint_differences(ca, cb);
  if (!d.empty()) why += "\n" + d;
  return d.empty();
}

bool same_rewritten(const std::string& a, const std::string& b, std::string& why) {
  const auto la = lines_of(a), lb = lines_of(b);
  if (la.size() != lb.size()) {
    why = "the rewritten files have " + std::to_string(la.size()) + " and " + std::to_string(lb.size()) + " lines";
    return false;
  }
  for (std::size_t k = 0; k < la.size(); ++k)
    if (!same_numbers(la[k], lb[k])) {
      why = "rewritten line " + std::to_string(k + 1) + ": \"" + la[k] + "\" / \"" + lb[k] + "\"";
      return false;
    }
  return true;
}

// The set-up's list of the parameters to be varied: "name value" lines in
// the order of their names (the numbers may differ).
std::vector<std::string> varied_list(const std::string& listing) {
  static const std::regex item(R"(Parameter number +[0-9]+ +-> Symbolic Name: +(\S+) +(\S+))");
  std::vector<std::string> v;
  for (const std::string& l : lines_of(listing)) {
    std::smatch m;
    if (std::regex_search(l, m, item)) v.push_back(m[1].str() + " " + m[2].str());
  }
  std::sort(v.begin(), v.end());
  return v;
}

// The results part of a summary, its moments left out.
std::vector<std::string> results_of(const std::string& summary) {
  const std::size_t at = summary.find("RESULTS OF REFINEMENT");
  static const std::regex moment(R"(Date:|Time:|CPU Time|seconds|minutes)");
  std::vector<std::string> v;
  for (const std::string& l : lines_of(at == std::string::npos ? std::string() : summary.substr(at)))
    if (!std::regex_search(l, moment)) v.push_back(l);
  return v;
}

int varied_count(const std::string& listing) {
  static const std::regex varied(R"(Number of Least-Squares parameters varied: *([0-9]+))");
  std::smatch m;
  return std::regex_search(listing, m, varied) ? std::stoi(m[1]) : -1;
}

int file_count(const std::string& pcr) {
  static const std::regex count(R"(\n *(-?[0-9]+) +!Number of refined parameters)");
  std::smatch m;
  return std::regex_search(pcr, m, count) ? std::stoi(m[1]) : -1;
}

// ---- The refine boxes ---------------------------------------------------------

// A codeword cell of the editor's model.
struct Cell {
  enum Kind { Global, Phase, Atom, Vector, Domain } kind;
  int a, b, c;  // (slot, pattern), (phase, slot, pattern), (slot, atom), (vector, component, phase), (set, domain, population)
  float& code() const {
    switch (kind) {
      case Global: return em::Pattern_Tables.Global_Param_Code(a, b);
      case Phase: return em::Phase_Pattern_Tables.Phase_Param_Code(a, b, c);
      case Atom: return em::Atom_Tables.Atom_Param_Code(a, b);
      case Vector: return em::Phase_Tables.Prop_Vector_Code(a, b, c);
      case Domain: break;
    }
    return em::Job_Tables.Magnetic_Domain_Sets(a).Population_Code[b - 1][c - 1];
  }
  std::string name() const {
    const char* k[] = {"global", "phase", "atom", "vector", "domain"};
    return std::string(k[kind]) + "(" + std::to_string(a) + "," + std::to_string(b) +
           (kind == Global || kind == Atom ? "" : "," + std::to_string(c)) + ")";
  }
};

// Every codeword cell of the model, in the five sets.
std::vector<Cell> all_cells() {
  std::vector<Cell> v;
  const int npatt = em::Run_Dimensions.NPATT, nph = em::Job_Controls.Nph;
  for (int n = 1; n <= npatt; ++n)
    for (int k = 1; k <= em::N_Global_Slots; ++k) v.push_back({Cell::Global, k, n, 0});
  int atoms = 0;
  for (int u = 1; u <= nph; ++u) {
    for (int n = 1; n <= npatt; ++n)
      for (int k = 1; k <= em::N_Phase_Slots; ++k) v.push_back({Cell::Phase, u, k, n});
    for (int r = 1; r <= std::min(em::Phase_Tables.Nvk(u), em::Max_Operators); ++r)
      for (int x = 1; x <= 3; ++x) v.push_back({Cell::Vector, r, x, u});
    atoms += std::max(em::Phase_Tables.Nat(u), 0);
  }
  for (int j = 1; j <= std::min(atoms, em::Max_Atoms); ++j)
    for (int k = 1; k <= em::N_Atom_Slots; ++k) v.push_back({Cell::Atom, k, j, 0});
  for (int d = 1; d <= em::N_Domain_Sets; ++d)
    for (int m = 1; m <= std::min(em::Job_Tables.Magnetic_Domain_Sets(d).N_Domains, em::Max_Domains); ++m)
      for (int p = 1; p <= 2; ++p) v.push_back({Cell::Domain, d, m, p});
  return v;
}

std::vector<std::string> composed() {
  editor_writer::Editor_Lines out;
  editor_writer::Editor_Compose_Control_File(out);
  return out.records;
}

// The cells whose codeword the saved file carries: those that change the
// written records when their codeword changes.
std::vector<Cell> shown_cells() {
  std::vector<Cell> shown;
  const std::vector<std::string> base = composed();
  for (const Cell& c : all_cells()) {
    float& code = c.code();
    const float kept = code;
    code = kept == 0.0f ? 1.0f : 0.0f;
    if (composed() != base) shown.push_back(c);
    code = kept;
  }
  return shown;
}

// The parameter number a codeword carries, 0 for none.
int number_of(float code) { return static_cast<int>(std::fabs(code) / 10.0f); }

// The refined parameters that the model's codewords give a reader of the
// saved file, counted apart from the editor's numbering: the cell codewords
// as the readers take them (none for integrated intensities, else tied by
// the phase's Laue class), then one parameter for every number in use and
// one for every value flagged without a number.
int parameters_read(const std::vector<Cell>& cells) {
  std::map<const float*, float> code;
  for (const Cell& c : cells) code[&c.code()] = c.code();
  for (int u = 1; u <= em::Job_Controls.Nph; ++u)
    for (int n = 1; n <= em::Run_Dimensions.NPATT; ++n) {
      std::array<float, 6> cell{}, six{};
      for (int k = 0; k < 6; ++k) {
        cell[static_cast<std::size_t>(k)] = em::Phase_Pattern_Tables.Cell_Params(u, k + 1, n);
        six[static_cast<std::size_t>(k)] = code[&em::Phase_Pattern_Tables.Phase_Param_Code(u, 6 + k, n)];
      }
      if (pcr_rules::Integrated_Case(em::Phase_Pattern_Tables.Irf(u, n), em::Job_Controls.Cry))
        six.fill(0.0f);
      else
        pcr_rules::Tie_Cell_Codes_For_Save(em::Phase_Tables.Laue(u), em::Phase_Space_Group(u).Setting_Choice.view(), cell,
                                           six);
      for (int k = 0; k < 6; ++k) code[&em::Phase_Pattern_Tables.Phase_Param_Code(u, 6 + k, n)] = six[static_cast<std::size_t>(k)];
    }
  std::set<int> numbers;
  int flagged = 0;
  for (const auto& [where, c] : code) {
    if (const int n = number_of(c); n != 0)
      numbers.insert(n);
    else if (std::fabs(c) > 0.001f)
      ++flagged;
  }
  return static_cast<int>(numbers.size()) + flagged;
}

struct Toggle_Result {
  int runs = 0, failed = 0, refused = 0;
};

// Each box of the saved job toggled, saved and run.
Toggle_Result toggle_boxes(const fs::path& saved, const std::string& data, const fs::path& work) {
  Toggle_Result t;
  std::string why;
  if (!editor_load(saved, why)) {
    fail("toggles: " + why);
    ++t.failed;
    return t;
  }
  // A job numbered by hand keeps the editor's numbers in the run; with Aut
  // the refinement numbers the codes itself (and counts what its VARY
  // commands add), and a search (Cry 2, 3) varies what its limits give.
  const bool by_hand = !em::Job_Controls.Aut;
  const bool counted = by_hand && em::Job_Controls.Cry < 2;
  const int base_file = file_count(slurp(saved));
  const std::vector<Cell> boxes = shown_cells();
  // What a reader counts in the saved job, and after each toggle.
  const std::vector<Cell> cells = all_cells();
  const int read_before = parameters_read(cells);
  std::vector<std::tuple<Cell, float, int>> plan;
  for (const Cell& c : boxes) {
    const float was = c.code();
    c.code() = std::fabs(was) < 0.001f ? 1.0f : 0.0f;
    plan.push_back({c, was, parameters_read(cells) - read_before});
    c.code() = was;
  }
  const fs::path dir = work / "toggled";
  for (const auto& [cell, was, expected] : plan) {
    copy_job(saved.parent_path(), {}, dir);
    const fs::path pcr = dir / saved.filename();
    if (!editor_load(pcr, why)) {
      fail("toggles: " + why);
      ++t.failed;
      continue;
    }
    // The box's rule: a cleared box gives 0; a ticked one 1 to a codeword
    // below 0.001 in size.
    const bool ticked = std::fabs(was) < 0.001f;
    cell.code() = ticked ? 1.0f : 0.0f;
    if (!sh::Write_Prepared_Control_File(pcr.string(), why)) {
      fail("toggle " + cell.name() + ": the save fails: " + why);
      ++t.failed;
      continue;
    }
    const std::string saved_text = slurp(pcr);
    const int in_file = file_count(saved_text);
    const Run r = zq2k(pcr, data);
    ++t.runs;
    std::string wrong;
    // zq2k's own checks of what may be refined (a preferred orientation of
    // zero, asymmetry beyond its limit) refuse some boxes by name.
    const bool usage = r.status == 1 && r.messages.find("usage invalid") != std::string::npos;
    if (usage) ++t.refused;
    if (r.status != 0 && r.status != 2 && !usage) wrong += " status " + std::to_string(r.status);
    if (r.out.find("Hole in the matrix") != std::string::npos || r.messages.find("Hole in the matrix") != std::string::npos)
      wrong += " a hole in the matrix";
    const int varied = varied_count(r.out);
    // A moment component the magnetic group forbids is cleared by zq2k's
    // set-up (with a warning): a refined one is one parameter fewer than the
    // file counts, and the control file zq2k writes back has its code 0.
    const int cleared = cleared_moment_codes(saved_text, r.pcr);
    if (counted && base_file > 0 && varied >= 0 && varied + cleared != in_file)
      wrong += " the run varies " + std::to_string(varied) + " parameters, the file counts " + std::to_string(in_file);
    if (base_file > 0) {
      // What the box gave or took, as a reader counts it. With Aut the
      // editor's phase symmetry may also tie the value away.
      const int delta = in_file - base_file;
      // With Aut the phase symmetry may also tie a value away: a tick may
      // give nothing, a cleared box may take one more.
      const bool fits = by_hand ? delta == expected
                                : (delta == expected || delta == 0 || (!ticked && delta == expected - 1));
      if (!fits)
        wrong += " the count goes from " + std::to_string(base_file) + " to " + std::to_string(in_file) +
                 " (expected a change of " + std::to_string(expected) + ")";
    }
    if (!wrong.empty()) {
      // The run's last words, and its folder kept for a look.
      std::string said;
      for (const std::string& l : lines_of(r.messages))
        if (l.find("=>") != std::string::npos && l.find("Time") == std::string::npos) said = l;
      fail("toggle " + cell.name() + (ticked ? " ticked:" : " cleared:") + wrong + (said.empty() ? "" : " (" + said + ")"));
      ++t.failed;
      const fs::path kept = work / ("failed_" + std::to_string(t.runs));
      fs::remove_all(kept);
      fs::rename(dir, kept);
    }
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: vigol_hand_off FILE --zq2k PROGRAM --work DIR [--data DATA] [--toggles]\n";
    return 3;
  }
  const fs::path file = fs::absolute(argv[1]);
  fs::path work, data;
  bool toggles = false;
  for (int k = 2; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--zq2k" && k + 1 < argc)
      zq2k_program = fs::absolute(argv[++k]).string();
    else if (a == "--work" && k + 1 < argc)
      work = fs::absolute(argv[++k]);
    else if (a == "--data" && k + 1 < argc)
      data = fs::absolute(argv[++k]);
    else if (a == "--toggles")
      toggles = true;
    else {
      std::cerr << "vigol_hand_off: unknown argument " << a << "\n";
      return 3;
    }
  }
  if (zq2k_program.empty() || work.empty() || !fs::is_regular_file(file)) {
    std::cerr << "vigol_hand_off: FILE, --zq2k and --work are needed\n";
    return 3;
  }
  const std::string data_name = data.empty() ? std::string() : data.filename().string();
  copy_job(file.parent_path(), data, work / "given");
  copy_job(file.parent_path(), data, work / "saved");
  const fs::path given = work / "given" / file.filename(), saved = work / "saved" / file.filename();

  // The refinement's verdict.
  const Reading verdict = refinement_read(given, data_name);
  // The editor.
  const std::string script = verdict.read ? "command 40008\ncommand 40005\n"
                                          : "expect-box \"Error Message\"\nanswer-box ok\nexpect-menu 40008 greyed\n"
                                            "command 40005\n";
  const std::string before = slurp(saved);
  const Session s = vigol(saved, work / "home", script);
  bool opened = verdict.read && s.passed;
  bool saved_ok = false;
  if (!s.passed)
    fail(verdict.read ? "the editor does not open and save a file that the refinement reads:\n" + s.report
                      : "the editor does not refuse a file that the refinement refuses (" + verdict.message + "):\n" +
                            s.report);
  if (!verdict.read && s.passed) {
    // The refusal names the file and the line.
    static const std::regex line_number(R"([Ll]ine[ :]*[0-9]+)");
    if (s.box.find(file.filename().string()) == std::string::npos || !std::regex_search(s.box, line_number))
      fail("the editor's refusal names no file or no line: " + s.box);
    if (slurp(saved) != before) fail("the refused file was written");
  }
  if (opened) {
    saved_ok = es::Editor_Shell_State.Saved_Since_Load;
    if (!saved_ok) fail("the editor did not save the job");
  }

  // The two copies through the refinement.
  std::string run_text = "-", same_text = "-";
  Run given_run, saved_run;
  if (opened && saved_ok) {
    control_file::testing::Table_Dump gv, sv;
    saved_job_compare::Codes gc, sc;
    const bool a = refinement_tables(given, data_name, gv, gc);
    const bool b = refinement_tables(saved, data_name, sv, sc);
    if (a != b) fail(std::string("the refinement's code stage ") + (a ? "refuses the saved file" : "refuses the given file"));
    if (a && b) {
      // A save writes Pcr 1 (Save overwrites the job's own file).
      if (gv.count("Pcr") && sv.count("Pcr") && std::get<long>(sv.at("Pcr")) == 1) gv["Pcr"] = sv.at("Pcr");
      const std::string dv = control_file::testing::differences(gv, sv);
      if (!dv.empty()) fail("the refinement reads other values from the saved file:\n" + dv);
      const std::string dc = saved_job_compare::constraint_differences(gc, sc);
      if (!dc.empty()) fail("the refinement reads other constraints from the saved file:\n" + dc);
    }
    const std::string given_text = slurp(given);
    given_run = zq2k(given, data_name);
    saved_run = zq2k(saved, data_name);
    run_text = std::to_string(saved_run.status);
    bool same = given_run.status == saved_run.status;
    if (given_run.status < 0 || saved_run.status < 0) {
      same = false;
      fail("zq2k (" + zq2k_program + ") was not started or did not end by itself (status " +
           std::to_string(saved_run.status) + ")");
    }
    if (!same)
      fail("zq2k ends with status " + std::to_string(given_run.status) + " on the given file and " +
           std::to_string(saved_run.status) + " on the saved one:\n" + saved_run.messages);
    if (same && (given_run.status == 0 || given_run.status == 2)) {
      // The set-up's list of the parameters varied, by name and start.
      if (varied_list(given_run.out) != varied_list(saved_run.out)) {
        same = false;
        fail("the runs vary other parameters:\n" + first_differences(varied_list(given_run.out), varied_list(saved_run.out)));
      }
      // The results in the summary, to the last digit printed.
      const auto rx = results_of(given_run.sum), ry = results_of(saved_run.sum);
      if (rx.size() != ry.size() || !std::equal(rx.begin(), rx.end(), ry.begin(), same_numbers)) {
        same = false;
        fail("the runs' summaries differ:\n" + first_differences(rx, ry));
      }
      // The rewritten files (a job whose Pcr is not 1 is not rewritten, the
      // saved one always is).
      std::string why;
      if (given_run.status == 0 && given_run.pcr != given_text &&
          !same_rewritten(given_run.pcr, saved_run.pcr, why) && !same_rewritten_tables(given, saved, data_name, why)) {
        same = false;
        fail("the runs' rewritten control files differ: " + why);
      }
    }
    same_text = same ? "yes" : "no";
  }

  // The refine boxes.
  std::string toggle_text = "-";
  if (toggles && opened && saved_ok && (saved_run.status == 0 || saved_run.status == 2)) {
    // The saved job as the editor saved it, before zq2k rewrote it.
    copy_job(file.parent_path(), data, work / "boxes");
    const fs::path boxes = work / "boxes" / file.filename();
    std::string why;
    if (!editor_load(boxes, why) || !sh::Write_Prepared_Control_File(boxes.string(), why)) {
      fail("the job for the boxes: " + why);
    } else {
      const Toggle_Result t = toggle_boxes(boxes, data_name, work);
      toggle_text = std::to_string(t.runs - t.failed - t.refused) + " run" +
                    (t.refused ? ", " + std::to_string(t.refused) + " refused by zq2k's usage checks" : "") + " of " +
                    std::to_string(t.runs);
    }
  }

  const std::string verdict_text = verdict.read ? "read" : "refused";
  std::cout << file.string() << "|" << verdict_text << "|"
            << (verdict.read ? (opened ? "opened" : "refused") : (s.passed ? "refused" : "opened")) << "|"
            << (saved_ok ? "saved" : "-") << "|" << run_text << "|" << same_text << "|" << toggle_text << "\n";
  for (const std::string& f : failures) std::cout << "  " << f << "\n";
  if (!verdict.read) std::cout << "  (refused: " << verdict.message << ")\n";
  // A row that passes leaves no scratch behind.
  fs::current_path(work.parent_path());
  if (failures.empty()) fs::remove_all(work);
  return failures.empty() ? 0 : 1;
}
