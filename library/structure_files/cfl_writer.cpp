/*
 * Writes cells, space groups, atoms and molecules as keyword-file text. Each public function
 * collects its lines in a vector through the shared block builders and hands them to
 * write_unit_lines in one call, whose result it returns. The builders only append, so the order of
 * the calls is the order in the output: header, then atoms, then molecules. Headings and derived
 * values start with "!", which keeps them from being recognised as instructions when the text is
 * read by keyword.
 */
#include "library/structure_files/cfl_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/molecules/molecule_records.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/writer_support.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

constexpr std::string_view Atom_Heading =
    "Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info";

// Declared ahead because the overload for atom lists, defined first, passes its array on to this
// one.
void atom_block(const atoms::Atom_Site_Type* atom_array, int n, const cell::Cell_Type* cell,
                std::vector<std::string>& out);

// Joins six value and deviation pairs without a separator; each text is requested with width 14,
// like the number columns of the atom lines.
std::string six_texts(const cell::Tensor6& v, const cell::Tensor6& s) {
  std::string t;
  for (std::size_t k = 0; k < 6; ++k) t += detail::value_text(v[k], s[k], 14);
  return t;
}

void atom_block(const atoms::Atom_Site_List_Type& atoms, const cell::Cell_Type* cell, std::vector<std::string>& out) {
  const int n = atoms::atom_count(atoms);
  atom_block(atoms.Atoms.data(), n, cell, out);
}

void atom_block(const atoms::Atom_Site_Type* atom_array, int n, const cell::Cell_Type* cell,
                std::vector<std::string>& out) {
  // The line is a comment, so a reader looking for ATOM lines finds none.
  if (n == 0) {
    out.emplace_back("!  No atoms ...");
    return;
  }
  int L = 0;
  for (int i = 0; i < n; ++i) L = std::max(L, atom_array[i].Label.trimmed_length());
  // Lengths 0 to 4 all become 4, which keeps the skip of L - 3 in the heading at 1 or more. Both
  // layouts grow together with longer labels: for a longest label of 7 the heading skips 4 and the
  // label field is 8 wide.
  if (L < 5) L = 4;
  // The two layouts are made for this L: "(a,tr<L-3>,a)" and "(a,a<L+1>,tr2,...)".
  const std::string heading_fmt = "(a,tr" + runtime::Format_Text("(i0)", {L - 3}) + ",a)";
  const std::string atom_fmt = "(a,a" + runtime::Format_Text("(i0)", {L + 1}) + ",tr2,a,tr3,5a14,2f8.2,tr3,a)";
  out.push_back(runtime::Format_Text(heading_fmt, {"!     ", Atom_Heading}));
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atom_array[i];
    const std::string x = detail::value_text(a.X[0], a.X_Sigma[0], 14);
    const std::string y = detail::value_text(a.X[1], a.X_Sigma[1], 14);
    const std::string z = detail::value_text(a.X[2], a.X_Sigma[2], 14);
    const std::string b = detail::value_text(a.Biso, a.Biso_Sigma, 14);
    const std::string o = detail::value_text(a.Occ, a.Occ_Sigma, 14);
    runtime::Fixed_Text<40> info = runtime::Adjust_Left(a.Info.view());
    const std::string comment = "# " + info.str();
    out.push_back(runtime::Format_Text(
        atom_fmt, {"Atom   ", a.Label.trimmed(), a.Chem_Symbol, x, y, z, b, o, a.Moment, a.Charge, comment}));
    // Atoms that are not anisotropic end here with their single line.
    if (a.Thermal_Type != "aniso") continue;
    // The tensor line has to follow its atom line directly, because read_atom_lines looks for it
    // there and nowhere else. The converted values therefore come second, as a comment, and are
    // left out when no cell is given to convert with.
    if (a.U_Type == "beta") {
      // The extra blank makes this keyword 7 characters long, as long as "!U_ij  ", so the numbers
      // of the two lines stand under each other.
      out.push_back(runtime::Format_Text("(a,tr1,a)", {"Beta  ", six_texts(a.U, a.U_Sigma)}));
      // The deviations go through the same conversion as the values, component by component in the
      // same order of printing.
      if (cell)
        out.push_back(runtime::Format_Text(
            "(a,a)", {"!U_ij  ", six_texts(cell::Change_Beta_To_U(a.U, *cell), cell::Change_Beta_To_U(a.U_Sigma, *cell))}));
    } else if (a.U_Type == "u_ij") {
      out.push_back(runtime::Format_Text("(a,a)", {"U_ij  ", six_texts(a.U, a.U_Sigma)}));
      if (cell)
        out.push_back(runtime::Format_Text(
            "(a,a)", {"!Beta  ", six_texts(cell::Change_U_To_Beta(a.U, *cell), cell::Change_U_To_Beta(a.U_Sigma, *cell))}));
    }
  }
}

void header(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
            std::optional<std::string_view> title, std::vector<std::string>& out) {
  // An absent title writes no TITLE line, while an empty one still writes the keyword.
  if (title) out.push_back("TITLE " + std::string(runtime::Trim_Right(*title)));
  out.emplace_back("!  Automatically generated CFL file (Write_CFL)");
  out.emplace_back("!         a               b               c            alpha           beta            gamma");
  // Three lengths and then three angles, each with its deviation and width 16: the order in which
  // the heading above names them.
  std::string c = "Cell ";
  for (std::size_t k = 0; k < 3; ++k) c += detail::value_text(cell.Lengths[k], cell.Length_Std[k], 16);
  for (std::size_t k = 0; k < 3; ++k) c += detail::value_text(cell.Angles[k], cell.Angle_Std[k], 16);
  out.push_back(c);
  // The number is written as a comment for the reader of the text; the symbol on the next line is
  // the instruction that gives the group.
  out.push_back(runtime::Format_Text("(a,i3)", {"!     Space Group # ", group.Number}));
  out.push_back(runtime::Format_Text("(a,a)", {"Spgr  ", group.HM_Symbol}));
}

// Holds the stored count between 0 and the size of the array, so a count that is negative or too
// large cannot lead the loops outside it.
int free_atom_count(const molecules::Molecular_Crystal_Record_Type& crystal) {
  return std::clamp(crystal.N_Free_Atoms, 0, static_cast<int>(crystal.Free_Atoms.size()));
}

// Chooses the column names by the first letter of the coordinate type, in either case. Another
// letter gets the neutral names Coor1 to Coor3.
std::string_view atom_heading(char kind) {
  switch (kind) {
    case 'C': case 'c': return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F': case 'f': return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S': case 's': return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z': case 'z': return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default: return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

void molecule_block(const molecules::Molecule_Record_Type& mol, std::vector<std::string>& out) {
  // The name as one word of the instruction line.
  std::string name(runtime::Trim_Right(mol.Molecule_Name.view()));
  // The quotes keep a name with blanks together, and they keep its place on the line when it is
  // empty: Water stays bare, heavy water becomes "heavy water" in quotes.
  if (name.empty() || name.find(' ') != std::string::npos) name = "\"" + name + "\"";
  // The field i3 has room for three digits, so counts from 1000 on are written with i0, which
  // takes the width it needs.
  const std::string count = runtime::Format_Text(mol.N_Atoms >= 1000 ? "(i0)" : "(i3)", {mol.N_Atoms});
  out.emplace_back();
  out.push_back(runtime::Format_Text("(a,tr2,a,tr2,a,tr2,a)", {"MOLEX", count, name, mol.Coordinates_Type}));
  out.emplace_back(
      "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  // Two kinds are written, so whatever is not "E" comes out as "P".
  const std::string angles_kind = mol.Angles_Type == "E" ? "E" : "P";
  std::string thermal = "---";
  // A letter counts only in its own place and in upper case: "T-S" stays "T-S", but "LT" gives
  // "---". The result decides both the printed flags and which tensors follow.
  for (int k = 1; k <= 3; ++k)
    if (mol.TLS_Type(k) == "TLS"[k - 1]) thermal[static_cast<std::size_t>(k - 1)] = "TLS"[k - 1];
  out.push_back(runtime::Format_Text("(6f11.5,tr6,a,tr10,a)", {mol.Centre[0], mol.Centre[1], mol.Centre[2],
                                                               mol.Angles[0], mol.Angles[1], mol.Angles[2],
                                                               angles_kind, thermal}));
  out.push_back(runtime::Format_Text("(1x,6i10,tr2,a)", {mol.Centre_Code[0], mol.Centre_Code[1], mol.Centre_Code[2],
                                                         mol.Angles_Code[0], mol.Angles_Code[1], mol.Angles_Code[2],
                                                         " ! Refinemencodes"}));
  // Writes a tensor as two lines, the six values and under them their six integer codes.
  auto six = [&](const molecules::Tensor6& v, const molecules::Int6& c) {
    out.push_back(runtime::Format_Text("(6f11.5)", {v[0], v[1], v[2], v[3], v[4], v[5]}));
    out.push_back(runtime::Format_Text("(1x,6i10)", {c[0], c[1], c[2], c[3], c[4], c[5]}));
  };
  // The tensors come in the order T, L, S, and one is written only if its letter stands in the
  // flags line above, so that line tells which blocks follow.
  if (thermal[0] == 'T') six(mol.T_Tensor, mol.T_Tensor_Code);
  if (thermal[1] == 'L') six(mol.L_Tensor, mol.L_Tensor_Code);
  if (thermal[2] == 'S') {
    const molecules::Matrix3& s = mol.S_Tensor;
    const molecules::Int_Matrix3& c = mol.S_Tensor_Code;
    // The nine elements go out row by row, and the codes below them follow the same order.
    out.push_back(runtime::Format_Text("(9f11.5)", {s(1, 1), s(1, 2), s(1, 3), s(2, 1), s(2, 2), s(2, 3), s(3, 1),
                                                    s(3, 2), s(3, 3)}));
    out.push_back(runtime::Format_Text("(1x,9i10)", {c(1, 1), c(1, 2), c(1, 3), c(2, 1), c(2, 2), c(2, 3), c(3, 1),
                                                     c(3, 2), c(3, 3)}));
  }
  out.emplace_back(atom_heading(mol.Coordinates_Type(1)));
  // The per-atom arrays are separate vectors, so the loop is limited to the shortest of them;
  // otherwise an index valid for the labels could run past the coordinates. A negative count
  // writes no atoms.
  int n = std::max(mol.N_Atoms, 0);
  for (std::size_t s : {mol.Atom_Label.size(), mol.Atom_Type.size(), mol.Atom_Coords.size(),
                        mol.Atom_Connectivity.size(), mol.Atom_Biso.size(), mol.Atom_Occ.size()})
    n = std::min(n, static_cast<int>(s));
  for (int i = 1; i <= n; ++i) {
    const molecules::Vector3& x = molecules::atom(mol.Atom_Coords, i);
    const molecules::Int3& c = molecules::atom(mol.Atom_Connectivity, i);
    out.push_back(runtime::Format_Text("(a,tr2,a,3f12.5,3i4,2f12.5)",
                                       {molecules::atom(mol.Atom_Label, i), molecules::atom(mol.Atom_Type, i), x[0],
                                        x[1], x[2], c[0], c[1], c[2], molecules::atom(mol.Atom_Biso, i),
                                        molecules::atom(mol.Atom_Occ, i)}));
  }
}

void crystal_lines(const molecules::Molecular_Crystal_Record_Type& crystal, std::vector<std::string>& out) {
  const int nf = free_atom_count(crystal);
  // The test leaves out the block altogether when there are no free atoms, so the "No atoms"
  // comment does not appear ahead of the molecules.
  if (nf > 0) atom_block(crystal.Free_Atoms.data(), nf, &crystal.Crystal_Cell, out);
  const int nm = std::clamp(crystal.N_Molecules, 0, static_cast<int>(crystal.Molecules.size()));
  for (int m = 1; m <= nm; ++m) molecule_block(molecules::atom(crystal.Molecules, m), out);
}

}  // namespace

bool Write_CFL(int unit, const molecules::Molecular_Crystal_Record_Type& crystal,
               std::optional<std::string_view> title) {
  std::vector<std::string> out;
  header(crystal.Crystal_Cell, crystal.Space_Group, title, out);
  crystal_lines(crystal, out);
  return detail::write_unit_lines("Write_CFL", unit, out);
}

// Calls the atom block without testing the count, so a crystal without free atoms gives the single
// comment line "!  No atoms ...".
bool Write_CFL_Free_Atoms(const molecules::Molecular_Crystal_Record_Type& crystal, int unit) {
  std::vector<std::string> out;
  atom_block(crystal.Free_Atoms.data(), free_atom_count(crystal), &crystal.Crystal_Cell, out);
  return detail::write_unit_lines("Write_CFL_Free_Atoms", unit, out);
}

// Writes the free atoms and molecules without a header. With neither of them the list of lines
// handed on is empty.
bool Write_CFL_Molecular_Crystal(const molecules::Molecular_Crystal_Record_Type& crystal, int unit) {
  std::vector<std::string> out;
  crystal_lines(crystal, out);
  return detail::write_unit_lines("Write_CFL_Molecular_Crystal", unit, out);
}

// The cell serves twice: in the header, and in the atom block for the commented conversion of each
// anisotropic tensor in beta or U_ij form.
bool Write_CFL(int unit, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
               const atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> title) {
  std::vector<std::string> out;
  header(cell, group, title, out);
  atom_block(atoms, &cell, out);
  return detail::write_unit_lines("Write_CFL", unit, out);
}

// A null cell is allowed and leaves out the commented conversion lines; the atom and tensor lines
// stay the same.
bool Write_CFL_Atom_Block(const atoms::Atom_Site_List_Type& atoms, int unit, const cell::Cell_Type* cell) {
  std::vector<std::string> out;
  atom_block(atoms, cell, out);
  return detail::write_unit_lines("Write_CFL_Atom_Block", unit, out);
}

}  // namespace qv::structure_files
