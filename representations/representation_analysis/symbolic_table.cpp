/*
 * Writes the irrep matrices as a table of short phase symbols, followed by the value of each
 * symbol. Register_Phase collects distinct phases in st.phase_const, Symbolic_Cell looks them up
 * there, and Write_Symbolic_Table sets the cells side by side and lists the constants. The list
 * has to be emptied before a new set of phases and filled before the table is written, since a
 * phase not found in it appears as a number. The order of registration decides the letters.
 */
#include "representations/representation_analysis/symbolic_table.h"

#include <cmath>
#include <numbers>

#include "library/math/math_core.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/seitz_symbols.h"

namespace qv::representation_analysis {

namespace {

// The early return also keeps the unsigned subtraction below from wrapping when s is longer than
// width.
std::string right_aligned(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// Symbols have two characters, the first a blank that Register_Phase can replace by a minus sign.
// Constant 1 gives " a", 21 gives " A", and from 41 the result is empty.
std::string letter_symbol(int c) {
  constexpr int n = static_cast<int>(sizeof(Phase_Alphabet)) - 1;
  if (c <= n) return std::string(" ") + Phase_Alphabet[c - 1];
  if (c <= 2 * n) return std::string(" ") + static_cast<char>(Phase_Alphabet[c - n - 1] - 'a' + 'A');
  return {};
}

// The symbol a cell shows for constant s: its own, or its phase when it
// has none.
std::string shown_symbol(const Phase_Constant& pc) {
  if (!pc.symbol.empty()) return pc.symbol;
  return runtime::Format_Text("(f5.3)", {pc.phase});
}

}  // namespace

// Emptying the list also restarts the lettering at a.
void Empty_Phase_Constants(Irreps_Run_State& st) { st.phase_const.clear(); }

int Find_Phase_Constant(const Irreps_Run_State& st, float p) {
  for (std::size_t s = 0; s < st.phase_const.size(); ++s)
    if (std::abs(p - st.phase_const[s].phase) <= 0.001f) return static_cast<int>(s) + 1;
  return 0;
}

// The letter follows from the position in the list, so a constant shown as i or with a minus sign
// still uses up its letter: phases 0, 0.25 and 0.1 in this order become " a", " i" and " c".
void Register_Phase(Irreps_Run_State& st, float p) {
  if (Find_Phase_Constant(st, p) != 0) return;
  const int c = static_cast<int>(st.phase_const.size()) + 1;
  Phase_Constant pc;
  pc.phase = p;
  pc.symbol = letter_symbol(c);
  // A quarter turn is i itself and three quarters -i, whatever letter the position would give.
  if (std::abs(p - 0.25f) < 0.001f) pc.symbol = " i";
  if (std::abs(p - 0.75f) < 0.001f) pc.symbol = "-i";
  for (int s = 1; s < c; ++s) {
    const Phase_Constant& o = st.phase_const[static_cast<std::size_t>(s - 1)];
    // Half a turn changes the sign, so the new phase takes the partner's letter with the opposite
    // sign: if 0.1 is " b", then 0.6 becomes "-b". A partner without a symbol has size 0 and
    // leaves the new symbol as it is.
    if (std::abs(std::abs(o.phase - p) - 0.5f) <= 0.001f) {
      if (o.symbol.size() == 2) pc.symbol = (o.symbol[0] != '-' ? "-" : " ") + o.symbol.substr(1, 1);
      break;
    }
  }
  st.phase_const.push_back(pc);
}

// The element is modulus times exp(2 pi i phase). A value with negligible imaginary part is
// written as a number, so phases 0 and 0.5 with modulus 1 give 1 and -1, not their symbols.
std::string Symbolic_Cell(const Irreps_Run_State& st, float modulus, float phase, int m) {
  const double angle = 2.0 * std::numbers::pi * static_cast<double>(phase);
  const float im = static_cast<float>(static_cast<double>(modulus) * std::sin(angle));
  const float re = static_cast<float>(static_cast<double>(modulus) * std::cos(angle));
  if (!math::Is_Negligible(im)) {
    const int s = Find_Phase_Constant(st, phase);
    const std::string sym = s > 0 ? shown_symbol(st.phase_const[static_cast<std::size_t>(s - 1)])
                                  : runtime::Format_Text("(f5.3)", {phase});
    if (math::Is_Integer_Value(modulus)) return right_aligned(sym, m);
    // The modulus is rounded to one decimal and m is not used: 0.5 at phase 0.25 gives " 0.5: i",
    // and 0.7071 is shown as 0.7.
    return runtime::Format_Text("(f4.1)", {modulus}) + ":" + sym;
  }
  // Rounding is needed because the test accepts values near an integer; a cast would turn 0.99999
  // into 0.
  if (math::Is_Integer_Value(re)) return right_aligned(std::to_string(std::lround(re)), m);
  return runtime::Format_Text("(f6.3)", {re});
}

void Write_Symbolic_Table(Irreps_Run_State& st, int unit) {
  put_line(unit, "");
  put_line(unit, "");
  put_line(unit, "    =============================================================================");
  put_line(unit, "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  put_line(unit, "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  put_line(unit, "    =============================================================================");
  put_line(unit, "   ");
  put_line(unit, "   In this section the translations associated to Seitz symbols are simplified as");
  std::string fr = "      ", le = "      ";
  for (int i = 0; i < Num_Seitz_Fractions; ++i) {
    fr += std::string(Seitz_Fractions[i]) + "  ";
    le += std::string("  ") + Seitz_Fraction_Letters[i] + "  ";
  }
  put_line(unit, fr);
  put_line(unit, le);
  put_line(unit, "   ");
  put_line(unit, "    The rotational part of Seitz symbols contains information about the orientation as ");
  put_line(unit, "   defined in Kovalev. The international symbols may be truncated (for format reasons) in");
  put_line(unit, "   the table below. The complete international symbols can be found in the previous list.");
  if (!st.full_output) {
    put_line(unit, "    Symmetry elements are reduced to the standard form (positive translations < 1) ");
    put_line(unit, "    The matrices of IRreps have been multiplied by the appropriate phase factor");
    put_line(unit, "");
  }
  std::string dashes;
  for (int i = 0; i <= st.n_ops; ++i) dashes += "-------------------------";
  put_line(unit, dashes);
  put_line(unit, "  Ireps               Symmetry operators ->");
  std::string l1 = "    v                ", l2 = "    v   ", l3 = "    v    ";
  for (int op = 1; op <= st.n_ops; ++op) {
    // Cutting at 26 characters keeps a long symbol from pushing the following operator columns to
    // the right.
    l1 += std::string(st.op_int_symbol(op).view().substr(0, 26));
    l2 += right_aligned(st.op_seitz(op), 26);
    l3 += runtime::Format_Text("(a,i2,a)", {"           Symm(", op, ")       "});
  }
  put_line(unit, l1);
  put_line(unit, l2);
  put_line(unit, l3);
  put_line(unit, dashes);

  for (int nu = 1; nu <= st.n_irreps; ++nu) {
    const int d = st.irrep_dim(nu);
    // The dimension must be at least 1. For d = 1, 2, 3, 4 or 6 the d cells fill 24 characters,
    // and the two blanks after each operator make 26, the width of the heading columns. Symbols
    // and integers end at position m, near the middle of the cell: d = 2 gives w = 12 and m = 6.
    const int w = 23 / d + 1;
    const int m = (23 / d) / 2 + 1;
    put_line(unit, "");
    for (int a = 1; a <= d; ++a) {
      std::string line;
      for (int op = 1; op <= st.n_ops; ++op) {
        for (int b = 1; b <= d; ++b) {
          std::string cell = Symbolic_Cell(st, st.irrep_mod(a, b, nu, op), st.irrep_phase(a, b, nu, op), m);
          // Cells are padded but never cut, so a long one moves the rest of its row: " 0.5: i" has
          // 7 characters and fits w = 8 for d = 3, but not w = 6 for d = 4.
          if (static_cast<int>(cell.size()) < w) cell.append(static_cast<std::size_t>(w) - cell.size(), ' ');
          line += cell;
        }
        line += "  ";
      }
      const std::string_view body = runtime::Trim_Right(line);
      // The irrep heading takes 11 characters, the same as the blanks before the later rows, so
      // the matrix rows stay aligned.
      if (a == 1) put_line(unit, runtime::Format_Text("(a,i2,a)", {" IRrep(", nu, "):"}) + std::string(body));
      else put_line(unit, "           " + std::string(body));
    }
  }

  put_line(unit, " ");
  put_line(unit, " ");
  put_line(unit, " --------------------------------------------------------------");
  put_line(unit, " List of constants and phase factors defined in the above table");
  put_line(unit, " --------------------------------------------------------------");
  put_line(unit, " ");
  put_formatted(unit, "(a,f8.5,a,f8.5,a,f8.5,a)",
                {" The propagation vector is k=(", st.kvec[0], ",", st.kvec[1], ",", st.kvec[2], ")"});
  // Every registered constant is listed, including those that the cells show as plain numbers,
  // such as phase 0.
  for (const Phase_Constant& pc : st.phase_const) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(pc.phase);
    runtime::Fixed_Text<20> ft;
    text::Fraction_Text(pc.phase, ft);
    std::string f(ft.view());
    const std::size_t plus = f.find('+');
    // Only a plus sign that opens the text is blanked, so "+1/4" becomes "1/4" after trimming; one
    // further inside stays.
    if (plus != std::string::npos && f.find_first_not_of(' ') == plus) f[plus] = ' ';
    f = std::string(runtime::Trim_Right(runtime::Adjust_Left(f)));
    put_formatted(unit, "(a,a,a,f8.5,a,f8.5,a,f8.5,a,a)",
                  {"  Phase factor: ", shown_symbol(pc), " = exp{2.pi.i.", pc.phase, "} = (", std::cos(angle), ",",
                   std::sin(angle), ")     Exponent(fraction 2pi) = ", f});
  }
}

}  // namespace qv::representation_analysis
