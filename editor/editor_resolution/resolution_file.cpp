/*
 * Reads the section of one pattern from an instrument resolution file into the editor's shared
 * tables. Editor_Read_IRF_File opens the file, or goes on in the one still open, and hands over to
 * one of three layout readers chosen by Res first and Uni second. Those readers take prepared
 * lines from next_line, test them for keywords and store the numbers behind them, while tables and
 * short lists are read by read_records straight from the unit. A keyword line whose numbers do not
 * read is passed over; failures stored through fail end the section and close the file. The open
 * unit is shared state of the thread, so patterns that share a file must be read in rising order,
 * or the sections go to the wrong pattern.
 */
#include "editor/editor_resolution/resolution_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/run_files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_resolution {

namespace {

using editor_model::IRF_Tables;
using editor_model::Job_Controls;
using editor_model::Pattern_Tables;

constexpr int Irf_Kind = 13;
// The cut comes before the left-adjustment, so leading blanks use up part of the width. The
// padding keeps the keyword columns used below, up to 27, inside the line.
constexpr int Line_Width = 132;
constexpr int Max_Rows = editor_model::Irf_Table_Rows;

// Columns of the lookup table.
enum Column { Abscissa = 1, Gauss = 2, Lorentz = 3, Alpha = 4, Beta = 5, Shift = 6, S_L = 7, D_L = 8 };

// Phase-pattern slots the PROF keyword sets.
constexpr int Slot_X = 15, Slot_Y = 16, Slot_Shape1 = 17;

// True only between two patterns that share the file. While the first section of a file is read it
// is still false, although the unit is already open.
thread_local bool file_open = false;
// Keeps its number after a close, so file_open and not this number tells whether the next pattern
// continues in the file.
thread_local int file_unit = 0;

// The section being read: its pattern, the name of its file, and whether a
// failure was stored.
struct Section {
  int p = 0;
  std::string name;
  bool failed = false;
};

// The first failure of a section wins: later calls return at once, so the message names the
// original cause and not what followed from it.
void fail(Section& s, const std::string& why) {
  if (s.failed) return;
  s.failed = true;
  editor_model::Set_Editor_Error(" => Resolution file " + s.name + ", pattern " + std::to_string(s.p) + ": " + why);
}

// The next record, cut or padded to 132 characters and left-adjusted; false
// at the end of the file or on an unreadable record.
bool next_line(std::string& line) {
  if (runtime::Read_Record(file_unit, line) != runtime::Io_Ok) {
    line.clear();
    return false;
  }
  // A record with 10 leading blanks keeps its columns 11 to 132 and is then filled up with blanks
  // again.
  line.resize(Line_Width, ' ');
  const std::size_t k = line.find_first_not_of(' ');
  // A blank record becomes 132 blanks and still counts as a line; each layout decides whether to
  // skip it.
  line = k == std::string::npos ? std::string() : line.substr(k);
  line.resize(Line_Width, ' ');
  return true;
}

// The match is case-sensitive, and a line shorter than the key never matches. A key that begins
// another key also matches the longer word, which matters for the order of tests below.
bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
// Lines from next_line are left-adjusted, so an indented comment is found as well.
bool comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }
bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The text from 1-based `column` on.
std::string_view from(std::string_view line, int column) {
  // Column 5 is offset 4, the first character after a four-letter keyword such as WAVE. The test
  // against the size avoids the exception substr throws for a start beyond the end.
  const auto k = static_cast<std::size_t>(column - 1);
  return k < line.size() ? line.substr(k) : std::string_view();
}

// Free-format values from one text (never from the records after it).
bool read_text(std::string_view text, std::span<const runtime::In_Item> items) {
  // The second request for a record is answered with end of file. Three numbers wanted from "1.5
  // 2.0" therefore fail instead of taking the third from the next line of the file.
  bool given = false;
  const runtime::Record_Source once = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(once, items) == runtime::Io_Ok;
}
bool read_all(std::string_view text, std::initializer_list<runtime::In_Item> items) {
  return read_text(text, std::span<const runtime::In_Item>(items.begin(), items.size()));
}
template <std::size_t N>
bool read_reals(std::string_view text, std::array<float, N>& v) {
  // Reading goes into a copy that starts at zero, and v is replaced only when the whole read
  // succeeds. Callers rely on v keeping its old contents after a false return.
  std::array<float, N> t{};
  std::vector<runtime::In_Item> items;
  for (float& x : t) items.emplace_back(x);
  if (!read_text(text, items)) return false;
  v = t;
  return true;
}

// A free-format read of `items` over as many records as it takes, starting
// with a new record (a count of 0 still takes one record).
bool read_records(std::span<const runtime::In_Item> items) {
  // These records come raw from the unit: they are not cut at 132 characters and not tested for
  // comments.
  const runtime::Record_Source source = [](std::string& record) {
    const int st = runtime::Read_Record(file_unit, record);
    return st;
  };
  // With no record left this returns false, so a table with a row count of 0 on the last line of
  // the file is reported as a failure by read_table_layout.
  if (items.empty()) {
    std::string skipped;
    return runtime::Read_Record(file_unit, skipped) == runtime::Io_Ok;
  }
  return runtime::List_Read(source, items) == runtime::Io_Ok;
}

// Writes nothing unless the debug unit has a positive number and is open.
void echo(std::string_view text) {
  if (Job_Controls.Debug_Unit > 0 && runtime::Unit_Is_Open(Job_Controls.Debug_Unit))
    runtime::Write_Record(Job_Controls.Debug_Unit, runtime::Trim_Right(text));
}

// A reference into the shared table, used directly as the target of list reads. Rows, columns and
// patterns count from 1.
float& cell(int column, int row, int p) { return IRF_Tables.Irf_Table(column, row, p); }

// A row count read from `text`: false (line skipped) when it does not read;
// a count outside 0 .. 400 is a failure of the section.
enum class Count { Skip, Bad, Good };
// n is set only for Good. On Skip nothing is stored, and the caller decides: read_table_layout
// turns it into a failure, the time-of-flight keywords ignore the line. On Bad the failure is
// already stored.
Count row_count(Section& s, std::string_view text, int& n) {
  int v = 0;
  if (!read_all(text, {runtime::In_Item(v)})) return Count::Skip;
  if (v < 0 || v > Max_Rows) {
    fail(s, "a table of " + std::to_string(v) + " rows (0 .. " + std::to_string(Max_Rows) + " allowed)");
    return Count::Bad;
  }
  n = v;
  return Count::Good;
}

// The third number is the weight of the second wavelength relative to the first, whose weight is
// fixed at 1. "WAVE 1.5405 1.5443 0.5" stores the two wavelengths and the weights 1 and 0.5; a
// line with fewer than three numbers does not get here.
void set_wavelengths(int p, const std::array<float, 3>& v) {
  Pattern_Tables.Lambda1(p) = v[0];
  Pattern_Tables.Lambda2(p) = v[1];
  Pattern_Tables.Lambda_Weights(2, p) = v[2];
  Pattern_Tables.Lambda_Weights(1, p) = 1.0f;
  IRF_Tables.Irf_Gives_Lambda(p) = true;
}

// ---- Table layouts A (Res 4) and B (Res 8) ------------------------------------

void read_table_layout(Section& s, bool with_asymmetry) {
  // Comments, WAVE lines and, for Res 4, S2ENRG lines may come in any order. The first other line
  // must hold the row count, so a blank line there is a failure, and so is an S2ENRG line under
  // Res 8.
  const int p = s.p;
  std::string line;
  for (;;) {
    if (!next_line(line)) {
      fail(s, "the file ends before the row count of the table");
      return;
    }
    if (comment(line)) continue;
    if (starts(line, "WAVE")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 5), v)) set_wavelengths(p, v);
      continue;
    }
    if (!with_asymmetry && starts(line, "S2ENRG")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 7), v)) {
        IRF_Tables.Irf_Dtt1(p) = v[0];
        IRF_Tables.Irf_Dtt2(p) = v[1];
        IRF_Tables.Irf_Zero(p) = v[2];
      }
      continue;
    }
    break;
  }
  int n = 0;
  const Count c = row_count(s, line, n);
  if (c == Count::Bad) return;
  if (c == Count::Skip) {
    fail(s, "the row count of the table does not read: " + std::string(runtime::Trim_Right(line)));
    return;
  }
  // Stored before the rows are read, so the count stays at n even when the rows then fail.
  IRF_Tables.Irf_Table_N(p) = n;
  const std::vector<int> columns =
      with_asymmetry ? std::vector<int>{Abscissa, Gauss, Lorentz, S_L, D_L} : std::vector<int>{Abscissa, Gauss, Lorentz};
  // The targets are listed row by row, in the order of the numbers in the file. For Res 4 a count
  // of 3 makes 9 numbers, which may be spread over lines freely. Res 8 fills columns 1, 2, 3, 7
  // and 8 and leaves 4 to 6 untouched.
  std::vector<runtime::In_Item> items;
  for (int r = 1; r <= n; ++r)
    for (int col : columns) items.emplace_back(cell(col, r, p));
  if (!read_records(items))
    fail(s, "the " + std::to_string(n) + " rows of the table do not read (" + std::to_string(columns.size()) +
                " numbers a row)");
}

// ---- Time of flight (Uni 1) --------------------------------------------------------

// A five- or six-column list, one row a line.
void read_long_list(Section& s, const std::string& keyword_line, int n, bool with_shift) {
  const int p = s.p;
  echo(runtime::Trim_Right(keyword_line));
  std::string line;
  // The n lines after the keyword must all be rows: a comment or a blank line among them does not
  // read as numbers and fails the section.
  for (int j = 1; j <= n; ++j) {
    if (!next_line(line)) {
      fail(s, with_shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                         : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta");
      return;
    }
    if (Job_Controls.Debug_Unit > 0 && runtime::Unit_Is_Open(Job_Controls.Debug_Unit))
      runtime::Write_Record(Job_Controls.Debug_Unit,
                            runtime::Format_Text("(I8,A)", {j, "  " + std::string(runtime::Trim_Right(line))}));
    // Starts at zero, so a five-column list writes a shift of 0 into every row it stores.
    std::array<float, 6> v{};
    const bool ok = with_shift ? read_reals(line, v) : [&] {
      std::array<float, 5> w{};
      if (!read_reals(line, w)) return false;
      std::copy(w.begin(), w.end(), v.begin());
      return true;
    }();
    if (!ok) {
      fail(s, "row " + std::to_string(j) + " of the lookup list does not read: " + std::string(runtime::Trim_Right(line)));
      return;
    }
    // Relies on the columns Abscissa to Shift being numbered 1 to 6 in the order of the numbers on
    // the line.
    for (int k = 0; k < 6; ++k) cell(Abscissa + k, j, p) = v[static_cast<std::size_t>(k)];
  }
  // The count and the flags are set after the last row, so a list that fails halfway raises no
  // flag even though its earlier rows are already in the table.
  IRF_Tables.Irf_Table_N(p) = n;
  IRF_Tables.Irf_Gives_Alpha_Beta_List(p) = true;
  IRF_Tables.Irf_Gives_Sigma_Gamma_List(p) = true;
  if (with_shift) IRF_Tables.Irf_Gives_Shift_List(p) = true;
}

// A short list: its rows in one free-format read over any number of lines.
bool read_short_list(int p, int n, std::initializer_list<int> columns) {
  // The lists of a pattern share the abscissa column and the row count. A later list overwrites
  // both, and the columns of an earlier list are then looked up by the new abscissas, so lists in
  // one section need the same rows.
  std::vector<runtime::In_Item> items;
  for (int r = 1; r <= n; ++r)
    for (int col : columns) items.emplace_back(cell(col, r, p));
  IRF_Tables.Irf_Table_N(p) = n;
  return read_records(items);
}

void read_tof_layout(Section& s) {
  // Keywords may come in any order and unknown lines are ignored. The section ends at END, at the
  // end of the file or at a failure; in a shared file END is what keeps this loop from running
  // into the section of the next pattern.
  const int p = s.p;
  auto& pt = Pattern_Tables;
  auto& irf = IRF_Tables;
  std::string line;
  // The failure is tested first, so that after a bad row count no further line is consumed.
  while (!s.failed && next_line(line)) {
    if (comment(line) || blank(line)) continue;
    if (starts(line, "END")) return;
    if (starts(line, "JOBT")) {
      runtime::Fixed_Text<6> word;
      if (!read_all(from(line, 5), {runtime::In_Item(word)})) continue;
      const std::string_view w = word.view();
      // Either case as the refinement's reader has it: a TOFC job stays one.
      if ((starts(w, "tof") || starts(w, "TOF")) && pt.Job(p) != -3) pt.Job(p) = -1;
      // "TOFC" also begins with "TOF", so the test above has already set Job to -1 when it was not
      // -3; this line must come after it to turn the value into -3.
      if (starts(w, "tofc") || starts(w, "TOFC")) pt.Job(p) = -3;
    } else if (starts(line, "NPROF") || starts(line, "PROF")) {
      int n = 0;
      // Column 6 directly follows NPROF. For "PROF 9" column 5 is the blank, so PROF needs at
      // least one blank before its number.
      if (read_all(from(line, 6), {runtime::In_Item(n)})) pt.Npr(p) = n;
    } else if (starts(line, "ZD2TOF")) {
      // The zero comes first here, while D2TOF has it last. With Res 6 the line gives two numbers
      // and the quadratic term is set to 0; with another Res it has no effect.
      if (pt.Res(p) == 5) {
        std::array<float, 3> v{};
        if (read_reals(from(line, 7), v)) irf.Irf_Zero(p) = v[0], irf.Irf_Dtt1(p) = v[1], irf.Irf_Dtt2(p) = v[2];
      } else if (pt.Res(p) == 6) {
        std::array<float, 2> v{};
        if (read_reals(from(line, 7), v)) irf.Irf_Zero(p) = v[0], irf.Irf_Dtt1(p) = v[1], irf.Irf_Dtt2(p) = 0.0f;
      }
    } else if (starts(line, "D2TOF")) {
      const std::string_view rest = from(line, 6).substr(0, 126);
      // Counts words separated by blanks, to tell whether a zero is given. "7000 -1.5 3.2" has
      // three words and sets Dtt1, Dtt2 and the zero; "7000 -1.5" sets the first two and leaves
      // the zero as it was. Any count other than 3 is read as two numbers.
      int words = 0;
      for (std::size_t i = 0; i < rest.size();) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        if (i < rest.size()) ++words;
        while (i < rest.size() && rest[i] != ' ') ++i;
      }
      if (pt.Res(p) == 5) {
        if (words == 3) {
          std::array<float, 3> v{};
          if (read_reals(rest, v)) irf.Irf_Dtt1(p) = v[0], irf.Irf_Dtt2(p) = v[1], irf.Irf_Zero(p) = v[2];
        } else {
          std::array<float, 2> v{};
          if (read_reals(rest, v)) irf.Irf_Dtt1(p) = v[0], irf.Irf_Dtt2(p) = v[1];
        }
      } else if (pt.Res(p) == 6) {
        // Set even when the number behind the keyword does not read. It overrides an earlier PROF
        // or NPROF line, and a later one overrides it.
        pt.Npr(p) = 10;
        std::array<float, 1> v{};
        if (read_reals(rest, v)) irf.Irf_Dtt1(p) = v[0];
      }
    } else if (starts(line, "TOFRG")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 6), v)) {
        // The order is minimum, step, maximum. The limits are stored twice: as the range of the
        // pattern and as the Irf_Tof values that the listing prints.
        pt.Thmin(p) = v[0], pt.Step(p) = v[1], pt.Thmax(p) = v[2];
        irf.Irf_Tof_Min(p) = v[0], irf.Irf_Tof_Max(p) = v[2];
        irf.Irf_Gives_Range(p) = true;
      }
    } else if (starts(line, "D2TOT")) {
      std::array<float, 4> v{};
      if (read_reals(from(line, 6), v))
        irf.Irf_Dtt1t(p) = v[0], irf.Irf_Dtt2t(p) = v[1], irf.Irf_Xcross(p) = v[2], irf.Irf_Wcross(p) = v[3];
    } else if (starts(line, "ZD2TOT")) {
      std::array<float, 5> v{};
      if (read_reals(from(line, 7), v))
        irf.Irf_Zerot(p) = v[0], irf.Irf_Dtt1t(p) = v[1], irf.Irf_Dtt2t(p) = v[2], irf.Irf_Xcross(p) = v[3],
        irf.Irf_Wcross(p) = v[4];
    } else if (starts(line, "TWOTH")) {
      std::array<float, 1> v{};
      if (read_reals(from(line, 6), v)) irf.Irf_TwoTheta(p) = v[0];
    } else if (starts(line, "SIGMA")) {
      std::array<float, 3> v{};
      // The numbers run from the highest index to the lowest, as they do for GAMMA below.
      if (read_reals(from(line, 6), v)) irf.Irf_Sig2(p) = v[0], irf.Irf_Sig1(p) = v[1], irf.Irf_Sig0(p) = v[2];
    } else if (starts(line, "GAMMA")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 6), v)) irf.Irf_Gamma2(p) = v[0], irf.Irf_Gamma1(p) = v[1], irf.Irf_Gamma0(p) = v[2];
    } else if (starts(line, "ALFBE")) {
      std::array<float, 4> v{};
      // Alpha and beta alternate: alpha0, beta0, alpha1, beta1.
      if (read_reals(from(line, 6), v))
        irf.Irf_Alpha0(p) = v[0], irf.Irf_Beta0(p) = v[1], irf.Irf_Alpha1(p) = v[2], irf.Irf_Beta1(p) = v[3];
    } else if (starts(line, "ALFBT")) {
      std::array<float, 4> v{};
      if (read_reals(from(line, 6), v))
        irf.Irf_Alpha0t(p) = v[0], irf.Irf_Beta0t(p) = v[1], irf.Irf_Alpha1t(p) = v[2], irf.Irf_Beta1t(p) = v[3];
    } else if (starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT") || starts(line, "LIST_SIG_GAM_ALF_BET")) {
      // The longer keyword contains the shorter one, so it decides the form of the list. The
      // keywords have 26 and 20 characters, hence the count from column 27 or 21.
      const bool with_shift = starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT");
      int n = 0;
      if (row_count(s, from(line, with_shift ? 27 : 21), n) == Count::Good) read_long_list(s, line, n, with_shift);
    } else if (starts(line, "LISTALFBET")) {
      int n = 0;
      // The count is checked before any row is read, so a count that does not read consumes no
      // rows, and the flag goes up only when both steps succeed.
      if (row_count(s, from(line, 11), n) == Count::Good && read_short_list(p, n, {Abscissa, Alpha, Beta}))
        irf.Irf_Gives_Alpha_Beta_List(p) = true;
    } else if (starts(line, "LIST_SHIFT")) {
      int n = 0;
      if (row_count(s, from(line, 11), n) == Count::Good && read_short_list(p, n, {Abscissa, Shift}))
        irf.Irf_Gives_Shift_List(p) = true;
    } else if (starts(line, "LISTSIGGAM")) {
      int n = 0;
      if (row_count(s, from(line, 11), n) == Count::Good && read_short_list(p, n, {Abscissa, Gauss, Lorentz}))
        irf.Irf_Gives_Sigma_Gamma_List(p) = true;
    }
  }
}

// ---- Constant wavelength (and energy-dispersive) -------------------------------------

// The number after the first place of `lower` (else `upper`) in the line,
// if one is there.
bool number_after(std::string_view line, std::string_view lower, std::string_view upper, float& value) {
  // Searches the whole line, so the number may stand directly behind the word or after blanks:
  // "GEOM psd 45.0" finds the word at offset 5 and reads " 45.0". Without a readable number, value
  // keeps its old contents.
  std::size_t k = line.find(lower);
  std::size_t len = lower.size();
  if (k == std::string_view::npos) {
    k = line.find(upper);
    len = upper.size();
  }
  if (k == std::string_view::npos) return false;
  float v = 0.0f;
  if (!read_all(line.substr(k + len), {runtime::In_Item(v)})) return false;
  value = v;
  return true;
}

void read_geometry(int p, std::string_view line) {
  auto& pt = Pattern_Tables;
  runtime::Fixed_Text<6> word;
  if (!read_all(from(line, 5), {runtime::In_Item(word)})) return;
  // Raised for any word that reads, even one that matches no geometry below and leaves Ilo as it
  // was.
  IRF_Tables.Irf_Gives_Geometry(p) = true;
  const std::string_view w = word.view();
  // Compares the beginning of the word in all lower or all upper case: "bragg" counts as brag,
  // "Brag" does not.
  const auto is = [&](std::string_view low, std::string_view up) { return starts(w, low) || starts(w, up); };
  if (is("brag", "BRAG")) {
    pt.Ilo(p) = 0;
  } else if (is("deby", "DEBY")) {
    pt.Ilo(p) = -2;
  } else if (is("sync", "SYNC")) {
    pt.Ilo(p) = 3;
    float v = 0.0f;
    // The number is optional. "GEOM sync 0.95" sets Ilo to 3 and Rpolarz to 0.95; a bare "GEOM
    // sync" sets Ilo alone and leaves the Rpolarz flag down.
    if (number_after(line, "sync", "SYNC", v)) {
      pt.Rpolarz(p) = v;
      IRF_Tables.Irf_Gives_Rpolarz(p) = true;
    }
  } else if (is("psd", "PSD")) {
    pt.Ilo(p) = 1;
    float v = 0.0f;
    if (number_after(line, "psd", "PSD", v)) pt.PSD(p) = v;
  } else if (is("trmb", "TRMB")) {
    pt.Ilo(p) = 2;
  } else if (is("trmf", "TRMF")) {
    pt.Ilo(p) = 4;
    float v = 0.0f;
    if (number_after(line, "trmf", "TRMF", v)) pt.PSD(p) = v;
  }
}

void read_constant_wavelength_layout(Section& s) {
  // Keyword lines come first, in any order, until a line that is neither keyword nor comment,
  // which must be the first instrument line. Blank lines are not skipped, so one before the
  // instrument line is a failure. Reaching the end of the file before that line ends the section
  // without one.
  const int p = s.p;
  auto& pt = Pattern_Tables;
  auto& irf = IRF_Tables;
  std::string line;
  while (next_line(line)) {
    if (starts(line, "JOBT")) {
      runtime::Fixed_Text<6> word;
      if (!read_all(from(line, 5), {runtime::In_Item(word)})) continue;
      const std::string_view w = word.view();
      if (starts(w, "neuc") || starts(w, "NEUC")) pt.Job(p) = 3;
      // Either case as the refinement's reader has it, so that one file sets
      // one Job in both programs: a calculation (Job 3 or 2) stays one.
      if ((starts(w, "neut") || starts(w, "NEUT")) && pt.Job(p) != 3) pt.Job(p) = 1;
      if ((starts(w, "xr") || starts(w, "XR")) && pt.Job(p) != 2) pt.Job(p) = 0;
      // "crx" as the refinement's reader has it, so that one file sets one
      // Job in both programs ("xrc" begins with "xr": Job 0 in both).
      if (starts(w, "crx") || starts(w, "CRX")) pt.Job(p) = 2;
    } else if (starts(line, "WAVE")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 5), v)) set_wavelengths(p, v);
    } else if (starts(line, "THRG") || starts(line, "ENRG")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 5), v)) {
        pt.Thmin(p) = v[0], pt.Step(p) = v[1], pt.Thmax(p) = v[2];
        irf.Irf_Gives_Range(p) = true;
      }
    } else if (starts(line, "S2ENRG")) {
      std::array<float, 3> v{};
      if (read_reals(from(line, 7), v)) irf.Irf_Dtt1(p) = v[0], irf.Irf_Dtt2(p) = v[1], irf.Irf_Zero(p) = v[2];
    } else if (starts(line, "TWOTH")) {
      std::array<float, 1> v{};
      if (read_reals(from(line, 6), v)) irf.Irf_TwoTheta(p) = v[0];
    } else if (starts(line, "CTHM")) {
      std::array<float, 1> v{};
      if (read_reals(from(line, 5), v)) {
        // Editor_Read_IRF_File sets this back to 0 at its end when Job is 1 or 3 in either sign.
        pt.Cthm(p) = v[0];
        irf.Irf_Gives_Cthm(p) = true;
      }
    } else if (starts(line, "RKK")) {
      std::array<float, 1> v{};
      if (read_reals(from(line, 4), v)) {
        // The same field and flag as the number behind GEOM sync, so the later of the two lines
        // counts.
        pt.Rpolarz(p) = v[0];
        irf.Irf_Gives_Rpolarz(p) = true;
      }
    } else if (starts(line, "GEOM")) {
      read_geometry(p, line);
    } else if (starts(line, "PROF")) {
      int n = 0;
      float a = 0.0f, b = 0.0f, c = 0.0f;
      // All four numbers must be there, otherwise the whole line is passed over and the profile
      // number is not changed either.
      if (!read_all(from(line, 5), {runtime::In_Item(n), runtime::In_Item(a), runtime::In_Item(b), runtime::In_Item(c)}))
        continue;
      pt.Npr(p) = n;
      if (n != 7) {
        // The clamp keeps the loop inside the phase table. The three numbers go to each phase of
        // this pattern: the first to slot 17, the second to 15, the third to 16.
        const int nph = std::clamp(Job_Controls.Nph, 0, editor_model::Max_Phases);
        for (int i = 1; i <= nph; ++i) {
          auto& pp = editor_model::Phase_Pattern_Tables;
          pp.Phase_Param_Value(i, Slot_Shape1, p) = a;
          pp.Phase_Param_Value(i, Slot_X, p) = b;
          pp.Phase_Param_Value(i, Slot_Y, p) = c;
        }
      }
    } else if (starts(line, "ASYM")) {
      std::array<float, 2> v{};
      if (read_reals(from(line, 5), v)) {
        // A single pair of values for the whole pattern, kept in row 1 of the table.
        // Editor_Set_Refl_Profile_Params reads it back from there.
        cell(S_L, 1, p) = v[0];
        cell(D_L, 1, p) = v[1];
        irf.Irf_Table_N(p) = 1;
        irf.Irf_Gives_Asymmetry(p) = true;
      }
    } else if (comment(line)) {
      continue;
    } else {
      // The first instrument line ends the keywords.
      std::array<float, 6> first{};
      if (!read_reals(line, first)) {
        fail(s, "the instrument line (U V W X Y Z) does not read: " + std::string(runtime::Trim_Right(line)));
        return;
      }
      // A next line that does not hold six numbers belongs to what follows
      // (the next pattern's section in a shared file): it is given back and
      // the second set is a copy of the first.
      std::array<float, 6> second = first;
      std::string next;
      // At the end of the file next_line fails first, so no record is given back and second stays
      // the copy of the first set.
      if (next_line(next) && !read_reals(next, second)) {
        second = first;
        runtime::Backspace_Unit(file_unit);
      }
      for (int k = 0; k < 6; ++k) {
        // The first index runs over U V W X Y Z as 1 to 6, the second is the set, later chosen by
        // the number of the wavelength.
        irf.Irf_Inst_Values(k + 1, 1, p) = first[static_cast<std::size_t>(k)];
        irf.Irf_Inst_Values(k + 1, 2, p) = second[static_cast<std::size_t>(k)];
      }
      return;
    }
  }
}

}  // namespace

bool Irf_File_Held_Open() { return file_open; }

void Close_Irf_File() {
  // A unit of 0 means that this thread has not opened a resolution file yet.
  if (file_unit > 0) runtime::Close_Unit(file_unit);
  file_open = false;
}

void Editor_Read_IRF_File(int p) {
  if (p > Max_Irf_Patterns || p < 1) {
    editor_model::Set_Editor_Error(runtime::Format_Text(
        "(A,I3,A)", {"The external instrumental function can be given only for ", Max_Irf_Patterns, " patterns!"}));
    return;
  }
  auto& pt = Pattern_Tables;
  auto& irf = IRF_Tables;
  Section s{p, std::string(pt.IRF_File_Name(p).trimmed())};
  // When the file is held open, reading goes on behind the section of the previous pattern, and
  // the title of the first one stays.
  if (!file_open) {
    editor_model::Editor_Open_Run_File(Irf_Kind, p, 1);
    if (editor_model::Editor_Error_State.Flag) return;
    file_unit = editor_model::Run_Unit;
    std::string title;
    // The first record of the file is the title, so the first section begins at the second. A
    // title that cannot be read becomes empty and is not a failure.
    if (runtime::Read_Record(file_unit, title) != runtime::Io_Ok) title.clear();
    Job_Controls.Irf_Title = title;
  }
  irf.Irf_Gives_Lambda(p) = irf.Irf_Gives_Rpolarz(p) = irf.Irf_Gives_Range(p) = irf.Irf_Gives_Cthm(p) = false;
  irf.Irf_Gives_Geometry(p) = irf.Irf_Gives_Asymmetry(p) = false;
  irf.Irf_Gives_Alpha_Beta_List(p) = irf.Irf_Gives_Sigma_Gamma_List(p) = false;
  // Res 4 and 8 come before the test of Uni, so a table is read as such even for time of flight.
  // Every other case with Uni not 1 goes to the constant-wavelength reader.
  if (pt.Res(p) == 4)
    read_table_layout(s, false);
  else if (pt.Res(p) == 8)
    read_table_layout(s, true);
  else if (pt.Uni(p) == 1)
    read_tof_layout(s);
  else
    read_constant_wavelength_layout(s);
  const int npatt = editor_model::Run_Dimensions.NPATT;
  // Only the directly following pattern counts. With three patterns naming a, a and b the file
  // stays open after pattern 1 and is closed after pattern 2; with a, b and a the third pattern
  // reads a from its beginning again.
  const bool shared = !s.failed && npatt > 1 && p < npatt && p < Max_Irf_Patterns &&
                      pt.IRF_File_Name(p + 1).view() == pt.IRF_File_Name(p).view();
  if (shared) {
    file_open = true;
  } else {
    Close_Irf_File();
  }
  // Clearing bit 2 maps 1 and 3 to 1, while 0 and 2 give 0. Cthm is therefore zeroed for Job 1, 3,
  // -1 and -3, whatever a CTHM line gave.
  if ((std::abs(pt.Job(p)) & ~2) == 1) pt.Cthm(p) = 0.0f;
}

}  // namespace qv::editor_resolution
