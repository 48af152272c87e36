#include "representations/representation_analysis/representation_program.h"

#include <cmath>
#include <limits>
#include <memory>

#include "library/math/math_core.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_input.h"
#include "representations/representation_analysis/site_analysis.h"

namespace qv::representation_analysis {

namespace {

void console(std::string_view text) { put_line(Console_Unit, text); }

void console_banner() {
  console(" ");
  console(" ");
  console("");
  console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console("   +++ PROGRAM:TolUvern (Version 5.00, July 2016)  +++");
  console("   +++ Quorvane suite: analysis of representations +++");
  console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console("");
  console(" ");
}

// The code typed at the prompt; nothing at the end of the input.
bool ask_code(std::string& code) {
  const std::string_view prompt = Code_Prompt;
  runtime::Write_Bytes(Console_Unit, prompt.data(), prompt.size());
  runtime::Flush_Unit(Console_Unit);
  if (runtime::Read_Record(Console_Input_Unit, code) != runtime::Io_Ok) {
    console("");
    console(" => No code given: the input ended at the prompt");
    return false;
  }
  return true;
}

std::string trimmed_both(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

}  // namespace

void Resolve_Input_File(std::string code, std::string& file_code, std::string& input_file) {
  if (const auto bang = code.find('!'); bang != std::string::npos) code.resize(bang);
  code = trimmed_both(code);
  const std::size_t name_start = code.rfind('/') == std::string::npos ? 0 : code.rfind('/') + 1;
  const std::string_view name = std::string_view(code).substr(name_start);
  // The program's own extensions come off, and only they: run.v2 is the job
  // run.v2 (run.v2.cfl or run.v2.smb), never run.
  for (std::string_view ext : {".cfl", ".smb"}) {
    if (const std::string_view stem = os::name_stem(code, ext); stem.size() < code.size()) {
      input_file = code;
      file_code = stem;
      return;
    }
  }
  file_code = code;
  if (runtime::File_Exists(code + ".cfl")) {
    input_file = code + ".cfl";
    return;
  }
  // An input file named with an extension of its own (abc.opr) is read as
  // named, its outputs named without that extension.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && !runtime::File_Exists(code + ".smb") &&
      runtime::File_Exists(code)) {
    input_file = code;
    file_code = code.substr(0, name_start + dot);
    return;
  }
  input_file = code + ".smb";
}

void Write_General_Information(const Irreps_Run_State& st, int site) {
  const int u = Listing_Unit;
  const bool polar = st.polar_vectors != 0;
  const std::string rule = " " + std::string(124, '-');
  const std::string seven(7, ' ');
  put_line(u, "");
  put_line(u, rule);
  put_line(u, polar ? "                     General information relating the calculated basis functions with the displacement vectors"
                    : "                     General information relating the calculated basis functions with the magnetic structure");
  put_line(u, "");
  put_line(u, rule);
  put_line(u, "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  put_line(u, "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (int j = 1; j <= st.n_sub(site); ++j) labels += std::string(st.atom_label(j, site).trimmed()) + " ";
  put_line(u, labels);
  put_line(u, "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  put_line(u, "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  put_line(u, "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  put_line(u, "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  put_line(u, "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  put_line(u, polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: "
                    : "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: ");
  put_line(u, seven);
  put_line(u, polar ? "                                 d(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }"
                    : "                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  put_line(u, seven);
  put_line(u, "       or for a single pair (k,-k)");
  put_line(u, seven);
  put_line(u, polar ? "                                 d(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}"
                    : "                                 m(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  put_line(u, seven);
  put_line(u, "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  put_line(u, std::string(12, ' '));
  put_line(u, "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  put_line(u, polar ? "       The components of d(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c"
                    : "       The components of m(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  put_line(u, seven);
  const auto& k = st.kvec;
  if (st.k_equiv_minus_k) {
    put_formatted(u, "(a,f8.5,a,f8.5,a,f8.5,a)",
                  {"       In the present case k = (", k[0], ",", k[1], ",", k[2],
                   ") is equivalent to -k and all Sk(j) should be real"});
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      put_line(u, "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      const long n1 = std::lround(2.0f * k[0]), n2 = std::lround(2.0f * k[1]), n3 = std::lround(2.0f * k[2]);
      put_line(u, "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
                      std::to_string(n1) + " L1 + " + std::to_string(n2) + " L2 + " + std::to_string(n3) + " L3 }");
    }
  } else {
    put_formatted(u, "(a,f8.5,a,f8.5,a,f8.5,a)",
                  {"       We consider only the propagation vector pair (k,-k) with k = (", k[0], ",", k[1], ",", k[2], ")"});
  }
}

namespace {

// The console line that says why the run stops, kept for standard error.
thread_local std::string stop_reason;

// The outputs' units are open (replacing units: code.bsr and code.zq take
// their new text only when they are closed with it kept), and whether the
// run's end keeps them: a run that stops on its input or a step leaves the
// files of an earlier run as they were.
thread_local bool outputs_open = false;
thread_local bool keep_outputs = false;

void stop_line(std::string_view text) {
  console(text);
  stop_reason = std::string(runtime::Trim_Right(text));
}

int run_program() {
  console_banner();
  std::string code;
  if (runtime::Command_Argument_Count() >= 1) {
    code = runtime::Command_Argument(1);
  } else if (!ask_code(code)) {
    stop_reason = " => No code given: the input ended at the prompt";
    return Status_Error;
  }
  auto state = std::make_unique<Irreps_Run_State>();
  Irreps_Run_State& st = *state;
  Resolve_Input_File(code, st.file_code, st.input_file);
  st.listing_file = st.file_code + ".bsr";
  st.block_file = st.file_code + ".zq";

  // Nothing is opened for writing before the input file is known to be there.
  if (!runtime::File_Exists(st.input_file)) {
    console("  => Error opening the input file of code: " + st.file_code);
    stop_line("  => No such file: " + st.input_file + " (no output file is written)");
    return Status_Error;
  }
  const int ier = runtime::Open_Unit(Input_Unit, st.input_file, {runtime::File_Status::Old, runtime::File_Action::Read});
  if (ier != runtime::Io_Ok) {
    put_list(Console_Unit, {"  IER: ", ier});
    stop_line(" => Error opening the input file of code: " + st.file_code);
    return Status_Error;
  }
  // An output under the input's own name ("abc.bsr" given as the input)
  // would replace it: refused.
  for (const std::string* out : {&st.listing_file, &st.block_file})
    if (runtime::Unit_Of_File(*out) == Input_Unit) {
      runtime::Close_Unit(Input_Unit);
      stop_line("  => Error: the input file " + st.input_file + " would be replaced by the output file " + *out);
      return Status_Error;
    }
  // The input is read whole before any output is opened, so that a file
  // that is no text, or holds a line too long, leaves no output behind.
  Reset_Irreps_Error();
  if (!Load_Irreps_Input(st, std::numeric_limits<int>::max())) {
    console("  => No output file is written");
    return Status_Error;
  }
  for (const auto& [unit, name] : {std::pair{Listing_Unit, &st.listing_file}, std::pair{Block_Unit, &st.block_file}}) {
    const int status = runtime::Open_Replacing_Unit(unit, *name);
    outputs_open = true;
    if (status != runtime::Io_Ok) {
      put_list(Console_Unit, {"  IER: ", status});
      stop_line(" => Error opening the output file " + *name +
                (status == runtime::Io_Read_Only_File ? ": it is read-only, and left as it was" : ""));
      return Status_Error;
    }
  }
  put_line(Block_Unit, "   -------------------------------");
  put_line(Block_Unit, "   Output of TolUVERN for Quorvane");
  put_line(Block_Unit, "   -------------------------------");
  put_line(Block_Unit, "   The group of lines starting with the symbol of space groups and ");
  put_line(Block_Unit, "   finishing with the last keyword BASI, may be pasted into the PCR file");
  put_line(Block_Unit, "  ");

  Write_Listing_Banner();
  if (!Interpret_Irreps_Input(st)) return Status_Error;
  if (!st.kvec_given) {
    console_and_listing(" => Calculation of IRreps omitted ... no KVEC keyword given! ");
    keep_outputs = true;
    return Status_Done;
  }
  bool sites_skipped = false;
  if (st.atoms_given) {
    auto work = std::make_unique<Site_Work>();
    for (int site = 1; site <= st.n_sites; ++site) {
      // Every site is analysed under the same tolerance, whichever came first.
      math::Set_Math_Tolerance(Site_Tolerance);
      Site_Step s = Analyse_Sites(st, site, *work);
      if (s == Site_Step::Done) s = Decompose_Gamma(st, *work);
      if (s == Site_Step::Done) {
        if (st.full_output) Write_General_Information(st, site);
        s = Calc_Basis_Functions(st, site, *work);
      }
      if (s == Site_Step::Failed) return Status_Error;
      if (s == Site_Step::Skipped) sites_skipped = true;
    }
  } else if (st.too_many_sites) {
    console_and_listing(" => Calculation of basis functions omitted ... too many atoms given! ");
  } else {
    console_and_listing(" => Calculation of basis functions omitted ... no ATOM keywords given! ");
  }
  // The listing names the sites not analysed: it is kept.
  keep_outputs = true;
  if (sites_skipped) {
    stop_line(" => The program has finished with errors! Sites not analysed are named in file: " + st.listing_file);
    return Status_Error;
  }
  console(" => Normal End ... Results in file: " + st.listing_file);
  return Status_Done;
}

// Closes the outputs: kept, each replaces its file (a file that could not be
// written whole is named, and the earlier one kept); else both are dropped.
// The status of the run afterwards.
int close_outputs(int status) {
  if (!outputs_open) return status;
  outputs_open = false;
  std::string names;
  int dropped = 0;
  for (const int unit : {Listing_Unit, Block_Unit}) {
    if (!runtime::Unit_Is_Open(unit)) continue;
    const std::string name = runtime::Unit_File_Name(unit);
    names += (names.empty() ? "" : " and ") + name;
    ++dropped;
    if (runtime::Close_Unit(unit, !keep_outputs) != runtime::Io_Ok && keep_outputs) {
      stop_line(" => The file " + name + " could not be written whole: an earlier file of that name is kept");
      status = Status_Error;
    }
  }
  if (!keep_outputs && !names.empty())
    console("  => No output file is written: " + names + (dropped > 1 ? " are left as they were" : " is left as it was"));
  return status;
}

}  // namespace

int TolUvern_Main() {
  stop_reason.clear();
  outputs_open = keep_outputs = false;
  Reset_Irreps_Error();
  const int status = close_outputs(run_program());
  // A run that stops on an error names it on standard error as well.
  if (status == Status_Error) {
    const std::string& why = stop_reason.empty() ? Failure_Text() : stop_reason;
    if (!why.empty()) runtime::Write_Record(0, runtime::Trim_Right(why));
  }
  return status;
}

}  // namespace qv::representation_analysis
