/*
 * Turns the job held in the editor's model into the records of a control file, and puts those
 * records on disk. Composing comes first and touches only memory: it checks the extents, rebuilds
 * the codewords if they are split, settles the layout, then lets the block writers append to one
 * Editor_Lines. Writing is a separate step, reached only when composing set no refusal. Composing
 * also changes the shared model (layout flag, Aut, refined count, Nba signs), so code that
 * composes just to look at the result must put back what matters.
 */
#include "editor/editor_writer/write_control_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/spr_file.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::editor_writer {

using editor_model::Job_Controls;
using editor_model::Pattern_Tables;
using editor_model::Run_Dimensions;

namespace {

constexpr int Output_Unit = 19;

Make_Atom_Codewords_Fn make_atom_codewords = &editor_codes::Make_Codewords_Stage;

// Leaves the failure where callers of the text library look for it, as code 100 with a single
// message line. The text is cut to 132 characters.
void store_failure(const std::string& line) {
  text::FindFMT_Error_Code = 100;
  text::FindFMT_Message_Lines.count = 1;
  text::FindFMT_Message_Lines.line(1) = std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 132));
}

// Steps of the preparation that change the model before any record.
void prepare_model() {
  auto& j = Job_Controls;
  // Taking the absolute value before negating makes this repeatable: a count already negative
  // stays as it is when the same model is composed again.
  for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
    if (Pattern_Tables.Nba_Sign(n) == -1) Pattern_Tables.Nba(n) = -std::abs(Pattern_Tables.Nba(n));
  // With Aut already off, the refined count is left alone; it is zeroed only together with the
  // flag below.
  if (!j.Aut) return;
  // Aut with a phase of integrated intensities without atoms (Jbt 2, Irf 0)
  // is written 0, and the count of refined parameters with it.
  for (int ph = 1; ph <= std::min(j.Nph, editor_model::Max_Phases); ++ph) {
    if (editor_model::Phase_Tables.Jbt(ph) != 2) continue;
    for (int n = 1; n <= Run_Dimensions.NPATT; ++n)
      if (editor_model::Phase_Pattern_Tables.Irf(ph, n) == 0) {
        j.Aut = false;
        j.N_Refined_Params = 0;
      }
  }
}

}  // namespace

// A null function brings back the default stage, so the pointer can be called without a check.
void Install_Make_Atom_Codewords(Make_Atom_Codewords_Fn fn) {
  make_atom_codewords = fn ? fn : &editor_codes::Make_Codewords_Stage;
}
Make_Atom_Codewords_Fn Installed_Make_Atom_Codewords() { return make_atom_codewords; }

namespace detail {

// The flag alone is not enough, since composing clears it only for a job of one pattern and it may
// still be set when NPATT is 2 or more.
bool single_layout() { return Run_Dimensions.NPATT == 1 && Job_Controls.Single_Pattern_Layout; }
std::string tag2(int n) { return runtime::Format_Text("(i2)", {n}); }
std::string tag3(int n) { return runtime::Format_Text("(i3)", {n}); }

}  // namespace detail

// Fills out, or sets out.refusal and returns before adding any record. The order matters: the
// layout is settled before the first line that depends on it, and prepare_model runs before the
// head that follows.
void Editor_Compose_Control_File(Editor_Lines& out) {
  auto& j = Job_Controls;
  if (const std::string bad = detail::check_extents(); !bad.empty()) {
    out.refusal = bad;
    return;
  }
  if (editor_codes::Editor_Code_State.Codes_Split) {
    std::string why;
    if (!make_atom_codewords(why)) {
      out.refusal = why;
      return;
    }
    // Cleared only after a successful rebuild, so a refused compose tries again next time and a
    // successful one is not repeated.
    editor_codes::Editor_Code_State.Codes_Split = false;
  }
  // Must be taken before the flag can be cleared just below, as it keeps the layout the job had on
  // entry.
  detail::Read_In_Single_Layout = j.Single_Pattern_Layout;
  if (Run_Dimensions.NPATT == 1 &&
      !pcr_rules::Single_Layout_Kept(j.Job_Title.view(), editor_model::Pattern_Tables.Int(1),
                                     editor_model::Pattern_Tables.Uni(1),
                                     runtime::File_Exists(detail::data_file_name(1))))
    j.Single_Pattern_Layout = false;
  out.line(j.Job_Title.trimmed());
  // The Chi2 a caller gives, else the one the file noted.
  const float chi2 = Editor_Writer_Options.Global_Chi2 > 0.0f ? Editor_Writer_Options.Global_Chi2 : j.Global_Chi2;
  if (chi2 > 0.0f) out.line("! Current global Chi2 (Bragg contrib.) = " + G(out, chi2, 14, 4));
  if (detail::single_layout())
    out.line("! Files => DAT-file: " + detail::data_file_name(1) + ",  PCR-file: " + trimmed(j.File_Code.view()));
  prepare_model();
  detail::write_head(out);
  detail::write_pattern_blocks(out);
  // A head-only file ends with the plot line; the phases and the closing blocks are left out.
  if (Write_Head_Only) {
    detail::write_plot_line(out);
    return;
  }
  for (int ph = 1; ph <= j.Nph; ++ph) {
    detail::write_phase_header(out, ph);
    detail::write_atom_block(out, ph);
    detail::write_phase_pattern_lines(out, ph);
    detail::write_soft_constraints(out, ph);
  }
  detail::write_closing_blocks(out);
}

// Finds codewords that do not reach the file by trial: each nonzero code is set to zero and the
// job composed again. If the records equal the base, the zero stays and is counted; otherwise the
// value is put back. With 50 nonzero codes this takes 51 composes.
int Editor_Clear_Unwritten_Codewords() {
  auto& j = Job_Controls;
  // What composing changes that the save's own write must find as it is.
  const bool layout = j.Single_Pattern_Layout, aut = j.Aut;
  const int refined = j.N_Refined_Params;
  const bool advance = Editor_Writer_Options.Advance_File_Number;
  const bool split = editor_codes::Editor_Code_State.Codes_Split;
  Editor_Writer_Options.Advance_File_Number = false;
  auto compose = [&] {
    j.Single_Pattern_Layout = layout;
    j.Aut = aut;
    j.N_Refined_Params = refined;
    Editor_Lines out;
    Editor_Compose_Control_File(out);
    // A refusal gives an empty list. As the base, that stops the trials before any code is
    // touched; in a trial, it differs from the base and the code is kept.
    return out.refusal.empty() ? out.records : std::vector<std::string>{};
  };
  std::vector<float*> codes;
  // The counts are clamped because the codes are collected before the first compose, and so before
  // its check_extents.
  const int npatt = std::clamp(Run_Dimensions.NPATT, 0, editor_model::Max_Patterns);
  const int nph = std::clamp(j.Nph, 0, editor_model::Max_Phases);
  auto take = [&codes](float& c) {
    if (c != 0.0f) codes.push_back(&c);
  };
  int atoms = 0;
  // While the codes are split nothing is collected, so no compose runs and the result is 0.
  if (!split) {
    for (int n = 1; n <= npatt; ++n)
      for (int k = 1; k <= editor_model::N_Global_Slots; ++k) take(Pattern_Tables.Global_Param_Code(k, n));
    for (int u = 1; u <= nph; ++u) {
      for (int n = 1; n <= npatt; ++n)
        for (int k = 1; k <= editor_model::N_Phase_Slots; ++k) take(editor_model::Phase_Pattern_Tables.Phase_Param_Code(u, k, n));
      for (int r = 1; r <= std::clamp(editor_model::Phase_Tables.Nvk(u), 0, editor_model::Max_Operators); ++r)
        for (int x = 1; x <= 3; ++x) take(editor_model::Phase_Tables.Prop_Vector_Code(r, x, u));
      atoms += std::max(editor_model::Phase_Tables.Nat(u), 0);
    }
    // Atoms of all phases are numbered in one run: phases with 3 and 5 atoms give 1 to 8.
    for (int a = 1; a <= std::min(atoms, editor_model::Max_Atoms); ++a)
      for (int k = 1; k <= editor_model::N_Atom_Slots; ++k) take(editor_model::Atom_Tables.Atom_Param_Code(k, a));
    for (int d = 1; d <= editor_model::N_Domain_Sets; ++d) {
      auto& set = editor_model::Job_Tables.Magnetic_Domain_Sets(d);
      for (int m = 0; m < std::clamp(set.N_Domains, 0, editor_model::Max_Domains); ++m)
        for (float& c : set.Population_Code[m]) take(c);
    }
  }
  int cleared = 0;
  const std::vector<std::string> base = codes.empty() ? std::vector<std::string>{} : compose();
  if (!base.empty())
    for (float* c : codes) {
      const float kept = *c;
      *c = 0.0f;
      if (compose() == base)
        ++cleared;
      else
        *c = kept;
    }
  j.Single_Pattern_Layout = layout;
  j.Aut = aut;
  j.N_Refined_Params = refined;
  Editor_Writer_Options.Advance_File_Number = advance;
  return cleared;
}

// Returns an empty string on success, else the message.
std::string Editor_Write_Lines(const Editor_Lines& out, std::string_view target, std::string_view open_failure) {
  // The new file takes the old one's place only when complete and synced to
  // disk, with the old file's mode; through a symbolic link the file it
  // names is rewritten.
  const int opened = runtime::Open_Replacing_Unit(Output_Unit, target);
  if (opened == runtime::Io_Read_Only_File) return " Error writing file: " + std::string(target) + " is read-only";
  if (opened != runtime::Io_Ok) return std::string(open_failure);
  for (const std::string& rec : out.records)
    if (runtime::Write_Record(Output_Unit, rec) != runtime::Io_Ok) {
      runtime::Close_Unit(Output_Unit, true);
      return " Error writing file: " + std::string(target) + " (the write of a record failed)";
    }
  // The close can fail even when each record was written, so its status decides success.
  if (runtime::Close_Unit(Output_Unit) != runtime::Io_Ok)
    return " Error writing file: " + std::string(target) + " (it could not be completed)";
  return {};
}

// Pcr 1 writes to target, or to the job's own .pcr if target is empty; any other value writes
// code.new and ignores target. On failure, why gets the message with a note on the file, while the
// stored line has the message alone.
bool Editor_Write_Control_File(std::string_view target, std::string& why) {
  const std::string code = trimmed(Job_Controls.File_Code.view());
  std::string file, open_failure;
  if (Job_Controls.Pcr == 1) {
    file = target.empty() ? code + ".pcr" : std::string(target);
    open_failure = "Error opening file: a temporary file beside " + file;
  } else {
    file = code + ".new";
    open_failure = "Error opening file: " + code + ".new";
  }
  Editor_Lines out;
  Editor_Compose_Control_File(out);
  std::string failure = out.refusal;
  if (failure.empty()) failure = Editor_Write_Lines(out, file, open_failure);
  if (failure.empty()) return true;
  store_failure(failure);
  why = failure + " (the file " + file + " is left as it was)";
  return false;
}

std::string Editor_Advance_Data_Name(std::string_view name, std::string& warning) {
  const std::string s = trimmed(name);
  const std::size_t u = s.rfind('_');
  const std::size_t d = u == std::string::npos ? 0 : s.size() - u - 1;
  // At most 9 digits keeps the sum within an int: 999999999 becomes 1000000000. A name with no
  // underscore, or with nothing after the last one, has d = 0 and is returned unchanged apart from
  // trimming.
  bool digits = d >= 1 && d <= 9;
  for (std::size_t k = u + 1; digits && k < s.size(); ++k) digits = s[k] >= '0' && s[k] <= '9';
  if (!digits) {
    warning = " W A R N I N G: the data-file name " + s +
              " does not end in \"_\" and a number of at most 9 digits: it is not advanced";
    return s;
  }
  const int next = static_cast<int>(std::strtol(s.substr(u + 1).c_str(), nullptr, 10)) + 1;
  // The fewest digits of n + 1 (the integer format of the reader's rule),
  // and never fewer than the name had: name_007 -> name_008.
  int fewest = 0;
  editor_reader::Editor_Format_Int_Suffix(next, &fewest);
  const int w = std::max(fewest, static_cast<int>(d));
  // The w.w format pads with zeros to the width; name_999 grows to name_1000, because the new
  // number needs 4 digits and the old one had 3.
  return runtime::Format_Text("(a,i" + std::to_string(w) + "." + std::to_string(w) + ")", {s.substr(0, u + 1), next});
}

}  // namespace qv::editor_writer
