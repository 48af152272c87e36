/*
 * Writes one phase's cell, symmetry and atoms as fixed-column text for a drawing program, through
 * one formatted output unit. The open comes first, and a failed open ends the work before any
 * table is read. The phase's slice of the run-wide atom list is then located and the centring
 * vectors are built from its space-group symbol, which fills the shared current lattice that the
 * later lines read. Jvi then picks one of two layouts, and the unit is closed at the end.
 */
#include "refinement/cycle/schakal_file.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/rotation_tables.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"

namespace qv::cycle {
namespace {

// The put helper writes to this unit, so the run file must already be open on it.
constexpr int Sch_Unit = 18;

void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Sch_Unit, fmt, items);
}

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The rotation of the signed table index (negative: the inversion applied).
math3d::Matrix3<int> rotation(int index) {
  // Index 0 and indices beyond the table are turned away here, because the lookup below subtracts
  // 1 from the magnitude and would otherwise read outside the table.
  if (index == 0 || std::abs(index) > symmetry::Num_Rotation_Entries) return math3d::Matrix3<int>{};
  math3d::Matrix3<int> m = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(index) - 1)];
  if (index < 0) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = -m(i, j);
  }
  return m;
}

void cell_line(int k) {
  const auto& c = tables::Phase_Cell[static_cast<std::size_t>(k)];
  put("(A,6F10.4)", {"CELL ", c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]});
}

}  // namespace

void Split_Atom_Label(std::string_view label, std::string& element, std::string& number) {
  std::string l(label.substr(0, std::min<std::size_t>(4, label.size())));
  l.resize(4, ' ');
  // A digit in second place means a one-letter element, and the next three characters become the
  // number.
  if (digit(l[1])) {
    element = l.substr(0, 1);
    number = l.substr(1, 3);
    return;
  }
  // Without a digit in third place the last two characters are overwritten by " 1". A bare "O" is
  // padded to "O   ", becomes "O  1" and splits into "O " and " 1".
  if (!digit(l[2])) l.replace(2, 2, " 1");
  element = l.substr(0, 2);
  number = l.substr(2, 2);
}

void Write_Schakal_File(int k) {
  // Clears any older error, so that the flag tested after the open speaks for this open alone.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(15, 0, k);
  if (tables::Run_Error_State.Run_Error_Flag) {
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
    return;
  }
  const auto& ph = tables::Phase_Tables(k);
  // Atoms of the phases lie one after another in a single list counted from 1. With 3 and 5 atoms
  // in phases 1 and 2, phase 3 starts at 9. A phase without atoms gets last = first - 1 and its
  // loops write nothing.
  int first = 1;
  for (int q = 1; q < k; ++q) first += tables::Phase_Tables(q).Nat;
  const int last = first + ph.Nat - 1;
  std::string symbol(ph.Spg_Symbol.view());
  // Must run before L is read, since the lattice code, letter and point count used below belong to
  // the symbol set up last.
  symmetry::Make_Centring_Vectors(symbol);
  const auto& L = symmetry::Current_Lattice;
  const std::string letter(L.Lattice_Letter.view());
  if (ph.Jvi == 1) {
    const auto& S = tables::Phase_Symmetry_Tables(k);
    put("(A,A70)", {"TITL ", ph.Name});
    put("(A,A20)", {"Remark: ", ph.Spg_Symbol});
    cell_line(k);
    for (int a = first; a <= last; ++a) {
      const auto& at = tables::Atom_Tables(a);
      put("(A,1X,A,1X,3F10.5)", {"ATOM", at.Label, at.Value[1], at.Value[2], at.Value[3]});
    }
    const int nsym = std::min(S.Nsym, tables::Max_Phase_Operators);
    for (int m = 1; m <= nsym; ++m) {
      const auto M = static_cast<std::size_t>(m);
      const auto R = rotation(S.Rotation_Index[M]);
      const auto& t = S.Translation[M];
      // The format group repeats three times, and each round takes one translation component
      // followed by the matching row of the rotation, so the items must stay in this interleaved
      // order.
      put("(A,3(F12.6,3I4))", {"SYMM ", t[0], R(1, 1), R(1, 2), R(1, 3), t[1], R(2, 1), R(2, 2), R(2, 3), t[2],
                               R(3, 1), R(3, 2), R(3, 3)});
    }
    if (S.Cen == 2) put("(A)", {"DUPL  1-X,1-Y,1-Z"});
    if (L.Num_Lattice_Points != 1) {
      static constexpr const char* texts[] = {"X, Y, Z            ", "X, 1/2+Y, 1/2+Z    ", "1/2+X, Y, 1/2+Z    ",
                                              "1/2+X, 1/2+Y, Z    ", "1/2+X, 1/2+Y, 1/2+Z"};
      const int code = L.Lattice_Code;
      // Codes 1 to 5 index the texts directly, so code 5 gives the body-centring line. The R and F
      // lattices need more than one line and are handled apart.
      if (code >= 1 && code <= 5) {
        put("(A,A)", {"DUPL ", texts[code - 1]});
      } else if (code == symmetry::Lattice_R) {
        put("(A,A)", {"DUPL ", "1/3+X, 2/3+Y, 2/3+Z"});
        put("(A,A)", {"DUPL ", "2/3+X, 1/3+Y, 1/3+Z"});
      } else if (code == symmetry::Lattice_F) {
        // Entries 1 to 3 are the three face-centring translations; entry 0, the identity, is
        // skipped.
        for (int c = 1; c <= 3; ++c) put("(A,A)", {"DUPL ", texts[c]});
      }
    }
    put("(A)", {"BOX    0.05  0.05  0.05"});
    put("(A)", {"ADD"});
    put("(A)", {"END"});
  } else if (ph.Jvi == 2) {
    put("(A,A70,3X,A)", {"TITL ", ph.Name, letter});
    cell_line(k);
    put("(A,A20)", {"SPGR ", ph.Spg_Symbol});
    // These commands are fixed text, the same whatever the phase.
    for (const char* line : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                             "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                             "PARA 1 1 1 1 1 1 1 3.3", "END"}) {
      put("(A)", {line});
    }
    for (int a = first; a <= last; ++a) {
      const auto& at = tables::Atom_Tables(a);
      std::string element, number;
      Split_Atom_Label(at.Label.view(), element, number);
      put("(A,1X,A,3F10.5)", {element, number, at.Value[1], at.Value[2], at.Value[3]});
    }
  }
  runtime::Close_Unit(Sch_Unit);
}

}  // namespace qv::cycle
