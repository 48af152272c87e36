#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_limits.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/atom_support.h"
#include "editor/editor_reader/reader_io.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Job_Controls;
using editor_model::Phase_Tables;

namespace {

constexpr int Max_Amp = editor_model::Max_Mode_Amplitudes;
constexpr int Max_Flags = editor_model::Max_Atoms;  // Mode_Flags entries per phase

// One more line after the report already stored, with code 100 unless a
// code is set.
void add_report_line(std::string_view line) {
  if (text::FindFMT_Error_Code == 0) text::FindFMT_Error_Code = 100;
  auto& rep = text::FindFMT_Message_Lines;
  if (rep.count < 0) rep.count = 0;
  if (rep.count < text::FindFMT_Report_Lines)
    rep.line(++rep.count) = line;
  else
    rep.line(rep.count) = line;
}

// A line of the keyword and a count, the keyword read as the refinement
// program reads it; any other word than the keyword is refused, naming the
// line.
bool read_mode_keyword_line(std::string_view keyword, int p, int& count) {
  runtime::Fixed_Text<pcr_rules::Mode_Keyword_Width> word;
  if (!read_data_line(std::string(pcr_rules::Mode_Keyword_Type) + "i", {word, count})) return false;
  if (pcr_rules::Is_Mode_Keyword(word.view(), keyword)) return true;
  store_error({pcr_rules::Mode_Keyword_Error(text::FindFMT_Line_Number, word.view(), keyword, p)});
  return false;
}

// The V_MODES line and the polarisation vectors of phase p, or with
// `magnetic` the M_MODES line and the magnetic vectors of a Jbt -6 phase
// (whose count may be 0).
bool read_vectors(int p, bool magnetic = false) {
  auto& ph = Phase_Tables;
  int& count = magnetic ? ph.N_magnetic_vector_modes(p) : ph.N_vector_modes(p);
  if (!read_mode_keyword_line(magnetic ? "M_MODES" : "V_MODES", p, count)) return false;
  if (!magnetic && count < 1) {
    store_error({" Number of vector modes equal to ZERO ! "});
    return false;
  }
  if (count < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("M_MODES", count, p, text::FindFMT_Line_Number)});
    return false;
  }
  auto& table = magnetic ? editor_model::Magnetic_Mode_Table : editor_model::Vector_Mode_Table;
  // The table is made while phase 1 is read and has its rows: a job whose
  // first mode phase is not phase 1 has no table to read into.
  if (p != 1 && !table.exists()) {
    store_error({format_line("(a,i3,a)", {" Symmetry modes of Phase", p,
                                          " without symmetry modes in phase 1: the first phase must carry them"})});
    return false;
  }
  const int before = magnetic ? ph.N_magnetic_vector_modes(p - (p > 1 ? 1 : 0)) : ph.N_vector_modes(p - (p > 1 ? 1 : 0));
  if (p != 1 && (count > before || count > table.extent(1))) {
    store_error({" Allocation problem: The first phase must have the highest number of modes! ",
                 " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
    return false;
  }
  // Phase 1's lines are read before the table is made with their count
  // for every phase: a count the file does not hold is refused at the line
  // where the vectors end, before anything is sized by it.
  std::vector<editor_model::Vector_Mode_Type> first;
  for (int j = 1; j <= count; ++j) {
    editor_model::Vector_Mode_Type read_here{};
    auto& v = p == 1 ? read_here : table(j, p);
    if (!read_data_line("i6cffff", {v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff})) {
      add_report_line(format_line(
          "(a,i6)", {magnetic ? " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. # "
                              : " Is the number of given polarisation vectors correct? Reading pol.vec. # ",
                     j}));
      return false;
    }
    if (p == 1) first.push_back(read_here);
  }
  if (p == 1) {
    table.release();
    if (magnetic)
      editor_model::Create_Magnetic_Mode_Table(count);
    else
      editor_model::Create_Vector_Mode_Table(count);
    for (int j = 1; j <= count; ++j) table(j, 1) = first[static_cast<std::size_t>(j - 1)];
  }
  return true;
}

// The A_MODES line: NA and the selection of the amplitudes in Mode_Flags.
bool read_selection(int p, int& na) {
  auto& ph = Phase_Tables;
  if (!read_mode_keyword_line("A_MODES", p, na)) return false;
  const int line = text::FindFMT_Line_Number;
  if (na < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("A_MODES", na, p, line)});
    return false;
  }
  // Mode_Flags holds the first Max_Flags amplitudes of a phase.
  const int last = std::min(na, Max_Flags);
  // The values after the count, however many the line holds (the refinement
  // reads them all: a cut at 100 would change the selection of a long list).
  std::vector<int> listed;
  {
    std::istringstream words(Current_Line);
    std::string w;
    words >> w >> w;  // the keyword and the count
    // A sign also begins a value: the writers give explicit values in two
    // columns each, so "-1-1" holds two of them.
    for (int column = 3; words >> w; ++column) {
      std::size_t i = 0;
      while (i < w.size()) {
        std::size_t j = i + (w[i] == '+' || w[i] == '-' ? 1 : 0);
        const std::size_t digits = j;
        while (j < w.size() && std::isdigit(static_cast<unsigned char>(w[j])) != 0) ++j;
        int v = 0;
        if (j == digits || (j < w.size() && w[j] != '+' && w[j] != '-') || !list_read(w.substr(i, j - i), {v})) {
          store_error({format_line("(a,i6,a,i4,a,a)", {" Error reading the *.PCR at line", line,
                                                      ": a selection value of A_MODES is no integer, item", column,
                                                      ": ", w})});
          return false;
        }
        listed.push_back(v);
        i = j;
      }
    }
  }
  const int given = std::min(last, static_cast<int>(listed.size()));
  for (int k = 1; k <= Max_Flags; ++k) ph.Mode_Flags(k, p) = 0;
  for (int k = 1; k <= given; ++k) ph.Mode_Flags(k, p) = listed[static_cast<std::size_t>(k - 1)];
  bool any = false;
  for (int k = 1; k <= Max_Flags && !any; ++k) any = ph.Mode_Flags(k, p) != 0;
  if (!any) ph.Mode_Flags(1, p) = -3;
  const int f = ph.Mode_Flags(1, p);
  if (std::abs(f) < 3) return true;
  const auto all = [&](int v) {
    for (int k = 1; k <= last; ++k) ph.Mode_Flags(k, p) = v;
  };
  if (f == na) {
    all(1);
  } else if (f == -na) {
    all(0);
  } else if (f == -3) {
    all(-1);
  } else {
    all(-1);
    if (f >= 1) {
      // The list names F amplitudes after F itself.
      if (f + 1 > last) {
        store_error({format_line("(a,i8,a,i5,a,i3,a,i6)", {" A_MODES lists", f, " amplitudes, more than N_amp - 1 =",
                                                            last - 1, " of Phase:", p, " at line", line})});
        return false;
      }
      for (int k = 2; k <= f + 1; ++k) {
        const int v = k <= given ? listed[static_cast<std::size_t>(k - 1)] : 0;
        if (v == 0) continue;
        if (std::abs(v) > last) {
          store_error({format_line("(a,i8,a,i5,a,i3,a,i6)", {" A_MODES list: amplitude number", v, " outside 1 ..",
                                                              last, " of Phase:", p, " at line", line})});
          return false;
        }
        ph.Mode_Flags(std::abs(v), p) = v > 0 ? 1 : 0;
      }
    }
  }
  return true;
}

// The optional max_amplitude line of phase p, read whole; any other line is
// given back to be read as the first amplitude line. The end of the file
// counts as no such line; a bound that is not a number is refused.
bool read_max_amplitude(int p, float& value, bool& given) {
  std::string record;
  if (read_record(record, false) != runtime::Io_Ok) {
    given = false;
    return true;
  }
  std::string low = record.substr(0, std::min<std::size_t>(record.size(), 80));
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t k = low.find("max_amplitude");
  if (k == std::string::npos) {
    given = false;
    give_back();
    return true;
  }
  list_line(record);
  const std::string_view text = std::string_view(record).substr(k + 13);
  if (!pcr_rules::Read_Max_Amplitude_Bound(text, value)) {
    store_error({pcr_rules::Max_Amplitude_Error(text::FindFMT_Line_Number, text, p)});
    return false;
  }
  given = true;
  return true;
}

// Amplitude j of phase p (name, value, codeword), also held as further
// parameter j: slot 97 + j of pattern 1, where the numbering, the names and
// the writer take it.
bool read_amplitude(int p, int j, std::string_view what, int shown) {
  if (j > Max_Amp) {
    store_error({format_line("(a,i6)", {" Too many amplitudes ! Maximum number: ", Max_Amp})});
    return false;
  }
  auto& a = Phase_Tables.Mode_Amplitude_Table(j, p);
  if (!read_data_line("eff", {a.Name, a.Value, a.Code})) {
    add_report_line(format_line("(a,i6)", {what, shown}));
    return false;
  }
  if (97 + j < editor_model::N_Phase_Slots) {
    auto& pp = editor_model::Phase_Pattern_Tables;
    pp.Phase_Param_Value(p, 97 + j, 1) = a.Value;
    pp.Phase_Param_Code(p, 97 + j, 1) = a.Code;
  }
  return true;
}

}  // namespace

void Read_Symmetry_Modes(int p) {
  auto& ph = Phase_Tables;
  const bool magnetic = ph.Jbt(p) == -6;
  ph.N_magnetic_vector_modes(p) = ph.N_Magnetic_Amplitudes(p) = 0;
  if (!read_vectors(p)) return;
  // A Jbt -6 phase: its magnetic vectors follow the nuclear ones.
  if (magnetic && !read_vectors(p, true)) return;
  int na = 0;
  if (!read_selection(p, na)) return;
  ph.Furth(p) = na;
  if (!read_max_amplitude(p, ph.Max_Amplitude(p), ph.Has_Max_Amplitude(p))) return;
  for (int j = 1; j <= na; ++j)
    if (!read_amplitude(p, j, " Is the number of given amplitudes correct? Reading amplitude # ", j)) return;
  ph.Spec_Slot_Base(p) = 97 + na;
  if (!magnetic) return;
  // The MA_MODES line and the magnetic amplitudes, further parameters after
  // the nuclear ones.
  int nm = 0;
  if (!read_mode_keyword_line("MA_MODES", p, nm)) return;
  if (nm < 0) {
    store_error({pcr_rules::Negative_Mode_Count_Error("MA_MODES", nm, p, text::FindFMT_Line_Number)});
    return;
  }
  ph.N_Magnetic_Amplitudes(p) = nm;
  ph.Furth(p) = na + nm;
  if (!read_max_amplitude(p, ph.Max_Magnetic_Amplitude(p), ph.Has_Max_Magnetic_Amplitude(p))) return;
  for (int j = 1; j <= nm; ++j)
    if (!read_amplitude(p, na + j, " Is the number of given magnetic amplitudes correct? Reading amplitude # ", j))
      return;
  ph.Spec_Slot_Base(p) = 97 + na + nm;
}

}  // namespace qv::editor_reader
