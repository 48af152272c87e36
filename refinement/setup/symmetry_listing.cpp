// The symmetry section of a phase in a listing.
#include "refinement/setup/symmetry_listing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "library/spacegroups/lattice.h"
#include "platform/runtime/fixed_text.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/vocabulary.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

thread_local runtime::Fixed_Text<25> centro_text;

// Cuts or pads with blanks to exactly n characters, so the columns after a text stay in place
// whatever its length.
std::string fit(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

// The table row of a signed rotation code: 1..24 proper cubic (row c),
// -1..-24 with the inversion (24 + |c|), 25..36 proper hexagonal (c - 24),
// -25..-36 with the inversion (|c| - 12). 0 outside.
int table_row(int c) {
  // Cubic rows run from 1 to 48 and hexagonal rows from 1 to 24, each for its own table. Code -3
  // gives row 27; codes 13 and -25 both give 13, so a row number means nothing without knowing
  // which table it belongs to.
  const int a = std::abs(c);
  if (a >= 1 && a <= 24) return c > 0 ? c : 24 + a;
  if (a >= 25 && a <= 36) return c > 0 ? c - 24 : a - 12;
  return 0;
}

bool hexagonal_code(int c) { return std::abs(c) >= 25 && std::abs(c) <= 36; }

// Gives null for a code outside both ranges, and for a cubic code when the axes are hexagonal;
// callers must test for it. Rows count from 1 and the text tables from 0, hence e - 1.
const symmetry::Rotation_Text_Row* text_row(int c, bool hex) {
  const int e = table_row(c);
  if (e == 0) return nullptr;
  if (hex) return hexagonal_code(c) ? &symmetry::Rotation_Text_Table.Hexagonal[static_cast<std::size_t>(e - 1)] : nullptr;
  return &symmetry::Rotation_Text_Table.Cubic[static_cast<std::size_t>(e - 1)];
}

// The displacement triplet of a matrix: its moment triplet with D for M.
std::string displacement_text(std::string_view moment) {
  std::string t(moment);
  std::replace(t.begin(), t.end(), 'M', 'D');
  return t;
}

// The first representation of phase p in the job's numbering, less one.
int representation_offset(int p) {
  // The basis functions of all phases lie in one table, one block per representation, in phase
  // order. If phase 1 has two representations and phase 2 none, phase 3 gets offset 2 and its
  // first block is 3. The test on Isy and Jbt must stay the same as the one for basis in
  // Write_Symmetry_Listing, or the blocks of later phases shift.
  int k = 0;
  for (int q = 1; q < p; ++q) {
    const auto& ph = tables::Phase_Tables(q);
    const int j = std::abs(ph.Jbt);
    const bool magnetic = j == 1 || j == 5 || j == 10 || j == 15;
    // The sign of MagMat only tells complex basis functions from real ones, so the count is its
    // absolute value.
    if (ph.Isy == -2 && magnetic) k += std::abs(tables::Phase_Symmetry_Tables(q).MagMat);
  }
  return k;
}

void basis_block(int unit, const char* title, int rep, int m, int nbas, bool imag) {
  // A representation beyond the table is left out of the listing without a message.
  if (rep < 1 || rep > tables::Max_Representations) return;
  auto& b = tables::Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(rep)];
  std::vector<runtime::Out_Item> items{title};
  for (int f = 1; f <= nbas; ++f) {
    const auto& v = imag ? b.imag(m, f) : b.real(m, f);
    items.insert(items.end(), {"(", v[0], v[1], v[2], ") "});
  }
  // The leading blank and the 25-character title fill 26 columns, so 26x sets functions 7 to 12
  // under 1 to 6. Both titles need that same length.
  Put(unit, "(1x,a,6(a,3f8.4,a),/,26x,6(a,3f8.4,a))", items);
}

void matrix_lines(int unit, const tables::Phase_Symmetry_Entry& s, int m, int count, bool displacement, bool hex) {
  // The loop is bounded by the table size as well as by the count given for the phase.
  for (int k = 1; k <= std::min(count, tables::Max_Operator_Matrices); ++k) {
    const int code = displacement ? s.Dep_Index[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)]
                                  : s.Mag_Index[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
    const float phase = displacement ? s.Dep_Phase[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)]
                                     : s.Mag_Phase[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
    const auto* row = text_row(code, hex);
    // A code without a row leaves the text blank, but the matrix number and its phase are still
    // listed.
    std::string t = row ? std::string(row->Moment_Text) : std::string();
    if (displacement) t = displacement_text(t);
    Put(unit, hex ? "(4x,a,i2,a,a19,a,f12.4)" : "(4x,a,i2,a,a13,a,f12.4)",
        {"  (", k, "): ", fit(t, 19), displacement ? " DPhas: " : " MPhas: ", phase});
  }
}

}  // namespace

// The view looks into this thread's buffer, so a later listing can change what it shows; copy the
// text to keep it.
std::string_view Centrosymmetry_Text() { return centro_text.view(); }

void Write_Symmetry_Listing(int p, int unit) {
  auto& ph = tables::Phase_Tables(p);
  auto& s = tables::Phase_Symmetry_Tables(p);
  const int j = std::abs(ph.Jbt);
  const bool magnetic = j == 1 || j == 5 || j == 10 || j == 15;
  const bool basis = ph.Isy == -2 && magnetic;
  const bool complex_basis = basis && s.MagMat < 0;
  bool hex = false;
  const char* head = "  No.  IT   Symmetry symbol    Rotation part";
  // Isy picks one of three sources: 0 the space-group symbol, 2 a Shubnikov group, and any other
  // value operators read from the file, including -2 with basis functions.
  if (ph.Isy != 0 && ph.Isy != 2) {
    Put(unit, "(/,a,/)", {" => Symmetry operators read from file"});
    Put(unit, "(a,i3,a,i3,/)", {"  => NUMSPG:", s.Laue_Class_Number, " NMAGR:", s.MagMat});
    centro_text = fit(s.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 25);
    Put(unit, "(a,i4)", {" -> The multiplicity of the general position is:", s.Nsym});
    Put(unit, "(a,a20)", {" -> The structure is treated as", centro_text});
    Put(unit, "(/,a,a)", {head, "     Associated Translation"});
    // Laue class numbers 8 to 12 select the hexagonal text table; 7 and 13 stay with the cubic
    // one. The result also goes to the symmetry module's switch, which outlives this call.
    hex = s.Laue_Class_Number >= 8 && s.Laue_Class_Number <= 12;
    symmetry::Symmetry_Hexagonal_Axes = hex;
  } else if (ph.Isy == 2) {
    Put(unit, "(/,a,/)", {" => Symmetry operators read from file as a Shubnikov group"});
    // The line count is held to the size of the text array, so a larger count cannot read past it.
    const int n = std::min(ph.Magnetic_Group_Lines, static_cast<int>(ph.Magnetic_Group_Text.size()));
    for (int i = 0; i < n; ++i)
      Put(unit, "(a)", {"      " + std::string(ph.Magnetic_Group_Text[static_cast<std::size_t>(i)].trimmed())});
    Put(unit, "(a)", {"      "});
    // A |Jbt| 10 Shubnikov phase has no operator table here: the phase
    // listing gives its magnetic space group in full.
    if (j == 10) goto final_line;
    // The other two branches set this switch; here it is only read, so it must already hold the
    // setting that belongs to this phase.
    hex = symmetry::Symmetry_Hexagonal_Axes;
  } else {
    const auto& g = ph.Space_Group;
    s.Laue_Class_Number = symmetry::Find_Laue_Class_Number(g.Laue_Class.view());
    // A centrosymmetry value of 0 or less from the space group is stored as 1, which keeps Cen
    // usable as a factor of at least one.
    s.Cen = std::max(1, g.Centrosymmetry);
    centro_text = fit(g.Centre_Text.view(), 25);
    Put(unit, "(/,a,a)", {" => Symmetry information on space group: ", ph.Spg_Symbol});
    // Number 0 marks a symbol that no space group answered. The return keeps the lattice and
    // operator lines from being written for it should the stop box come back.
    if (g.Number == 0) {
      run_services::Stop_Warning_Box(
          fit(" Space Group Symbol " + std::string(ph.Spg_Symbol.trimmed()) +
                  " is illegal: reflections cannot be generated!", 132), 1);
      return;
    }
    // Must come before the lattice-type line, which reads the current lattice this call sets from
    // the symbol.
    symmetry::Make_Centring_Vectors(ph.Spg_Symbol.view());
    Put(unit, "(a,i4)", {" -> The multiplicity of the general position is:", g.Multiplicity});
    Put(unit, "(a,a)", {" -> The space group is ", centro_text});
    Put(unit, "(a,a51)", {" -> Lattice type",
                          fit(symmetry::Bravais_Texts(symmetry::Current_Lattice.Lattice_Code), 51)});
    Put(unit, "(a,/)", {" -> Reduced set of symmetry operators:"});
    Put(unit, "(a,a)", {head, "     Associated Translation"});
    hex = g.Hexagonal_Axes;
    symmetry::Symmetry_Hexagonal_Axes = hex;
  }
  {
    // The braces around this part keep nsym and rep0 out of scope at final_line: C++ does not let
    // a goto jump into the scope of initialised variables. A negative Nsym becomes 0 and lists no
    // operators.
    const int nsym = std::clamp(s.Nsym, 0, tables::Max_Phase_Operators);
    const int rep0 = representation_offset(p);
    for (int m = 1; m <= nsym; ++m) {
      const int c = s.Rotation_Index[static_cast<std::size_t>(m)];
      const auto* row = text_row(c, hex);
      // An operator without a text row loses only this line; its matrices or basis functions still
      // follow.
      if (row != nullptr) {
        const auto& t = s.Translation[static_cast<std::size_t>(m)];
        Put(unit, "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)",
            {m, ": (", table_row(c), ") ", fit(row->Element_Symbol, 14), " --> ", row->Seitz_Text, " + {", t[0], t[1],
             t[2], "}"});
      }
      // A phase lists either basis functions or matrices, not both. The real block of a
      // representation comes first, then the imaginary one if MagMat is negative.
      if (basis) {
        for (int r = 1; r <= std::abs(s.MagMat); ++r) {
          basis_block(unit, "  Basis Vectors (Real) : ", rep0 + r, m, std::min(s.N_Bas, tables::Max_Basis_Functions), false);
          if (complex_basis)
            basis_block(unit, "  Basis Vectors (Imag) : ", rep0 + r, m, std::min(s.N_Bas, tables::Max_Basis_Functions), true);
        }
      } else {
        // |Jbt| 15 counts as magnetic too, so such a phase lists its displacement matrices and
        // then its magnetic ones for the same operator.
        if (j == 15) matrix_lines(unit, s, m, s.DepMat, true, hex);
        if (magnetic) matrix_lines(unit, s, m, s.MagMat, false, hex);
      }
    }
    if (basis) {
      Put(unit, "(/,a)", {" => Real(0)-Imaginary(1) indicators of basis functions coefficients"});
      std::vector<runtime::Out_Item> items;
      for (int k = 1; k <= std::min(s.N_Bas, tables::Max_Basis_Functions); ++k)
        items.insert(items.end(), {"  C", k, ":", s.Bas_Indicator[static_cast<std::size_t>(k)], hex ? "  " : ","});
      Put(unit, "(4x,9(a,i1,a,i1,a))", items);
    }
  }
final_line:
  // The time-reversal entry of the last operator decides the closing line. An Nsym of 0 or beyond
  // the table, or an entry other than 1 or -1, writes nothing.
  if (s.Nsym >= 1 && s.Nsym <= tables::Max_Time_Reversal) {
    const int tr = s.Time_Reversal[static_cast<std::size_t>(s.Nsym)];
    if (tr == -1) Put(unit, "(/,a,/)", {" => The magnetic structure is non-centrosymmetric"});
    if (tr == 1) Put(unit, "(/,a,/)", {" => The magnetic structure is centrosymmetric"});
  }
}

}  // namespace qv::setup
