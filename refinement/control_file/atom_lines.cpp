/*
 * Reads and writes the atom block of one phase, sending the atom lines to the format that Jbt
 * selects and handling the lines after them here. The atoms of the phases lie one after another in
 * a single table, so a phase's place follows from the Nat of the phases before it, which must
 * already be set. Reading stops at the first failure, which is passed on through the shared error
 * store and not by a return value. The writer tests the same conditions in the same order as the
 * reader, so that a written block can be read back.
 */
#include "refinement/control_file/atom_lines.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/magnetic_atoms.h"
#include "refinement/control_file/nuclear_atoms.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/phase_rules.h"
#include "refinement/control_file/fourier_atoms.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/control_file/symmetry_modes.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using tables::Phase_Tables;

namespace {

void warn(std::string_view prefix, const tables::Atom_Entry& atom, std::string_view suffix) {
  runtime::Fixed_Text<80> line(std::string(prefix) + std::string(atom.Label.view()) + std::string(suffix));
  run_services::Write_Message(line.view());
}

}  // namespace

// The result is an offset: the phase's atoms are first + 1 to first + Nat. With Nat 3 and 5 in
// phases 1 and 2, phase 3 gets 8 and its atoms start at 9.
int First_Atom(int n) {
  int first = 0;
  for (int k = 1; k < n; ++k) first += Phase_Tables(k).Nat;
  return first;
}

void Take_Atom_Comment(tables::Atom_Entry& atom, std::string_view line) {
  const std::size_t h = line.find('#');
  // A line without "#" empties the comment, so no earlier text stays with the atom.
  atom.Atom_Comment = h == std::string_view::npos ? std::string_view() : line.substr(h);
}

void Check_Atom_Ranges(const tables::Atom_Entry& atom, int layer_axis, bool coordidate) {
  // The layer axis matters only when `coordidate` is true; the other formats are tested in every
  // case. Each coordinate warns by itself, so one atom can give three lines, and a value of
  // exactly 1.2 passes.
  if (!coordidate || layer_axis == 0)
    for (int i = 1; i <= 3; ++i)
      if (std::fabs(atom.Value[static_cast<std::size_t>(i)]) > 1.2f)
        warn(coordidate ? " Warning!!, Fractional coordidate of atom " : " Warning!!, Fractional coordinate of atom ",
             atom, " exceeds 1.2!");
  if (atom.Value[4] < -1.0f) warn(" Warning!!, Isotropic temperature factor of atom ", atom, " is strongly negative !");
  if (atom.Value[5] < 0.0f) warn(" Warning!!, Occupation factor of atom ", atom, " is negative !");
}

void Check_Atom_Betas(const tables::Atom_Entry& atom) {
  for (int i = 13; i <= 18; ++i)
    if (std::fabs(atom.Value[static_cast<std::size_t>(i)]) > 0.5f)
      warn(" Warning!!, Some anisotropic Beta of atom ", atom, " exceeds 0.5!");
}

void Normalise_Conn_Request(runtime::Fixed_Text<80>& comment) {
  // Positions are 1-based; past the 80th character everything is a blank.
  auto at = [&](int q) { return q >= 1 && q <= 80 ? comment(q) : ' '; };
  // Writes outside the 80 characters are dropped, so a charge at the very end of the comment needs
  // no special case below.
  auto put = [&](int q, char c) {
    if (q >= 1 && q <= 80) comment(q) = c;
  };
  // The search runs on a capital copy, so the keyword itself keeps the spelling the user gave it.
  const std::string upper = [&] {
    std::string u(comment.view());
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  const std::size_t k = upper.find("CONN");
  if (k == std::string::npos) return;
  const int p = static_cast<int>(k) + 1;
  const int last = comment.trimmed_length();
  // q stands on the last letter of the keyword, as the loop steps before it looks. The repetitions
  // equal the characters left after the keyword; jumps over a symbol only make q run into blanks.
  int q = p + 3;
  int symbols = 0;
  auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  auto low = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (int rep = 0; rep < last - p - 3; ++rep) {
    ++q;
    if (at(q) == ' ') continue;
    if (at(q + 1) == ' ') {
      put(q, up(at(q)));
    } else if (at(q + 1) == '+' || at(q + 1) == '-') {
      put(q + 1, ' ');
      put(q + 2, ' ');
      put(q, up(at(q)));
      q += 2;
    } else {
      // In "fe+3" the F is at q, the e at q + 1, and the sign and digit at q + 2 and q + 3 are
      // blanked. q ends on the blanked digit or one past it, so the charge is not taken for the
      // next symbol.
      put(q, up(at(q)));
      put(q + 1, low(at(q + 1)));
      if (at(q + 2) == '+' || at(q + 2) == '-') {
        put(q + 2, ' ');
        put(q + 3, ' ');
        q += 3;
      }
      q += 1;
    }
    // Two symbols make the request; what follows, such as a distance, is left as typed.
    if (++symbols == 2) break;
  }
}

void Read_Atom_Lines(int n, int nat) {
  auto& ph = Phase_Tables(n);
  // The refusals come before a line is read or a table entry is written.
  if (const std::string refusal = Phase_Refusal(n, true); !refusal.empty()) {
    store_error({refusal});
    return;
  }
  const int first = First_Atom(n);
  // The limit holds for the running total of the job, since the formats write up to entry first +
  // nat: with 800 atoms before, 30 more fit and 31 are refused.
  if (nat < 0 || first + nat > tables::Max_Atoms) {
    store_error({format_line("(a,i6,a,i3,a,i4)", {" Too many atoms:", first + nat, " up to Phase: ", n,
                                                  " # limited to: ", tables::Max_Atoms})});
    return;
  }
  // The sign matters only for 6: Jbt 6 is read as nuclear and -6 as magnetic. Values that match no
  // branch take the generic magnetic format.
  const int j = std::abs(ph.Jbt);
  if (nat > 0) {
    if (j == 4)
      Read_Rigid_Body_Atom_Lines(n, nat, first);
    else if (j == 0 || j == 2 || ph.Jbt == 6)
      Read_Nuclear_Atom_Lines(n, nat, first);
    else if (j == 10 || ph.Jbt == -6)
      Read_Magnetic_Atom_Lines(n, nat, first);
    else if (j == 15)
      Read_Fourier_Term_Atom_Lines(n, nat, first);
    else
      Read_Generic_Magnetic_Atom_Lines(n, nat, first);
    if (text::FindFMT_Error_Code != 0) return;
  }
  // This test and the one for the transformation lines use ph.Nat and not the argument, so the
  // caller must have set it.
  if (pcr_rules::Symmetry_Mode_Lines_Present(ph.Jbt, ph.Nat)) {
    Read_Symmetry_Modes(n);
    if (text::FindFMT_Error_Code != 0) return;
  }
  // The identity and a zero origin are set first, so a phase without these lines does not keep an
  // earlier matrix.
  ph.Cell_Transform_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ph.Cell_Transform_Origin = {0, 0, 0};
  if (pcr_rules::Transformation_Lines_Present(ph.Jbt, ph.Nat, ph.Jdi))
    for (int i = 0; i < 3; ++i) {
      auto& row = ph.Cell_Transform_Matrix[static_cast<std::size_t>(i)];
      if (!read_data_line("ffff", {row[0], row[1], row[2], ph.Cell_Transform_Origin[static_cast<std::size_t>(i)]})) return;
    }
  // Done last, when the atom lines have filled the comments; an earlier return leaves them as
  // typed.
  for (int k = first + 1; k <= first + nat; ++k) {
    auto& comment = tables::Atom_Tables(k).Atom_Comment;
    Normalise_Conn_Request(comment);
  }
}

void Read_Atom_Block(int n) { Read_Atom_Lines(n, Phase_Tables(n).Nat); }

void Write_Atom_Block(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  if (!pcr_rules::Atom_Block_Present(ph.Jbt, ph.Nat)) return;
  const int first = First_Atom(n);
  // The lines of a magnetic group end at the atom header: a phase of such a
  // group keeps its header without atoms.
  if (ph.Nat > 0 || (ph.Isy != 0 && pcr_rules::Magnetic_Group_Phase(ph.Jbt, ph.Isy))) {
    const int j = std::abs(ph.Jbt);
    if (j == 4)
      Write_Rigid_Body_Atom_Lines(out, n, first);
    else if (j == 0 || j == 2 || ph.Jbt == 6)
      Write_Nuclear_Atom_Lines(out, n, first);
    else if (j == 10 || ph.Jbt == -6)
      Write_Magnetic_Atom_Lines(out, n, first);
    else if (j == 15)
      Write_Fourier_Term_Atom_Lines(out, n, first);
    else
      Write_Generic_Magnetic_Atom_Lines(out, n, first);
  }
  if (pcr_rules::Symmetry_Mode_Lines_Present(ph.Jbt, ph.Nat)) Write_Symmetry_Modes(out, n);
  if (pcr_rules::Transformation_Lines_Present(ph.Jbt, ph.Nat, ph.Jdi)) {
    out.line("! Multiple Cell Transformation (origin in old cell)");
    // Jdi selects only the wording here; the matrix rows are written the same way for both
    // conventions.
    out.line(ph.Jdi == 2 ? "! IT convention : (a',b',c') = (a, b, c) . M "
                         : "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ");
    for (int i = 0; i < 3; ++i) {
      const auto& row = ph.Cell_Transform_Matrix[static_cast<std::size_t>(i)];
      out.line(F(out, row[0], 6, 1) + F(out, row[1], 6, 1) + F(out, row[2], 6, 1) +
               F(out, ph.Cell_Transform_Origin[static_cast<std::size_t>(i)], 9, 4));
    }
  }
}

}  // namespace qv::control_file
