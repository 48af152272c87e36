/*
 * Moves the atom lines of a phase with Fourier terms between the control file and the atom tables.
 * Both directions share one slot layout in the Value and Code arrays: 1-5 for the basic
 * parameters, 6-12 for moments, 13-18 for betas, 19 upward for form-factor parameters or Fourier
 * terms. N_t and Nki decide which lines an atom has, so reader and writer must test them in the
 * same order or a written file will not read back. Reading also marks in the phase table which
 * propagation vectors its atoms use, and it needs the phase's Nvk and DepMat beforehand.
 */
#include "refinement/control_file/fourier_atoms.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/pcr_rules/line_rules.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using tables::Atom_Entry;

namespace {

float& V(Atom_Entry& a, int slot) { return a.Value[static_cast<std::size_t>(slot)]; }

// Builds one item per slot, so a line of count numbers lands directly in consecutive slots from
// `from` onward.
bool read_reals(std::array<float, tables::N_Atom_Slots + 1>& values, int from, int count) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(values[static_cast<std::size_t>(from + i)]);
  return read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items);
}

// Takes two lines, values and then codewords, for the same slots. If the value line fails, the
// code line is not read.
bool read_pair(Atom_Entry& a, int from, int count) { return read_reals(a.Value, from, count) && read_reals(a.Code, from, count); }

// Looks at slots 6 to 11 only. Slot 12 comes from the same line but is the phase MagPh, to which
// the 14 muB limit does not apply. It only warns, once for each component over the limit, and
// reading goes on.
void check_moments(const Atom_Entry& a) {
  for (int i = 6; i <= 11; ++i)
    if (std::fabs(a.Value[static_cast<std::size_t>(i)]) > 14.0f) {
      runtime::Fixed_Text<80> line(std::string(" Warning!!, Some magnetic moment component of atom ") +
                                   std::string(a.Label.view()) + " exceeds 14 muB!");
      run_services::Write_Message(line.view());
    }
}

// Always returns false, so a caller can store the message and leave in one statement.
bool refuse(const Atom_Entry& a, int n, const std::string& what) {
  store_error({format_line("(a,a,a,a,i3)", {" Atom ", a.Label.trimmed(), what, " -> Phase#", n})});
  return false;
}

// Reads the lines of one atom in file order, each N_t test deciding whether the next lines belong
// to this atom. On false the entry may be partly filled, since lines are stored as they are read.
bool read_atom(Atom_Entry& a, tables::Phase_Entry& ph, int n) {
  runtime::Fixed_Text<4> label;
  a.In = a.Fin = a.Spc = 0;
  if (!read_data_line("44iifffffii", {label, a.Typ, a.Mag, a.Vek, V(a, 1), V(a, 2), V(a, 3), V(a, 4), V(a, 5), a.N_t,
                                      a.Nki}))
    return false;
  a.Label = label.view();
  // Works from Current_Line, so it has to stay ahead of the read of the codewords.
  Take_Atom_Comment(a, Current_Line);
  Check_Atom_Ranges(a, ph.Layer_Axis, true);
  // Term h lives in slots 19 + 7(h - 1) .. 25 + 7(h - 1): six terms fill the
  // 64 slots, and the form-factor parameters (19-32) leave no room for any.
  if (a.Nki < 0 || a.Nki > tables::Max_Fourier_Terms)
    return refuse(a, n, format_line("(a,i6,a)", {" has", a.Nki, " Fourier terms (0 to 6 fit its parameters)"}));
  if (pcr_rules::Form_Factor_Lines_Present(a.N_t) && a.Nki >= 1)
    return refuse(a, n, format_line("(a,i2,a)", {" with N_type", a.N_t, " has form-factor parameters in the slots of Fourier terms"}));
  if (!read_reals(a.Code, 1, 5)) return false;
  if (a.Mag != 0) {
    // Vek 0 counts as vector 1 and a negative Vek as its absolute value, so Vek -2 marks entry 2.
    // A number beyond the table marks nothing and is no error.
    const int k = a.Vek == 0 ? 1 : std::abs(a.Vek);
    if (k >= 1 && k <= tables::Max_Propagation_Vectors) ph.Vector_In_Use[static_cast<std::size_t>(k)] = 1;
  }
  // Four lines: values and codes of slots 19-25, then values and codes of slots 26-32.
  if (pcr_rules::Form_Factor_Lines_Present(a.N_t) && !(read_pair(a, 19, 7) && read_pair(a, 26, 7))) return false;
  if (a.N_t == 5) {
    if (!read_pair(a, 13, 6)) return false;
    Check_Atom_Betas(a);
  }
  // With N_t 3 this block and the betas block below both apply, moments first. The check sits
  // between the two reads, so its warning appears even when the code line fails.
  if (a.N_t != 0 && a.N_t != 2 && !pcr_rules::Form_Factor_Lines_Present(a.N_t)) {
    if (!read_reals(a.Value, 6, 7)) return false;
    check_moments(a);
    if (!read_reals(a.Code, 6, 7)) return false;
  }
  if (a.N_t == 2 || a.N_t == 3) {
    if (!read_reals(a.Value, 13, 6)) return false;
    Check_Atom_Betas(a);
    if (!read_reals(a.Code, 13, 6)) return false;
  }
  const int depmat = tables::Phase_Symmetry_Tables(n).DepMat;
  // A phase with Nvk 0 is treated as having one vector, so Dvek 1 is still accepted there.
  const int nvk = std::max(ph.Nvk, 1);
  for (int h = 1; h <= a.Nki; ++h) {
    // Seven slots a term: term 1 starts at 19, term 2 at 26, term 6 at 54.
    const int s = 19 + 7 * (h - 1);
    auto& dep = a.Dep[static_cast<std::size_t>(h)];
    auto& dvek = a.Dvek[static_cast<std::size_t>(h)];
    if (!read_data_line("fffffffii", {V(a, s), V(a, s + 1), V(a, s + 2), V(a, s + 3), V(a, s + 4), V(a, s + 5),
                                      V(a, s + 6), dep, dvek}))
      return false;
    if (dep < 0 || dep > depmat)
      return refuse(a, n, format_line("(a,i2,a,i6,a,i2)", {": Fourier term", h, " has Dep", dep,
                                                            " outside 0 .. DepMat =", depmat}));
    // This range test is also what keeps the index into Fourier_Vector_In_Use below within the
    // phase's vectors.
    if (dvek < 0 || dvek > nvk)
      return refuse(a, n, format_line("(a,i2,a,i6,a,i3)", {": Fourier term", h, " has Dvek", dvek,
                                                            " outside 0 .. Nvk =", nvk}));
    if (!read_reals(a.Code, s, 7)) return false;
    // A term with Dep 0 does not mark its vector as used.
    if (dep != 0) ph.Fourier_Vector_In_Use[static_cast<std::size_t>(dvek)] = 1;
  }
  // Clears the terms this atom does not have, so that numbers from an earlier reading cannot
  // remain. With Nki 2, terms 3 to 6 are zeroed; their value slots are left alone.
  for (int h = a.Nki + 1; h <= tables::Max_Fourier_Terms; ++h)
    a.Dep[static_cast<std::size_t>(h)] = a.Dvek[static_cast<std::size_t>(h)] = 0;
  return true;
}

// Joins fields of width 10 with d decimals; the callers pass 5 for values and 2 for codewords.
std::string fields(Control_File_Lines& out, const std::array<float, tables::N_Atom_Slots + 1>& v, int from, int count,
                   int d) {
  std::string s;
  for (int i = 0; i < count; ++i) s += F(out, v[static_cast<std::size_t>(from + i)], 10, d);
  return s;
}

// Values of slots, each in the field its slot needs.
std::string value_fields(Control_File_Lines& out, const std::array<float, tables::N_Atom_Slots + 1>& v, int from,
                         int count) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += Atom_Slot_Field(out, v[static_cast<std::size_t>(i)], i, 10, 5);
  return s;
}

}  // namespace

// Atoms are numbered across phases: first 10 and nat 3 read atoms 11 to 13. There is no return
// value, so a caller learns of a failure from the error store. Entry 0 of Fourier_Vector_In_Use is
// set whatever the atoms hold.
void Read_Fourier_Term_Atom_Lines(int n, int nat, int first) {
  auto& ph = tables::Phase_Tables(n);
  ph.Fourier_Vector_In_Use[0] = 1;
  for (int k = first + 1; k <= first + nat; ++k)
    if (!read_atom(tables::Atom_Tables(k), ph, n)) return;
}

void Write_Fourier_Term_Atom_Lines(Control_File_Lines& out, int n, int first) {
  const auto& ph = tables::Phase_Tables(n);
  out.line(std::string("!Atom   Typ    Mag Vek      X         Y    ") + "     Z       Biso      Occ    N_type" + " Nki");
  out.line("!Line below:Codes");
  // The sign of Jbt changes only the column titles, Cartesian or spherical components; the atom
  // lines below are written alike for both.
  if (ph.Jbt >= 0) {
    out.line(std::string("!       Rx       Ry        Rz        Ix   ") + "     Iy        Iz      MagPh" + "  Dep  Dvek");
    out.line("!Line below:Codes ");
  } else {
    out.line(std::string("!       Rm      Rphi   Rtheta        Im   ") + "    Rphi     Rtheta      MagPh" + "  Dep  Dvek");
    out.line("!Line below:Codes");
  }
  out.line(std::string("!      beta11   beta22   beta33   beta12") + "   beta13   beta23  /Line below:Codes");
  for (int k = first + 1; k <= first + ph.Nat; ++k) {
    const Atom_Entry& a = tables::Atom_Tables(k);
    out.line(std::string(a.Label.view()) + " " + std::string(a.Typ.view()) + "   " + I(out, a.Mag, 4) + " " +
             I(out, a.Vek, 2) + " " + value_fields(out, a.Value, 1, 5) + I(out, a.N_t, 5) + I(out, a.Nki, 5) + "  " +
             std::string(a.Atom_Comment.trimmed()));
    out.line(std::string(22, ' ') + fields(out, a.Code, 1, 5, 2));
    if (pcr_rules::Form_Factor_Lines_Present(a.N_t)) {
      // The lines the reader takes for these atoms: both form-factor pairs,
      // then for N_t 5 the betas.
      for (int from : {19, 26}) {
        out.line(fields(out, a.Value, from, 7, 5));
        out.line(fields(out, a.Code, from, 7, 2));
      }
      if (a.N_t == 5) {
        out.line(value_fields(out, a.Value, 13, 6) + " <-Betas");
        out.line(fields(out, a.Code, 13, 6, 2));
      }
    } else {
      // Moments come before betas, as the reader expects for N_t 3, where both are present.
      if (a.N_t != 0 && a.N_t != 2) {
        out.line(fields(out, a.Value, 6, 7, 5) + " <-MagPar");
        out.line(fields(out, a.Code, 6, 7, 2));
      }
      if (a.N_t == 2 || a.N_t == 3) {
        out.line(value_fields(out, a.Value, 13, 6) + " <-Betas");
        out.line(fields(out, a.Code, 13, 6, 2));
      }
    }
    // The cap keeps the slot and Dep indices inside the arrays whatever Nki holds.
    for (int h = 1; h <= std::min(a.Nki, tables::Max_Fourier_Terms); ++h) {
      const int s = 19 + 7 * (h - 1);
      out.line(fields(out, a.Value, s, 7, 5) + I(out, a.Dep[static_cast<std::size_t>(h)], 5) +
               I(out, a.Dvek[static_cast<std::size_t>(h)], 5) + " <-DepPar");
      out.line(fields(out, a.Code, s, 7, 2));
    }
  }
}

}  // namespace qv::control_file
