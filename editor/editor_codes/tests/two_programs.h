// Reading one control file with each program's reader (each runs its own
// phase symmetry) and numbering it with each program's code stage, and the
// split codes of the refinement's tables listed as the editor's listing
// lists its own. For the tests that compare the two programs.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_codes/tests/code_listing.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace two_programs {

namespace fs = std::filesystem;
using namespace qv;


// Both readers take the control file from unit 1, so it is opened there first, for reading only
// and as an existing file. False means the open failed and the caller must not go on to read.
bool open_on_unit_1(const fs::path& pcr) {
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  return runtime::Open_Unit(1, pcr.string(), opt) == runtime::Io_Ok;
}

// The refinement's listing, in the layout of its pcr_tool.
inline std::string refinement_listing() {
  using runtime::Format_Text;
  // The comparison test matches whole lines as a set, so the wording and field widths of a line
  // must equal those of the editor's listing, while the order of the lines does not matter to it.
  std::string out;
  // A slot with neither a number nor a multiplier prints nothing. Number 12 with multiplier 0.5
  // ends in "  n   12  m   0.50000"; number 0 with a nonzero multiplier is still listed.
  auto slot = [&](const std::string& where, int n, float m) {
    if (n != 0 || m != 0.0f) out += where + Format_Text("(a,i5,a,f10.5)", {"  n", n, "  m", m}) + "\n";
  };
  const auto& jc = tables::Job_Controls;
  const int npatt = tables::Run_Dimensions.NPATT;
  // The atoms of all phases lie one after another in one table, so this index runs on across
  // phases: with 3 atoms in phase 1, the first atom of phase 2 is atom 4.
  int atom = 0;
  for (int u = 1; u <= jc.Nph; ++u) {
    auto& ph = tables::Phase_Tables(u);
    for (int j = 1; j <= ph.Nat && atom < tables::Max_Atoms; ++j) {
      auto& a = tables::Atom_Tables(++atom);
      for (int k = 1; k <= tables::N_Atom_Slots; ++k)
        slot(Format_Text("(a,i4,1x,a6,a,i3)", {"atom", atom, a.Label.view(), " slot", k}),
             a.Number[static_cast<std::size_t>(k)], a.Code[static_cast<std::size_t>(k)]);
    }
    auto& pl = tables::Phase_Line_Tables(u);
    for (int r = 1; r <= std::min(ph.Nvk, tables::Max_Vectors_Per_Phase); ++r)
      for (int x = 0; x < 3; ++x)
        slot(Format_Text("(a,i3,a,i4,a,i2)", {"phase", u, " vector", r, " component", x + 1}),
             pl.Vk_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)],
             pl.Vk_Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]);
    // A phase whose index is outside this range has no domain set to list.
    if (ph.Domain_Set_Index >= 1 && ph.Domain_Set_Index <= tables::N_Domain_Sets) {
      auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
      for (int d = 1; d <= std::min(set.nd, tables::Max_Domains); ++d)
        for (int p = 0; p < 2; ++p)
          slot(Format_Text("(a,i3,a,i3,a,i2)", {"phase", u, " domain", d, " population", p + 1}),
               set.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)],
               set.Population_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)]);
    }
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int u = 1; u <= jc.Nph; ++u)
      for (int k = 1; k <= tables::N_Phase_Slots; ++k)
        slot(Format_Text("(a,i3,a,i3,a,i5)", {"phase", u, " pattern", n, " slot", k}),
             tables::Phase_Parameters.Number(u, k, n), tables::Phase_Parameters.Code(u, k, n));
    for (int k = 1; k <= tables::N_Global_Slots; ++k)
      slot(Format_Text("(a,i3,a,i4)", {"global pattern", n, " slot", k}), tables::Global_Parameters.Number(k, n),
           tables::Global_Parameters.Code(k, n));
  }
  out += Format_Text("(a,i6)", {"Maximum_Lcode", jc.Maximum_Lcode}) + "\n";
  out += Format_Text("(a,i6)", {"Number_Of_Refined_Parameters", jc.Number_Of_Refined_Parameters}) + "\n";
  return out;
}

// When `read` is false the other fields keep their defaults. A nonzero `code` means a refused
// numbering; the listing is still taken then.
struct Outcome {
  bool read = false;
  int code = 0;
  std::string listing;
  std::vector<std::string> lines;  // the error lines of a refused numbering
};

// The FindFMT message lines are shared by both programs, so they are copied out before the next
// run can replace them. They are counted from 1.
inline std::vector<std::string> message_lines() {
  std::vector<std::string> v;
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    v.emplace_back(text::FindFMT_Message_Lines.line(i).trimmed());
  return v;
}

inline Outcome with_refinement(const fs::path& pcr) {
  tables::Run_File_Names.File_Code() = pcr.stem().string();
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = false;
  // While the control file is read the IRF reader is one that does nothing; it is cleared again
  // after the read.
  control_file::Set_IRF_Reader([](int) {});
  Outcome o;
  if (!open_on_unit_1(pcr)) return o;
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  control_file::Set_IRF_Reader({});
  // Taken before Reset_Run_Error clears the flag. Either an error code or a raised flag counts as
  // a refusal.
  o.read = text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag;
  tables::Reset_Run_Error();
  if (!o.read) return o;
  control_file::Assign_Refinement_Codes();
  // This code was zero after the read, or the function would have returned, so a nonzero value
  // here comes from the numbering.
  o.code = text::FindFMT_Error_Code;
  if (o.code) o.lines = message_lines();
  o.listing = refinement_listing();
  return o;
}

inline Outcome with_editor(const fs::path& pcr) {
  namespace em = editor_model;
  em::Job_Controls.File_Code = pcr.stem().string();
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  Outcome o;
  if (!open_on_unit_1(pcr)) return o;
  // The model and the code state are both cleared before the read, so that nothing of the previous
  // control file enters the numbers of this one.
  em::Editor_Reset_Job_Data();
  editor_codes::Editor_Code_State = {};
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  editor_reader::Install_Reader_Services({});
  o.read = text::FindFMT_Error_Code == 0 && !em::Editor_Error_State.Flag;
  // Lowered once its value is recorded, so that a refused file does not make the next one look
  // refused.
  em::Editor_Error_State.Flag = false;
  if (!o.read) return o;
  editor_codes::Editor_Assign_Refinement_Codes();
  o.code = text::FindFMT_Error_Code;
  if (o.code) o.lines = message_lines();
  o.listing = editor_codes_test::editor_code_listing();
  return o;
}

inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// file name <TAB> "editor:" or "refinement:" and the line only that program
// lists <TAB> why, from a committed list of this folder.
inline std::set<std::string> allowed(const std::string& list) {
  // A list that cannot be opened gives an empty set, and then no difference is allowed.
  std::set<std::string> keys;
  std::ifstream in(fs::path(QV_SOURCE_DIR) / list);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    const std::size_t t1 = l.find('\t');
    const std::size_t t2 = l.find('\t', t1 + 1);
    // The key is the text before the second tab: file name, tab, program and listed line, just as
    // the test builds it for a difference. The reason is dropped. Without a second tab `t2` is
    // npos and the whole line becomes the key.
    keys.insert(l.substr(0, t2));
  }
  return keys;
}

inline std::vector<fs::path> control_files() {
  std::vector<fs::path> files;
  const fs::path src(QV_SOURCE_DIR);
  for (const fs::path& dir : {src / "refinement/control_file/tests/data", src / "editor/editor_codes/tests/data"})
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".pcr") files.push_back(e.path());
  files.push_back(src / "examples/rutile/rutile.pcr");
  files.push_back(src / "examples/rutile/data/aniso/rutile_aniso.pcr");
  // Directory iteration has no fixed order; sorting makes each run take the files in the same
  // order.
  std::sort(files.begin(), files.end());
  return files;
}

// Runs `each` on a scratch copy of every control file (its directory
// copied beside it), in the scratch directory. Tests that may run at the
// same time in one directory give their own `prefix`.
inline void for_each_scratch_copy(const std::function<void(const fs::path& copy, const std::string& name)>& each,
                                  const std::string& prefix = "two_programs_") {
  const fs::path home = fs::current_path();
  for (const fs::path& pcr : control_files()) {
    const fs::path scratch = home / (prefix + pcr.stem().string());
    // A folder left by a run that broke off is removed first, because copy_file fails when its
    // target exists.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // Only regular files directly beside the control file are copied, not its subdirectories.
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), scratch / e.path().filename());
    fs::current_path(scratch);
    each(scratch / pcr.filename(), pcr.filename().string());
    // The working directory is put back before the scratch folder is removed, so the folder is no
    // longer in use when it goes.
    fs::current_path(home);
    fs::remove_all(scratch);
  }
}

}  // namespace two_programs
