// Brisanto's command line, phase list and control-file assembly.
#include "converters/structure_to_control/structure_to_control_main.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "converters/structure_to_control/converter_files.h"
#include "converters/structure_to_control/import_phase.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_writer/write_control_file.h"
#include "library/structure/chem_tables.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::structure_to_control {

namespace em = editor_model;

namespace {

constexpr int Console_Out = 6;

void console(std::string_view text) { runtime::Write_Record(Console_Out, text); }

// A line that says why something was not converted: on the console and on
// standard error, where a failure is looked for.
void error_line(std::string_view text) {
  console(text);
  runtime::Write_Record(0, text);
  runtime::Flush_Unit(0);
}

Closing_Pause closing_pause = nullptr;

[[noreturn]] void stop_with(std::string_view message, int status = 2) {
  console(message);
  if (closing_pause != nullptr) closing_pause(status);
  runtime::Program_Stop(status);
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool file_exists(const std::string& name) { return runtime::File_Exists(name); }

// The job lines of the assembled file: one pattern, n phases, fixed starting
// values for every pattern entry and phase entry.
void set_job_items(int n, int res) {
  auto& j = em::Job_Controls;
  auto& p = em::Pattern_Tables;
  auto& pp = em::Phase_Pattern_Tables;
  em::Run_Dimensions.NPATT = 1;
  j.Nph = n;
  j.Single_Pattern_Layout = true;
  j.Aut = true;
  j.Opt = false;
  j.Pcr = 1;
  j.Dum = j.NLI = j.Rpa = j.Sym = j.Sho = 0;
  for (int q = 1; q <= em::Max_Patterns; ++q) {
    // The reset keeps what a read left here: a pattern to refine, weight 1.
    p.Pattern_Flags(q) = 1;
    p.W_PAT(q) = 1.0f;
    p.Job(q) = 0;
    p.Npr(q) = 7;
    p.Nba(q) = 5;  // Chebyshev polynomials: Nba -5, the sign kept apart
    p.Nba_Sign(q) = -1;
    p.Nex(q) = 2;
    p.Nsc(q) = 0;
    p.Nor(q) = 1;
    p.Iwg(q) = 0;
    p.Res(q) = res;
    p.Ls1(q) = p.Ls2(q) = p.Ls3(q) = 0;
    p.Prf(q) = 3;
    p.Ins(q) = 10;
    p.Hkl(q) = p.Fou(q) = p.Ana(q) = 0;
  }
  p.Thmin(1) = 4.0f;
  p.Step(1) = 0.02f;
  p.Thmax(1) = 120.0f;
  p.Wdt(1) = 15.0f;
  p.AsyLim(1) = 180.0f;
  p.Cthm(1) = 0.0f;
  p.muR(1, 1) = 0.0f;
  p.muR(2, 1) = 0.0f;
  p.Rpolarz(1) = 0.0f;
  p.Global_Param_Value(14, 1) = 100.0f;
  for (int i = 1; i <= em::Max_Phases; ++i) {
    em::Phase_Tables.Nat(i) = 0;
    em::Phase_Tables.Jbt(i) = 0;
    for (int q = 1; q <= em::Max_Patterns; ++q) pp.Irf(i, q) = 0;
    pp.Npr(i, 1) = 7;
    pp.Contribution(i, 1) = 1;
  }
}

// Each phase's scale, preferred orientation and starting half-widths.
void set_profile_items() {
  auto& pp = em::Phase_Pattern_Tables;
  const bool own_widths = em::Pattern_Tables.Res(1) == 0;
  for (int i = 1; i <= em::Max_Phases; ++i) {
    pp.Phase_Param_Value(i, 1, 1) = 0.001f;
    pp.Phase_Param_Value(i, 12, 1) = 1.0f;
    pp.Phase_Param_Value(i, 3, 1) = own_widths ? 0.004133f : 0.0f;
    pp.Phase_Param_Value(i, 4, 1) = own_widths ? -0.007618f : 0.0f;
    pp.Phase_Param_Value(i, 5, 1) = own_widths ? 0.006255f : 0.0f;
    pp.Phase_Param_Value(i, 15, 1) = own_widths ? 0.018961f : 0.0f;
  }
  editor_writer::Editor_Writer_Options.Global_Chi2 = 99999.0f;
}

// The phases read, the atoms taken for what, where a CIF departs from the
// syntax, and every item of a CIF that was left out.
void report_phases(const std::vector<std::pair<std::string, Phase_Report>>& read) {
  for (std::size_t k = 0; k < read.size(); ++k) {
    const auto& [name, r] = read[k];
    console(runtime::Format_Text("(a,i3,a)", {" => Phase #", static_cast<int>(k + 1), ": "}) + name + ": " + r.Symbol +
            ", " + std::to_string(r.N_Anisotropic + r.N_Isotropic) + " atoms (" + std::to_string(r.N_Anisotropic) +
            " anisotropic, " + std::to_string(r.N_Isotropic) + " isotropic)");
    for (const std::string& note : r.Notes) console("    " + note);
    // A value the file leaves unknown and the converter fills in: on
    // standard error as well, where a user looks for what was not read.
    for (const std::string& taken : r.Taken) error_line(" => " + name + ": " + taken);
    if (!r.Syntax.empty()) {
      console(" => " + name + " departs from the CIF syntax in " + std::to_string(r.Syntax.size()) +
              (r.Syntax.size() == 1 ? " place" : " places") + ", read all the same:");
      for (const std::string& s : r.Syntax) console("    " + s);
    }
    if (!r.Unused.empty()) {
      console(" => Not used from " + name + " (" + std::to_string(r.Unused.size()) +
              (r.Unused.size() == 1 ? " item):" : " items):"));
      for (const std::string& u : r.Unused) console("    " + u);
    }
  }
}

// A real without blanks, with its leading zero ("0.5000").
std::string real_text(float x, int decimals) {
  std::string t = runtime::Format_Text("(f0." + std::to_string(decimals) + ")", {x});
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  return t;
}

std::string wavelength_text(float l1, float l2, float ratio, int n) {
  if (n <= 1) return "lambda " + real_text(l1, 6);
  return "lambda1 " + real_text(l1, 6) + ", lambda2 " + real_text(l2, 6) + ", ratio " + real_text(ratio, 4);
}

// An X-ray wavelength more than 0.01 A from the K-alpha1 line of the
// anomalous-dispersion column the refinement takes for it: the column, and
// how the control file gives f', f'' of one's own.
void note_anomalous_column(float lambda) {
  const int column = chem_tables::anomalous_column_for_refinement(lambda);
  const auto& target = *chem_tables::Xray_Target_Table.row(column);
  if (!(std::fabs(lambda - target.Kalpha1) > 0.01f)) return;
  std::string anode(target.Symb);  // "CU" -> "Cu"
  for (std::size_t i = 1; i < anode.size(); ++i) anode[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(anode[i])));
  console(" => lambda = " + real_text(lambda, 5) + " A is no anode line: the refinement takes f', f'' of every element at " +
          anode + " K-alpha1 (" + real_text(target.Kalpha1, 5) + " A)");
  console("    For f', f'' at " + real_text(lambda, 5) +
          " A give them on the scattering-factor lines of the control file (Nsc: one line per element: symbol f' f'' 2)");
}

// The radiation of the job: the first CIF's that names one, into the
// instrument line and the job type of pattern 1 (X-rays 0, neutrons 1);
// without any, the default stays and is named.
void set_radiation(const std::vector<std::pair<std::string, Phase_Report>>& read) {
  using structure_files::CIF_Probe;
  auto& p = em::Pattern_Tables;
  const std::string default_text =
      "X-rays, " + wavelength_text(p.Lambda1(1), p.Lambda2(1), p.Lambda_Weights(2, 1), 2);
  const structure_files::CIF_Radiation* taken = nullptr;
  std::string from;
  for (const auto& [name, r] : read) {
    if (!r.Radiation) continue;
    const auto& rad = *r.Radiation;
    for (const std::string& note : rad.Notes) console(" => " + name + ", " + note + ": the default is kept for it");
    if (rad.N_Wavelengths == 0 && rad.Probe == CIF_Probe::Unknown) continue;
    if (!taken) {
      taken = &rad;
      from = name;
    } else if (rad.Probe != taken->Probe || rad.N_Wavelengths != taken->N_Wavelengths || rad.Lambda1 != taken->Lambda1 ||
               rad.Lambda2 != taken->Lambda2 || rad.Ratio != taken->Ratio) {
      console(" => The radiation of " + name + " differs from that of " + from + ", which is taken");
    }
  }
  if (!taken) {
    console(" => No radiation in the files: the default " + default_text + ", is kept");
    return;
  }
  if (taken->Probe == CIF_Probe::Electron) {
    console(" => " + from + " names electrons, which the refinement program does not take: the default " +
            default_text + ", is kept");
    return;
  }
  const bool neutrons = taken->Probe == CIF_Probe::Neutron;
  for (int q = 1; q <= em::Max_Patterns; ++q) p.Job(q) = neutrons ? 1 : 0;
  std::string what = neutrons ? "neutrons" : "X-rays";
  if (taken->Probe == CIF_Probe::Unknown) what = "X-rays (no radiation type given)";
  if (taken->N_Wavelengths == 0) {
    console(" => " + from + ": " + what + " without a wavelength: the default " +
            wavelength_text(p.Lambda1(1), p.Lambda2(1), p.Lambda_Weights(2, 1), 2) + ", is kept");
    return;
  }
  p.Lambda1(1) = taken->Lambda1;
  p.Lambda2(1) = taken->Lambda2;
  p.Lambda_Weights(1, 1) = 1.0f;
  p.Lambda_Weights(2, 1) = taken->Ratio;
  console(" => Radiation from " + from + ": " + what + ", " +
          wavelength_text(taken->Lambda1, taken->Lambda2, taken->Ratio, taken->N_Wavelengths) +
          (taken->From_Anode ? " (the K-alpha lines of its anode, line " : " (line ") +
          std::to_string(taken->Wavelength_Line) + ")");
  if (!neutrons) note_anomalous_column(taken->Lambda1);
}

}  // namespace

void Install_Closing_Pause(Closing_Pause pause) { closing_pause = pause; }

int Structure_To_Control_Main() {
  const std::string usage = " => The program should be invoked with the name of a CIF file or a buffer file!";
  const int nargs = runtime::Command_Argument_Count();
  if (nargs < 1) stop_with(usage);
  std::string arg1 = runtime::Command_Argument(1);
  if (arg1.size() > static_cast<std::size_t>(Phase_Name_Width))
    stop_with(" => The file name " + arg1 + " is longer than " + std::to_string(Phase_Name_Width) + " characters");

  // The phase list.
  std::vector<Buffer_Entry> phases;
  std::string stem, title_name;
  if (Find_Name_Extension(arg1, ".buf") != std::string::npos) {
    Buffer_List list = Read_Buffer_File(arg1, Max_Phase_Entries, Phase_Name_Width);
    if (!list.opened) stop_with(" => " + list.message);
    for (std::size_t k = 0; k < list.entries.size(); ++k)
      console(runtime::Format_Text("(a,i3,a)", {" => Phase #", static_cast<int>(k + 1), "  file: "}) +
              rtrim(list.entries[k].name));
    if (list.lines_left_out > 0)
      console(" => WARNING: a buffer file lists at most " + std::to_string(Max_Phase_Entries) + " phases: " +
              std::to_string(list.lines_left_out) + " more line(s) of " + arg1 + " are left out");
    if (!list.message.empty()) console(" => WARNING: " + list.message);
    console(runtime::Format_Text("(a,i3)", {" => TOTAL number of phases: ", static_cast<int>(list.entries.size())}));
    phases = std::move(list.entries);
    stem = os::name_stem(arg1, ".buf");
    title_name = arg1;
  } else if (Find_Name_Extension(arg1, ".cif") != std::string::npos) {
    phases.push_back({arg1, 0, ""});
    stem = os::name_stem(arg1, ".cif");
    title_name = stem;
  } else {
    stop_with(usage);
  }

  // The resolution function.
  em::Pattern_Tables.IRF_File_Name(1) = "";
  int res = 0;
  if (nargs >= 2) {
    const std::string arg2 = runtime::Command_Argument(2);
    const std::string arg3 = nargs >= 3 ? runtime::Command_Argument(3) : std::string();
    if (arg3.size() > 512) stop_with(" => The resolution-file name " + arg3.substr(0, 60) + "... is longer than 512 characters");
    em::Pattern_Tables.IRF_File_Name(1) = arg3;
    if (runtime::List_Read_Text(arg2, {res}) != runtime::Io_Ok) stop_with(" => Bad number for the IRF file !");
  }

  // The control file is never written over a file this run reads (a list
  // that names its own output, job.pcr in job.buf): that would replace
  // the very structure the file is made of.
  const std::string control_file = stem + ".pcr";
  {
    std::vector<std::pair<std::string, std::string>> inputs{{arg1, "the file " + arg1 + " given"}};
    const bool buffer = Find_Name_Extension(arg1, ".buf") != std::string::npos;
    for (std::size_t k = 0; buffer && k < phases.size(); ++k)
      inputs.emplace_back(rtrim(phases[k].name), "the structure file of phase #" + std::to_string(k + 1) + " (line " +
                                                      std::to_string(phases[k].line) + " of " + arg1 + ")");
    for (const auto& [name, what] : inputs) {
      if (!Same_File(control_file, name)) continue;
      error_line(" => ERROR: the control file " + control_file + " is " + what +
                 ", which this run reads: it is not written over it");
      stop_with(" => No control file is written", 1);
    }
  }

  const std::string irf_name(em::Pattern_Tables.IRF_File_Name(1).trimmed());
  em::Editor_Reset_Job_Data();
  em::Pattern_Tables.IRF_File_Name(1) = irf_name;
  em::Job_Controls.Job_Title = "COMM  Phases extracted from file: " + rtrim(title_name);
  // The model's code of the job: the control file is code + ".pcr".
  em::Job_Controls.File_Code = stem;
  em::Pattern_Tables.Data_File_Code(1) = stem;
  em::Pattern_Tables.Data_File_Ext(1) = ".dat";

  const int n = static_cast<int>(phases.size());
  set_job_items(n, res);
  // A phase that cannot be read is left out of the file: an empty phase
  // (no cell, no space group) would make the file unreadable to the
  // refinement program and the editor. The phases read keep their order.
  int failed = 0, slot = 0;
  std::vector<std::pair<std::string, Phase_Report>> read;
  for (int i = 1; i <= n; ++i) {
    const Buffer_Entry& e = phases[static_cast<std::size_t>(i - 1)];
    std::string why = e.refusal;
    Phase_Report report;
    if (why.empty()) {
      Import_Phase_Structure(slot + 1, e.name, "N", &report);
      if (Import_Error_State.Flag) why = Import_Error_State.Message.trimmed();
    }
    if (why.empty()) {
      ++slot;
      read.emplace_back(rtrim(e.name), std::move(report));
      continue;
    }
    error_line(" => ERROR: " + why);
    error_line(runtime::Format_Text("(a,i3,a)", {" -> Phase #", i, " is left out of the control file: "}) + rtrim(e.name));
    ++failed;
  }
  em::Job_Controls.Nph = slot;
  // The refinement program reads every control file as having at least
  // one phase: a file without any would not read back.
  if (slot == 0) {
    error_line(" => No phase has been read: the control file " + control_file + " is not written");
    return 1;
  }
  set_profile_items();
  report_phases(read);
  set_radiation(read);

  const bool replacing = file_exists(control_file);
  std::string why;
  if (!editor_writer::Editor_Write_Control_File(control_file, why)) {
    // Named on standard error as well, where a file that could not be
    // written is looked for; the program ends with 1.
    runtime::Write_Record(0, " => Error writing file " + control_file + ": " + why);
    runtime::Flush_Unit(0);
    console(" => ERROR: the control file " + control_file + " cannot be written:");
    stop_with(" -> " + why, 1);
  }
  if (replacing) console(" => Control file replaced: " + control_file);
  int n_aniso = 0, n_iso = 0;
  for (const auto& [name, r] : read) {
    n_aniso += r.N_Anisotropic;
    n_iso += r.N_Isotropic;
  }
  console(" => Control file written: " + control_file + " (" + std::to_string(slot) +
          (slot == 1 ? " phase, " : " phases, ") + std::to_string(n_aniso + n_iso) + " atoms: " +
          std::to_string(n_aniso) + " anisotropic, " + std::to_string(n_iso) + " isotropic)");
  return failed > 0 ? 1 : 0;
}

}  // namespace qv::structure_to_control
