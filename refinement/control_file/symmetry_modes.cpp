/*
 * Parses the symmetry-mode block of one phase into the mode and phase tables and prints it again
 * in the same order. Reading runs through the vectors, the amplitude selection, an optional bound
 * and the amplitudes, then for Jbt -6 through the magnetic amplitudes; a helper that fails stores
 * its error and returns false, which ends the reading. Phase 1 must come first, because its vector
 * counts size the tables that later phases fill. Nuclear and magnetic amplitudes share one
 * numbering, the magnetic ones last. The selection has a compact text form, so its decoder and
 * encoder must change together.
 */
#include "refinement/control_file/symmetry_modes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using tables::Mode_Tables;
using tables::Mode_Vector_Record;

namespace {

constexpr int Max_Amp = tables::Max_Mode_Amplitudes;

// One more line after FindFMT's own report.
void add_report_line(std::string_view line) {
  auto& rep = text::FindFMT_Message_Lines;
  const int at = std::min(rep.count + 1, text::FindFMT_Report_Lines);
  rep.line(at) = line;
  rep.count = at;
}

bool read_vector(Mode_Vector_Record& v) {
  return read_data_line("i6cffff", {v.Nm, v.Atm, v.Irrep, v.V[0], v.V[1], v.V[2], v.Coeff});
}

// A line of the keyword and a count; any other word than the keyword is
// refused, naming the line.
bool read_mode_keyword_line(std::string_view keyword, int n, int& count) {
  runtime::Fixed_Text<pcr_rules::Mode_Keyword_Width> word;
  if (!read_data_line(std::string(pcr_rules::Mode_Keyword_Type) + "i", {word, count})) return false;
  if (pcr_rules::Is_Mode_Keyword(word.view(), keyword)) return true;
  store_error({pcr_rules::Mode_Keyword_Error(text::FindFMT_Line_Number, word.view(), keyword, n)});
  return false;
}

// The V_MODES or M_MODES line and its vectors.
bool read_vectors(int n, bool magnetic) {
  auto& m = Mode_Tables(n);
  int& count = magnetic ? m.N_magnetic_vector_modes : m.N_vector_modes;
  if (!read_mode_keyword_line(magnetic ? "M_MODES" : "V_MODES", n, count)) return false;
  // V_MODES needs at least one vector, while an M_MODES count of 0 is accepted and reads no vector
  // lines. Only the magnetic count can reach the next test as a negative number, hence the fixed
  // keyword there.
  if (!magnetic && count < 1) {
    store_error({" Number of vector modes equal to ZERO ! "});
    return false;
  }
  if (count < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("M_MODES", count, n, text::FindFMT_Line_Number)});
    return false;
  }
  if (n != 1) {
    // The comparison is with the preceding phase, not only with the table: counts 12, 8, 8 pass,
    // but in 12, 8, 10 phase 3 is refused although 10 would fit the 12 rows of phase 1.
    const auto& before = Mode_Tables(n - 1);
    const int earlier = magnetic ? before.N_magnetic_vector_modes : before.N_vector_modes;
    const int extent = magnetic ? Mode_Tables.magnetic_extent : Mode_Tables.vector_extent;
    // The table has the extents of phase 1's block: a later phase may not
    // have more vectors than the one before it.
    if (earlier < count || count > extent || n > Mode_Tables.phase_extent) {
      store_error({" Allocation problem: The first phase must have the highest number of modes! ",
                   " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
      return false;
    }
  }
  // Phase 1's lines are read before the table is made with their count
  // for every phase: a count the file does not hold is refused at the line
  // where the vectors end, before anything is sized by it.
  std::vector<Mode_Vector_Record> first;
  for (int i = 1; i <= count; ++i) {
    Mode_Vector_Record read_here;
    auto& v = n == 1      ? read_here
              : magnetic ? Mode_Tables.Magnetic_Polarisation_Vectors(i, n)
                         : Mode_Tables.Polarisation_Vectors(i, n);
    if (!read_vector(v)) {
      add_report_line(format_line("(a,i6)", {magnetic ? " Is the number of given magnetic polarisation vectors correct? "
                                                        "Reading mag.vec. # "
                                                      : " Is the number of given polarisation vectors correct? "
                                                        "Reading pol.vec. # ",
                                             i}));
      return false;
    }
    if (n == 1) first.push_back(read_here);
  }
  if (n == 1) {
    // With the lower bound n, here 1, the table has room for phase 1 even when Nph is 0, and it
    // never exceeds Max_Phases.
    const int nph = std::clamp(tables::Job_Controls.Nph, n, tables::Max_Phases);
    if (magnetic)
      Mode_Tables.Allocate_Magnetic_Vectors(count, nph);
    else
      Mode_Tables.Allocate_Vectors(count, nph);
    for (int i = 1; i <= count; ++i)
      (magnetic ? Mode_Tables.Magnetic_Polarisation_Vectors(i, 1) : Mode_Tables.Polarisation_Vectors(i, 1)) =
          first[static_cast<std::size_t>(i - 1)];
  }
  return true;
}

// The integers of `text` from column `from` on: blanks or tabs separate
// them, and a sign after a digit begins the next one ("-1-1" is -1, -1).
// False, with `bad` the 1-based column, at any other character.
bool integers_of(std::string_view text, std::size_t from, std::vector<long>& out, std::size_t& bad) {
  std::size_t i = from;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    bool negative = false;
    if (text[j] == '+' || text[j] == '-') {
      negative = text[j] == '-';
      ++j;
    }
    const std::size_t digits = j;
    long v = 0;
    while (j < n && std::isdigit(static_cast<unsigned char>(text[j])) != 0) {
      // Digits past the ninth are consumed but not added, so v stays below 1.0e9 and fits a 32-bit
      // long: 123456789012 gives 123456789.
      if (v < 100000000L) v = 10 * v + (text[j] - '0');
      ++j;
    }
    if (j == digits || (j < n && text[j] != ' ' && text[j] != '\t' && text[j] != '+' && text[j] != '-')) {
      // j is the 0-based index of the character that does not fit. In "A_MODES 5 1 2x" the x has
      // index 13 and is reported as column 14; a sign without a digit is reported at the column
      // after the sign.
      bad = (j == digits ? j : j) + 1;
      return false;
    }
    out.push_back(negative ? -v : v);
    i = j;
  }
  return true;
}

// Position just after the word and the count of the A_MODES line.
std::size_t after_two_items(std::string_view line) {
  std::size_t i = 0;
  for (int item = 0; item < 2; ++item) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  return i;
}

// Decodes the selection into one value per amplitude, indexed from 1. The first value decides the
// form: within -2 .. 2 the values stand as given; otherwise N_amp sets all to 1, -N_amp all to 0
// and -3 all to -1, and another positive number is the length of a list of amplitude numbers that
// follows.
bool read_selection(int n, int& n_amp) {
  auto& m = Mode_Tables(n);
  auto& sel = m.Mode_Selection;
  std::fill(sel.begin(), sel.end(), 0);
  if (!read_mode_keyword_line("A_MODES", n, n_amp)) return false;
  const int line_number = text::FindFMT_Line_Number;
  if (n_amp < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("A_MODES", n_amp, n, line_number)});
    return false;
  }
  m.Mode_Count = n_amp;
  std::vector<long> given;
  std::size_t bad = 0;
  const std::string line = Current_Line;
  if (!integers_of(line, after_two_items(line), given, bad)) {
    store_error({format_line("(a,i6,a,i4)", {" Error reading the *.PCR at line", line_number,
                                              ": a selection value of A_MODES is no integer at column",
                                              static_cast<int>(bad)})});
    return false;
  }
  // Values beyond N_amp or Max_Amp are ignored, and missing ones stay 0 from the fill above.
  const int take = std::clamp(std::min<long>(n_amp, static_cast<long>(given.size())), 0L, long{Max_Amp});
  for (int i = 1; i <= take; ++i)
    sel[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp(given[static_cast<std::size_t>(i - 1)], -99999L, 99999L));
  bool any = false;
  for (int i = 1; i <= take; ++i) any = any || sel[static_cast<std::size_t>(i)] != 0;
  // A line with no values, or with zeros only, is taken as -3.
  if (!any) sel[1] = -3;
  const int d = sel[1];
  const int last = std::min(n_amp, Max_Amp);
  auto all = [&](int v) {
    for (int i = 1; i <= last; ++i) sel[static_cast<std::size_t>(i)] = v;
  };
  // This test must precede the comparison with n_amp: for 2 amplitudes a first value of 2 is a
  // selection value, not the count.
  if (std::abs(d) <= 2) return true;
  if (d == n_amp) {
    all(1);
  } else if (d == -n_amp) {
    // For 3 amplitudes -3 matches here first and sets zeros, so the order of this branch and the
    // next one matters.
    all(0);
  } else if (d == -3) {
    all(-1);
  } else {
    // The list still lies in sel, which all(-1) overwrites, so it is copied first. With 8
    // amplitudes, 3 2 -5 7 lists three numbers: 2 and 7 become 1, 5 becomes 0 and the rest stay
    // -1. A negative first value that matched no case above leaves all at -1.
    const std::vector<int> read(sel.begin(), sel.begin() + last + 1);
    all(-1);
    if (d > 0) {
      if (d > n_amp - 1) {
        store_error({format_line("(a,i5,a,i5,a,i3)", {" A_MODES lists", d, " amplitudes, more than N_amp - 1 =",
                                                       n_amp - 1, " of Phase:", n})});
        return false;
      }
      for (int i = 2; i <= d + 1; ++i) {
        const int k = read[static_cast<std::size_t>(i)];
        if (k == 0) continue;
        if (std::abs(k) > n_amp) {
          store_error({format_line("(a,i6,a,i5,a,i3)", {" A_MODES list: amplitude number", k, " outside 1 ..",
                                                         n_amp, " of Phase:", n})});
          return false;
        }
        // A repeated number takes its last entry: 4 followed by -4 ends as 0.
        sel[static_cast<std::size_t>(std::abs(k))] = k > 0 ? 1 : 0;
      }
    }
  }
  return true;
}

// The optional Max_Amplitude line of phase n, read directly. The end of the
// file counts as no such line; a bound that is not a number is refused.
bool read_max_amplitude(int n, float& value, bool& given) {
  std::string record;
  const int st = read_record(record);
  if (st != runtime::Io_Ok) {
    given = false;
    return true;
  }
  // The keyword is sought in a lower-case copy of the first 80 characters, so its letter case and
  // position are free. The copy keeps the character positions, which makes k valid in record too.
  std::string low = record.substr(0, std::min<std::size_t>(record.size(), 80));
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t k = low.find("max_amplitude");
  if (k == std::string::npos) {
    given = false;
    // The record just read is already the next item of the block, such as the first amplitude, so
    // it is put back for the next read.
    push_back();
    return true;
  }
  const std::string_view text = std::string_view(record).substr(k + 13);
  if (!pcr_rules::Read_Max_Amplitude_Bound(text, value)) {
    store_error({pcr_rules::Max_Amplitude_Error(text::FindFMT_Line_Number, text, n)});
    return false;
  }
  given = true;
  return true;
}

bool too_many(int n, int j) {
  if (j <= Max_Amp) return false;
  store_error({format_line("(a,i6)", {" Too many amplitudes ! Maximum number: ", Max_Amp}),
               format_line("(a,i3)", {" => in the symmetry-mode amplitudes of Phase:", n})});
  return true;
}

// j is the common index that picks the name and the parameter slot, shown the number within its
// own list. With 10 nuclear amplitudes the third magnetic one has j 13 and is reported as 3.
bool read_amplitude(int n, int j, std::string_view what, int shown) {
  auto& m = Mode_Tables(n);
  const int slot = tables::Further_Slot_Base + j;
  if (!read_data_line("eff", {m.Mode_Amplitude_Names[static_cast<std::size_t>(j)],
                              tables::Phase_Parameters.Value(n, slot, 1), tables::Phase_Parameters.Code(n, slot, 1)})) {
    add_report_line(format_line("(a,i6)", {what, shown}));
    return false;
  }
  return true;
}

}  // namespace

void Read_Symmetry_Modes(int n) {
  auto& ph = tables::Phase_Tables(n);
  auto& m = Mode_Tables(n);
  // Cleared first, so that a block that fails early leaves no amplitude counts or active flag of
  // an earlier reading.
  m.Mode_Count = m.N_Magnetic_Amplitudes = 0;
  m.Magnetic_Amplitudes_Active = false;
  if (!read_vectors(n, false)) return;
  if (ph.Jbt == -6 && !read_vectors(n, true)) return;
  int n_amp = 0;
  if (!read_selection(n, n_amp)) return;
  ph.Furth = n_amp;
  if (!read_max_amplitude(n, m.max_amplitude, m.max_amplitude_given)) return;
  for (int j = 1; j <= n_amp; ++j) {
    if (too_many(n, j)) return;
    if (!read_amplitude(n, j, " Is the number of given amplitudes correct? Reading amplitude # ", j)) return;
  }
  // Both hold the last amplitude slot, so the slots of special reflections begin after the
  // amplitudes. With base 97, 10 amplitudes give 107, and 4 magnetic ones raise it to 111 at the
  // end.
  ph.Further_Slot_Limit = ph.Special_Reflection_Base = tables::Further_Slot_Base + std::max(n_amp, 0);
  if (ph.Jbt != -6) return;
  int mag = 0;
  if (!read_mode_keyword_line("MA_MODES", n, mag)) return;
  // A negative count would take amplitudes off the nuclear ones (Furth is
  // their sum).
  if (mag < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("MA_MODES", mag, n, text::FindFMT_Line_Number)});
    return;
  }
  m.N_Magnetic_Amplitudes = mag;
  ph.Furth = std::max(n_amp, 0) + mag;
  if (!read_max_amplitude(n, m.max_magnetic_amplitude, m.max_magnetic_amplitude_given)) return;
  for (int j = 1; j <= mag; ++j) {
    const int e = std::max(n_amp, 0) + j;
    if (too_many(n, e)) return;
    if (!read_amplitude(n, e, " Is the number of given magnetic amplitudes correct? Reading amplitude # ", j)) return;
    const int slot = tables::Further_Slot_Base + e;
    // One magnetic amplitude with both a value and a code beyond 0.001 in size is enough; a value
    // of 0.5 with code 0 does not set the flag.
    if (std::fabs(tables::Phase_Parameters.Value(n, slot, 1)) > 0.001f &&
        std::fabs(tables::Phase_Parameters.Code(n, slot, 1)) > 0.001f)
      m.Magnetic_Amplitudes_Active = true;
  }
  ph.Further_Slot_Limit = ph.Special_Reflection_Base = tables::Further_Slot_Base + ph.Furth;
}

// Chooses the text form by the tests that read_selection makes, so the order of the cases here
// matters as well. listed counts the values 0 and 1, the ones a list has to name; -1 is what the
// reader gives to amplitudes the list leaves out.
std::string Selection_Text(Control_File_Lines& out, const std::vector<int>& selection, int count) {
  auto v = [&](int i) { return i >= 1 && static_cast<std::size_t>(i) < selection.size() ? selection[static_cast<std::size_t>(i)] : 0; };
  const int last = std::clamp(count, 0, Max_Amp);
  bool ones = true, zeros = true, binary = true, none = true;
  int listed = 0;
  for (int i = 1; i <= last; ++i) {
    const int x = v(i);
    ones = ones && x == 1;
    zeros = zeros && x == 0;
    binary = binary && (x == 0 || x == 1);
    if (x == 0 || x == 1) {
      none = false;
      ++listed;
    }
  }
  auto explicit_form = [&] {
    std::string s;
    // Each value takes two characters, so three values of -1 are written as -1-1-1, which
    // integers_of splits at the signs.
    for (int i = 1; i <= last; ++i) s += I(out, v(i), 2);
    return s;
  };
  if (std::abs(v(1)) == 2) {
    // The switch, with the values after it that the reader keeps as read.
    int end = 1;
    // Trailing zeros are dropped because the reader fills missing values with 0: for -2 0 4 0 0
    // end is 3 and the text stops after the 4.
    for (int i = 2; i <= last; ++i)
      if (v(i) != 0) end = i;
    std::string s;
    for (int i = 1; i <= end; ++i) s += I(out, v(i), i == 1 ? 2 : 3);
    return s;
  }
  // The counts N_amp and -N_amp read back as "all" only beyond 2 amplitudes
  // (1 and 2 are explicit values, -1 and -2 a switch).
  if (ones && last >= 3) return I(out, last, 5);
  if (zeros && last >= 3) return I(out, -last, 5);
  if (binary) return explicit_form();
  // -3 reads back as "all -1" unless it is -N_amp.
  if (none) return last == 3 ? explicit_form() : I(out, -3, 2);
  // A list of fewer than three amplitudes would read back as explicit values.
  if (listed <= 2) return explicit_form();
  // At least one value is neither 0 nor 1 here, since binary has returned already; listed is thus
  // at most last - 1, in line with the reader's limit. With 8 amplitudes, 1 at 2 and 7, 0 at 5 and
  // -1 elsewhere give 3 2 -5 7.
  std::string s = I(out, listed, 5);
  for (int i = 1; i <= last; ++i) {
    if (v(i) == 1) s += I(out, i, 5);
    if (v(i) == 0) s += I(out, -i, 5);
  }
  return s;
}

void Write_Symmetry_Modes(Control_File_Lines& out, int n) {
  const auto& ph = tables::Phase_Tables(n);
  const auto& m = Mode_Tables(n);
  auto vectors = [&](bool magnetic) {
    const int count = magnetic ? tables::Magnetic_Vector_Count(n) : tables::Vector_Count(n);
    out.line(magnetic ? "! Basis Vectors of Magnetic Symmetry Modes for each atom "
                      : "! Polarisation Vectors of Symmetry Modes for each atom ");
    out.line((magnetic ? "M_MODES " : "V_MODES ") + I(out, magnetic ? m.N_magnetic_vector_modes : m.N_vector_modes, 4));
    out.line(magnetic ? "! Nm  Atm     Irrep               Mx        My        Mz         Coeff"
                      : "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
    for (int i = 1; i <= count; ++i) {
      const auto& v = magnetic ? Mode_Tables.Magnetic_Polarisation_Vectors(i, n) : Mode_Tables.Polarisation_Vectors(i, n);
      out.line(I(out, v.Nm, 4) + "  " + v.Atm.str() + "  " + v.Irrep.str() + "  " + F(out, v.V[0], 10, 6) +
               F(out, v.V[1], 10, 6) + F(out, v.V[2], 10, 6) + F(out, v.Coeff, 12, 6));
    }
  };
  // j runs in the common numbering: from is 0 for the nuclear amplitudes and their number for the
  // magnetic ones, so 10 nuclear and 4 magnetic amplitudes put the latter at 11 to 14.
  auto amplitudes = [&](int from, int count) {
    for (int j = from + 1; j <= from + count && j <= Max_Amp; ++j) {
      const int slot = tables::Further_Slot_Base + j;
      out.line(std::string(6, ' ') + m.Mode_Amplitude_Names[static_cast<std::size_t>(j)].str() +
               F(out, tables::Phase_Parameters.Value(n, slot, 1), 14, 6) +
               F(out, tables::Phase_Parameters.Code(n, slot, 1), 14, 6));
    }
  };
  auto bound = [&](bool given, float value) {
    if (given) out.line("Max_Amplitude " + F(out, value, 9, 4));
  };
  vectors(false);
  if (ph.Jbt == -6) vectors(true);
  out.line("! Amplitudes of Symmetry Modes  ");
  const int n_amp = m.Mode_Count;
  out.line("A_MODES " + I(out, n_amp, 4) + "    " + Selection_Text(out, m.Mode_Selection, n_amp));
  bound(m.max_amplitude_given, m.max_amplitude);
  amplitudes(0, n_amp);
  if (ph.Jbt != -6) return;
  out.line("! Amplitudes of Magnetic Symmetry Modes  ");
  out.line("MA_MODES " + I(out, m.N_Magnetic_Amplitudes, 4));
  bound(m.max_magnetic_amplitude_given, m.max_magnetic_amplitude);
  amplitudes(std::max(n_amp, 0), m.N_Magnetic_Amplitudes);
}

}  // namespace qv::control_file
