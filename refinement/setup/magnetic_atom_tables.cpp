// The initial atom tables of magnetic phases: the heading of the moment
// table by the phase's moment description, and the complete tables of
// phases with displacement waves (|Jbt| 15) and of phases that carry nuclear
// and magnetic atoms together (|Jbt| 10), with each atom's multiplicity and
// normalised occupation, its magnetic, beta and form-factor lines and the
// scattering-density descriptions of multipolar and orbital atoms with
// their local axes.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_atoms.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

using tables::Atom_Entry;

// Builds one row for Put: the label first, then `count` consecutive slots of the codes or the
// values. The format must therefore begin its items with one text field and follow with `count`
// numeric ones.
std::vector<runtime::Out_Item> slots(const Atom_Entry& a, const char* what, int first, int count, bool codes) {
  std::vector<runtime::Out_Item> items{what};
  for (int s = first; s < first + count; ++s)
    items.emplace_back(codes ? a.Code[static_cast<std::size_t>(s)] : a.Value[static_cast<std::size_t>(s)]);
  return items;
}

void codes_1_to_5(const Atom_Entry& a) { Put(Out_Unit, "(17x,a,5f10.2)", slots(a, "Codes: ", 1, 5, true)); }

// Slots 6 to 12; the same seven places are read from the values and then from the codes, so the
// two rows line up.
void moment_lines(const Atom_Entry& a) {
  Put(Out_Unit, "(16x,a,7f10.5)", slots(a, "Mag Par ", 6, 7, false));
  Put(Out_Unit, "(17x,a,7f10.2)", slots(a, "Codes: ", 6, 7, true));
}

// Slots 13 to 18, directly after the moment parameters.
void beta_lines(const Atom_Entry& a) {
  Put(Out_Unit, "(17x,a,6f10.5)", slots(a, "Betas: ", 13, 6, false));
  Put(Out_Unit, "(17x,a,6f10.2)", slots(a, "Codes: ", 13, 6, true));
}

// Each pair covers seven slots from 19 on: two pairs reach slot 32, five pairs slot 53.
void form_factor_pairs(const Atom_Entry& a, int pairs) {
  for (int j = 0; j < pairs; ++j) {
    Put(Out_Unit, "(17x,a,7f10.5)", slots(a, "Formf: ", 19 + 7 * j, 7, false));
    Put(Out_Unit, "(17x,a,7f10.5)", slots(a, "Codes: ", 19 + 7 * j, 7, true));
  }
}

void text_lines(std::initializer_list<const char*> lines) {
  for (const char* l : lines) Put(Out_Unit, "(2x,a)", {l});
}

// The scattering-density description of atom a (N_t 4 or 5).
void density_description(const Atom_Entry& a, int k) {
  const std::string typ(a.Typ.trimmed());
  // The 32 multipole coefficients need five rows of seven; the other types get two rows. These
  // rows come out even for a type the tests below do not know.
  form_factor_pairs(a, typ == "MULT" ? 5 : 2);
  // This type has a listing of its own and leaves before the orbital record and the axes lines.
  if (typ == "SASH") {
    List_SASH_Block(k);
    return;
  }
  // The chain below ends in a plain else that stands for DISP, which is right only while this test
  // lets through just the five types. A type added here needs its own branch there.
  const bool known = typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
  if (!known) return;
  // Stands in when Spc lies outside 1 to Max_Atoms, so that the records are not indexed out of
  // range; the description then shows the default values.
  const tables::Orbital_Model_Record empty{};
  const auto& rec = a.Spc >= 1 && a.Spc <= tables::Max_Atoms ? tables::Orbital_Model_Records(a.Spc) : empty;
  // How many of these integers count depends on the type: six for MULT, two for DISP and one for
  // the remaining three.
  const auto& e = rec.Radial_Ints;
  if (typ == "MULT") {
    text_lines({" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
                "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
                "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
                "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
                "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"});
    Put(Out_Unit, "(2x,a,6i3)", {" Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", e[0], e[1], e[2], e[3], e[4], e[5]});
  } else if (typ == "DIPO") {
    text_lines({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
                "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
    Put(Out_Unit, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else if (typ == "QUAD") {
    text_lines({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
                "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
                "     Phi(21-), A(20+), Phi(20+), Zeff"});
    Put(Out_Unit, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else if (typ == "HXAP") {
    text_lines({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
                "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
                "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
    Put(Out_Unit, "(2x,a,i3)", {" Radial Model (n):", e[0]});
  } else {
    text_lines({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
                "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
                "     Phi(00+), Zeff(p),  Zeff(s)"});
    Put(Out_Unit, "(2x,a,2i3)", {" Radial Model (np, ns):", e[0], e[1]});
  }
  // The axes come from one of two sources, and the flag decides which is shown: the line naming
  // four atoms, or an angle with its axis.
  if (rec.Frame_By_Atoms) {
    Put(Out_Unit, "(2x,a)", {" Local cartesian axes obtained from the following info: "});
    Put(Out_Unit, "(2x,a,a)", {" -> V1 V2  Atoms 1->4 : ", rec.Frame_Atoms_Line.trimmed()});
  } else {
    Put(Out_Unit, "(2x,a)", {" Rotation to local cartesian axes: "});
    Put(Out_Unit, "(15x,a,f8.4,a,3f8.4)", {" -> Angle: ", rec.Frame_Angle, "    -> Axis: ", rec.Frame_Axis[0], rec.Frame_Axis[1], rec.Frame_Axis[2]});
  }
}

void wave_table(int p, int n0) {
  const auto& ph = tables::Phase_Tables(p);
  Put(Out_Unit, "(/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult "});
  for (int i = 1; i <= ph.Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    // Comes before the row is built, so that anything it sets for the atom is in place when the
    // row reads the shared multiplicity table.
    Set_Atom_Site(p, k, i);
    // The clamp bounds the loop over waves and its slots; a negative Nki gives no wave lines. The
    // row below still prints Nki as it stands.
    const int waves = std::clamp(a.Nki, 0, tables::Max_Fourier_Terms);
    std::vector<runtime::Out_Item> row{a.Label, a.Typ, a.Mag, a.Vek};
    for (int s = 1; s <= 5; ++s) row.emplace_back(a.Value[static_cast<std::size_t>(s)]);
    row.insert(row.end(), {a.N_t, a.Nki, tables::Atom_Multiplicity[static_cast<std::size_t>(k)]});
    Put(Out_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)", row);
    codes_1_to_5(a);
    // One kind of extra line per atom: form factors for 4, betas for 2, nothing for 0 and moments
    // for any other N_t.
    if (a.N_t == 4) {
      form_factor_pairs(a, 2);
    } else if (a.N_t == 2) {
      beta_lines(a);
    } else if (a.N_t != 0) {
      moment_lines(a);
    }
    for (int u = 1; u <= waves; ++u) {
      // Wave u takes the seven slots from 7u + 12: 19 to 25 for u = 1, 26 to 32 for u = 2. These
      // are the places form_factor_pairs prints too. Dep and Dvek of the wave close the row and
      // fill the format's two integer fields.
      std::vector<runtime::Out_Item> line = slots(a, "depla: ", 7 * u + 12, 7, false);
      line.emplace_back(a.Dep[static_cast<std::size_t>(u)]);
      line.emplace_back(a.Dvek[static_cast<std::size_t>(u)]);
      Put(Out_Unit, "(17x,a,7f10.5,2i4)", line);
      Put(Out_Unit, "(17x,a,7f10.2)", slots(a, "Codes: ", 7 * u + 12, 7, true));
    }
  }
}

void moment_format_table(int p, int n0) {
  const auto& ph = tables::Phase_Tables(p);
  Put(Out_Unit, "(/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult"});
  for (int i = 1; i <= ph.Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    Set_Atom_Site(p, k, i);
    // Written ahead of the atom's row, so the site symmetry stands above the line it belongs to.
    if (tables::Job_Controls.Sym == 1) Write_Site_Symmetry(p, k);
    std::vector<runtime::Out_Item> row{a.Label, a.Typ, a.Mag, a.Vek};
    for (int s = 1; s <= 5; ++s) row.emplace_back(a.Value[static_cast<std::size_t>(s)]);
    // The fields here are N_t, Spc and multiplicity; the wave table has Nki in the place of Spc.
    row.insert(row.end(), {a.N_t, a.Spc, tables::Atom_Multiplicity[static_cast<std::size_t>(k)]});
    Put(Out_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", row);
    codes_1_to_5(a);
    // The three tests are independent, so blocks can add up: N_t 3 prints moments and betas, 5
    // prints betas and the density description, 1, 2 and 4 print one block, and 0 stops after the
    // codes.
    if (a.N_t == 1 || a.N_t == 3) moment_lines(a);
    if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) beta_lines(a);
    if (a.N_t == 4 || a.N_t == 5) density_description(a, k);
  }
}

}  // namespace

void List_Magnetic_Atom_Heading(int p) {
  Trace_Entry("List_Magnetic_Atom_Heading", p);
  const auto& ph = tables::Phase_Tables(p);
  const char* top = " => Initial parameters ==>";
  const char* second = nullptr;
  const char* third = nullptr;
  // The order of the tests matters: Jbt 5 and -5 are settled first, then Jbt -1 by Hel, and Isy is
  // looked at only for what is left. A phase with Jbt -1 and Isy -2 thus gets a spherical heading,
  // not the basis-vector one.
  if (std::abs(ph.Jbt) == 5) {
    second = " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ";
    third = "                            THETA       PHI       P11       P13       P14       P15       P12";
  } else if (ph.Jbt == -1 && ph.Hel != 2) {
    second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr";
    third = "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase";
  } else if (ph.Jbt == -1) {
    second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi";
    third = "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase";
  } else if (ph.Isy != -2) {
    second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr";
    third = "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase";
  } else {
    // The only case that also replaces the top line.
    top = " => Initial parameters (Ci-> Coefficients of basis vectors) ==>";
    second = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ";
    third = "                              C4        C5        C6        C7        C8       C9     MagPhase";
  }
  // All five branches set both column lines, so no null pointer reaches the write; a new branch
  // must do the same.
  Put(Out_Unit, "(/,a,/,a,/,a)", {top, second, third});
}

void List_Magnetic_Atom_Tables(int p) {
  Trace_Entry("List_Magnetic_Atom_Tables", p);
  const int n0 = First_Atom_Offset(p);
  // Any Jbt other than 15 and -15 falls to the moment format, not just 10 and -10.
  if (std::abs(tables::Phase_Tables(p).Jbt) == 15)
    wave_table(p, n0);
  else
    moment_format_table(p, n0);
}

}  // namespace qv::setup
