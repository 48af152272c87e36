/*
 * Turns the group operators and irrep matrices in the run state into the numeric listing, and
 * leaves them normalised for later steps. Write_Irreps first brings an operator's translation into
 * the cell, then corrects that operator's phases in place, and registers the phases of elements
 * with an imaginary part as constants. The symbolic table is written after the operator loop,
 * because it needs the finished phases and constants. Characters come last, from the same
 * corrected matrices.
 */
#include "representations/representation_analysis/irreps_listing.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/seitz_symbols.h"
#include "representations/representation_analysis/symbolic_table.h"

namespace qv::representation_analysis {

namespace {

std::string decimal(float x) { return text::without_blanks(runtime::Format_Text("(f8.4)", {x})); }

// Rounds to nearest, so 0.99999 gives "1", where truncation would give "0".
std::string integer(float x) { return std::to_string(std::lround(x)); }

}  // namespace

// A leading blank takes the place of a minus sign, so that signed and unsigned cells line up. The
// tests run from a negligible imaginary part, through two integral parts, to the decimal form.
std::string Numeric_Cell(float re, float im) {
  std::string t;
  bool lead = false;
  const bool re_int = math::Is_Integer_Value(re);
  if (math::Is_Negligible(im)) {
    t = re_int ? integer(re) : decimal(re);
    lead = re >= 0;
  } else if (re_int && math::Is_Integer_Value(im)) {
    const long n_im = std::lround(im);
    if (im > 0) {
      if (!math::Is_Negligible(re)) t = integer(re) + "+";
      // A unit coefficient is left out: 0 and 1 give " i", 2 and 3 give " 2+3i".
      t += n_im == 1 ? std::string("i") : std::to_string(n_im) + "i";
      lead = re >= 0 || math::Is_Negligible(re);
    } else {
      if (!math::Is_Negligible(re)) t = integer(re);
      t += n_im == -1 ? std::string("-i") : std::to_string(n_im) + "i";
      lead = re > 0;
    }
  } else if (im > 0) {
    t = decimal(re) + "+" + decimal(im) + "i";
    lead = re >= 0;
  } else {
    // The negative imaginary part brings its own sign, so no separator is added: 0.5 and -0.866
    // give " 0.5000-0.8660i".
    t = decimal(re) + decimal(im) + "i";
    lead = re > 0;
  }
  return lead ? " " + t : t;
}

// With full_output off, only the element and matrix lines are dropped; translations, phases,
// constants and characters are still computed.
void Write_Irreps(Irreps_Run_State& st) {
  const int unit = Listing_Unit;
  put_line(unit, "");
  put_line(unit, " ---------------------------------------------------------- ");
  // The extended little group is tested first, so it decides the wording if both flags are set.
  if (st.extended_little_group) {
    put_formatted(unit, "(a,i4)", {" => Number of elements of G_(k,-k): ", st.n_ops});
    put_formatted(unit, "(a,i4)", {" => Number of physically irreducible representations of G_(k,-k): ", st.n_irreps});
  } else if (st.full_group_irreps) {
    put_formatted(unit, "(a,i4)", {" => Number of elements of G: ", st.n_ops});
    put_formatted(unit, "(a,i4)", {" => Number of full physically irreducible representations of G: ", st.n_irreps});
  } else {
    put_formatted(unit, "(a,i4)", {" => Number of elements of G_k: ", st.n_ops});
    put_formatted(unit, "(a,i4)", {" => Number of irreducible representations of G_k: ", st.n_irreps});
  }
  {
    std::string line = " => Dimensions of Ir(reps): ";
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      if (nu > 1 && (nu - 1) % 20 == 0) {
        put_line(unit, line);
        // 28 blanks match the width of the heading, so continued dimensions stand under the first
        // twenty.
        line = std::string(28, ' ');
      }
      line += runtime::Format_Text("(i3)", {st.irrep_dim(nu)});
    }
    put_line(unit, line);
  }
  if (st.full_output) {
    put_line(unit, "");
    put_line(unit, " => Symmetry elements of G_k and irreps:");
    put_line(unit, "    Symmetry elements reduced to the standard form (positive translations < 1) ");
    put_line(unit, "    The matrices of IRreps have been multiplied by the appropriate phase factor");
    put_line(unit, "");
  }
  // Must come before the operator loop, which registers the constants afresh.
  Empty_Phase_Constants(st);

  for (int op = 1; op <= st.n_ops; ++op) {
    // The translation into [0, 1), L the lattice vector added.
    math3d::Vector3<float>& t = st.op_trans(op);
    float L[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      float& x = t[static_cast<std::size_t>(i)];
      // The negated comparison also catches NaN, for which every ordered comparison is false.
      if (!(std::abs(x) < 1.0e6f)) x = 0.0f;  // the readers bound translations; never loop without end
      // The order of the two loops matters: -1e-9 plus 1 rounds to 1.0f, and the second loop then
      // brings it back to 0 with L back at 0. In general, -0.25 becomes 0.75 with L = 1, and 1.5
      // becomes 0.5 with L = -1.
      while (x < 0.0f) {
        x += 1.0f;
        L[i] += 1.0f;
      }
      while (x >= 1.0f) {
        x -= 1.0f;
        L[i] -= 1.0f;
      }
    }
    // In fractions of a turn: k = (0.5, 0, 0) with L = (1, 0, 0) gives 0.5, which reverses the
    // sign of the matrix.
    st.op_k_phase(op) = st.kvec[0] * L[0] + st.kvec[1] * L[1] + st.kvec[2] * L[2];

    // The triplet is written from the reduced translation and before the symbols, since the
    // international and Seitz symbols are made from this text.
    symmetry::Write_SymOp_Triplet(st.op_rot(op), t, st.op_text(op));
    runtime::Fixed_Text<30> elem;
    symmetry::Write_Symm_Element_Symbol(st.op_rot(op), elem);
    runtime::Fixed_Text<40> intsym;
    symmetry::Make_Text_SymOp_Symbol(st.op_text(op).view(), intsym);
    st.op_int_symbol(op) = runtime::Adjust_Left(intsym.view());
    st.op_seitz(op) = Make_Seitz_Symbol(st.op_text(op).view(), elem.view());
    symmetry::Reset_Symmetry_Error();

    if (st.full_output) {
      put_line(unit, " -> " + st.op_name(op).str() + ":  " + std::string(st.op_text(op).view().substr(0, 25)) + ": " +
                         elem.str() + "  Int. symbol: " + std::string(st.op_int_symbol(op).trimmed()));
      put_formatted(unit, "(a,f8.4)", {"    Phase factor for correcting input data:", st.op_k_phase(op)});
    }
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      const int d = st.irrep_dim(nu);
      if (st.full_output) put_formatted(unit, "(a,i2,a)", {"    Matrix of IRrep(", nu, "):"});
      for (int a = 1; a <= d; ++a) {
        std::vector<std::string> pieces{std::string(20, ' ')};
        for (int b = 1; b <= d; ++b) {
          const float p = st.irrep_phase(a, b, nu, op);
          const float shift = st.op_k_phase(op) + 10.0f;
          const float x = p + shift;
          // Adds the correction and removes whole turns: p = 0.75 with a correction of 0.5 gives
          // 10.5 - 11 + 0.75 = 0.25.
          const float pc = shift - std::floor(x) + p;
          st.irrep_phase(a, b, nu, op) = pc;
          const double angle = 2.0 * std::numbers::pi * static_cast<double>(pc);
          const float M = st.irrep_mod(a, b, nu, op);
          const float im = static_cast<float>(static_cast<double>(M) * std::sin(angle));
          const float re = static_cast<float>(static_cast<double>(M) * std::cos(angle));
          // Real elements need no constant, so only phases with a visible imaginary part are
          // registered.
          if (std::abs(im) > 0.001f) Register_Phase(st, pc);
          pieces.emplace_back(" ");
          pieces.push_back(std::string(runtime::Trim_Right(Numeric_Cell(re, im))));
          pieces.emplace_back(" ");
        }
        if (st.full_output)
          for (std::size_t k = 0; k < pieces.size(); k += 19) {
            std::string line;
            for (std::size_t q = k; q < pieces.size() && q < k + 19; ++q) line += pieces[q];
            put_line(unit, line);
          }
      }
    }
  }

  Write_Symbolic_Table(st, unit);

  for (int op = 1; op <= st.n_ops; ++op) st.op_det(op) = math3d::Determinant_3x3_Int(st.op_rot(op));
  for (int op = 1; op <= st.n_ops; ++op)
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      // The character is the trace, summed over the corrected diagonal, so it belongs to the
      // reduced translation. Two unit elements with phases 0.25 and 0.75 give i - i = 0.
      float re = 0, im = 0;
      for (int a = 1; a <= st.irrep_dim(nu); ++a) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(st.irrep_phase(a, a, nu, op));
        const float M = st.irrep_mod(a, a, nu, op);
        re += static_cast<float>(M * std::cos(angle));
        im += static_cast<float>(M * std::sin(angle));
      }
      st.char_re(nu, op) = re;
      st.char_im(nu, op) = im;
    }
}

}  // namespace qv::representation_analysis
