/*
 * Reads the job file <code>.cfl into Pdf_Run_Data in three stages: one scan finds where the
 * PATTERN_ and PHASE_ blocks start, then the pattern blocks are read, then the phase blocks.
 * split_line turns a raw line into a Block_Line, and the block readers act on its keyword and
 * ignore keywords they do not know. Patterns must come first, because a phase takes its mean
 * scattering powers and its default cut-off from them. An input error either sets ok to false and
 * ends the reading or, through Stop_With_Message, stops the program with the file, line and
 * keyword. Fractions and weights are normalised only after both kinds of block and the range
 * limits have passed.
 */
#include "pdf/pdf_program/read_pdf_cfl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "library/structure/cell_conversions.h"
#include "library/structure/chem_tables.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_engine/termination.h"
#include "pdf/pdf_run_data/chemical_formula.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program {
namespace {

namespace prd = pdf_run_data;
using runtime::Trim_Right;

std::string trim(std::string_view s) { return std::string(Trim_Right(s)); }
std::string upper(std::string_view s) { return text::Upper_Case(s); }

void console(std::string_view s) { runtime::Write_Record(6, s); }
void listing(std::string_view s) { runtime::Write_Record(Log_Unit, s); }

// "Free format": the text unchanged, each value after a blank.
std::string free_text(std::string_view text, std::initializer_list<runtime::Out_Item> values) {
  // Starts from the label and appends one item at a time, so the order of the braces in the call
  // is the order on the line.
  std::string out(text);
  for (const runtime::Out_Item& v : values) {
    std::string t;
    if (v.kind == runtime::Out_Item::Kind::Integer) t = runtime::List_Directed_Text(v.i);
    else if (v.kind == runtime::Out_Item::Kind::Real4) t = runtime::List_Directed_Text(static_cast<float>(v.re));
    else t = " " + std::string(v.s);
    // The padding of the converted value is removed on both sides, so exactly one blank precedes
    // it whatever its width. A blank string adds just that blank.
    const std::size_t a = t.find_first_not_of(' ');
    out += " " + (a == std::string::npos ? std::string() : trim(t.substr(a)));
  }
  return out;
}

// One line of a block, as the keyword tables see it.
struct Block_Line {
  std::string keyword;  // upper case; "" when the first 140 characters hold no blank
  std::string numbers;  // upper-case working line from the first blank on
  std::string text;     // the left-adjusted full line from the first blank on, left-adjusted again
  std::string working;  // the first 140 characters of the left-adjusted line
  // 1-based line number in the job file, for messages; it stays 0 in an entry that no line has
  // filled.
  int line = 0;
};

// Keywords are matched in upper case, while text keeps the user's case for titles and file names.
// With header "PHASE_", the line "Phase_2  0.5" gives keyword "PHASE_", numbers "  0.5" and text
// "0.5".
Block_Line split_line(std::string_view raw, int line_no, std::string_view header) {
  Block_Line b;
  b.line = line_no;
  const std::string full = runtime::Adjust_Left(raw);
  b.working = full.substr(0, std::min<std::size_t>(full.size(), 140));
  const std::string up = upper(b.working);
  const std::size_t blank = up.find(' ');
  // Without a blank only working and line are set, and the callers skip a line whose keyword is
  // empty.
  if (blank == std::string::npos) return b;
  b.keyword = up.substr(0, blank);
  // A numbered header is reduced to its fixed part, so one comparison recognises PHASE_1 and
  // PHASE_2 alike. The digits are dropped: the block number comes from the order in the file.
  if (!header.empty() && b.keyword.compare(0, header.size(), header) == 0) b.keyword = std::string(header);
  b.numbers = up.substr(blank);
  b.text = trim(runtime::Adjust_Left(full.substr(blank)));
  return b;
}

// The text before the first "!", or without one before the first "#".
std::string cut_comment(std::string_view s) {
  // A "!" wins even when a "#" stands before it: "run#2.gr ! first" gives "run#2.gr", but
  // "run#2.gr" alone gives "run". With neither mark, p is npos and substr keeps the whole text.
  std::size_t p = s.find('!');
  if (p == std::string_view::npos) p = s.find('#');
  return trim(runtime::Adjust_Left(s.substr(0, p)));
}

// Set at the start of Read_Pdf_Cfl, before anything here can call where().
thread_local std::string job_file;  // for the messages
// Kept because the range limit can be tested only once the cells are known, long after the pattern
// blocks have been read.
thread_local std::vector<Block_Line> range_lines;  // the PDF_RANGE line of each pattern, for the limits

std::string where(const Block_Line& b) {
  return " (" + job_file + ", line " + runtime::Format_Text("(i0)", {b.line}) + ", " + b.keyword + ")";
}

// v(s) values of a keyword that must read, or the program stops. A keyword
// with nothing after it keeps its defaults (a bare "PHASE_1" header).
int read_vs(const Block_Line& b, float* v, float* s, int n) {
  // Returns before v and s are touched, so the caller's starting values survive.
  if (trim(b.numbers).empty()) return 0;
  std::vector<float> vals(static_cast<std::size_t>(n)), sig(static_cast<std::size_t>(n));
  int count = 0;
  text::Parse_Values_Sigmas(b.numbers, lib::Vector_View<float>(vals), lib::Vector_View<float>(sig), count);
  if (text::Text_Error_State.flag)
    prd::Stop_With_Message(trim(text::Text_Error_State.message.view()) + " Line read as: " + trim(b.working) +
                           where(b));
  // The copy covers n slots, not count, so a value missing from the line still overwrites the
  // caller's. Callers that need a given number of values must test the returned count, as SPHSIZE
  // does.
  for (int i = 0; i < n; ++i) {
    v[i] = vals[static_cast<std::size_t>(i)];
    s[i] = sig[static_cast<std::size_t>(i)];
  }
  return count;
}

// Reads n reals, or returns false with v untouched, so callers can put their defaults in before or
// after the call. n must be 1, 2 or 3, since the default branch reads three elements of d.
bool read_reals(std::string_view text, float* v, int n) {
  std::vector<double> d(static_cast<std::size_t>(n), 0.0);
  int st = 0;
  switch (n) {
    case 1: st = runtime::List_Read_Text(text, {d[0]}); break;
    case 2: st = runtime::List_Read_Text(text, {d[0], d[1]}); break;
    default: st = runtime::List_Read_Text(text, {d[0], d[1], d[2]}); break;
  }
  if (st != runtime::Io_Ok) return false;
  // Reading in double lets a number too large for a float be refused here: 1e39 is finite as a
  // double but would not fit once narrowed.
  for (double x : d)
    if (!std::isfinite(x) || std::fabs(x) > 3.4e38) return false;
  for (int i = 0; i < n; ++i) v[i] = static_cast<float>(d[static_cast<std::size_t>(i)]);
  return true;
}

// v changes only on success, so the value set before the call serves as the default.
bool read_int(std::string_view text, int& v) {
  int x = 0;
  if (runtime::List_Read_Text(text, {x}) != runtime::Io_Ok) return false;
  v = x;
  return true;
}

// Records the message for whoever reports the error state and clears ok. It does not leave the
// caller, which has to return false itself.
void fail(bool& ok, std::string_view message) {
  lib::Set_Error(structure_files::Structure_Files_Error_State, message);
  ok = false;
}

// Lines first..last (1-based, inclusive) of the job.
int n_lines() { return static_cast<int>(std::min<std::size_t>(
    static_cast<std::size_t>(std::max(prd::Pdf_Run_Data.cfl_lines.N_Lines, 0)),
    prd::Pdf_Run_Data.cfl_lines.Lines.size())); }
// i counts from 1 and must lie in 1 .. n_lines(); the index is not checked here.
std::string_view job_line(int i) { return prd::Pdf_Run_Data.cfl_lines.Lines[static_cast<std::size_t>(i - 1)].view(); }

// Reads lines first..last into pattern n, counted from 1. Most unreadable values fall back to a
// default, and the only false return is for an unknown radiation type. run.patterns,
// run.pattern_active and range_lines must already have their size.
bool read_pattern_block(int n, int first, int last, bool& ok) {
  auto& run = prd::Pdf_Run_Data;
  prd::PDF_Pattern_Type& p = run.patterns[static_cast<std::size_t>(n - 1)];
  for (int i = first; i <= last; ++i) {
    const Block_Line b = split_line(job_line(i), i, "PATTERN_");
    const std::string& k = b.keyword;
    if (k.empty()) continue;
    if (k == "PATTERN_") {
      // The header carries the weight: "PATTERN_1 2.0" gives 2, a bare header 1. Read_Pdf_Cfl
      // later divides the weights by their sum.
      float w = 1.0f;
      if (!read_reals(b.numbers, &w, 1)) w = 1.0f;
      p.weight = w;
    } else if (k == "TITLE") {
      p.title = b.text;
    } else if (k == "JOBTYPE" || k == "RADIATION") {
      // Only the first letter decides, so "Neutrons", "neutron" and "n" mean the same.
      const char c = b.text.empty() ? ' ' : b.text[0];
      if (c == 'N' || c == 'n') {
        p.radiation = 1;
        console(" => Neutrons Job ....");
      } else if (c == 'X' || c == 'x') {
        p.radiation = 0;
        console(" => X-rays Job ....");
      } else {
        fail(ok, "Unknown radiation type: " + trim(b.text.substr(0, std::min<std::size_t>(b.text.size(), 8))) +
                     where(b));
        return false;
      }
    } else if (k == "PDFGETFILE") {
      std::string name = cut_comment(b.text);
      if (name.empty()) name = "pdf_pattern.dat";
      p.file_name = name;
      listing(" => Observed PDF patterns are taken from '" + trim(p.file_name.view()) + "' file");
    } else if (k == "PDFFORMAT") {
      std::string f = b.text;
      if (trim(f).empty()) f = "pdfgui";
      f = cut_comment(f);
      p.file_format = f;
      listing(" => PDF pattern format is '" + f + "'");
    } else if (k == "PDF_RANGE") {
      float v[3];
      // The order on the line is rmin, step, rmax. If one of the three is unreadable, the three
      // defaults replace the line as a whole.
      if (!read_reals(b.numbers, v, 3)) {
        v[0] = 0.1f;
        v[1] = 0.01f;
        v[2] = 20.0f;
      }
      p.rmin = v[0];
      p.step = v[1];
      p.rmax = v[2];
      // Both ends count as points: 0.1, 0.01, 20 gives 19.9 / 0.01 + 1.02 = 1991.02, so 1991. The
      // extra 0.02 keeps the last point when rounding leaves the quotient just under a whole
      // number. The count is formed in double and tested before anything is converted to int,
      // because an oversized value would not fit one.
      const double points = p.step > 0 ? std::floor((static_cast<double>(p.rmax) - p.rmin) / p.step + 1.02) : 0.0;
      if (points > prd::Max_Pattern_Points)
        prd::Stop_With_Message("PDF_RANGE " + trim(runtime::Adjust_Left(b.numbers)) + " gives " +
                               std::to_string(static_cast<long long>(points)) + " points: a pattern holds at most " +
                               std::to_string(prd::Max_Pattern_Points) + where(b));
      p.npts = p.step > 0 ? static_cast<int>((p.rmax - p.rmin) / p.step + 1.02f) : 0;
      // An rmax below rmin gives a negative count, which is taken as no points.
      if (p.npts < 0) p.npts = 0;
      // The whole line is kept so that a later message about the range can name it.
      range_lines[static_cast<std::size_t>(n - 1)] = b;
    } else if (k == "SCALE_FACTOR" || k == "DAMP" || k == "BROAD") {
      float v = 0, s = 0;
      read_vs(b, &v, &s, 1);
      if (k == "SCALE_FACTOR") {
        p.scalef = v;
        p.scalef_sigma = s;
      } else if (k == "DAMP") {
        p.qdamp = v;
        p.qdamp_sigma = s;
      } else {
        p.qbroad = v;
        p.qbroad_sigma = s;
      }
    } else if (k == "QMAX") {
      float q = 0;
      if (!read_reals(b.numbers, &q, 1)) q = 0;
      p.qmax = q;
      // A cut-off of 3 or less, including the 0 put in for unreadable input, is stored but leaves
      // use_qmax false.
      p.use_qmax = q > 3.0f;
    } else if (k == "MODIF") {
      float v[3];
      // The keyword alone is enough: use_modif is set in either case, and the three fallback
      // numbers serve when the line does not hold three readable ones.
      if (!read_reals(b.numbers, v, 3)) {
        v[0] = 0.95f;
        v[1] = 10.0f;
        v[2] = 0.0f;
      }
      p.use_modif = true;
      p.modif = {v[0], v[1], v[2]};
    } else if (k == "PATT_NOACTIVE") {
      run.pattern_active[static_cast<std::size_t>(n - 1)] = false;
    } else if (k == "GLOBAL_ITERATIONS") {
      // This setting and the two flags below belong to the run, not to pattern n, so they act the
      // same in whichever pattern block they stand; the last GLOBAL_ITERATIONS read wins.
      int g = 1;
      if (!read_int(b.numbers, g)) g = 1;
      run.global_iterations = g;
    } else if (k == "NO_WRITE_SIGMA") {
      run.no_write_sigma = true;
    } else if (k == "JUST_CALC") {
      run.just_calc = true;
    }
  }
  // Writes this block's lines out now, since later steps may stop the program.
  runtime::Flush_Unit(Log_Unit);
  return true;
}

// One keyword line of phase c; false ends the reading (ok false).
bool read_phase_line(int c, const Block_Line& b, bool& ok) {
  // Runs after read_phase has read the structure and converted displacements and occupancies, and
  // fills the entries of phase c in the run data. Most unusable lines are ignored or replaced by a
  // default; false is returned only when a restraint file exists but cannot be loaded.
  auto& run = prd::Pdf_Run_Data;
  const auto ic = static_cast<std::size_t>(c - 1);
  prd::PDF_Phase_Type& ph = run.phases[ic];
  const std::string& k = b.keyword;
  if (k == "KVS_CMD") {
    // The list is shared by the phases and kept in file order. When the table is full the count
    // stays at its limit and the new command replaces the last entry.
    if (run.nkvs_cmd < prd::Max_Kvs_Commands) ++run.nkvs_cmd;
    run.kvs_cmd[static_cast<std::size_t>(run.nkvs_cmd - 1)] = b.text;
  } else if (k == "PHASE_") {
    // A bare header keeps the default fraction of the phase type. The value need not be
    // normalised, as Read_Pdf_Cfl divides by the sum.
    read_vs(b, &ph.xfract, &ph.xfract_sigma, 1);
    if (text::Text_Error_State.flag) return true;
  } else if (k == "TITLE") {
    ph.title = b.text;
  } else if (k == "SUPCEL") {
    // Three integers and a flag; anything missing or unreadable ignores the line.
    std::string t = b.numbers;
    // Commas become blanks, so "2,2,1 Y" and "2 2 1 Y" split into the same four items.
    for (char& ch : t)
      if (ch == ',') ch = ' ';
    std::vector<std::string> items;
    std::size_t pos = 0;
    while ((pos = t.find_first_not_of(' ', pos)) != std::string::npos) {
      const std::size_t e = t.find(' ', pos);
      items.push_back(t.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
      pos = e;
    }
    if (items.size() < 4) return true;
    int nn[3];
    for (int i = 0; i < 3; ++i)
      if (!read_int(items[static_cast<std::size_t>(i)], nn[i])) return true;
    // The labels of the super-cell atoms hold two digits per multiplier.
    if (std::min({nn[0], nn[1], nn[2]}) < 1 || std::max({nn[0], nn[1], nn[2]}) > 100) {
      console(" => SUPCEL multipliers must lie in 1 .. 100: the line is ignored" + where(b));
      return true;
    }
    ph.supcel = {nn[0], nn[1], nn[2]};
    cell::Cell_Type& cl = run.cells[ic];
    const cell::Vector3 len{cl.Lengths[0] * static_cast<float>(nn[0]), cl.Lengths[1] * static_cast<float>(nn[1]),
                            cl.Lengths[2] * static_cast<float>(nn[2])};
    // The angles are copied first because cl is both their source and the object that
    // Set_Cell_Params fills.
    const cell::Vector3 ang = cl.Angles;
    // From here on run.cells holds the super-cell: a = 4 with multiplier 3 becomes 12, while the
    // angles stay.
    cell::Set_Cell_Params(len, ang, cl);
    // numbers is in upper case, so "y" counts too. The flag belongs to the run: once set, the
    // phases read after this one are listed as well.
    if (items[3][0] == 'Y') {
      run.write_cell_atoms = true;
      console(" => The generated atoms will be written in output file");
    }
  } else if (k == "CHEM_FORM") {
    ph.formula = cut_comment(b.text);
  } else if (k == "DNS") {
    // A negative density tells read_phase to work the densities out from the atoms.
    if (!read_reals(b.numbers, &ph.dns, 1)) ph.dns = -1.0f;
  } else if (k == "RCUT") {
    // 0 means no cut-off was given; read_phase may then replace it by the largest rmax.
    if (!read_reals(b.numbers, &ph.rcut, 1)) ph.rcut = 0;
  } else if (k == "SRATIO") {
    if (!read_reals(b.numbers, &ph.sratio, 1)) ph.sratio = 1.0f;
  } else if (k == "DELTAS") {
    float v[2] = {0, 0}, s[2] = {0, 0};
    read_vs(b, v, s, 2);
    ph.delta1 = v[0];
    ph.delta1_sigma = s[0];
    ph.delta2 = v[1];
    ph.delta2_sigma = s[1];
  } else if (k == "SHARPF") {
    read_vs(b, &ph.sharpf, &ph.sharpf_sigma, 1);
    // Records that the line was present, even when it held no value.
    run.sharpf_given[ic] = true;
  } else if (k == "MODEL_SHARPF") {
    // Up to three words count: the model, the kind of distance, and a third whose mere presence
    // asks for the distances to be written. "MODEL_SHARPF exponent intra_dist w" gives EXPONENT,
    // kind 2 and written distances.
    std::string t = b.numbers;
    std::vector<std::string> w;
    std::size_t pos = 0;
    while ((pos = t.find_first_not_of(' ', pos)) != std::string::npos) {
      const std::size_t e = t.find(' ', pos);
      w.push_back(t.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
      pos = e;
    }
    const std::string m = w.empty() ? "" : w[0].substr(0, 10);
    // A typed FACTOR is stored in capitals but the fallback is "Factor", so code that compares
    // model_sharpf meets both spellings.
    run.model_sharpf[ic] = (m == "EXPONENT" || m == "FACTOR") ? m : std::string("Factor");
    const std::string d = w.size() > 1 ? w[1] : "";
    // 4 stands for a missing or unknown word. A phase without this keyword line has kind 2
    // instead, from Read_Pdf_Cfl.
    run.dist_kind[ic] = d == "RESTR_DIST" ? 1 : d == "INTRA_DIST" ? 2 : d == "ALL_DIST" ? 3 : 4;
    if (w.size() > 2) run.write_sharp_distances = true;
  } else if (k == "SPSIZE" || k == "SPHSIZE") {
    float v[2] = {0, 0}, s[2] = {0, 0};
    const int n = read_vs(b, v, s, 2);
    if (n < 2)
      prd::Stop_With_Message("The instruction SPHSIZE should be given as: SPHSIZE  n  D Given as: " +
                             trim(upper(b.working)) + where(b));
    const long order = std::lround(v[0]);
    // The first value is read as a real and rounded. Orders 3 to 999 are kept and others become 5:
    // "SPHSIZE 4 60" gives order 4 and size 60, "SPHSIZE 2 60" gives order 5.
    ph.size_order = order >= 3 && order < 1000 ? static_cast<int>(order) : 5;
    ph.size = v[1];
    ph.size_sigma = s[1];
  } else if (k == "PAIRFILE") {
    ph.write_pairs = true;
    std::string name = b.text;
    if (trim(name).empty()) name = "pdf_pairs.dat";
    ph.pairs_file = name;
    console(" => Information on calculated pairs is in '" + trim(ph.pairs_file.view()) + "' file");
  } else if (k == "RESTR_FILE") {
    run.restr_file[ic] = cut_comment(b.text);
    // Both switches are cleared here, so a NOREST_ANGL or NOREST_DIST line takes effect only when
    // it stands after RESTR_FILE in the block.
    run.norest_angl[ic] = false;
    run.norest_dist[ic] = false;
    const std::string name = trim(run.restr_file[ic].view());
    // A name that is blank once the comment is cut leaves the phase without restraints, and this
    // is not an error.
    if (name.empty()) return true;
    run.restr_given[ic] = true;
    console(" => Information on distance and angle restraints is in '" + name + "' file");
    // Tested before loading, so a missing file stops the program with its name and line, while a
    // file that exists but fails to load ends the reading through ok.
    if (!runtime::File_Exists(name)) {
      run.restr_given[ic] = false;
      prd::Stop_With_Message("Restraint file: " + name + " Not Found!" + where(b));
    }
    structure_files::Load_File_Lines(name, run.restr_lines[ic]);
    if (structure_files::Structure_Files_Error_State.flag) {
      console(trim(structure_files::Structure_Files_Error_State.message.view()));
      lib::Clear_Error(structure_files::Structure_Files_Error_State);  // reported here
      ok = false;
      return false;
    }
  } else if (k == "NOREST_ANGL") {
    run.norest_angl[ic] = true;
  } else if (k == "NOREST_DIST") {
    run.norest_dist[ic] = true;
  } else if (k == "DEBUG") {
    ph.debug = true;
    ph.debug_file = b.text;
    // The unit changes only when a file name follows the keyword; otherwise the default of the
    // phase type remains.
    if (!trim(b.text).empty()) ph.debug_unit = 10;
  }
  return true;
}

// Numbers of distinct two-character symbols among the atoms.
int distinct_atom_species(const atoms::Atom_Site_List_Type& list, std::vector<std::string>* symbols = nullptr) {
  // Filled in order of first appearance, which becomes the order of the elements in a calculated
  // formula.
  std::vector<std::string> seen;
  for (int i = 0; i < list.N_Atoms; ++i) {
    const std::string s(list.Atoms[static_cast<std::size_t>(i)].Chem_Symbol.view());
    bool found = false;
    for (const auto& x : seen)
      if (x == s) found = true;
    if (!found) seen.push_back(s);
  }
  if (symbols) *symbols = seen;
  return static_cast<int>(seen.size());
}

// The occupancies of the phase as read and as used, beside the formula: the
// reader makes the first atom's occupancy its multiplicity over that of the
// general position (m/M) and scales every other by the same factor, so an
// occupancy is to be written as the chemical occupancy times m/M, relative
// to a fully occupied first atom. "Chem." is what the run takes each site's
// chemical occupancy to be (used / (m/M)).
void list_occupancies(const atoms::Atom_Site_List_Type& asym, const std::vector<float>& read, float mgp,
                      std::string_view formula) {
  // Must run after the scaling in read_phase: a.Occ is the value as used, and read holds the
  // values from before, one for each atom in the same order.
  if (asym.N_Atoms <= 0 || mgp <= 0.0f) return;
  listing("");
  listing(" => Occupancies: the first atom's is set to its multiplicity over that of the general position (m/M),");
  listing("    every other atom's is scaled by the same factor: write each as its chemical occupancy times m/M");
  listing("    Atom        m      m/M   Occ(read)   Occ(used)   Chem.occ.");
  for (int i = 0; i < asym.N_Atoms; ++i) {
    const atoms::Atom_Site_Type& a = asym.Atoms[static_cast<std::size_t>(i)];
    const float ratio = static_cast<float>(a.Mult) / mgp;
    // A multiplicity of 0 gives 0 here instead of a division by zero.
    const float chem = ratio > 0.0f ? a.Occ / ratio : 0.0f;
    std::string label = trim(a.Label.view());
    label.resize(std::max<std::size_t>(label.size(), 8), ' ');  // left-aligned, as the heading
    listing("    " + label +
            runtime::Format_Text("(i5,f9.4,3f12.4)", {a.Mult, ratio, read[static_cast<std::size_t>(i)], a.Occ, chem}));
  }
  listing(" => Formula of the phase: " + std::string(formula));
  runtime::Flush_Unit(Log_Unit);
}

// An atom whose occupancy, as used, fills more than its site: the first
// atom is taken as filling its own, so a partly occupied first atom (Ti at
// 90 % written 0.1125 before O at 0.25) makes the others overfull. Said for
// each such atom on the console, in the listing and on standard error; the
// run goes on with the occupancies as used. 1 %, not 0: occupancies written
// with four decimals (0.0833 for 1/12) are that far from their fractions.
void warn_overfilled_sites(int c, const atoms::Atom_Site_List_Type& asym, float mgp) {
  if (asym.N_Atoms <= 0 || mgp <= 0.0f) return;
  const std::string first = trim(asym.Atoms[0].Label.view());
  for (int i = 0; i < asym.N_Atoms; ++i) {
    const atoms::Atom_Site_Type& a = asym.Atoms[static_cast<std::size_t>(i)];
    const float ratio = static_cast<float>(a.Mult) / mgp;
    // With m/M = 0.25 and a used occupancy of 0.2778 the site is filled 1.111 times and is
    // reported; a filling of 1.005 passes.
    if (!(ratio > 0.0f) || !(a.Occ / ratio > 1.01f)) continue;
    const std::string w =
        " => Warning! Atom " + trim(a.Label.view()) + " of phase " + std::to_string(c) + " fills " +
        trim(runtime::Adjust_Left(runtime::Format_Text("(f10.3)", {a.Occ / ratio}))) +
        " of its site: occupancies are read relative to the first atom (" + first +
        "), which is taken as filling its site; put a fully occupied atom first";
    console(w);
    listing(w);
    runtime::Write_Record(0, w);
  }
}

// Reads phase c from its lines first..last. The structure comes first, then the keywords, the
// super-cell, the composition and the densities, each step using what the earlier ones stored. It
// needs run.patterns and run.rmax_all complete, and a false return comes with ok already false.
bool read_phase(int c, std::string_view code, std::string_view file_kind, int first, int last, bool& ok) {
  auto& run = prd::Pdf_Run_Data;
  const auto ic = static_cast<std::size_t>(c - 1);
  namespace sf = structure_files;
  // Structure.
  sf::Read_Structure_File(trim(code) + ".cfl", run.cells[ic], run.groups[ic], run.asym_atoms[ic], file_kind, c,
                          nullptr, &run.cfl_lines);
  if (sf::Structure_Files_Error_State.flag) {
    // Left for the driver to report, with the phase it belongs to.
    console(" => The structure of phase " + std::to_string(c) + " of " + job_file + " cannot be read:");
    ok = false;
    return false;
  }
  atoms::Atom_Site_List_Type& asym = run.asym_atoms[ic];
  const symmetry::SpaceGroup_Type& group = run.groups[ic];
  // The multiplicity divides the occupancies below, so a group without one cannot go on.
  if (group.Multiplicity < 1) {
    fail(ok, "Phase " + std::to_string(c) + " of " + job_file + " has no space group");
    return false;
  }
  for (int i = 0; i < asym.N_Atoms; ++i) {
    const std::string label = trim(asym.Atoms[static_cast<std::size_t>(i)].Label.view());
    // Checked before the super-cell is generated, whose atom labels must also hold digits for the
    // multipliers.
    if (label.size() > static_cast<std::size_t>(prd::Max_Asym_Label)) {
      fail(ok, "Atom label '" + label + "' of phase " + std::to_string(c) + " of " + job_file +
                   " is longer than 8 characters");
      return false;
    }
  }
  const cell::Cell_Type& cl = run.cells[ic];
  // Displacements: every atom ends with U_ij.
  for (int i = 0; i < asym.N_Atoms; ++i) {
    atoms::Atom_Site_Type& a = asym.Atoms[static_cast<std::size_t>(i)];
    const std::string thermal = text::Lower_Case(trim(a.Thermal_Type.view()));
    const std::string utype = text::Lower_Case(trim(a.U_Type.view()));
    if (thermal == "isotr") {
      // Only isotropic atoms are corrected. By B = 8 pi^2 U the replacement 0.1 is a U of about
      // 0.0013.
      if (a.Biso <= 0.001f) {
        console(" => Warning! Atom " + trim(a.Label.view()) + " has a zero or negative Biso -> changed to Biso=0.1");
        a.Biso = 0.1f;
      }
      a.U = cell::Change_Beta_To_U(cell::Change_Biso_To_Beta(a.Biso, cl), cl);
    } else if (thermal == "aniso") {
      // Values already given as U_ij pass unchanged. The conversion from beta needs the cell as
      // read, so it must precede the SUPCEL line: a doubled axis halves its reciprocal length and
      // would make U(11) four times too large.
      if (utype == "beta") a.U = cell::Change_Beta_To_U(a.U, cl);
      else if (utype == "b_ij") a.U = cell::Change_B_To_U(a.U);
    }
    // The label is rewritten together with the values; a leftover "beta" would invite a second
    // conversion.
    a.U_Type = "u_ij";
  }
  // Occupancies: the first atom ends with m1/M. The values as read are kept
  // for the listing, which shows what the scaling made of each.
  const float mgp = static_cast<float>(group.Multiplicity);
  std::vector<float> occ_read;
  // Copied now because the scaling below changes the atoms in place.
  for (int i = 0; i < asym.N_Atoms; ++i) occ_read.push_back(asym.Atoms[static_cast<std::size_t>(i)].Occ);
  if (asym.N_Atoms > 0) {
    const atoms::Atom_Site_Type& a1 = asym.Atoms[0];
    // A first occupancy of 0 cannot set a scale, so the values then stay as read.
    if (a1.Occ != 0.0f) {
      // With M = 8 and a first atom of m = 4 read as 1.0, f = 4 / 8 / 1.0 = 0.5: that atom ends at
      // 0.5, and another read as 0.5 ends at 0.25. f is worked out before the loop because a1
      // refers to the first atom the loop changes.
      const float f = static_cast<float>(a1.Mult) / mgp / a1.Occ;
      for (int i = 0; i < asym.N_Atoms; ++i) asym.Atoms[static_cast<std::size_t>(i)].Occ *= f;
    }
  }
  // Keyword lines of the block.
  for (int i = first; i <= last; ++i) {
    const std::string_view raw = job_line(i);
    // Comment lines are skipped before splitting, so "! RCUT 5" cannot act as a keyword.
    if (!runtime::Adjust_Left(raw).empty() && runtime::Adjust_Left(raw)[0] == '!') continue;
    const Block_Line b = split_line(raw, i, "PHASE_");
    if (b.keyword.empty()) continue;
    if (!read_phase_line(c, b, ok)) return false;
  }
  prd::PDF_Phase_Type& ph = run.phases[ic];
  // Super-cell atoms.
  prd::Generate_Supercell_Atoms(c, asym, group, ph, run.cell_atoms[ic]);
  // Listing.
  listing(free_text(" ==============> Phase", {c, ":"}));
  {
    const std::string t = " => Concentration of the phase '" + trim(ph.title.view()) + "' is ";
    // The label ends in a blank that is cut again below, because free_text puts its own blank
    // before the value.
    listing(free_text(t.substr(0, t.size() - 1), {ph.xfract}));
    console(free_text(t.substr(0, t.size() - 1), {ph.xfract}));
  }
  cell::Print_Cell_Metrics(cl, Log_Unit);
  symmetry::Print_SpaceGroup_Info(group, Log_Unit);
  sf::Write_CFL_Atom_Block(asym, Log_Unit);
  if (run.write_cell_atoms) {
    listing(" => List of atom positions in the generated super-cell:");
    listing("           Label       ScattFact          X           Y           Z         Biso         Occ"
            "         U(11)       U(22)       U(33)       U(12)       U(13)       U(23)");
    const auto& ca = run.cell_atoms[ic];
    for (int i = 0; i < ca.N_Atoms; ++i) {
      const atoms::Atom_Site_Type& a = ca.Atoms[static_cast<std::size_t>(i)];
      listing(free_text("Atom " + std::string(a.Label.view()) + std::string(a.Species.view()),
                        {a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]}));
    }
  }
  runtime::Flush_Unit(Log_Unit);
  // Formula.
  std::vector<std::string> atom_symbols;
  const int atom_species = distinct_atom_species(asym, &atom_symbols);
  // A formula from CHEM_FORM is kept; otherwise one is built from the atoms and stored, so the
  // steps below always find a formula.
  if (!trim(ph.formula.view()).empty()) {
    console(" => The formula you've entered is: " + trim(ph.formula.view()));
  } else {
    std::string f;
    for (const std::string& s : atom_symbols) {
      // After the scaling, M times the occupancy is the number of atoms a site puts into the unit
      // cell: 8 * 0.5 = 4. Sites with the same symbol are added, which gives a text such as
      // "Ti4.000O8.000".
      float sum = 0;
      for (int i = 0; i < asym.N_Atoms; ++i) {
        const atoms::Atom_Site_Type& a = asym.Atoms[static_cast<std::size_t>(i)];
        if (std::string(a.Chem_Symbol.view()) == s) sum += mgp * a.Occ;
      }
      f += trim(s) + trim(runtime::Adjust_Left(runtime::Format_Text("(f10.3)", {sum})));
    }
    ph.formula = f;
    console(" => The calculated formula is: " + trim(ph.formula.view()));
  }
  list_occupancies(asym, occ_read, mgp, trim(ph.formula.view()));
  warn_overfilled_sites(c, asym, mgp);
  // Composition.
  std::array<prd::Element_Symbol, 20> symbols{};
  // The tables hold 20 formula entries. nent counts the entries filled, nspecies the different
  // elements, which is the number compared with the atom list.
  std::array<float, 20> amounts{};
  int nent = 0, nspecies = 0;
  prd::Parse_Chemical_Formula(ph.formula.view(), symbols, amounts, &nent, &nspecies);
  float total = 0;
  for (int i = 0; i < nent; ++i) total += amounts[static_cast<std::size_t>(i)];
  // One mean for each pattern, since the scattering power of an element depends on the pattern's
  // radiation.
  ph.b_mean.assign(static_cast<std::size_t>(run.npatt), 0.0f);
  for (int kp = 0; kp < run.npatt; ++kp) {
    const prd::PDF_Pattern_Type& p = run.patterns[static_cast<std::size_t>(kp)];
    float b = 0;
    for (int i = 0; i < nent; ++i) {
      // Amounts become fractions of their total, so "TiO2" and "Ti2O4" give the same mean; an
      // empty total gives 0.
      const float conc = total != 0 ? amounts[static_cast<std::size_t>(i)] / total : 0.0f;
      b += conc * pdf_engine::Get_Scattering_Power(p.radiation, symbols[static_cast<std::size_t>(i)].view());
    }
    ph.b_mean[static_cast<std::size_t>(kp)] = b;
    // A phase with a delta, or a pattern with qbroad, needs a cut-off. If none was given it
    // becomes the largest rmax of the patterns, say 20, while an RCUT above 0.0001 is kept. One
    // such pattern is enough to set it for the phase.
    if ((p.qbroad > 0 || ph.delta1 > 0 || ph.delta2 > 0) && ph.rcut <= 1.0e-4f) ph.rcut = run.rmax_all;
  }
  // Species check.
  if (atom_species != nspecies) {
    // Only the numbers of species are compared: a typed "TiO2" against atoms of Sr, Ti and O gives
    // 2 and 3, and the reading ends.
    console(" => " + job_file + ": phase " + std::to_string(c) + ": the formula " + trim(ph.formula.view()) +
            " and the atoms disagree:");
    const std::string m = "Error: There is a discrepancy in the number of different chemical species." +
                          runtime::Format_Text("(a,i2,a,i2,a)", {"       I've found ", nspecies,
                                                                 " in chemical formula and ", atom_species,
                                                                 " on the list in the cfl file."});
    fail(ok, m);
    return false;
  }
  // Densities.
  float mass_density = 0;
  if (ph.dns < 0) {
    float natoms = 0, mass = 0;
    for (int i = 0; i < asym.N_Atoms; ++i) {
      const atoms::Atom_Site_Type& a = asym.Atoms[static_cast<std::size_t>(i)];
      natoms += mgp * a.Occ;
      mass += chem_tables::Find_Atomic_Weight(a.Chem_Symbol.view()) * mgp * a.Occ;
    }
    ph.number_density = (asym.N_Atoms > 0 && cl.Volume > 0) ? natoms / cl.Volume : 0.0f;
    mass_density = (asym.N_Atoms > 0 && cl.Volume > 0) ? mass * 1.66058f / cl.Volume : 0.0f;
  } else {
    float mbar = 0;
    for (int i = 0; i < nent; ++i) {
      const float conc = total != 0 ? amounts[static_cast<std::size_t>(i)] / total : 0.0f;
      mbar += conc * chem_tables::Find_Atomic_Weight(symbols[static_cast<std::size_t>(i)].view());
    }
    // dns is in g/cm^3 and mbar is the mean atomic weight, so Avogadro's number with 1 cm^3 = 1e24
    // cubic angstrom leaves the factor 0.60221. For dns = 5 and mbar = 50 the result is 0.0602
    // atoms per cubic angstrom.
    ph.number_density = mbar > 0 ? ph.dns * 6.0221f / (mbar * 10.0f) : 0.0f;
    mass_density = ph.dns;
  }
  console(free_text(" => The Number Density of the compound is", {ph.number_density}));
  console(free_text(" => The Mass Density of the compound is", {mass_density}) + " g/cm^3");
  // Pair kinds.
  ph.npair_kinds = asym.N_Atoms * (asym.N_Atoms + 1) / 2;
  if (group.Centrosymmetry == 1)
    console("Warning! Acentric SPG, for refinement don't forget to fix the appropriate coordinates of one atom");
  return true;
}

}  // namespace

// On failure ok is false and the run data are only partly filled. The error state then still holds
// the message, except where it was already printed and cleared here or while loading a restraint
// file.
void Read_Pdf_Cfl(std::string_view code, std::string_view file_kind, bool& ok) {
  namespace sf = structure_files;
  auto& run = prd::Pdf_Run_Data;
  ok = true;
  // Reset for each call, because the keyword lines only switch these away from their defaults.
  run.no_write_sigma = false;
  run.global_iterations = 1;
  job_file = trim(code) + ".cfl";
  lib::Clear_Error(sf::Structure_Files_Error_State);
  sf::Load_File_Lines(job_file, run.cfl_lines);
  if (sf::Structure_Files_Error_State.flag) {
    console(trim(sf::Structure_Files_Error_State.message.view()));
    lib::Clear_Error(sf::Structure_Files_Error_State);  // reported here
    ok = false;
    return;
  }
  const int nl = n_lines();
  run.phase_start.fill(nl);
  run.pattern_start.fill(nl);
  run.phase_start[0] = 1;
  run.pattern_start[0] = 1;
  int nph = 0, npa = 0;
  for (int i = 1; i <= nl; ++i) {
    // Headers are recognised without regard to case or indentation, by their prefix alone.
    std::string up = upper(runtime::Adjust_Left(job_line(i)));
    up.resize(std::min<std::size_t>(up.size(), 140));
    if (up.compare(0, 6, "PHASE_") == 0) {
      if (++nph > prd::Max_Phases) {
        fail(ok, " => Too many phases in this file  (" + job_file + ", line " + std::to_string(i) + ")");
        return;
      }
      run.phase_start[static_cast<std::size_t>(nph - 1)] = i;
    } else if (up.compare(0, 8, "PATTERN_") == 0) {
      if (++npa > prd::Max_Patterns) {
        fail(ok, " => Too many patterns in this file  (" + job_file + ", line " + std::to_string(i) + ")");
        return;
      }
      run.pattern_start[static_cast<std::size_t>(npa - 1)] = i;
    }
  }
  // At least one pattern and one phase exist from here on, so the first element of the per-pattern
  // and per-phase tables can be used.
  run.npatt = std::max(npa, 1);
  run.nphase = std::max(nph, 1);
  const bool phase_header_later = run.phase_start[0] > 1;
  if (phase_header_later) run.pattern_start[static_cast<std::size_t>(run.npatt)] = run.phase_start[0];
  // Sized before the blocks are read, as PATT_NOACTIVE writes into it.
  run.pattern_active.assign(static_cast<std::size_t>(run.npatt), true);
  const std::string c = trim(code);
  auto both = [](const std::string& text, int value) {
    listing(free_text(text, {value}));
    console(free_text(text, {value}));
  };
  const std::string t1 = " => Initial information taken from '" + c + ".cfl' file";
  listing(t1);
  console(t1);
  both(" => Number of patterns found in file " + c + ".cfl :", run.npatt);
  both(" => Number of phases   found in file " + c + ".cfl :", run.nphase);
  run.patterns.assign(static_cast<std::size_t>(run.npatt), prd::PDF_Pattern_Type{});
  range_lines.assign(static_cast<std::size_t>(run.npatt), Block_Line{});
  for (int n = 1; n <= run.npatt; ++n) {
    const int first = run.pattern_start[static_cast<std::size_t>(n - 1)];
    int last = run.pattern_start[static_cast<std::size_t>(n)] - 1;
    if (n == run.npatt && !phase_header_later) last = nl;  // no phase header after it: to the end of the file
    if (!read_pattern_block(n, first, last, ok)) return;
  }
  // These limits must be ready before the phases are read, since read_phase may take rmax_all as
  // the cut-off.
  run.rmin_all = 0;
  run.rmax_all = 0;
  for (const auto& p : run.patterns) {
    run.rmin_all = std::min(run.rmin_all, p.rmin);
    run.rmax_all = std::max(run.rmax_all, p.rmax);
  }
  const auto np = static_cast<std::size_t>(run.nphase);
  // The per-phase tables are sized and reset together, so nothing from an earlier call remains and
  // index f - 1 is valid in each of them.
  run.cells.assign(np, cell::Cell_Type{});
  run.groups.assign(np, symmetry::SpaceGroup_Type{});
  run.asym_atoms.assign(np, atoms::Atom_Site_List_Type{});
  run.cell_atoms.assign(np, atoms::Atom_Site_List_Type{});
  run.phases.assign(np, prd::PDF_Phase_Type{});
  run.model_sharpf.assign(np, runtime::Fixed_Text<10>("Factor"));
  run.dist_kind.assign(np, 2);
  run.sharpf_given.assign(np, false);
  run.restr_file.assign(np, runtime::Fixed_Text<512>{});
  run.restr_lines.assign(np, sf::File_Lines_Type{});
  run.restr_given.assign(np, false);
  run.norest_angl.assign(np, false);
  run.norest_dist.assign(np, false);
  run.dist_restraint_counts.assign(np, 0);
  run.angle_restraint_counts.assign(np, 0);
  run.torsion_restraint_counts.assign(np, 0);
  // Cleared once, not for each phase, because the commands of the phases collect in one list.
  run.nkvs_cmd = 0;
  for (int f = 1; f <= run.nphase; ++f) {
    const int first = run.phase_start[static_cast<std::size_t>(f - 1)];
    // A phase runs to the line before the next phase header, the last one to the end of the file.
    const int last = f < run.nphase ? run.phase_start[static_cast<std::size_t>(f)] - 1 : nl;
    if (!read_phase(f, code, file_kind, first, last, ok)) return;
  }
  // The range of every pattern, with the widening of its termination, must
  // keep the box of lattice translations of every phase within its limit.
  for (int f = 1; f <= run.nphase; ++f)
    for (int n = 1; n <= run.npatt; ++n) {
      const prd::PDF_Pattern_Type& p = run.patterns[static_cast<std::size_t>(n - 1)];
      // The calculation reaches beyond rmax by the widening, so the limit is tested on the sum,
      // against the cells as SUPCEL has left them.
      const float reach = p.rmax + pdf_engine::Termination_Reach(p);
      const long long box = prd::Lattice_Translation_Box(run.cells[static_cast<std::size_t>(f - 1)], reach);
      if (box <= prd::Max_Translation_Box) continue;
      Block_Line b = range_lines[static_cast<std::size_t>(n - 1)];
      // A pattern without a PDF_RANGE line has an empty entry; the keyword is filled in so that
      // the message still names what to change.
      if (b.keyword.empty()) b.keyword = "PDF_RANGE";
      prd::Stop_With_Message("The range up to " + runtime::Format_Text("(f0.2)", {reach}) + " angstrom of pattern " +
                             std::to_string(n) + " needs " + std::to_string(box) +
                             " lattice translations of phase " + std::to_string(f) + ": at most " +
                             std::to_string(prd::Max_Translation_Box) + " are allowed, reduce Rmax" + where(b));
    }
  // Fractions 2 and 1 become 0.667 and 0.333. The weights are treated likewise, with inactive
  // patterns counted in the sum.
  float xsum = 0, wsum = 0;
  for (const auto& ph : run.phases) xsum += ph.xfract;
  for (const auto& p : run.patterns) wsum += p.weight;
  // A zero sum leaves the values as they are instead of dividing by it.
  if (xsum != 0)
    for (auto& ph : run.phases) ph.xfract /= xsum;
  if (wsum != 0)
    for (auto& p : run.patterns) p.weight /= wsum;
}

}  // namespace qv::pdf_program
