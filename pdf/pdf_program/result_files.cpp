/*
 * Writes pair lists, calculated curves and observed-calculated profiles as fixed-column text. Each
 * writer settles the file name, opens the file through open_new, writes its head and then one line
 * per row, and closes the unit. Rows are put together by Place_Field, where the order of calls
 * matters because a later field covers an earlier one. Row counts are held to the shortest array
 * involved, so arrays of unequal length shorten the table.
 */
#include "pdf/pdf_program/result_files.h"

#include <vector>

#include "library/text/text_basics.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program {
namespace {

namespace prd = pdf_run_data;
using runtime::Format_Text;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// A new file on a free unit, or the program stops with `message`.
int open_new(std::string_view name, std::string_view message) {
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  // A file of the same name from an earlier run is overwritten.
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  // The unit stays negative when none is free, and that is tested before the open. Callers do no
  // test of their own: they count on the stop not returning.
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) prd::Stop_With_Message(message);
  return unit;
}

// Lines are written as built: a text line keeps its own trailing blanks.
void put(int unit, std::string_view line) { runtime::Write_Record(unit, line); }

}  // namespace

void Place_Field(std::string& line, int column, std::string_view text) {
  // The column must be at least 1; a 0 would wrap round to a huge unsigned offset.
  const auto start = static_cast<std::size_t>(column - 1);
  // The line only grows. Text beyond the end of the new field stays, so a short field placed late
  // does not cut the line.
  if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
  line.replace(start, text.size(), text);
}

void Write_Pairs_List(int pattern_index, int phase_index, const pdf_engine::Pairs_PDF_Type& pairs,
                      std::optional<std::string_view> name) {
  const auto& run = prd::Pdf_Run_Data;
  const prd::PDF_Phase_Type& ph = run.phases[static_cast<std::size_t>(phase_index - 1)];
  const std::string file = trim(name ? *name : ph.pairs_file.view());
  const int u = open_new(file, "Error opening the file: " + file +
                                   " ... Check if the file is already opened in another process!");
  const auto& table = pdf_engine::Pair_Scattering_Table;
  // Without a record for this pattern and phase the list is still written, with blank labels and
  // zero amplitudes.
  const pdf_engine::Pair_Scattering_Type* rec =
      table.holds(pattern_index, phase_index) ? &table(pattern_index, phase_index) : nullptr;
  struct Entry {
    std::string label;
    float bi = 0, bj = 0, amp = 0;
  };
  // Gives the label and amplitudes of kind k, counted from 1. A kind beyond the record's count or
  // its label and bij arrays gets the blank entry instead of a read past their ends.
  auto entry = [&](int k) {
    Entry e;
    if (rec && k <= rec->npk() && k <= static_cast<int>(rec->label.size()) && k <= static_cast<int>(rec->bij.size())) {
      const auto m = static_cast<std::size_t>(k - 1);
      e = {std::string(rec->label[m].view()), rec->bij[m][0], rec->bij[m][1], rec->amp[m]};
    } else {
      e.label.assign(20, ' ');
    }
    return e;
  };
  put(u, "# List of generated pairs for given compound of formula: " + trim(ph.formula.view()));
  put(u, Format_Text("(a,i5)", {"# Number of different kind of pairs: ", pairs.npk}));
  put(u, "# Number of distances for each kind: ");
  // The head quotes npk as it stands, while the loops stop at the kinds really stored.
  const int nk = std::min(pairs.npk, static_cast<int>(pairs.kinds.size()));
  // This block holds the labels in full and in the order of the tables below, where they are cut
  // short, so a reader should take the names from here.
  for (int k = 1; k <= nk; ++k)
    put(u, Format_Text("(i8,6x,a)", {pairs.kinds[static_cast<std::size_t>(k - 1)].ngroups, trim(entry(k).label)}));
  for (int k = 1; k <= nk; ++k) {
    const pdf_engine::Pair_Distances_Type& kind = pairs.kinds[static_cast<std::size_t>(k - 1)];
    const Entry e = entry(k);
    put(u, "# Label      bi          bj           amp");
    std::string line;
    // The label goes first because bi has to cover its tail: bi fills columns 11 to 22, bj 23 to
    // 34 and the amplitude 36 to 47.
    Place_Field(line, 3, e.label);
    Place_Field(line, 11, Format_Text("(f12.6)", {e.bi}));
    Place_Field(line, 23, Format_Text("(f12.6)", {e.bj}));
    Place_Field(line, 36, Format_Text("(f12.6)", {e.amp}));
    put(u, line);
    put(u, "#   Num   Rij         fwhm        mult");
    const int n = std::min({kind.ngroups, static_cast<int>(kind.Rij.size()), static_cast<int>(kind.fwhm.size()),
                            static_cast<int>(kind.mult.size())});
    for (int j = 1; j <= n; ++j) {
      const auto i = static_cast<std::size_t>(j - 1);
      std::string l;
      // These fields do not overlap: 1 to 6, 7 to 18, 19 to 30 and 32 to 36, with column 31 left
      // blank before the multiplicity.
      Place_Field(l, 1, Format_Text("(i6)", {j}));
      Place_Field(l, 7, Format_Text("(f12.6)", {kind.Rij[i]}));
      Place_Field(l, 19, Format_Text("(f12.6)", {kind.fwhm[i]}));
      Place_Field(l, 32, Format_Text("(i5)", {kind.mult[i]}));
      put(u, l);
    }
  }
  runtime::Close_Unit(u);
}

void Write_Gcalc_File(const prd::PDF_Pattern_Type& pattern, std::optional<std::string_view> name) {
  std::string file;
  if (name) {
    file = trim(*name);
  } else {
    // For example "ni.dat" gives "ni_gr.dat"; a name without an extension just gets the ending
    // added.
    file = trim(runtime::Adjust_Left(pattern.file_name.view()));
    const std::size_t dot = os::extension_dot(file);
    if (dot != std::string::npos) file.resize(dot);
    file += "_gr.dat";
  }
  const int u = open_new(file, "Error opening the file: " + file);
  // The deviations are printed as a third column, so sigma limits the rows too: with sigma empty
  // the file has a head and no points.
  const int n = std::min({pattern.npts, static_cast<int>(pattern.r.size()), static_cast<int>(pattern.gcalc.size()),
                          static_cast<int>(pattern.sigma.size())});
  put(u, "XYDATA");
  put(u, "TITLE Calculated PDF(r) for '" + trim(pattern.title.view()) + "'");
  put(u, "Scattering variable: Distance");
  put(u, "# R           Gcalc(R)");
  // A negative count is shown as 0, which agrees with the loop below writing no row.
  put(u, Format_Text("(a,i6)", {"NPOINTS: ", std::max(n, 0)}));
  put(u, "Legend_X    Distance");
  put(u, "Legend_Y      G(R)");
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    std::string l;
    // The distance fills columns 3 to 14 and G starts at 13, so two of the five decimals are
    // covered: 1.25 appears as 1.250. Placing G first would spoil G instead.
    Place_Field(l, 3, Format_Text("(f12.5)", {pattern.r[i]}));
    Place_Field(l, 13, Format_Text("(f13.6)", {pattern.gcalc[i]}));
    Place_Field(l, 26, Format_Text("(f13.6)", {pattern.sigma[i]}));
    put(u, l);
  }
  runtime::Close_Unit(u);
}

void Write_Pdf_Prf(const prd::PDF_Pattern_Type& pattern, std::string_view name) {
  std::string file = trim(name);
  // The ending is looked for anywhere in the name: "x_NP01" becomes "x_NP01.prf", but "x.prf.old"
  // stays as it is.
  if (std::string(name).find(".prf") == std::string::npos) file += ".prf";
  const int u = open_new(file, "Error opening the file: " + file);
  const auto& run = prd::Pdf_Run_Data;
  // The observed values count as well, so gobs has to be filled before the call even for a pure
  // calculation; otherwise the file says NPOINTS: 0.
  const int n = std::min({pattern.npts, static_cast<int>(pattern.r.size()), static_cast<int>(pattern.gobs.size()),
                          static_cast<int>(pattern.gcalc.size()), static_cast<int>(pattern.sigma.size())});
  put(u, "Title: Observed-Calculated PDF(r) for " + trim(pattern.file_name.view()));
  put(u, "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)");
  for (int p = 0; p < run.nphase && p < static_cast<int>(run.phases.size()); ++p) {
    const prd::PDF_Phase_Type& ph = run.phases[static_cast<std::size_t>(p)];
    put(u, "Pairs file for phase '" + trim(ph.title.view()) + "' : " + trim(ph.pairs_file.view()));
  }
  put(u, Format_Text("(a,i6)", {"NPOINTS: ", std::max(n, 0)}));
  put(u, "Legend_X    Distance(Angstroms)");
  put(u, "Legend_Y      G(R)");
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    std::string l;
    // The distance reaches column 12, where the observed value begins, so its fifth decimal is
    // covered and 1.25 shows as 1.2500. Sigma stands between the observed and the calculated
    // value, as in the column heading.
    Place_Field(l, 3, Format_Text("(f10.5)", {pattern.r[i]}));
    Place_Field(l, 12, Format_Text("(f12.6)", {pattern.gobs[i]}));
    Place_Field(l, 24, Format_Text("(f12.6)", {pattern.sigma[i]}));
    Place_Field(l, 36, Format_Text("(f12.6)", {pattern.gcalc[i]}));
    put(u, l);
  }
  runtime::Close_Unit(u);
}

}  // namespace qv::pdf_program
