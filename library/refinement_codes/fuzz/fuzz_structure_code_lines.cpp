// Fuzz target: the instruction lines of magnetic atoms with domains, of one
// molecule and of a molecular crystal. The first byte chooses the reader
// (0 magnetic, 1 molecule, 2 crystal, by its value modulo 3); the rest of
// the input is cut into lines (at most 400, each cut at 256 characters).
// The magnetic lines are read over Fe1 (two coefficient sets), Mn2 (one),
// Ni3 (none) and Cobalt7 (a label of seven characters) with a chiral
// domain set; the molecule is one of twelve atoms in P 3 2 1, one of them
// on 3e; the crystal has two free atoms and two molecules. Checks: every
// code 0 or within 1..Vector_Count, every entry held by a field,
// Vector_Count within the capacity, the flag and the failing line go
// together; a transfer of the vector into the model finds every code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/refinement_codes/tests/structure_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;

namespace {

void check_state(const structure_files::File_Lines_Type& text, const std::string& faults) {
  if (!faults.empty()) fuzz::require(false, faults);
  fuzz::require(Refcodes_Error_State.flag == (Refcodes_Error_Line != 0), "the flag and the failing line go together");
  fuzz::require(Refcodes_Error_Line >= 0 && Refcodes_Error_Line <= text.N_Lines, "the failing line is in the text");
}

void check_transfer() {
  fuzz::require(!Refcodes_Error_State.flag, "the transfer finds every code within the vector");
}

atoms::Magnetic_Atom_List_Type magnetic_fixture() {
  atoms::Magnetic_Atom_List_Type list = fixtures::magnetic_atoms();
  list.Atoms.push_back(list.Atoms[1]);
  list.Atoms[2].Label = "Ni3";
  list.Atoms[2].N_Coef_Sets = 0;
  list.Atoms.push_back(list.Atoms[1]);
  list.Atoms[3].Label = "Cobalt7";
  list.N_Atoms = 4;
  return list;
}

void run_magnetic(const structure_files::File_Lines_Type& text) {
  static const atoms::Magnetic_Atom_List_Type fixture = magnetic_fixture();
  static const magnetic::Magnetic_Domain_Set_Type domain_fixture = fixtures::chiral_domains();
  atoms::Magnetic_Atom_List_Type atoms = fixture;
  magnetic::Magnetic_Domain_Set_Type domains = domain_fixture;
  Alloc_Refinable_Vector(40);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(atoms);
  Clear_Refinement_Codes(domains);
  Read_Magnetic_Code_Lines(text, 1, text.N_Lines, atoms, domains);
  check_state(text, fixtures::vector_faults(atoms, domains));
  magnetic::Magnetic_Model_Type model;
  Apply_Vector_To_Magnetic_Atoms(atoms, "V", model, domains);
  check_transfer();
}

void run_molecule(const structure_files::File_Lines_Type& text) {
  static const molecules::Molecule_Record_Type fixture = fixtures::twelve_atoms();
  static const symmetry::SpaceGroup_Type group = fixtures::space_group("P 3 2 1");
  molecules::Molecule_Record_Type m = fixture;
  Alloc_Refinable_Vector(40);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(m);
  Read_Molecule_Code_Lines(text, 1, text.N_Lines, m, group);
  check_state(text, fixtures::vector_faults(m));
  Apply_Vector_To_Molecule(m, "V");
  check_transfer();
}

void run_crystal(const structure_files::File_Lines_Type& text) {
  static const molecules::Molecular_Crystal_Record_Type fixture = fixtures::two_molecule_crystal();
  molecules::Molecular_Crystal_Record_Type x = fixture;
  Alloc_Refinable_Vector(40);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(x);
  Read_Molecular_Crystal_Code_Lines(text, 1, text.N_Lines, x);
  check_state(text, fixtures::vector_faults(x));
  Apply_Vector_To_Molecular_Crystal(x, "V");
  check_transfer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input = fuzz::text_of(data + 1, size - 1);
  structure_files::File_Lines_Type text;
  std::size_t start = 0;
  while (start < input.size() && text.Lines.size() < 400) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    text.Lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  text.N_Lines = static_cast<int>(text.Lines.size());
  switch (data[0] % 3) {
    case 0: run_magnetic(text); break;
    case 1: run_molecule(text); break;
    default: run_crystal(text); break;
  }
  return 0;
}
