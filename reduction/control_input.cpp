/*
 * Fills the settings of a run either from the keyword lines of the control file or from answers
 * typed at the console. The file way takes two fixed lines and then chooses by a five-character
 * key; the console way asks for the names, the vector, the matrix and the layout code, and two
 * late questions add the symbol and the Friedel choice. Reals must be finite in both ways, and a
 * flag such as kvec_given is set after its values were accepted. When a step returns anything but
 * Go_On, the settings may be partly filled.
 */
#include "reduction/control_input.h"

#include <cmath>
#include <span>
#include <vector>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_io.h"

namespace qv::reduction {

namespace {

std::string left_adjusted(std::string_view s) { return runtime::Adjust_Left(s); }

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Columns count from 1, as in a fixed-column record: column 7 is index 6. A line that ends before
// the column gives an empty string.
std::string from_column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? std::string(line.substr(column - 1)) : std::string();
}

// Reads `n` finite reals in free format from `text`.
bool read_reals(std::string_view text, float* values, int n) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < n; ++i) items.emplace_back(values[i]);
  std::string source(text);
  bool given = false;
  // Hands out the text once and then reports the end of the file, so a line with too few numbers
  // fails instead of running on into the next line.
  const runtime::Record_Source one_line = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record = source;
    return runtime::Io_Ok;
  };
  // Preset to NaN: an item that the read leaves without a value stays NaN and is refused by the
  // finite check below.
  for (int i = 0; i < n; ++i) values[i] = std::nanf("");
  if (runtime::List_Read(one_line, std::span<const runtime::In_Item>(items)) != runtime::Io_Ok) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

bool read_integer(std::string_view text, int& value) {
  return runtime::List_Read_Text(text, {value}) == runtime::Io_Ok;
}

}  // namespace

// The error state is set besides the console message, so a caller can tell an ended input from an
// empty answer, which returns true.
bool Read_Answer(std::string& answer, std::string_view question) {
  if (runtime::Read_Record(Console_Input_Unit, answer) == runtime::Io_Ok) return true;
  console(" => The console input ended at the question: " + std::string(runtime::Trim_Right(question)));
  lib::Set_Error(Reduction_Error_State, "console input ended");
  return false;
}

// The count starts at 1 for the title line already read. A keyword given twice overwrites the
// earlier values, and a line with an unknown key is passed over without a message.
Step Read_Control_File(Reduction_Settings& s, Twin_Law& twin) {
  const std::string& file = s.control_file;
  int line_no = 1;
  std::string line;
  // Both lines are read alike: the first six columns are skipped whatever they hold, so "INPUT
  // data.hkl" gives "data.hkl".
  for (std::string* field : {&s.input_file, &s.output_code}) {
    if (runtime::Read_Record(Control_Unit, line) != runtime::Io_Ok) {
      Input_Error(file, line_no + 1, field == &s.input_file ? "the input-file line" : "the output-code line",
                  "the control file ends before its third line");
      return Step::Stop;
    }
    ++line_no;
    *field = cut(left_adjusted(from_column(line.substr(0, std::min<std::size_t>(line.size(), 132)), 7)), 256);
    *field = std::string(runtime::Trim_Right(*field));
    if (field == &s.input_file)
      console(" => Name of the input file: " + s.input_file);
    else
      console(" => Code of the output file: " + s.output_code);
  }
  s.line_buffer = line;
  while (runtime::Read_Record(Control_Unit, line) == runtime::Io_Ok) {
    ++line_no;
    // Columns beyond 132 are ignored, so numbers standing there count as missing.
    if (line.size() > 132) line.resize(132);
    s.line_buffer = line;
    const std::string l = left_adjusted(line);
    if (l.empty() || l[0] == '!') continue;
    // Five characters in upper case, padded with blanks, decide: "cell 5 6 7" gives "CELL ", and
    // "Statistics" is cut to "STATI". The names compared below need their trailing blank for this
    // reason.
    std::string key = text::Upper_Case(cut(l, 5));
    key.resize(5, ' ');
    // Holds line_no and key by reference, so the message names the line as counted when the error
    // occurs.
    auto bad = [&](std::string_view what) {
      Input_Error(file, line_no, "keyword " + std::string(runtime::Trim_Right(key)), what);
      return Step::Stop;
    };
    if (key == "KVEC ") {
      if (!read_reals(from_column(l, 6), s.kvec.data(), 3)) {
        console(" => Error reading the propagation vector");
        return bad("three numbers expected");
      }
      s.kvec_given = true;
    } else if (key == "TRANS") {
      // Read into a local array first, so s.trans changes after the nine numbers are accepted.
      // They run by rows: the fourth goes to trans[1][0].
      float m[9];
      if (!read_reals(from_column(l, 7), m, 9)) return bad("nine numbers expected");
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s.trans[i][j] = m[3 * i + j];
      s.trans_given = true;
    } else if (key == "SCALE") {
      float v;
      if (!read_reals(from_column(l, 6), &v, 1)) return bad("one number expected");
      // A factor of zero or below would give zero sigmas and infinite weights.
      if (v <= 0) return bad("the scale factor must be above zero");
      s.scale = v;
      s.scale_given = true;
    } else if (key == "STATI") {
      s.stats_given = true;
    } else if (key == "SPGR ") {
      // Leading blanks go before the cut, so they use up none of the 20 characters.
      s.spg_symbol = cut(left_adjusted(from_column(l, 6)), 20);
      s.spg_symbol = std::string(runtime::Trim_Right(s.spg_symbol));
    } else if (key == "EPSIL") {
      float v;
      if (!read_reals(from_column(l, 6), &v, 1)) return bad("one number expected");
      s.epsilon = v;
      s.epsilon_given = true;
    } else if (key == "NFRDL") {
      s.friedel = false;
    } else if (key == "CELL ") {
      float c[6];
      if (!read_reals(from_column(l, 6), c, 6)) return bad("six numbers expected (a, b, c, alpha, beta, gamma)");
      for (int i = 0; i < 6; ++i) s.cell_params[i] = c[i];
      cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, s.cell);
      // cell_given stays unset when the cell is refused, although cell_params already holds the
      // six numbers.
      if (cell::Cell_Error_State.flag) return bad("the six values form no cell");
      s.cell_given = true;
    } else if (key == "WAVE ") {
      float v;
      if (!read_reals(from_column(l, 6), &v, 1)) return bad("one number expected");
      s.wavelength = v;
      s.wave_given = true;
    } else if (key == "HKL_T") {
      int v;
      if (!read_integer(from_column(l, 6), v)) return bad("one integer expected");
      s.hkl_type = v;
    } else if (key == "WARN ") {
      float v;
      if (!read_reals(from_column(l, 6), &v, 1)) return bad("one number expected");
      s.warn_threshold = v;
    } else if (key == "POWDE") {
      s.powder_given = true;
    } else if (key == "TWIN ") {
      // The twin block follows on the same unit; line_no and the file name go along for its
      // messages.
      if (!Read_Twin_Law(Control_Unit, twin, line_no, file)) return Step::Stop;
      // Copies the wavelength known at this point, so a WAVE line has to stand above TWIN to be
      // taken over here.
      if (twin.ub_given) twin.twin_lambda = s.wavelength;
      s.twin_given = true;
    } else if (key == "DOMAI") {
      s.domains_given = true;
    }
  }
  return Step::Go_On;
}

Step Ask_Questions(Reduction_Settings& s) {
  std::string answer;
  auto ask = [&](std::string_view question) {
    console(question);
    return Read_Answer(answer, question);
  };
  // Free-format numbers over as many console lines as they need.
  auto ask_reals = [&](std::string_view question, float* v, int n) {
    std::vector<runtime::In_Item> items;
    for (int i = 0; i < n; ++i) items.emplace_back(v[i]);
    for (int i = 0; i < n; ++i) v[i] = std::nanf("");
    // Unlike the source in read_reals, this one goes on to further console lines until the numbers
    // are complete.
    const runtime::Record_Source source = [](std::string& record) {
      return runtime::Read_Record(Console_Input_Unit, record);
    };
    const int st = runtime::List_Read(source, std::span<const runtime::In_Item>(items));
    if (st == runtime::Io_End_Of_File) {
      // The list read reports the end without a message; one more read meets the end again, and
      // Read_Answer shows the question and sets the error state.
      Read_Answer(answer, question);  // shows the end of the input
      return Step::Input_Ended;
    }
    // A failed read stops at the first pass of this loop; after a good read it looks for values
    // still NaN or infinite.
    for (int i = 0; i < n; ++i)
      if (st != runtime::Io_Ok || !std::isfinite(v[i])) {
        Stop_Run(" => Input error: console, " + std::string(runtime::Trim_Right(question)) + " numbers expected");
        return Step::Stop;
      }
    return Step::Go_On;
  };
  if (!ask(" => Give the name of the input file: ")) return Step::Input_Ended;
  s.input_file = std::string(runtime::Trim_Right(answer));
  if (!ask(" => Give the code of the output file (xx for xx.out,xx.int): ")) return Step::Input_Ended;
  s.output_code = std::string(runtime::Trim_Right(answer));
  if (!ask(" => Is there a propagation vector?:")) return Step::Input_Ended;
  // Anything that does not begin with y or Y counts as no, an empty answer included.
  if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) {
    console(" => Give the propagation vector: ");
    if (Step st = ask_reals(" => Give the propagation vector: ", s.kvec.data(), 3); st != Step::Go_On) return st;
    s.kvec_given = true;
  }
  if (!ask(" => Do you want to change the indexation?:")) return Step::Input_Ended;
  if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) {
    console(" => Give the transformation matrix (by rows):");
    float m[9];
    if (Step st = ask_reals(" => Give the transformation matrix (by rows):", m, 9); st != Step::Go_On) return st;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s.trans[i][j] = m[3 * i + j];
    s.trans_given = true;
  }
  const std::string_view q5 =
      " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ";
  if (!ask(q5)) return Step::Input_Ended;
  int code = 0;
  if (!read_integer(answer, code)) {
    Stop_Run(" => Input error: console, the layout of the reflection file: one integer expected");
    return Step::Stop;
  }
  s.hkl_type = code;
  return Step::Go_On;
}

Step Ask_Space_Group_Symbol(Reduction_Settings& s) {
  const std::string_view q = " => Give the symbol (H-M,Hall,number) of the space group: ";
  runtime::Write_Bytes(Console_Unit, q.data(), q.size());
  // The question carries no line end, so it is flushed to be visible before the read waits for the
  // answer.
  runtime::Flush_Unit(Console_Unit);
  std::string answer;
  if (!Read_Answer(answer, q)) return Step::Input_Ended;
  s.spg_symbol = std::string(runtime::Trim_Right(cut(left_adjusted(answer), 20)));
  return Step::Go_On;
}

Step Ask_Friedel_Law(Reduction_Settings& s) {
  const std::string_view q = " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ";
  console(q);
  std::string answer;
  if (!Read_Answer(answer, q)) return Step::Input_Ended;
  // Only an answer beginning with n or N changes the setting; an empty one leaves it as it was.
  if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N')) s.friedel = false;
  return Step::Go_On;
}

}  // namespace qv::reduction
