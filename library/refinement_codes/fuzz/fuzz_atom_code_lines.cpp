// Fuzz target: the instruction lines of an atom list. The input's lines (cut
// at 256 characters) are read after sizing the restraint lists on the same
// text, once for atoms on special and general positions of P 3 2 1 and once
// for those of F m -3 m, with labels of 1 to 20 characters. Checks: the
// codes and the vector agree (every code within 1..Vector_Count, every entry
// held by a field and named after it, Vector_Count within the capacity),
// the error flag and the failing line go together, the restraints name
// atoms of the list and lie within their lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/refinement_codes/refinement_codes.h"
#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;
using namespace qv::refinement_codes;

namespace {

struct Fixture {
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

Fixture fixture(std::string_view symbol, std::initializer_list<std::pair<const char*, atoms::Vector3>> sites) {
  Fixture f;
  symmetry::Set_SpaceGroup(symbol, f.group);
  fuzz::require(f.group.Multiplicity > 0, "the fixture's group builds");
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), f.atoms);
  std::size_t i = 0;
  for (const auto& [label, x] : sites) {
    atoms::Atom_Site_Type& a = f.atoms.Atoms[i++];
    a.Label = label;
    a.X = x;
    a.Occ = 1.0f;
    a.Biso = 0.5f;
    a.U = {0.01f, 0.012f, 0.014f, 0.002f, 0.003f, 0.004f};
  }
  return f;
}

const Fixture& trigonal() {
  static const Fixture f = fixture("P 3 2 1", {{"Si", {0.47f, 0, 0}},
                                               {"O1", {0.41f, 0.27f, 0.12f}},
                                               {"Al_1", {1.0f / 3, 2.0f / 3, 0.2f}},
                                               {"X", {0, 0, 0}},
                                               {"Oxygen_in_a_cage_123", {0.2f, 0, 0.5f}}});
  return f;
}

const Fixture& cubic() {
  static const Fixture f = fixture("F m -3 m", {{"Na", {0, 0, 0}},
                                                {"Cl", {0.5f, 0.5f, 0.5f}},
                                                {"F1", {0.25f, 0.25f, 0.25f}},
                                                {"O2", {0.23f, 0, 0}},
                                                {"H12345", {0.1f, 0.1f, 0.1f}},
                                                {"Fe1", {0.1f, 0.2f, 0.3f}},
                                                {"Ab", {0.2f, 0.2f, 0.3f}}});
  return f;
}

template <class List>
void check_restraints(const List& list, int count, int n_atoms) {
  fuzz::require(count >= 0 && count <= static_cast<int>(list.size()), "a restraint count within its list");
  for (int k = 0; k < count; ++k)
    for (int a : list[static_cast<std::size_t>(k)].Atoms)
      fuzz::require(a >= 1 && a <= n_atoms, "restraints name atoms of the list");
}

void run(const structure_files::File_Lines_Type& text, const Fixture& f) {
  atoms::Atom_Site_List_Type atoms = f.atoms;
  Alloc_Restraint_Lists(text);
  Alloc_Refinable_Vector(11 * atoms.N_Atoms);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(atoms);
  Read_Atom_Code_Lines(text, 1, text.N_Lines, atoms, f.group);
  const std::string faults = checks::vector_faults(atoms);
  if (!faults.empty()) fuzz::require(false, faults);
  fuzz::require(Refcodes_Error_State.flag == (Refcodes_Error_Line != 0), "the flag and the failing line go together");
  fuzz::require(Refcodes_Error_Line >= 0 && Refcodes_Error_Line <= text.N_Lines, "the failing line is in the text");
  fuzz::require(Refcodes_Error_State.message.trimmed_length() <= 150, "messages of at most 150 characters");
  check_restraints(Dist_Restraints, Num_Dist_Restraints, atoms.N_Atoms);
  check_restraints(Angle_Restraints, Num_Angle_Restraints, atoms.N_Atoms);
  check_restraints(Torsion_Restraints, Num_Torsion_Restraints, atoms.N_Atoms);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text_of(data, size);
  structure_files::File_Lines_Type text;
  std::size_t start = 0;
  while (start < input.size() && text.Lines.size() < 400) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    text.Lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  text.N_Lines = static_cast<int>(text.Lines.size());
  run(text, trigonal());
  run(text, cubic());
  return 0;
}
