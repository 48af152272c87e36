// The instrument resolution file: the constant-wavelength and energy
// section, the time-of-flight section and the table sections.
#include "refinement/observed_data/irf_file.h"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data {
namespace {

using runtime::Format_Text;
using runtime::In_Item;

// Unit to which row_table writes its message when the file ends inside a table.
constexpr int Listing = 7;
// Phase-parameter slots of the profile shape: X, Y and Shape1.
constexpr int Slot_X = 15, Slot_Y = 16, Slot_Shape1 = 17;

// State of one Read_IRF_File call, handed by reference to the section readers. The line count
// starts from file_line and goes back there at the end; once failed is set, the file is closed
// even if the next pattern names it too.
struct Section {
  int n = 0;
  int line = 0;  // records read from the file, the title included
  std::string file;
  bool failed = false;
};
// Carries the line count from one call to the next, so that a pattern whose section lies further
// down a shared file still reports line numbers counted from the top.
thread_local int file_line = 0;  // kept while the file stays open

// Records an error for the run and marks the section as failed. Only the first message is kept,
// since later calls find failed already set. The result is false, so that a reader can return the
// call itself.
bool fail(Section& s, std::string_view what) {
  if (!s.failed)
    tables::Set_Run_Error(Format_Text("(a,a,a,i6,a,a,a,i3)", {" Error in the resolution file ", s.file, " at line",
                                                              s.line, ": ", what, " -> Pattern#", s.n}));
  s.failed = true;
  return false;
}

// The next record, 132 characters, leading blanks removed.
bool next(Section& s, std::string& line) {
  std::string r;
  if (runtime::Read_Record(IRF_Unit, r) != runtime::Io_Ok) return false;
  ++s.line;
  // The padding here and after the shift keeps the line at exactly 132 characters, even when the
  // record is blank. The helpers rely on it: l[0] exists and substr at any keyword's column stays
  // in range. Longer records are cut.
  r.resize(132, ' ');
  const std::size_t k = r.find_first_not_of(' ');
  line = k == std::string::npos ? std::string() : r.substr(k);
  line.resize(132, ' ');
  return true;
}

// Undoes one call of next: the record is read again by the next call, and the count is lowered so
// that it is not counted twice.
void push_back(Section& s) {
  runtime::Backspace_Unit(IRF_Unit);
  --s.line;
}

bool is_comment(const std::string& l) { return l[0] == '!' || l[0] == '#'; }
bool is_blank(const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; }
bool starts(const std::string& l, std::string_view key) { return l.compare(0, key.size(), key) == 0; }

bool finite(std::span<const float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Free-format numbers from column `col` (1-based) of the line.
bool numbers(const std::string& l, int col, std::span<float> v) {
  std::vector<In_Item> items(v.begin(), v.end());
  std::string text = l.substr(static_cast<std::size_t>(col - 1));
  // The text is handed over once and then the end of file is reported, so a read that wants more
  // numbers than the line holds cannot run on into the following record of the file.
  bool given = false;
  const runtime::Record_Source src = [&](std::string& rec) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    rec = text;
    return runtime::Io_Ok;
  };
  // The read goes into a copy, so v is untouched unless the whole list reads and is finite. The
  // copy starts from the values of v, so an item the read leaves alone keeps the value it came
  // with.
  std::vector<float> tmp(v.begin(), v.end());
  std::vector<In_Item> ti(tmp.begin(), tmp.end());
  if (runtime::List_Read(src, ti) != runtime::Io_Ok || !finite(tmp)) return false;
  std::copy(tmp.begin(), tmp.end(), v.begin());
  return true;
}

// Reads one integer from the 1-based column col; v changes only on success, so a caller may pass a
// table entry directly, as tof_section does with Npr.
bool integer_at(const std::string& l, int col, int& v) {
  int t = 0;
  if (runtime::List_Read_Text(l.substr(static_cast<std::size_t>(col - 1)), {t}) != runtime::Io_Ok) return false;
  v = t;
  return true;
}

// A stream of numbers across the next lines; the rest of the last line is skipped.
bool stream(Section& s, std::span<float> v) {
  std::vector<float> tmp(v.size());
  std::vector<In_Item> items(tmp.begin(), tmp.end());
  // Unlike in numbers, each request takes a further record of the file, so a table may be broken
  // over lines at will. The records are counted, so a later error names the last line reached.
  const runtime::Record_Source src = [&](std::string& rec) {
    const int st = runtime::Read_Record(IRF_Unit, rec);
    if (st == runtime::Io_Ok) ++s.line;
    return st;
  };
  if (runtime::List_Read(src, items) != runtime::Io_Ok || !finite(tmp)) return false;
  std::copy(tmp.begin(), tmp.end(), v.begin());
  return true;
}

// Blanks and commas both separate words, and the result is empty when nothing follows col. With
// col 5, "JOBT  TOFC" gives "TOFC".
std::string first_word(const std::string& l, int col) {
  std::string rest = l.substr(static_cast<std::size_t>(col - 1));
  const std::size_t a = rest.find_first_not_of(" ,");
  if (a == std::string::npos) return {};
  const std::size_t b = rest.find_first_of(" ,", a);
  return rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Accepts a word that begins with the key in all lower or all upper case; "Brag" matches neither
// "brag" nor "BRAG". A longer word passes, so "TOFC" also matches "TOF".
bool prefix(const std::string& w, std::string_view lower, std::string_view upper) {
  return w.compare(0, lower.size(), lower) == 0 || w.compare(0, upper.size(), upper) == 0;
}

// Takes both wavelengths and their ratio, or nothing at all if one of the three does not read. The
// sign of the ratio is split off: -0.5 is stored as Ratio 0.5 with Ratio_Was_Negative 1.
void wave(const std::string& l, int n) {
  std::array<float, 3> v{};
  if (!numbers(l, 5, v)) return;
  auto& p = tables::Pattern_Tables(n);
  p.Lambda1 = v[0];
  p.Lambda2 = v[1];
  p.Ratio = std::fabs(v[2]);
  p.Ratio_Was_Negative = v[2] < 0.0f ? 1 : 0;
  p.Lambda1_Weight = 1.0f;
  tables::IRF_Tables(n).Irf_Has_Wave = true;
}

// The zero comes last here, whereas the ZD2TOF line of tof_section gives it first.
void s2enrg(const std::string& l, int n) {
  std::array<float, 3> v{};
  if (!numbers(l, 7, v)) return;
  auto& e = tables::IRF_Tables(n);
  e.Dtt1_i = v[0];
  e.Dtt2_i = v[1];
  e.Zero_i = v[2];
}

// The number after the first `lower` (else `upper`) in the line.
bool number_after(const std::string& l, std::string_view lower, std::string_view upper, float& x) {
  std::size_t k = l.find(lower);
  std::size_t len = lower.size();
  if (k == std::string::npos) {
    k = l.find(upper);
    len = upper.size();
  }
  if (k == std::string::npos) return false;
  std::array<float, 1> v{};
  // k counts from 0 and the column from 1, hence the + 1. In "GEOM sync 0.95" the key is at k = 5
  // with length 4, so reading starts at column 10, just behind the key.
  if (!numbers(l, static_cast<int>(k + len + 1), v)) return false;
  x = v[0];
  return true;
}

void geom(const std::string& l, int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& e = tables::IRF_Tables(n);
  const std::string w = first_word(l, 5);
  float x = 0.0f;
  if (prefix(w, "brag", "BRAG")) {
    p.Ilo = 0;
  } else if (prefix(w, "deby", "DEBY")) {
    p.Ilo = -2;
  } else if (prefix(w, "sync", "SYNC")) {
    p.Ilo = 3;
    // The number is optional: the word alone sets Ilo, while Rpolarz and its flag change only if a
    // number follows.
    if (number_after(l, "sync", "SYNC", x)) {
      p.Rpolarz = x;
      e.Irf_Has_Rkk = true;
    }
  } else if (prefix(w, "psd", "PSD")) {
    p.Ilo = 1;
    if (number_after(l, "psd", "PSD", x)) p.PSD = x;
  } else if (prefix(w, "trmb", "TRMB")) {
    p.Ilo = 2;
  } else if (prefix(w, "trmf", "TRMF")) {
    p.Ilo = 4;
    if (number_after(l, "trmf", "TRMF", x)) p.PSD = x;
  }
  e.Irf_Has_Geom = true;
}

// ---- Constant wavelength and energy ------------------------------------------

void cw_section(Section& s) {
  // Keyword lines may come in any number and order; the first line that is neither a keyword nor a
  // comment is taken as the resolution row and ends the section. Blank lines are not skipped, in
  // contrast to tof_section.
  const int n = s.n;
  auto& p = tables::Pattern_Tables(n);
  auto& e = tables::IRF_Tables(n);
  std::string l;
  for (;;) {
    if (!next(s, l)) return;  // the end of the file ends the section
    if (is_comment(l)) continue;
    if (starts(l, "JOBT")) {
      const std::string w = first_word(l, 5);
      if (prefix(w, "neuc", "NEUC")) p.Job = 3;
      // A job already at 3 is not put back to 1 by NEUT, just as XR leaves a job of 2 alone.
      if (prefix(w, "neut", "NEUT") && p.Job != 3) p.Job = 1;
      if (prefix(w, "xr", "XR") && p.Job != 2) p.Job = 0;
      if (prefix(w, "crx", "CRX")) p.Job = 2;
    } else if (starts(l, "WAVE")) {
      wave(l, n);
    } else if (starts(l, "THRG") || starts(l, "ENRG")) {
      std::array<float, 3> v{};
      if (numbers(l, 5, v)) {
        p.Thmin = v[0];
        p.Step = v[1];
        p.Thmax = v[2];
        e.Irf_Has_Range = true;
      }
    } else if (starts(l, "S2ENRG")) {
      s2enrg(l, n);
    } else if (starts(l, "TWOTH")) {
      std::array<float, 1> v{};
      if (numbers(l, 6, v)) e.TwoThetaBank = v[0];
    } else if (starts(l, "CTHM")) {
      std::array<float, 1> v{};
      if (numbers(l, 5, v)) {
        p.Cthm = v[0];
        e.Irf_Has_Cthm = true;
      }
    } else if (starts(l, "RKK")) {
      std::array<float, 1> v{};
      if (numbers(l, 4, v)) {
        p.Rpolarz = v[0];
        e.Irf_Has_Rkk = true;
      }
    } else if (starts(l, "GEOM")) {
      geom(l, n);
    } else if (starts(l, "PROF")) {
      int npr = 0;
      std::string rest = l.substr(4);
      float a = 0, b = 0, c = 0;
      // All four values must read and be finite before any is stored, so a bad line changes
      // neither the profile number nor the shapes.
      if (runtime::List_Read_Text(rest, {npr, a, b, c}) == runtime::Io_Ok && std::isfinite(a) &&
          std::isfinite(b) && std::isfinite(c)) {
        p.Npr = npr;
        if (npr != 7) {
          // The shape values belong to the pattern but are kept per phase, so they are copied to
          // each phase of the job, with the loop also held to the size of the phase table. Profile
          // 7 leaves the phase values as they were.
          for (int ph = 1; ph <= tables::Job_Controls.Nph && ph <= tables::Max_Phases; ++ph) {
            auto& pp = tables::Phase_Parameters;
            pp.Value(ph, Slot_Shape1, n) = a;
            pp.Value(ph, Slot_X, n) = b;
            pp.Value(ph, Slot_Y, n) = c;
          }
        }
      }
    } else if (starts(l, "ASYM")) {
      std::array<float, 2> v{};
      if (numbers(l, 5, v)) {
        // The pair is stored as a table of one row, in the same columns that table_section fills
        // for its five-number rows.
        e.Tab_SL[1] = v[0];
        e.Tab_DL[1] = v[1];
        e.Irf_Npoints = 1;
        e.Irf_Has_Asym = true;
      }
    } else {
      // The parameter line of the first wavelength.
      std::array<float, 6> r{};
      if (!numbers(l, 1, r)) {
        fail(s, "the six resolution numbers U V W X Y Z do not read");
        return;
      }
      e.U_inst[0] = r[0], e.V_inst[0] = r[1], e.W_inst[0] = r[2];
      e.X_inst[0] = r[3], e.Y_inst[0] = r[4], e.Z_inst[0] = r[5];
      // The second wavelength takes the row of the first unless the next line holds six numbers of
      // its own. A line that does not, such as a keyword, is given back for the next pattern
      // sharing the file.
      std::array<float, 6> r2 = r;
      if (next(s, l)) {
        std::array<float, 6> t{};
        if (!is_blank(l) && numbers(l, 1, t))
          r2 = t;
        else
          push_back(s);  // not a second row: the next section begins there
      }
      e.U_inst[1] = r2[0], e.V_inst[1] = r2[1], e.W_inst[1] = r2[2];
      e.X_inst[1] = r2[3], e.Y_inst[1] = r2[4], e.Z_inst[1] = r2[5];
      return;
    }
  }
}

// ---- Time of flight ------------------------------------------------------------

bool table_count(Section& s, const std::string& l, int col, int& count) {
  if (!integer_at(l, col, count)) return false;  // the keyword line is ignored
  // A count out of range fails the section and so ends the loop of tof_section, while an
  // unreadable count only skips the line. Rows are stored at indices 1 to count, so this bound
  // also limits the index.
  if (count < 0 || count > tables::Max_Irf_Rows)
    return fail(s, Format_Text("(a,i0,a,i3)", {"a table of ", count, " rows; at most ", tables::Max_Irf_Rows}));
  return true;
}

void debug_line(std::string_view text) {
  if (tables::Debug_Listing_Unit > 0) runtime::Write_Record(tables::Debug_Listing_Unit, runtime::Trim_Right(text));
}

// Reads one table row per line, so neither comments nor blank lines may stand between the rows.
// The row count and the flags are set only after the last row has been read.
void row_table(Section& s, const std::string& key_line, int count, bool with_shift) {
  auto& e = tables::IRF_Tables(s.n);
  debug_line(runtime::Trim_Right(key_line));
  for (int i = 1; i <= count; ++i) {
    std::string l;
    // A file that ends inside the table leads to Program_Stop, whereas a row that does not read is
    // recorded as a run error and control returns to the caller.
    if (!next(s, l)) {
      const std::string text =
          with_shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
                     : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
      runtime::Write_Record(Listing, text);
      run_services::Stop_Warning_Box(text, 1);
      runtime::Program_Stop(1);
    }
    std::array<float, 6> r{};
    if (!numbers(l, 1, std::span<float>(r.data(), with_shift ? 6 : 5))) {
      fail(s, Format_Text("(a,i0,a)", {"row ", i, " of the table does not read"}));
      return;
    }
    debug_line(Format_Text("(i8,a,a)", {i, "  ", runtime::Trim_Right(l)}));
    const auto k = static_cast<std::size_t>(i);
    e.Tab_Pos[k] = r[0], e.Tab_HG[k] = r[1], e.Tab_HL[k] = r[2];
    e.Tab_Alpha[k] = r[3], e.Tab_Beta[k] = r[4];
    e.Tab_Shift[k] = with_shift ? r[5] : 0.0f;
  }
  e.Irf_Npoints = count;
  e.Irf_Has_AlfBet = e.Irf_Has_SigGam = true;
  if (with_shift) e.Irf_Has_Shift = true;
}

// kind 0 alpha/beta, 1 shift, 2 sigma/gamma.
void stream_table(Section& s, int count, int kind) {
  auto& e = tables::IRF_Tables(s.n);
  // Shift rows hold a position and one value, the other kinds a position and two. With three
  // numbers a row, four rows need 12 values and row 3 starts at v[6].
  const int w = kind == 1 ? 2 : 3;
  std::vector<float> v(static_cast<std::size_t>(w * count));
  if (!stream(s, v)) return;  // the flag stays unset
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float* r = &v[static_cast<std::size_t>(w * (i - 1))];
    // The three kinds share Tab_Pos and Irf_Npoints, and the table read last sets both. Tables
    // given for one pattern must therefore list the same positions in the same order.
    e.Tab_Pos[k] = r[0];
    if (kind == 0) e.Tab_Alpha[k] = r[1], e.Tab_Beta[k] = r[2];
    if (kind == 1) e.Tab_Shift[k] = r[1];
    if (kind == 2) e.Tab_HG[k] = r[1], e.Tab_HL[k] = r[2];
  }
  e.Irf_Npoints = count;
  if (kind == 0) e.Irf_Has_AlfBet = true;
  if (kind == 1) e.Irf_Has_Shift = true;
  if (kind == 2) e.Irf_Has_SigGam = true;
}

// Reads keyword lines in any order until END, the end of the file or a failure. Unknown lines are
// passed over. END matters in a shared file: the section of the next pattern starts right after
// it.
void tof_section(Section& s) {
  const int n = s.n;
  auto& p = tables::Pattern_Tables(n);
  auto& e = tables::IRF_Tables(n);
  std::string l;
  while (!s.failed && next(s, l)) {
    if (is_blank(l) || is_comment(l)) continue;
    if (starts(l, "END")) return;
    if (starts(l, "JOBT")) {
      const std::string w = first_word(l, 5);
      // A TOFC word passes both tests, so their order counts: Job first becomes -1, then -3. A
      // plain TOF gives -1, unless Job is already -3.
      if (prefix(w, "tof", "TOF") && p.Job != -3) p.Job = -1;
      if (prefix(w, "tofc", "TOFC")) p.Job = -3;
    } else if (starts(l, "NPROF") || starts(l, "PROF")) {
      // Column 6 serves both keys: it follows NPROF directly, and after PROF it skips the blank in
      // column 5.
      integer_at(l, 6, p.Npr);
    } else if (starts(l, "ZD2TOF")) {
      std::array<float, 3> v{};
      if (p.Res == 5 && numbers(l, 7, v)) e.Zero_i = v[0], e.Dtt1_i = v[1], e.Dtt2_i = v[2];
      if (p.Res == 6 && numbers(l, 7, std::span<float>(v.data(), 2))) e.Zero_i = v[0], e.Dtt1_i = v[1], e.Dtt2_i = 0;
    } else if (starts(l, "D2TOF")) {
      if (p.Res == 5) {
        const std::string rest = l.substr(5);
        // The number of blank-separated words decides the form of the line: exactly three give
        // both coefficients and the zero, any other count gives the two coefficients and leaves
        // Zero_i alone.
        int words = 0;
        for (std::size_t i = 0; i < rest.size(); ++i)
          if (rest[i] != ' ' && (i == 0 || rest[i - 1] == ' ')) ++words;
        std::array<float, 3> v{};
        if (words == 3 && numbers(l, 6, v))
          e.Dtt1_i = v[0], e.Dtt2_i = v[1], e.Zero_i = v[2];
        else if (words != 3 && numbers(l, 6, std::span<float>(v.data(), 2)))
          e.Dtt1_i = v[0], e.Dtt2_i = v[1];
      } else if (p.Res == 6) {
        p.Npr = 10;
      }
    } else if (starts(l, "TOFRG")) {
      std::array<float, 3> v{};
      if (numbers(l, 6, v)) {
        // The limits are stored twice because the data reader may replace the pattern's own:
        // Read_GSAS_File sets Thmin and Thmax from the bank, then cuts the points to Tof_Min_i and
        // Tof_Max_i when both exceed 1.
        p.Thmin = e.Tof_Min_i = v[0];
        p.Step = v[1];
        p.Thmax = e.Tof_Max_i = v[2];
        e.Irf_Has_Range = true;
      }
    } else if (starts(l, "D2TOT")) {
      std::array<float, 4> v{};
      if (numbers(l, 6, v)) e.Dtt1t_i = v[0], e.Dtt2t_i = v[1], e.xcross_i = v[2], e.wcross_i = v[3];
    } else if (starts(l, "ZD2TOT")) {
      std::array<float, 5> v{};
      if (numbers(l, 7, v))
        e.Zerot_i = v[0], e.Dtt1t_i = v[1], e.Dtt2t_i = v[2], e.xcross_i = v[3], e.wcross_i = v[4];
    } else if (starts(l, "TWOTH")) {
      std::array<float, 1> v{};
      if (numbers(l, 6, v)) e.TwoThetaBank = v[0];
    } else if (starts(l, "SIGMA")) {
      std::array<float, 3> v{};
      // The file gives index 2 first and index 0 last, as on the GAMMA line; ALFBE and ALFBT
      // instead alternate alpha and beta, index 0 before index 1.
      if (numbers(l, 6, v)) e.Sig2_i = v[0], e.Sig1_i = v[1], e.Sig0_i = v[2];
    } else if (starts(l, "GAMMA")) {
      std::array<float, 3> v{};
      if (numbers(l, 6, v)) e.Gamma2_i = v[0], e.Gamma1_i = v[1], e.Gamma0_i = v[2];
    } else if (starts(l, "ALFBE")) {
      std::array<float, 4> v{};
      if (numbers(l, 6, v)) e.Alpha0_i = v[0], e.Beta0_i = v[1], e.Alpha1_i = v[2], e.Beta1_i = v[3];
    } else if (starts(l, "ALFBT")) {
      std::array<float, 4> v{};
      if (numbers(l, 6, v)) e.Alpha0t_i = v[0], e.Beta0t_i = v[1], e.Alpha1t_i = v[2], e.Beta1t_i = v[3];
    } else if (starts(l, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
      // This key has to be tested before LIST_SIG_GAM_ALF_BET, which is its beginning and would
      // match the line too, then look for the count at "_SHIFT".
      int c = 0;
      if (table_count(s, l, 27, c)) row_table(s, l, c, true);
    } else if (starts(l, "LIST_SIG_GAM_ALF_BET")) {
      int c = 0;
      if (table_count(s, l, 21, c)) row_table(s, l, c, false);
    } else if (starts(l, "LISTALFBET")) {
      int c = 0;
      if (table_count(s, l, 11, c)) stream_table(s, c, 0);
    } else if (starts(l, "LIST_SHIFT")) {
      int c = 0;
      if (table_count(s, l, 11, c)) stream_table(s, c, 1);
    } else if (starts(l, "LISTSIGGAM")) {
      int c = 0;
      if (table_count(s, l, 11, c)) stream_table(s, c, 2);
    }
  }
}

// ---- Table sections ------------------------------------------------------------

void table_section(Section& s) {
  const int n = s.n;
  const int type = tables::Pattern_Tables(n).Res;
  auto& e = tables::IRF_Tables(n);
  std::string l;
  int count = 0;
  for (;;) {
    // Here the end of the file is an error, since without a row count there is no table;
    // cw_section accepts it as the end of its section.
    if (!next(s, l)) {
      fail(s, "the file ends before the row count of the table");
      return;
    }
    if (is_comment(l)) continue;
    if (starts(l, "WAVE")) {
      wave(l, n);
    } else if (type == 4 && starts(l, "S2ENRG")) {
      s2enrg(l, n);
    } else {
      // Whatever is not a comment or an accepted keyword must be the row count, so a blank line
      // fails, as does S2ENRG when type is 8.
      if (!integer_at(l, 1, count)) {
        fail(s, "the row count of the table does not read");
        return;
      }
      if (count < 0 || count > tables::Max_Irf_Rows) {
        fail(s, Format_Text("(a,i0,a,i3)", {"a table of ", count, " rows; at most ", tables::Max_Irf_Rows}));
        return;
      }
      break;
    }
  }
  // Type 4 has rows of three numbers, type 8 adds the SL and DL columns: 10 rows of type 8 take 50
  // numbers.
  const int w = type == 4 ? 3 : 5;
  std::vector<float> v(static_cast<std::size_t>(w * count));
  if (!stream(s, v)) {
    fail(s, "the rows of the table do not read");
    return;
  }
  for (int i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float* r = &v[static_cast<std::size_t>(w * (i - 1))];
    e.Tab_Pos[k] = r[0], e.Tab_HG[k] = r[1], e.Tab_HL[k] = r[2];
    if (w == 5) e.Tab_SL[k] = r[3], e.Tab_DL[k] = r[4];
  }
  e.Irf_Npoints = count;
}

}  // namespace

// Reads the section of pattern n. Patterns that follow one another and name the same file read it
// in one pass, so they must be taken in ascending order, with the file left where the last call
// ended. Failures are reported through the run error state.
void Read_IRF_File(int n) {
  if (n > tables::Max_Patterns || n < 1) {
    tables::Set_Run_Error(Format_Text("(a,i3,a)", {"The external instrumental function can be given only for ",
                                                   tables::Max_Patterns, " patterns!"}));
    return;
  }
  auto& irf = tables::IRF_Tables;
  Section s;
  s.n = n;
  s.file = std::string(tables::Run_File_Names.IRF_File_Name[static_cast<std::size_t>(n)].trimmed());
  // The title is read only when the file is opened; for a file still open, reading goes on behind
  // the section of the pattern before.
  if (!irf.Irf_File_Open) {
    run_services::Open_Run_File(13, n, 0);
    if (tables::Run_Error_State.Run_Error_Flag) return;
    std::string title;
    file_line = 0;
    if (runtime::Read_Record(IRF_Unit, title) == runtime::Io_Ok) {
      file_line = 1;
      irf.Irf_Title = title;
    } else {
      irf.Irf_Title.blank();
    }
  }
  s.line = file_line;
  auto& e = irf(n);
  // The sections only ever set these flags, so they are cleared first; afterwards they tell which
  // items this file supplied.
  e.Irf_Has_Wave = e.Irf_Has_Range = e.Irf_Has_Cthm = e.Irf_Has_Rkk = e.Irf_Has_Geom = false;
  e.Irf_Has_Asym = e.Irf_Has_AlfBet = e.Irf_Has_SigGam = e.Irf_Has_Shift = false;
  // Nothing of an earlier job survives in the rows.
  e.Irf_Npoints = 0;
  e.Tab_Pos.fill(0), e.Tab_HG.fill(0), e.Tab_HL.fill(0), e.Tab_Alpha.fill(0), e.Tab_Beta.fill(0);
  e.Tab_Shift.fill(0), e.Tab_SL.fill(0), e.Tab_DL.fill(0);
  auto& p = tables::Pattern_Tables(n);
  // Res is tested before Uni, so a table file is read as a table whatever the unit of the pattern.
  if (p.Res == 4 || p.Res == 8)
    table_section(s);
  else if (p.Uni == 1)
    tof_section(s);
  else
    cw_section(s);
  file_line = s.line;
  const int npatt = tables::Run_Dimensions.NPATT;
  const auto& names = tables::Run_File_Names.IRF_File_Name;
  // The test of n against npatt comes first so that the name at n + 1 is looked up only for an
  // existing pattern. With three patterns, the last two naming one file, it stays open after
  // pattern 2 and is closed after pattern 3.
  if (s.failed || npatt <= 1 || n >= npatt ||
      names[static_cast<std::size_t>(n + 1)].view() != names[static_cast<std::size_t>(n)].view()) {
    runtime::Close_Unit(IRF_Unit);
    irf.Irf_File_Open = false;
  } else {
    irf.Irf_File_Open = true;
  }
  // This waits until the section is read because a JOBT line may change Job; for these jobs it
  // also overrides a value given on a CTHM line.
  if (std::abs(p.Job) == 1 || std::abs(p.Job) == 3) p.Cthm = 0.0f;
}

}  // namespace qv::observed_data
