/*
 * Turns the type codes of a phase's atoms into entries of one pattern's scattering table and
 * records the entry number for the atom. Get_Scattering_Coeffs checks limits and operators, then
 * hands the atoms to the X-ray, neutron or magnetic pass; a pass looks first among the entries
 * already made and then in the library tables, filling a new slot when no entry matches. The count
 * m and Species_Count carry the entries from phase to phase, so the phases of a pattern must be
 * set up in ascending order. A failure ends the pass at the atom concerned, through fail. The
 * kernel reads the finished entries, calling Interpolate_Scat_Factor for tabulated ones.
 */
#include "refinement/structure_factors/scattering_coeffs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "library/structure/chem_tables.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

using tables::Scattering_Tables;
constexpr int Out_Unit = 7;

// The control-file entries of each pattern already listed in its X-ray
// table; cleared with the species of the pattern.
std::array<std::array<bool, Max_Species + 1>, tables::Max_Patterns + 1> entry_listed{};

using Sym4 = std::array<char, 4>;

// Pads with blanks or cuts to four characters. The species search compares whole strings, so keys
// must have this fixed width: "FE" has to become "FE  " to match.
Sym4 sym4(std::string_view s) {
  Sym4 r{' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < 4 && i < s.size(); ++i) r[i] = s[i];
  return r;
}
// The view points into s. A temporary such as upper(...) may be passed, but its view must be used
// within the same full expression.
std::string_view view(const Sym4& s) { return {s.data(), 4}; }
// Leading blanks go before the cut to four, so a shifted symbol keeps its last characters: "  FE3"
// gives "FE3 ". An all-blank string gives four blanks.
Sym4 left_justified(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return sym4(s.substr(i));
}
Sym4 lower(Sym4 s) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
Sym4 upper(Sym4 s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void out_line(std::string_view text) {
  if (runtime::Unit_Is_Open(Out_Unit)) runtime::Write_Formatted(Out_Unit, "(A)", {text});
}
void out_items(std::string_view fmt_text, const std::vector<runtime::Out_Item>& items) {
  if (!runtime::Unit_Is_Open(Out_Unit)) return;
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format(fmt_text, fmt);
  runtime::Write_Formatted(Out_Unit, fmt, items);
}

// The result is false in every case, so a caller can report and leave with one return statement.
// With to_listing false the line goes to the stop reason alone.
bool fail(std::string_view line, std::string_view box, bool to_listing = true) {
  const std::string text = std::string(runtime::Trim_Right(line));
  if (to_listing) out_line(text);
  run_services::Write_Stop_Reason(text);
  run_services::Stop_Warning_Box(box, 1);
  return false;
}
bool species_not_found(std::string_view typ) {
  return fail(" => Scattering coefficients NOT FOUND for * " + std::string(typ) + " *",
              " Some scattering coefficients NOT FOUND");
}
bool too_many_species() {
  return fail(runtime::Format_Text("(A,I2)", {" => Maximum number of chemical species: ", Max_Species}),
              " Too many chemical species", false);
}

// The next species slot, or 0 after the failure message of a 31st.
int new_slot(int& m) {
  // m changes only on success. With m = 29 the call returns 30; with m = 30 it reports, returns 0
  // and leaves m at 30.
  if (m + 1 > Max_Species) {
    too_many_species();
    return 0;
  }
  return ++m;
}

// Linear search over slots 1 to m; the first match wins. The comparison is exact in case and
// blanks, so a pass must search with the same spelling it stores in Name.
int find_species(int n, int m, std::string_view sym) {
  for (int j = 1; j <= m; ++j)
    if (Scattering_Tables(j, n).Name.view() == sym) return j;
  return 0;
}

// Coefficients 1 to 11 of X-ray record `row`: pairs a_i b_i, c, f(0), Z.
void set_xray_coeffs(tables::Scattering_Entry& e, const chem_tables::Xray_FF_Coeff_Type& x) {
  for (int i = 0; i < 4; ++i) {
    // Pair i goes to elements 2i+1 and 2i+2: i = 0 fills 1 and 2, i = 3 fills 7 and 8. Element 0
    // is not written.
    e.Coeff[static_cast<std::size_t>(2 * i + 1)] = x.A[static_cast<std::size_t>(i)];
    e.Coeff[static_cast<std::size_t>(2 * i + 2)] = x.B[static_cast<std::size_t>(i)];
  }
  e.Coeff[9] = x.C;
  // At s = 0 the exponentials are 1, so f(0) is the sum of the a_i and c. Single-precision
  // addition depends on order, so regrouping these steps can change the last digits.
  float f0 = x.A[0];
  f0 += x.A[1];
  f0 += x.A[2];
  f0 += x.A[3];
  f0 += x.C;
  e.Coeff[10] = f0;
  // The kernel reads Z from element 11 when it converts fx to an electron scattering factor.
  e.Coeff[11] = static_cast<float>(x.Z);
}

void set_anomalous(tables::Scattering_Entry& e, int z, int w) {
  // Cleared first, so an element without a row, or a w outside 1..5, leaves both terms at 0
  // instead of values from an earlier use of the slot.
  e.Real1 = e.Real2 = 0.0f;
  const auto* a = chem_tables::Anomalous_Table.row(z);
  if (a == nullptr || w < 1 || w > 5) return;
  e.Real1 = a->F_Prime[static_cast<std::size_t>(w - 1)];
  e.Real2 = a->F_Double_Prime[static_cast<std::size_t>(w - 1)];
}

void list_xray_species(std::string_view symbol, const tables::Scattering_Entry& e) {
  std::vector<runtime::Out_Item> items{std::string_view(symbol)};
  // Eleven coefficients and the two dispersion terms make the 13 values of the format; the counts
  // must change together.
  for (int i = 1; i <= 11; ++i) items.emplace_back(e.Coeff[static_cast<std::size_t>(i)]);
  items.emplace_back(e.Real1);
  items.emplace_back(e.Real2);
  out_items("(1X,A,1X,13F9.4)", items);
}

// Returns the 1-based position in Element_Table, the number callers pass to its row(), or 0 when
// nothing matches. The argument may be in either case, but a one-letter symbol needs its blank.
int find_element(std::string_view two) {
  const Sym4 s = upper(sym4(two));
  int z = 0;
  for (const auto& el : chem_tables::Element_Table) {
    ++z;
    if (el.Symbol.view() == std::string_view(s.data(), 2)) return z;
  }
  return 0;
}

// The order is significant: object_code returns position + 1, and the passes test those numbers (1
// to 8, 9 for MPOL, 10 and above) and index back with code - 1.
const std::array<std::string_view, 15> object_codes{"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                    "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                    "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
// 1..8 structural objects, 9..15 magnetic ones, 0 none.
int object_code(std::string_view typ) {
  const std::string_view t = runtime::Trim_Right(typ);
  for (std::size_t i = 0; i < object_codes.size(); ++i)
    if (t == object_codes[i]) return static_cast<int>(i) + 1;
  return 0;
}

// The magnetic-atom rule: characters 2 and 3 of Typ, the second blanked
// when it is a digit ("MFE3" -> "FE  ", "MV3 " -> "V   ").
Sym4 magnetic_element(std::string_view typ) {
  const Sym4 t = sym4(typ);
  // The first and fourth characters are dropped, so "MFE2" and "MFE3" both give "FE  " and share
  // one nuclear species.
  Sym4 s{t[1], t[2], ' ', ' '};
  if (is_digit(s[1])) s[1] = ' ';
  return s;
}

bool magnetic_phase_rule(int iph) {
  const int jbt = tables::Phase_Tables(iph).Jbt;
  // The sign matters for 6 alone: -6 follows the rule and +6 does not, while 10 and 15 count with
  // either sign.
  return std::abs(jbt) == 10 || std::abs(jbt) == 15 || jbt == -6;
}

bool xray_branch(int n, int iph, int first, int nat, int nsc, int w, int jtyp, int& m) {
  out_line("");
  out_line(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  out_line("");
  if (jtyp == 4) {
    out_line("    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
    out_line("    for calculating Electron Diffraction Scattering Factors.");
    out_line("    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
    out_line("");
  }
  const bool mag_rule = magnetic_phase_rule(iph);
  for (int k = first; k < first + nat; ++k) {
    // Slots 1 to nsc belong to the control file. Raising m makes them searchable and keeps new
    // species off them: with nsc = 2 and m = 0, the first new species takes slot 3. A phase
    // without atoms leaves m alone.
    if (m < nsc) m = nsc;
    auto& atom = tables::Atom_Tables(k);
    const std::string_view typ = atom.Typ.view().substr(0, 4);
    // This pass searches in lower case, the form in which Report_Missing_Scattering leaves the
    // names of completed control-file entries.
    Sym4 sym = lower(left_justified(atom.Typ.view()));
    if (mag_rule && (atom.N_t == 1 || atom.N_t == 3)) sym = lower(magnetic_element(typ));
    // A species met before, in this phase or an earlier one of the pattern, is shared instead of
    // stored again.
    if (int j = find_species(n, m, view(sym)); j != 0) {
      Scattering_Tables.Atom_Species(k, n) = j;
      // A control-file entry of coefficients is listed with the species of
      // the table, once per pattern, with the f', f'' it gives.
      const auto& e = Scattering_Tables(j, n);
      bool& listed = entry_listed[static_cast<std::size_t>(n)][static_cast<std::size_t>(j)];
      // With a negative Nsc the entries are tabulated ones, and those are passed over here unless
      // they are of kind 2, which do hold coefficients.
      if (j <= nsc && !listed && (tables::Pattern_Tables(n).Nsc > 0 || e.Type == 2)) {
        listed = true;
        list_xray_species(view(upper(sym4(e.Name.view()))), e);
      }
      continue;
    }
    if (int row = chem_tables::find_xray_ff_entry(view(sym)); row != 0) {
      const auto& x = *chem_tables::Xray_FF_Table.row(row);
      // The slot is taken after the table lookup has succeeded, so an unknown symbol uses none up.
      const int j = new_slot(m);
      if (j == 0) return false;
      auto& e = Scattering_Tables(j, n);
      e.Name = x.Symb.view();
      set_xray_coeffs(e, x);
      set_anomalous(e, x.Z, w);
      // The kernel adds Real1 to fx before forming Z - fx, so an X-ray dispersion term left here
      // would enter the electron factor.
      if (jtyp == 4) e.Real1 = e.Real2 = 0.0f;
      Scattering_Tables.Atom_Species(k, n) = j;
      list_xray_species(view(upper(sym4(x.Symb.view()))), e);
      continue;
    }
    const int code = object_code(typ);
    // Codes 9 and above are not accepted in this pass; such an atom goes on to the not-found
    // failure.
    if (code >= 1 && code <= 8) {
      const std::string_view label = atom.Label.view();
      // An object's type names its shape, so the associated chemical species is looked up by the
      // first two characters of the atom's label.
      const Sym4 ob = lower(Sym4{label[0], label[1], ' ', ' '});
      auto list_object = [&] {
        out_items("(1X,A,1X,A)", {std::string_view(object_codes[static_cast<std::size_t>(code - 1)]),
                                  std::string_view("  Form-factor of an user-supplied object")});
      };
      auto list_associated = [&](int j) {
        out_line(" => X-ray chemical Species form-factor associated to the object:");
        list_xray_species(view(upper(ob)), Scattering_Tables(j, n));
      };
      if (int j = find_species(n, m, view(ob)); j != 0) {
        // The negative number marks an object: the kernel then calls Object_Form_Factor, when one
        // is set, and uses f = 1 and g = 0 in place of the species' own factors.
        Scattering_Tables.Atom_Species(k, n) = -j;
        list_object();
        list_associated(j);
        continue;
      }
      const int j = new_slot(m);
      if (j == 0) return false;
      auto& e = Scattering_Tables(j, n);
      e.Coeff.fill(0.0f);
      // Zero coefficients with Real1 = 1 make fx a constant 1. These values stand when the label
      // has no row in the X-ray table; otherwise the lines below replace them.
      e.Real1 = 1.0f;
      e.Real2 = 0.0f;
      Scattering_Tables.Atom_Species(k, n) = -j;
      if (int row = chem_tables::find_xray_ff_entry(view(ob)); row != 0) {
        const auto& x = *chem_tables::Xray_FF_Table.row(row);
        e.Name = x.Symb.view();
        set_xray_coeffs(e, x);
        set_anomalous(e, x.Z, w);
        list_object();
        list_associated(j);
      } else {
        // An object without an associated species is accepted, and just its shape is listed.
        list_object();
      }
      continue;
    }
    return species_not_found(typ);
  }
  // Stored after the last atom has been dealt with, so a failed pass leaves the previous count.
  // The next phase of the pattern starts from this number.
  Scattering_Tables.Species_Count[static_cast<std::size_t>(n)] = m;
  return true;
}

bool neutron_branch(int n, int iph, int first, int nat, int nsc, int& m) {
  out_line(" => Scattering lengths:");
  out_line("");
  const bool mag_rule = magnetic_phase_rule(iph);
  for (int k = first; k < first + nat; ++k) {
    if (m < nsc) m = nsc;
    auto& atom = tables::Atom_Tables(k);
    const std::string_view typ = atom.Typ.view().substr(0, 4);
    // Case is kept here, unlike in the X-ray pass, so a control-file entry is found only when it
    // is spelt like the atom's type.
    Sym4 sym = left_justified(atom.Typ.view());
    if (mag_rule && (atom.N_t == 1 || atom.N_t == 3)) sym = magnetic_element(typ);
    if (int j = find_species(n, m, view(sym)); j != 0) {
      Scattering_Tables.Atom_Species(k, n) = j;
      continue;
    }
    // The element is taken from two characters, but the whole symbol becomes the name: "FE2 " and
    // "FE3 " occupy two slots with the same scattering length.
    if (int z = find_element(view(sym).substr(0, 2)); z != 0) {
      const int j = new_slot(m);
      if (j == 0) return false;
      auto& e = Scattering_Tables(j, n);
      e.Real1 = chem_tables::Element_Table.row(z)->Scattering_Length;
      e.Name = view(sym);
      Scattering_Tables.Atom_Species(k, n) = j;
      out_items("(1X,A,1X,F8.4)", {view(sym), e.Real1});
      continue;
    }
    const int code = object_code(typ);
    // Magnetic object codes are accepted here as well as structural ones, because both can have a
    // nuclear scattering length.
    if (code != 0) {
      const std::string_view label = atom.Label.view();
      Sym4 ob{label[0], label[1], ' ', ' '};
      // Removes the number after a one-letter element: label "V1" gives "V   ", while "Fe1" gives
      // "FE  ".
      if (is_digit(ob[1])) ob[1] = ' ';
      ob = upper(ob);
      bool found = true;
      int j = find_species(n, m, view(ob));
      if (j == 0) {
        // Here the slot is taken before the element is looked up. A label that names no element
        // keeps its slot with length 0, and found then suppresses the second listing line.
        j = new_slot(m);
        if (j == 0) return false;
        auto& e = Scattering_Tables(j, n);
        e.Coeff.fill(0.0f);
        e.Real2 = 0.0f;
        e.Real1 = 0.0f;
        if (int z = find_element(view(ob).substr(0, 2)); z != 0) {
          e.Real1 = chem_tables::Element_Table.row(z)->Scattering_Length;
          // The two blanks bring the two-character symbol to the four-character key, so the next
          // object of this element finds the entry.
          e.Name = std::string(chem_tables::Element_Table.row(z)->Symbol.view()) + "  ";
        } else {
          found = false;
        }
      }
      Scattering_Tables.Atom_Species(k, n) = -j;
      out_items("(1X,A,3X,A,1X,A)",
                {label, std::string_view(object_codes[static_cast<std::size_t>(code - 1)]),
                 std::string_view(code <= 8 ? "  Form-factor of an user-supplied object"
                                            : "  User-supplied Refinable Magnetic Form-factor  ")});
      if (found)
        out_items("(A,A,1X,F9.4)",
                  {std::string_view(code <= 8 ? " => Fermi length of the Chemical Species of the object: "
                                              : " => Associated Fermi length: "),
                   view(ob), Scattering_Tables(j, n).Real1});
      continue;
    }
    return fail(" => Scattering length NOT FOUND for *" + std::string(view(sym)) + " *",
                " Some scattering length NOT FOUND");
  }
  Scattering_Tables.Species_Count[static_cast<std::size_t>(n)] = m;
  return true;
}

void list_magnetic_block(std::string_view fmt, std::string_view symbol, std::string_view label,
                         const float* c) {
  std::vector<runtime::Out_Item> items{symbol};
  // The label is left out when empty because the matching formats have one A edit fewer; an empty
  // item would shift the numbers onto the wrong edit.
  if (!label.empty()) items.emplace_back(label);
  for (int i = 0; i < 7; ++i) items.emplace_back(c[i]);
  out_items(fmt, items);
}

// Fills Atom_Mag_Species, which is separate from Atom_Species. After neutron_branch the same m
// goes on counting, so nuclear and magnetic entries share the limit of Max_Species.
bool magnetic_section(int n, int first, int nat, int nsc, int& m) {
  out_line("");
  out_line(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  out_line("");
  for (int k = first; k < first + nat; ++k) {
    if (m < nsc) m = nsc;
    auto& atom = tables::Atom_Tables(k);
    const std::string_view typ = atom.Typ.view().substr(0, 4);
    // After neutron_branch this search also finds nuclear entries. A non-magnetic atom of type "O
    // " thus matches its own entry and passes, where it would otherwise reach the failure at the
    // end of the loop.
    if (int j = find_species(n, m, typ); j != 0) {
      Scattering_Tables.Atom_Mag_Species(k, n) = j;
      continue;
    }
    if (auto rows = chem_tables::find_magff_rows(typ); rows.j0 != 0) {
      const int j = new_slot(m);
      if (j == 0) return false;
      auto& e = Scattering_Tables(j, n);
      const auto& r0 = *chem_tables::MagFF_J0_Table.row(rows.j0);
      for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = r0.Coeff[static_cast<std::size_t>(i)];
      e.Name = r0.Symbol.view();
      e.Real1 = e.Real2 = 0.0f;
      Scattering_Tables.Atom_Mag_Species(k, n) = j;
      list_magnetic_block("(1X,A,1X,7F9.4)", e.Name.view(), {}, &e.Coeff[1]);
      continue;
    }
    const int code = object_code(typ);
    if (code == 9) {
      const std::string_view label = atom.Label.view();
      // Builds a magnetic symbol from the label: "V3" has a digit in second place and gives "MV3
      // "; "Fe3" gives "MFe3", which upper turns into "MFE3".
      std::string mf = is_digit(label[1]) ? "M" + std::string(label.substr(0, 2)) + " "
                                          : "M" + std::string(label.substr(0, 3));
      const Sym4 key = upper(sym4(mf));
      if (int j = find_species(n, m, view(key)); j != 0) {
        Scattering_Tables.Atom_Mag_Species(k, n) = -j;
        out_line(" => Spin component of the magnetic moment <j0> :");
        const auto& e = Scattering_Tables(j, n);
        list_magnetic_block("(1X,A,1X,11F9.4)", e.Name.view(), {}, &e.Coeff[1]);
        continue;
      }
      const auto rows = chem_tables::find_magff_rows(view(key));
      if (rows.j0 == 0) return species_not_found(typ);
      const int j = new_slot(m);
      if (j == 0) return false;
      auto& e = Scattering_Tables(j, n);
      // Copies seven coefficients to a block starting at `at`: <j0> fills 1 to 7, <j2> 8 to 14,
      // <j4> 15 to 21 and <j6> 22 to 28.
      const auto copy = [&](const chem_tables::Magnetic_FF_Coeff_Type& r, int at) {
        for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(at + i)] = r.Coeff[static_cast<std::size_t>(i)];
      };
      copy(*chem_tables::MagFF_J0_Table.row(rows.j0), 1);
      // The <j2> and <j4> tables are read at the row number of <j0>, up to row 97; a higher row
      // gets <j0> alone.
      if (rows.j0 <= 97) {
        copy(*chem_tables::MagFF_J2_Table.row(rows.j0), 8);
        copy(*chem_tables::MagFF_J4_Table.row(rows.j0), 15);
      }
      // The <j6> table starts at <j0> row 59, hence the offset: row 59 reads its row 1 and row 97
      // its row 39. The listing below repeats both conditions and must stay in step.
      if (rows.j0 >= 59 && rows.j0 <= 97) copy(*chem_tables::MagFF_J6_Table.row(rows.j0 - 58), 22);
      e.Name = chem_tables::MagFF_J0_Table.row(rows.j0)->Symbol.view();
      e.Real1 = e.Real2 = 0.0f;
      Scattering_Tables.Atom_Mag_Species(k, n) = -j;
      out_items("(1X,A,1X,A)", {std::string_view("MPOL"),
                                std::string_view("  Magnetic Form-factor of an user-supplied object")});
      list_magnetic_block("(1X,A,1X,A,7F9.4)", e.Name.view(), "<j0>: ", &e.Coeff[1]);
      if (rows.j0 <= 97) {
        list_magnetic_block("(1X,A,1X,A,7F9.4)", e.Name.view(), "<j2>: ", &e.Coeff[8]);
        list_magnetic_block("(1X,A,1X,A,7F9.4)", e.Name.view(), "<j4>: ", &e.Coeff[15]);
      }
      if (rows.j0 >= 59 && rows.j0 <= 97)
        list_magnetic_block("(1X,A,1X,A,7F9.4)", e.Name.view(), "<j6>: ", &e.Coeff[22]);
      continue;
    }
    // The magnetic objects other than MPOL get no coefficients and no Atom_Mag_Species here.
    if (code >= 10) continue;
    return species_not_found(typ);
  }
  Scattering_Tables.Species_Count[static_cast<std::size_t>(n)] = m;
  return true;
}

// The set-up checks the kernels rely on: In and Fin within 0..Nsym.
bool check_atoms(int iph, int first, int nat) {
  const int nsym = tables::Phase_Symmetry_Tables(iph).Nsym;
  for (int k = first; k < first + nat; ++k) {
    const auto& a = tables::Atom_Tables(k);
    // Zero is allowed: the kernel limits an atom to In..Fin only when both are non-zero and
    // otherwise sums over the phase's operators.
    if (a.In < 0 || a.In > nsym || a.Fin < 0 || a.Fin > nsym)
      return fail(runtime::Format_Text("(A,I0,A,A,A,I0)", {" => Phase ", iph, ", atom ", a.Label.trimmed(),
                                                          ": symmetry operators outside 1 to ", nsym}),
                  " Wrong symmetry operators of an atom");
  }
  return true;
}

// One warning line per tabulated entry of pattern n that has no point or
// whose abscissae do not ascend; the kernels then use it as it stands. A
// kind-2 entry takes the internal table's coefficients and needs no points.
void warn_tabulated(int n) {
  const int nsc = tables::Pattern_Tables(n).Nsc;
  // Tabulated entries are counted by a negative Nsc. With Nsc = -3 the loop runs over 1 to 3; with
  // a positive Nsc it does not run.
  for (int j = 1; j <= std::min(-nsc, Max_Species); ++j) {
    const auto& e = Scattering_Tables(j, n);
    if (e.Type == 2) continue;
    bool ascending = true;
    // Equal neighbours count as not ascending. With one point there is no pair to compare, so the
    // entry passes.
    for (int i = 1; i < e.N_Points; ++i)
      ascending = ascending && e.Table_X[static_cast<std::size_t>(i + 1)] > e.Table_X[static_cast<std::size_t>(i)];
    if (e.N_Points > 0 && ascending) continue;
    const std::string text = runtime::Format_Text(
        "(A,I0,A,I0,A,A,A)", {" => Pattern# ", n, ": tabulated scattering factor ", j, " (", e.Name.trimmed(),
                              e.N_Points == 0 ? ") has no points" : ") has abscissae that do not ascend"});
    out_line(text);
    run_services::Write_Message(text);
  }
}

}  // namespace

void Interpolate_Scat_Factor(int n, float t, int j, float& f) {
  const auto& e = Scattering_Tables(j, n);
  const int p = e.N_Points;
  // Without points f is left as the caller set it; the kernel sets it to 1 before the call.
  if (p < 1) return;
  const auto& x = e.Table_X;
  const auto& y = e.Table_Y;
  // The end values are settled first, so the search below deals with t strictly between the first
  // and last abscissa.
  if (t <= x[1]) {
    f = y[1];
  } else if (t >= x[static_cast<std::size_t>(p)]) {
    f = y[static_cast<std::size_t>(p)];
  } else {
    for (std::size_t i = 1; i < static_cast<std::size_t>(p); ++i) {
      // The interval is half open, so a t on a grid point belongs to the interval that starts
      // there, and one of zero width is never chosen, which keeps the slope's divisor from being
      // 0.
      if (x[i] <= t && t < x[i + 1]) {
        const float slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        // With points (0, 10) and (100, 8), t = 25 has slope -0.02 and gives 10 - 25 * 0.02 = 9.5.
        f = y[i] + (t - x[i]) * slope;
        return;
      }
    }
  }
}

bool Report_Missing_Scattering(int j, int n) {
  auto& e = Scattering_Tables(j, n);
  const Sym4 sym = lower(sym4(e.Name.view()));
  const int row = chem_tables::find_xray_ff_entry(view(sym));
  if (row == 0) return species_not_found(e.Name.view());
  set_xray_coeffs(e, *chem_tables::Xray_FF_Table.row(row));
  // xray_branch searches in lower case, so this must be done before the atoms are matched or they
  // would miss the entry.
  e.Name = view(sym);
  return true;
}

bool Get_Scattering_Coeffs(int n, int iph, int nat, int nsc, int w, int jtyp) {
  int before = 0;   // atoms of the phases before iph
  bool first_phase = true;
  for (int p = 1; p < iph; ++p) {
    const auto& ph = tables::Phase_Tables(p);
    // Atoms lie one phase after another in the atom table, so an earlier phase counts here even
    // when it does not contribute to the pattern.
    before += ph.Nat;
    const int jbt = std::abs(ph.Jbt);
    // An earlier phase that does not contribute, or has |Jbt| 2 or 3, does not count as having
    // started the pattern's species list.
    if (tables::Phase_Pattern_Tables(p, n).Contribution != 0 && jbt != 2 && jbt != 3) first_phase = false;
  }
  // Tested before the atom table is read, since first + nat - 1 is the highest index the passes
  // use.
  if (nat < 0 || before + nat > tables::Max_Atoms)
    return fail(runtime::Format_Text("(A,I0,A,I0)", {" => Phase ", iph, ": atoms beyond the limit of ",
                                                      tables::Max_Atoms}),
                " Too many atoms");
  // The passes raise m to nsc without a test of their own, so the cap keeps m within the table.
  nsc = std::min(nsc, Max_Species);
  const int first = before + 1;
  if (!check_atoms(iph, first, nat)) return false;
  if (first_phase) warn_tabulated(n);
  if (first_phase && n >= 0 && n <= tables::Max_Patterns) entry_listed[static_cast<std::size_t>(n)].fill(false);
  // A later phase goes on from the stored count and so reuses earlier species; starting again at 0
  // would overwrite entries that earlier atoms refer to.
  int m = first_phase ? 0 : Scattering_Tables.Species_Count[static_cast<std::size_t>(n)];
  out_line(" => Scattering coefficients from internal table");
  out_line("");
  if (jtyp != 1 && jtyp != 3) return xray_branch(n, iph, first, nat, nsc, w, jtyp, m);
  const int jbt = tables::Phase_Tables(iph).Jbt;
  // With |Jbt| 1 or 5 the nuclear pass is skipped and the atoms get magnetic coefficients alone.
  const bool magnetic_only = std::abs(jbt) == 1 || std::abs(jbt) == 5;
  if (!magnetic_only) {
    if (!neutron_branch(n, iph, first, nat, nsc, m)) return false;
    if (!magnetic_phase_rule(iph)) return true;
  }
  // m already includes the species neutron_branch added, so the new entries follow them and the
  // final count covers both.
  return magnetic_section(n, first, nat, nsc, m);
}

}  // namespace qv::structure_factors
