/*
 * Prepares a least-squares fit from the run's input lines: it sets the fit controls, lists the
 * non-atomic parameters, and has the refinement-code library turn the input into codes and a
 * vector of free parameters. Read_Lsq_Setup drives this and calls Set_Pdf_Global_Params on the
 * way. The work passes through shared records, namely the run data, the fit controls, the global
 * parameter list and the library's vector and restraint lists. The run's patterns, phases, cells,
 * groups and atoms must be filled beforehand. Vector and lists are emptied or sized before codes
 * are read, and the parameter count is taken after the last reading.
 */
#include "pdf/pdf_engine/lsq_setup.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "library/math/math_core.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/text/text_basics.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace rc = refinement_codes;
namespace {

// The order of these names has to match the value arrays in Set_Pdf_Global_Params and the element
// number e of the index functions. A change in one place alone would put a name on another
// parameter's value.
constexpr std::array<const char*, 3> Pattern_Names{"Scalef_", "Qdamp_", "Qbroad_"};
constexpr std::array<const char*, 11> Phase_Names{"xfract_", "delta1_",     "delta2_",    "Cell-a_",
                                                   "Cell-b_", "Cell-c_",     "Cell-alpha_", "Cell-beta_",
                                                   "Cell-gamma_", "Size_",   "Sharpf_"};

// Pads with a zero, so pattern 3 gives "03" and the name "Scalef_03".
std::string two_digits(int v) { return runtime::Format_Text("(i2.2)", {v}); }

void console(std::string_view text) { runtime::Write_Formatted(6, "(a)", {text}); }

// The lines of the run's input that may be read.
int input_lines() { return structure_files::usable_lines(prd::Pdf_Run_Data.cfl_lines); }

// Lines are numbered from 1 here, as in the loops and ranges below; i must lie within the stored
// lines.
std::string line_of(const structure_files::File_Lines_Type& t, int i) {
  return std::string(t.Lines[static_cast<std::size_t>(i - 1)].view());
}

// The text the code library ties the cell parameters with.
std::string crystal_text(int p) {
  // Both parts are trimmed on both sides and joined by one blank, so padding in the stored fields
  // does not reach the library.
  const auto& g = prd::Pdf_Run_Data.groups[static_cast<std::size_t>(p - 1)];
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(g.Crystal_System.view()))) + " " +
         std::string(runtime::Trim_Right(runtime::Adjust_Left(g.Setting_Choice.view())));
}

void library_message() {
  // Reports a library error and carries on; the setup does not stop for it, and the flag is left
  // as it is.
  if (rc::Refcodes_Error_State.flag) console(" => " + std::string(rc::Refcodes_Error_State.message.trimmed()));
}

// The value right after the keyword, list-directed; false when none reads.
template <class T>
bool read_after(const std::string& line, std::size_t pos, std::size_t klen, T& value) {
  // Reads into a local first, so that the caller's value keeps its earlier setting when the text
  // is unreadable.
  T v{};
  // The start is held to the line's length, because substr throws when it begins past the end. For
  // "corrmax 60" the text read is " 60".
  const std::string rest = line.substr(std::min(line.size(), pos + klen));
  if (runtime::List_Read_Text(rest, {v}) != runtime::Io_Ok) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // A number that reads as infinite or NaN is turned down like unreadable text, so it cannot
    // become a tolerance or a box percentage.
    if (!std::isfinite(v)) return false;
  }
  value = v;
  return true;
}

// Takes one lower-case line of the conditions block. The keys are tried in the order of the table,
// not by their place on the line: "tol 1e-4 maxfun 100" sets the evaluations and leaves the
// tolerance alone.
void conditions_line(const std::string& lower, bool& box_read) {
  auto& c = Pdf_Lsq_Control;
  static constexpr std::array<std::string_view, 5> keys{"boxp", "corrmax", "maxfun", "maxcyc", "tol"};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::size_t pos = lower.find(keys[k]);
    if (pos == std::string::npos) continue;
    bool ok = true;
    switch (k) {
      case 0: {
        float v = c.percent;
        ok = read_after(lower, pos, keys[k].size(), v);
        if (ok) {
          c.percent = v;
          // The box is applied for percentages strictly between 0 and 300: 10 switches it on, 0 or
          // 300 switches it off, though the number is stored in each case.
          c.constrained = v > 0.0f && v < 300.0f;
          box_read = true;
        }
        break;
      }
      case 1: ok = read_after(lower, pos, keys[k].size(), c.corr_threshold); break;
      case 2:
      // Both keywords set the same limit, so with one line of each the later line wins.
      case 3: ok = read_after(lower, pos, keys[k].size(), c.cycles); break;
      default: ok = read_after(lower, pos, keys[k].size(), c.tolerance); break;
    }
    // A bad value costs a message, not a stop; the default or the earlier setting stays in force.
    if (!ok) console(" => Cannot read the value in: " + std::string(runtime::Trim_Right(runtime::Adjust_Left(lower))));
    return;  // one keyword per line
  }
}

template <class T>
void size_per_phase(std::vector<T>& v, std::size_t n, T fill) {
  v.assign(n, fill);
}

}  // namespace

// One-based place in the global list: three entries per pattern come first, then eleven per phase.
// With two patterns, entry 1 of phase 2 is 6 + 11 + 1 = 18. Callers subtract 1 to index the array.
int Phase_Param_Index(int p, int e) { return 3 * prd::Pdf_Run_Data.npatt + 11 * (p - 1) + e; }

// Rebuilds the list from the current model, which drops the codes held in it, so it has to run
// before the code lines are read.
void Set_Pdf_Global_Params(int n) {
  const auto& run = prd::Pdf_Run_Data;
  const int npat = std::max(run.npatt, 0), nph = std::max(run.nphase, 0);
  const int ng = 3 * npat + 11 * nph;
  auto& list = Pdf_Global_Params;
  // At least one entry for each model parameter, even if the caller asks for fewer; with a larger
  // n, the extra entries stay at their defaults and Count does not include them.
  list.Params.assign(static_cast<std::size_t>(std::max(n, ng)), {});
  list.Count = ng;
  for (int k = 1; k <= npat; ++k) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const float v[3] = {pt.scalef, pt.qdamp, pt.qbroad};
    for (int e = 1; e <= 3; ++e) {
      rc::Global_Param_Type& g = list.Params[static_cast<std::size_t>(Pattern_Param_Index(k, e) - 1)];
      g.Value = v[e - 1];
      g.Name = Pattern_Names[static_cast<std::size_t>(e - 1)] + two_digits(k);
    }
  }
  float others = 0;
  for (int p = 1; p <= nph; ++p) {
    const prd::PDF_Phase_Type& ph = run.phases[static_cast<std::size_t>(p - 1)];
    const cell::Cell_Type& cl = run.cells[static_cast<std::size_t>(p - 1)];
    // The last phase takes what the others leave: with 0.2 and 0.3 before it, its value is 0.5
    // whatever its own xfract says, and a single phase gets 1. This goes into the list alone; the
    // phase record is not changed.
    float fraction = ph.xfract;
    if (p == nph) fraction = 1.0f - others;
    else others += ph.xfract;
    const float v[11] = {fraction,        ph.delta1,       ph.delta2,       cl.Lengths[0], cl.Lengths[1], cl.Lengths[2],
                         cl.Angles[0],    cl.Angles[1],    cl.Angles[2],    ph.size,       ph.sharpf};
    for (int e = 1; e <= 11; ++e) {
      rc::Global_Param_Type& g = list.Params[static_cast<std::size_t>(Phase_Param_Index(p, e) - 1)];
      g.Value = v[e - 1];
      g.Name = Phase_Names[static_cast<std::size_t>(e - 1)] + two_digits(p);
    }
  }
}

void Read_Lsq_Setup(bool& ok, std::optional<int> unit, int* nvary, std::vector<std::string>* vary_lines) {
  auto& run = prd::Pdf_Run_Data;
  auto& c = Pdf_Lsq_Control;
  const int npat = std::max(run.npatt, 0), nph = std::max(run.nphase, 0);
  const auto nphs = static_cast<std::size_t>(nph);
  Pdf_Log_Unit = unit;
  // Defaults.
  c.constrained = false;
  c.reached = false;
  c.corr_threshold = 50;
  c.model_calls = 0;
  c.jacobian_calls = 0;
  // Zero means that no count was asked for; the floor near the end of this method then supplies
  // one.
  c.cycles = 0;
  c.free_params = 0;
  c.weighting = 0;
  c.tolerance = 1.0e-5f;
  c.percent = 0.0f;
  ok = false;
  // The vector, refilled from parameter 1.
  int natoms = 0;
  // A negative atom count is taken as zero, so it cannot shrink the capacity computed from the
  // sum.
  for (int p = 1; p <= nph; ++p) natoms += std::max(run.asym_atoms[static_cast<std::size_t>(p - 1)].N_Atoms, 0);
  const int ng = 3 * npat + 11 * nph;
  // Eleven places per atom cover three coordinates, occupancy, Biso and six U terms. One pattern
  // with one phase of two atoms needs 14 + 22 = 36 places.
  rc::Alloc_Refinable_Vector(ng + 11 * natoms);
  rc::Refinable_Vector.Vector_Count = 0;
  // Cosines and sines of the angles.
  Cell_Angle_Cos.assign(nphs, {});
  Cell_Angle_Sin.assign(nphs, {});
  for (std::size_t p = 0; p < nphs; ++p)
    for (int i = 0; i < 3; ++i) {
      Cell_Angle_Cos[p][static_cast<std::size_t>(i)] = math::Cos_Degrees(run.cells[p].Angles[static_cast<std::size_t>(i)]);
      Cell_Angle_Sin[p][static_cast<std::size_t>(i)] = math::Sin_Degrees(run.cells[p].Angles[static_cast<std::size_t>(i)]);
    }
  // The non-atomic parameters.
  Set_Pdf_Global_Params(ng);
  // The scan of the input.
  const int nl = input_lines();
  bool conditions = false;
  N_Gvary_Lines = 0;
  N_Vary_Lines = 0;
  for (int i = 1; i <= nl; ++i) {
    // Lines are cut to the length the stored VARY and GVARY lines have, so text beyond it is not
    // seen by this scan.
    const std::string raw = line_of(run.cfl_lines, i).substr(0, Vary_Line_Length);
    // Lower case with leading blanks removed, so a keyword is found at the start of the line
    // however it was typed or indented.
    const std::string lower = runtime::Adjust_Left(text::Lower_Case(raw));
    if (lower.rfind("lsq_conditions", 0) == 0) {
      conditions = true;
      bool box_read = false;
      // At most six lines after the keyword belong to the block, and fewer if "end" or the end of
      // the input comes first. The outer loop still visits these lines afterwards.
      for (int j = i + 1; j <= std::min(i + 6, nl); ++j) {
        const std::string bl = text::Lower_Case(line_of(run.cfl_lines, j).substr(0, Vary_Line_Length));
        if (bl.rfind("end", 0) == 0) break;
        conditions_line(bl, box_read);
      }
    }
    // rfind with position 0 is a test of the line's beginning. A GVARY line therefore does not
    // count as a VARY line too, although it contains that word.
    if (lower.rfind("gvary", 0) == 0) {
      // The count is raised before the test, so the 51st line stops the program before it could be
      // stored past the end of the array.
      if (++N_Gvary_Lines > Max_Vary_Lines) prd::Stop_With_Message("ERROR! Too many (>50) GVARY lines! ");
      Gvary_Lines[static_cast<std::size_t>(N_Gvary_Lines - 1)] = lower;
    }
    if (lower.rfind("vary", 0) == 0) {
      if (++N_Vary_Lines > Max_Vary_Lines) prd::Stop_With_Message("ERROR! Too many (>50) VARY lines! ");
      Vary_Lines[static_cast<std::size_t>(N_Vary_Lines - 1)] = lower;
    }
  }
  // The restraint lists, sized over the restraint files.
  run.restr_given.resize(nphs, false);
  run.restr_lines.resize(nphs);
  bool any_file = false;
  for (std::size_t p = 0; p < nphs; ++p) any_file = any_file || run.restr_given[p];
  std::vector<structure_files::File_Lines_Type> texts(nphs);
  // A phase without a restraint file keeps an empty text, so the list handed to the library still
  // has one entry per phase.
  for (std::size_t p = 0; p < nphs; ++p)
    if (run.restr_given[p]) texts[p] = run.restr_lines[p];
  // At least one element each, even with no phases; the second and third are copies of the first
  // and so have the same length.
  std::vector<int> dl(std::max<std::size_t>(nphs, 1)), al(dl), tl(dl);
  // Has to come before the readings below, which store their restraints in these lists.
  rc::Alloc_Restraint_Lists_Phases(std::span<const structure_files::File_Lines_Type>(texts), dl, al, tl);
  (void)any_file;
  // The codes; per phase the restraints its readings stored.
  size_per_phase(Dist_Restraints_Stored, nphs, 0);
  size_per_phase(Angle_Restraints_Stored, nphs, 0);
  size_per_phase(Torsion_Restraints_Stored, nphs, 0);
  // Reads atom codes and restraints from one range of lines and credits the new restraints to
  // phase p. The library keeps totals over the phases, so the share is the growth: 4 before and 7
  // after add 3. It adds rather than assigns because a phase may be read twice, from the input and
  // from its restraint file.
  auto read_phase_atoms = [&](int p, const structure_files::File_Lines_Type& text, int first, int last) {
    const auto ip = static_cast<std::size_t>(p - 1);
    const int d0 = rc::Num_Dist_Restraints, a0 = rc::Num_Angle_Restraints, t0 = rc::Num_Torsion_Restraints;
    rc::Read_Atom_Code_Lines(text, first, last, run.asym_atoms[ip], run.groups[ip]);
    Dist_Restraints_Stored[ip] += rc::Num_Dist_Restraints - d0;
    Angle_Restraints_Stored[ip] += rc::Num_Angle_Restraints - a0;
    Torsion_Restraints_Stored[ip] += rc::Num_Torsion_Restraints - t0;
    library_message();
  };
  auto read_restraint_file = [&](int p) {
    const auto ip = static_cast<std::size_t>(p - 1);
    if (!run.restr_given[ip]) return;
    const structure_files::File_Lines_Type& t = run.restr_lines[ip];
    read_phase_atoms(p, t, 1, structure_files::usable_lines(t));
  };
  // With one pattern and one phase the whole input belongs to both, so the block positions are not
  // consulted and the full range of lines is searched.
  if (npat == 1 && nph == 1) {
    // Old codes on the atoms are cleared before new ones are read; a code left from an earlier
    // setup would point into a vector that has since been emptied.
    rc::Clear_Refinement_Codes(run.asym_atoms[0]);
    rc::Read_Global_Code_Lines(run.cfl_lines, 1, nl, Pdf_Global_Params, crystal_text(1));
    library_message();
    read_phase_atoms(1, run.cfl_lines, 1, nl);
    read_restraint_file(1);
  } else if (nph >= 1) {
    // Pattern blocks are read before the phases, so their parameters are the first to enter the
    // vector. pattern_start needs one entry more than there are patterns, because the next entry
    // gives the end of the range.
    for (int k = 1; k <= npat; ++k)
      rc::Read_Global_Code_Lines(run.cfl_lines, run.pattern_start[static_cast<std::size_t>(k - 1)],
                                 run.pattern_start[static_cast<std::size_t>(k)], Pdf_Global_Params, crystal_text(1), k);
    for (int p = 1; p <= nph; ++p) {
      const auto ip = static_cast<std::size_t>(p - 1);
      rc::Clear_Refinement_Codes(run.asym_atoms[ip]);
      // phase_start likewise needs an entry after the last phase. Within a phase, the order is
      // non-atomic codes, atom codes, then the restraint file.
      const int first = run.phase_start[ip], last = run.phase_start[ip + 1];
      rc::Read_Global_Code_Lines(run.cfl_lines, first, last, Pdf_Global_Params, crystal_text(p), p);
      library_message();
      read_phase_atoms(p, run.cfl_lines, first, last);
      read_restraint_file(p);
    }
  }
  // Copies, so the applied counts can later differ from the stored ones, which keep what was read.
  run.dist_restraint_counts = Dist_Restraints_Stored;
  run.angle_restraint_counts = Angle_Restraints_Stored;
  run.torsion_restraint_counts = Torsion_Restraints_Stored;
  // 8.-10.
  const int np = rc::Refinable_Vector.Vector_Count;
  c.free_params = np;
  // A floor under the requested count: ten free parameters need at least 55, so a request for 20
  // becomes 55, while 200 stays.
  c.cycles = std::max(c.cycles, 5 * (np + 1));
  // VARY lines alone do not set ok; it takes a conditions block or at least one GVARY line.
  ok = conditions || N_Gvary_Lines > 0;
  Set_Param_Free_Status();
  // The listing.
  if (unit) {
    const int u = *unit;
    runtime::Write_Formatted(u, "(/,a)", {" => CONDITIONS of refinement:"});
    runtime::Write_Formatted(u, "(a,i4)", {"      Number of free parameters:", np});
    runtime::Write_Formatted(u, "(a,i4,a)", {"      Output correlations higher than ", c.corr_threshold, "%"});
    runtime::Write_Formatted(u, "(a,g12.5)", {"      Tolerance for convergence: ", c.tolerance});
    runtime::Write_Formatted(u, "(a,i6)", {"      Number of cycles/function evaluations: ", c.cycles});
    if (c.constrained)
      runtime::Write_Formatted(u, "(a,f6.1,a)",
                               {"      Box constraints applied for a percentage +/-", c.percent, " of the initial values"});
    else
      runtime::Write_Formatted(u, "(a)", {"      NO Box constraints applied "});
    runtime::Write_Formatted(u, "(/,a,i3)", {" => GVARY instructions read (Non-atomic parameters): ", N_Gvary_Lines});
    for (int i = 0; i < N_Gvary_Lines; ++i)
      runtime::Write_Formatted(u, "(a)", {"       " + std::string(Gvary_Lines[static_cast<std::size_t>(i)].trimmed())});
    if (N_Gvary_Lines >= 1) rc::List_Global_Params(Pdf_Global_Params, u);
    runtime::Write_Formatted(u, "(/,a,i3)", {" => VARY instructions read (Atomic parameters): ", N_Vary_Lines});
    if (N_Vary_Lines >= 1) {
      for (int i = 0; i < N_Vary_Lines; ++i)
        runtime::Write_Formatted(u, "(a)", {"       " + std::string(Vary_Lines[static_cast<std::size_t>(i)].trimmed())});
      for (std::size_t p = 0; p < nphs; ++p) rc::List_Refinable_Params(run.asym_atoms[p], run.groups[p], u);
    }
  }
  // The VARY lines back to the caller.
  if (nvary) *nvary = N_Vary_Lines;
  // Fills the elements the caller's vector already has and does not enlarge it. nvary can
  // therefore be larger than the number of lines handed back.
  if (vary_lines)
    for (int i = 0; i < N_Vary_Lines && i < static_cast<int>(vary_lines->size()); ++i)
      (*vary_lines)[static_cast<std::size_t>(i)] = std::string(Vary_Lines[static_cast<std::size_t>(i)].trimmed());
  // The model's parameters on the listing.
  if (unit) List_Model_Params(*unit);
}

// For callers that always have a listing unit. vary_lines must be sized before the call, since an
// empty vector comes back empty.
void Read_Lsq_Setup(bool& ok, int unit, int& nvary, std::vector<std::string>& vary_lines) {
  Read_Lsq_Setup(ok, std::optional<int>(unit), &nvary, &vary_lines);
}

}  // namespace qv::pdf_engine
