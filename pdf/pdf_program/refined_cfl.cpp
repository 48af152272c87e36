/*
 * Builds the job file again from the lines kept in the run data, with current values in place of
 * the numbers read. The lines are gone through by pattern range, then by phase range, then from
 * first to last for what neither section takes. The first word of a line decides whether it is
 * copied, rebuilt from the run data or left out. Write_CFL supplies the structure lines, on the
 * same unit, between a phase's header and its other lines. Write failures gather in the writer's
 * status, which is settled at the end, before the finished text may replace the old file.
 */
#include "pdf/pdf_program/refined_cfl.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "library/structure_files/cfl_writer.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "pdf/pdf_run_data/pdf_text.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program {
namespace {

namespace prd = pdf_run_data;
using runtime::Format_Text;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// One line in the forms the passes need: `form` and `word` are for comparing, so keywords match in
// either case, while `copy` keeps the line's own case and indent for output.
struct Analysed {
  std::string form;  // left-adjusted, upper case, 132 characters at most
  std::string word;  // before the first blank
  std::string copy;  // the line itself, trimmed
};

Analysed analyse(std::string_view line) {
  Analysed a;
  a.form = text::Upper_Case(runtime::Adjust_Left(line));
  // Only the compared form is cut. A line copied through `copy` keeps its full length, but a GVARY
  // or GFIX line is rebuilt from `form` and so ends at 132 characters.
  if (a.form.size() > 132) a.form.resize(132);
  const std::size_t b = a.form.find(' ');
  a.word = b == std::string::npos ? a.form : a.form.substr(0, b);
  a.word = trim(a.word);
  a.copy = trim(line);
  return a;
}

bool first_is(const Analysed& a, char c) {
  const std::string t = trim(a.form);
  return !t.empty() && t[0] == c;
}
bool is_empty(const Analysed& a) { return trim(a.form).empty(); }
// The prefix is enough, so PHASE_1 and PHASE_01 both count. Headers are written afresh from the
// run data and must not be copied as well.
bool is_header(const Analysed& a) { return a.form.rfind("PHASE_", 0) == 0 || a.form.rfind("PATTERN_", 0) == 0; }

bool one_of(const std::string& w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (w == x) return true;
  return false;
}

// A GVARY or GFIX line without the names that belong to the other section;
// empty when only the word is left.
std::string filtered(const Analysed& a, std::initializer_list<const char*> remove) {
  std::string t = prd::Pdf_Lower_Case(a.form);
  t.resize(132, ' ');
  for (const char* r : remove) prd::Pdf_Delete_First(t, r);
  // Trailing blanks do not count, so a length of 5 is a lone "gvary" and 4 a lone "gfix": "GVARY
  // scalef" without scalef leaves 5 and gives an empty result.
  const int len = runtime::Trimmed_Length(t);
  if (len == 5 || len == 4) return {};
  prd::Pdf_Compact_Blanks(t);
  return trim(t);
}

std::string vs_text(float v, float s, int length) {
  std::string t(static_cast<std::size_t>(length), ' ');
  text::Value_Sigma_Text(v, s, runtime::Text_Ref(t));
  return trim(t);
}

// Words the fit section leaves out: those the pattern and phase sections
// handle, and the structure lines Write_CFL writes itself.
bool fit_skips(const std::string& w) {
  // The last pass sees the whole file again, so a keyword given a branch in the pattern or phase
  // loop has to be listed here too, or its line is written twice. A word listed here without such
  // a branch, and not written by Write_CFL, disappears from the new file.
  return one_of(w, {"TITLE",        "ATOM",         "SPGR",          "CELL",          "SUPCEL",
                    "CHEM_FORM",    "DNS",          "RCUT",          "SRATIO",        "DELTAS",
                    "SPSIZE",       "SPHSIZE",      "MODEL_SHARPF",  "SHARPF",        "PAIRFILE",
                    "SCALE_FACTOR", "DAMP",         "BROAD",         "QMAX",          "PDF_RANGE",
                    "JOBTYPE",      "PDFGETFILE",   "RESTR_FILE",    "NOREST_ANGL",   "NOREST_DIST",
                    "PATT_NOACTIVE", "PDFFORMAT",   "GVARY",         "VARY",          "GFIX",
                    "FIX",          "EQUAL",        "KVS_CMD",       "GLOBAL_ITERATIONS", "NO_WRITE_SIGMA",
                    "JUST_CALC",    "RADIATION",    "MODIF",         "DEBUG",         "BETA",
                    "U_IJ"});
}

}  // namespace

cell::Cell_Type Unit_Cell_Of_Phase(int c) {
  const auto& run = prd::Pdf_Run_Data;
  const cell::Cell_Type& cl = run.cells[static_cast<std::size_t>(c - 1)];
  const auto& sc = run.phases[static_cast<std::size_t>(c - 1)].supcel;
  // With multipliers 1 1 1 the stored cell goes out as it is, without being worked out again.
  if (sc[0] == 1 && sc[1] == 1 && sc[2] == 1) return cl;
  cell::Cell_Type written = cl;
  // The multipliers must not be zero. With SUPCEL 2 1 1 a stored length of 7.048 becomes 3.524,
  // and its deviation of 0.002 becomes 0.001; the angles stay, since the axes keep their
  // directions.
  const cell::Vector3 len{cl.Lengths[0] / static_cast<float>(sc[0]), cl.Lengths[1] / static_cast<float>(sc[1]),
                          cl.Lengths[2] / static_cast<float>(sc[2])};
  const cell::Vector3 lsd{cl.Length_Std[0] / static_cast<float>(sc[0]), cl.Length_Std[1] / static_cast<float>(sc[1]),
                          cl.Length_Std[2] / static_cast<float>(sc[2])};
  const cell::Vector3 ang = cl.Angles, asd = cl.Angle_Std;
  cell::Set_Cell_Params(len, ang, written, {}, &lsd, &asd);
  return written;
}

void Write_Refined_Cfl(std::string_view name, std::optional<float> chi2) {
  auto& run = prd::Pdf_Run_Data;
  const std::string file = trim(name);
  // A file that could not be written is named on standard error by its own
  // name (never by the temporary it is written under), and the run stops.
  const auto fail = [&](std::string_view why, std::string_view message) {
    runtime::Write_Record(0, " => Error writing file " + file + ": " + std::string(why));
    runtime::Flush_Unit(0);
    // The code after the open test relies on this call not returning, as it goes on to write on
    // the unit.
    prd::Stop_With_Message(message);
  };
  // Written under a temporary name beside the file, which it replaces only
  // when complete (a replacing unit).
  int u = -1;
  text::Get_Free_Unit(u);
  if (u < 0 || runtime::Open_Replacing_Unit(u, file) != runtime::Io_Ok)
    fail("it cannot be created, the file is left as it was", "Error opening the file: " + file);
  runtime::Record_Writer w{u};
  // The line count is held between 0 and the number of lines stored, so that no pass reads beyond
  // the list.
  const int nl = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(run.cfl_lines.N_Lines, 0)),
                                                        run.cfl_lines.Lines.size()));
  // Line numbers count from 1 here, as the start positions of the blocks do.
  auto line_at = [&](int i) { return run.cfl_lines.Lines[static_cast<std::size_t>(i - 1)].view(); };
  const bool nws = run.no_write_sigma;

  w.line("! Automatic cfl file with refined parameters");
  const runtime::Date_Time t = runtime::Current_Date_Time();
  w.line(Format_Text("(a,i2.2,a,i2.2,a,i4,a,i2.2,a,i2.2)",
                     {"! Created on ", t.day, ".", t.month, ".", t.year, " at ", t.hour, ":", t.minute}));
  if (chi2) w.line(trim(Format_Text("(a,g12.5)", {"! => Current Chi2: ", *chi2})));
  w.line("");
  w.line("! Patterns and general info block");
  w.line("");
  for (int p = 1; p <= run.npatt; ++p) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(p - 1)];
    w.line(Format_Text("(a,i2.2,2x,f6.2)", {"PATTERN_", p, pt.weight}));
    // A block ends on the line before the next start, so pattern_start is read one entry past the
    // last pattern too.
    const int first = run.pattern_start[static_cast<std::size_t>(p - 1)];
    int last = std::min(run.pattern_start[static_cast<std::size_t>(p)] - 1, nl);
    if (p == run.npatt && run.phase_start[0] <= 1) last = nl;  // as the reader: to the end of the file
    for (int i = first; i <= last; ++i) {
      const Analysed a = analyse(line_at(i));
      const std::string& k = a.word;
      // Lines with # survive, while ! lines and blank ones are dropped. The headings and the date
      // written above begin with !, so they do not pile up when a refined file is refined again.
      if (first_is(a, '#')) {
        w.line(a.copy);
      } else if (first_is(a, '!') || is_empty(a)) {
      } else if (k == "TITLE") {
        w.line("TITLE  " + trim(pt.title.view()));
      } else if (k == "NO_WRITE_SIGMA" || k == "JUST_CALC") {
        // These switches hold for the run and not for one pattern, so only the block of pattern 1
        // writes them.
        if (p == 1) w.line(k);
      } else if (k == "GLOBAL_ITERATIONS") {
        if (p == 1) w.line(Format_Text("(a,i3)", {"GLOBAL_ITERATIONS  ", run.global_iterations}));
      } else if (k == "SCALE_FACTOR" || k == "DAMP" || k == "BROAD") {
        const float v = k == "SCALE_FACTOR" ? pt.scalef : k == "DAMP" ? pt.qdamp : pt.qbroad;
        const float s = k == "SCALE_FACTOR" ? pt.scalef_sigma : k == "DAMP" ? pt.qdamp_sigma : pt.qbroad_sigma;
        w.line(nws ? Format_Text("(a,1x,f12.5)", {k, v}) : k + "   " + vs_text(v, s, 132));
      } else if (k == "QMAX") {
        // The blank after the keyword comes from the padding of the 12-wide field: 25 gives "QMAX
        // 25.000000". From 10000 on the number fills the field, and keyword and number would read
        // as one word.
        w.line(Format_Text("(a,f12.6)", {"QMAX", pt.qmax}));
      } else if (k == "PDF_RANGE") {
        // The order is minimum, step, maximum. Step and maximum are set off only by the padding of
        // their 10-wide fields, which leaves a blank up to 999.99999.
        w.line(Format_Text("(a,3f10.5)", {"PDF_RANGE  ", pt.rmin, pt.step, pt.rmax}));
      } else if (one_of(k, {"JOBTYPE", "RADIATION", "MODIF", "PDFGETFILE", "PDFFORMAT", "PATT_NOACTIVE"})) {
        w.line(a.copy);
      } else if (k == "GVARY" || k == "GFIX") {
        // Names that belong to a phase go out here, and the phase loop takes out those of a
        // pattern: "GVARY scalef cell" becomes "gvary scalef" in a pattern block and "gvary cell"
        // in a phase block.
        const std::string f =
            filtered(a, {"xfract", "delta1", "delta2", "cell", "size", "sharpf", "model_sharpf"});
        if (!f.empty()) w.line(f);
      }
    }
    w.line("");
    w.line("");
  }
  w.line("! Phases info block");
  w.line("");
  for (int f = 1; f <= run.nphase; ++f) {
    const auto ic = static_cast<std::size_t>(f - 1);
    prd::PDF_Phase_Type& ph = run.phases[ic];
    w.line(nws ? Format_Text("(a,i2.2,2x,f12.5)", {"PHASE_", f, ph.xfract})
               : Format_Text("(a,i2.2)", {"PHASE_", f}) + "  " + vs_text(ph.xfract, ph.xfract_sigma, 20));
    atoms::Atom_Site_List_Type& atoms = run.asym_atoms[ic];
    cell::Cell_Type& cl = run.cells[ic];
    // The deviations are cleared in the run data itself, not in a copy, so whatever uses these
    // atoms and cells after this call finds zeros. Write_CFL is handed the atoms with their
    // deviations, which is why a plain file needs them cleared first.
    if (nws) {
      for (auto& a : atoms.Atoms) {
        a.X_Sigma = {0, 0, 0};
        a.Biso_Sigma = 0;
        a.Occ_Sigma = 0;
        a.U_Sigma = {0, 0, 0, 0, 0, 0};
      }
      cl.Length_Std = {0, 0, 0};
      cl.Angle_Std = {0, 0, 0};
    }
    // Taken after the clearing above, because it reads the stored cell and divides its deviations
    // along with its lengths.
    const cell::Cell_Type written = Unit_Cell_Of_Phase(f);
    runtime::Flush_Unit(u);
    // Nothing more is sent to a unit that has failed already, and a failure inside Write_CFL is
    // put into the same status, so the test at the end catches both.
    if (w.status == runtime::Io_Ok &&
        !structure_files::Write_CFL(u, written, run.groups[ic], atoms, trim(ph.title.view())))
      w.status = runtime::Io_Write_Failed;
    const int first = run.phase_start[ic];
    // Unlike a pattern's range, this one takes in the line at which the next phase starts;
    // is_header passes over a PHASE_ line found there.
    const int last = std::min(f < run.nphase ? run.phase_start[static_cast<std::size_t>(f)] : nl, nl);
    for (int i = first; i <= last; ++i) {
      // TITLE, CELL, SPGR and ATOM lines match no branch below, since Write_CFL has just written
      // them with the current values.
      const Analysed a = analyse(line_at(i));
      const std::string& k = a.word;
      if (first_is(a, '#')) {
        w.line(a.copy);
      } else if (first_is(a, '!') || is_empty(a) || is_header(a)) {
      } else if (k == "DELTAS") {
        w.line(nws ? Format_Text("(a,1x,2f12.5)", {"DELTAS", ph.delta1, ph.delta2})
                   : "DELTAS  " + vs_text(ph.delta1, ph.delta1_sigma, 20) + "  " +
                         vs_text(ph.delta2, ph.delta2_sigma, 20));
      } else if (k == "SPSIZE" || k == "SPHSIZE") {
        // The keyword is written as the job spelled it, SPSIZE or SPHSIZE. The order is a plain
        // integer in both forms; only the size carries a deviation.
        w.line(nws ? Format_Text("(a,1x,i5,f12.5)", {k, ph.size_order, ph.size})
                   : Format_Text("(a,i5)", {k, ph.size_order}) + "  " + vs_text(ph.size, ph.size_sigma, 132));
      } else if (k == "MODEL_SHARPF") {
        w.line(a.copy);
      } else if (k == "SHARPF") {
        w.line(nws ? Format_Text("(a,1x,f12.5)", {"SHARPF", ph.sharpf})
                   : "SHARPF " + vs_text(ph.sharpf, ph.sharpf_sigma, 132));
      } else if (k == "CHEM_FORM") {
        w.line("CHEM_FORM  " + trim(ph.formula.view()));
      } else if (k == "DNS") {
        w.line(Format_Text("(a,f12.6)", {"DNS  ", ph.dns}));
      } else if (one_of(k, {"SUPCEL", "PAIRFILE", "SRATIO", "RCUT", "RESTR_FILE", "NOREST_ANGL", "NOREST_DIST",
                            "VARY", "FIX", "EQUAL", "KVS_CMD", "DEBUG"})) {
        w.line(a.copy);
      } else if (k == "GVARY" || k == "GFIX") {
        const std::string fl = filtered(a, {"scalef", "qdamp", "qbroad"});
        if (!fl.empty()) w.line(fl);
      }
    }
    w.line("");
    w.line("");
  }
  w.line("! Fit info block");
  w.line("");
  for (int i = 1; i <= nl; ++i) {
    const Analysed a = analyse(line_at(i));
    if (first_is(a, '!') || first_is(a, '#') || is_empty(a) || is_header(a) || fit_skips(a.word)) continue;
    w.line(a.copy);
  }
  // The flush belongs to the test, since buffered text can still fail to reach the disk after each
  // line seemed written.
  const bool written = w.status == runtime::Io_Ok && runtime::Flush_Unit(u) == runtime::Io_Ok;
  // Close_Unit stands first in the condition so that the unit is closed after a failure too; its
  // second argument then tells it that the text is not whole.
  if (runtime::Close_Unit(u, !written) != runtime::Io_Ok || !written)
    fail("it could not be written whole, the file is left as it was",
         "Error writing the file: " + file + " (it is left as it was)");
}

}  // namespace qv::pdf_program
