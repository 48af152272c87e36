/*
 * Creates, copies and releases atom lists, and builds and compares the species-pair labels. The
 * list routines keep N_Atoms apart from the array size, so a list may announce more atoms than it
 * holds. The pair routines share name_part to cut labels, which keeps a stored pair and a later
 * test of it consistent.
 */
#include "library/atoms/atom_records.h"

#include <algorithm>
#include <new>

namespace qv::atoms {

// The error state is thread-local, so this clears it for the calling thread only.
void Reset_Atoms_Error() { lib::Clear_Error(Atoms_Error_State); }

void Init_Atom_Record(Atom_Site_Type& atom) { atom = Atom_Site_Type{}; }

void Init_MagAtom_Record(Magnetic_Atom_Type& atom) { atom = Magnetic_Atom_Type{}; }

void Allocate_Atom_List(int n, Atom_Site_List_Type& list, int* ierr) {
  list.N_Atoms = n;
  if (ierr) *ierr = 0;
  // Gives up the old records before asking for new ones, so the two arrays need not fit in memory
  // together.
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
  try {
    list.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Atom_Site_Type{});
  } catch (const std::bad_alloc&) {
    list.Atoms.clear();
    list.N_Atoms = 0;
    if (ierr) *ierr = -1;
  }
}

void Allocate_MagAtom_List(int n, Magnetic_Atom_List_Type& list, const float* field_tesla,
                           const Vector3* field_direction) {
  list.N_Atoms = n;
  list.Field_Induced = false;
  list.Field_Tesla = 0.0f;
  list.Field_Direction = {0.0f, 0.0f, 1.0f};
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
  list.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Magnetic_Atom_Type{});
  // The pointer decides, not the value: a field of 0 tesla still marks the list as field-induced.
  if (field_tesla) {
    list.Field_Induced = true;
    list.Field_Tesla = *field_tesla;
  }
  if (field_direction) list.Field_Direction = *field_direction;
}

void Duplicate_Atom_List(const Atom_Site_List_Type& src, Atom_Site_List_Type& dest) {
  // Without this test a self-copy would be wiped by the reset of dest below.
  if (&src == &dest) return;
  const int n = src.N_Atoms;
  const int held = atom_count(src);
  dest = Atom_Site_List_Type{};
  dest.N_Atoms = n;
  try {
    dest.Atoms.assign(static_cast<std::size_t>(std::max(n, 0)), Atom_Site_Type{});
  } catch (const std::bad_alloc&) {
    dest = Atom_Site_List_Type{};
    return;
  }
  // Copies only what src holds: with N_Atoms 5 and 3 records, atoms 4 and 5 stay at their
  // defaults.
  std::copy_n(src.Atoms.begin(), held, dest.Atoms.begin());
}

void Free_Atom_List(Atom_Site_List_Type& list) {
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
}

void Free_MagAtom_List(Magnetic_Atom_List_Type& list) {
  list.Atoms.clear();
  list.Atoms.shrink_to_fit();
}

namespace {

// The part of a label before its first underscore, and whether it has one.
std::string_view name_part(std::string_view label, bool& has_underscore) {
  const std::size_t u = label.find('_');
  has_underscore = u != std::string_view::npos;
  return has_underscore ? label.substr(0, u) : label;
}

}  // namespace

runtime::Fixed_Text<8> Get_Label_Pair(std::string_view label1, std::string_view label2) {
  runtime::Fixed_Text<8> pair;
  bool u = false;
  // The underscore flag is ignored here, so "Fe_1" and "O_2" give "Fe  O   ", and a plain "Fe12a"
  // gives "Fe12".
  const std::string_view n1 = name_part(label1, u).substr(0, 4);
  const std::string_view n2 = name_part(label2, u).substr(0, 4);
  std::copy(n1.begin(), n1.end(), pair.data());
  std::copy(n2.begin(), n2.end(), pair.data() + 4);
  return pair;
}

bool Test_Label_Pair(std::string_view label1, std::string_view label2, std::string_view pair) {
  bool u1 = false, u2 = false;
  const std::string_view n1 = name_part(label1, u1).substr(0, 4);
  const std::string_view n2 = name_part(label2, u2).substr(0, 4);
  if (!u1 || !u2) return false;
  std::string p(pair.substr(0, 8));
  // Padding to 8 keeps the substr at position 4 valid for a short pair, which would otherwise
  // throw.
  p.resize(8, ' ');
  const std::string_view first = std::string_view(p).substr(0, 4);
  const std::string_view second = std::string_view(p).substr(4, 4);
  // A prefix test, so the name "F" also matches a stored "Fe  ", and an empty name, from a label
  // such as "_1", matches anything.
  auto begins = [](std::string_view name, std::string_view stored) {
    return stored.substr(0, name.size()) == name;
  };
  return (begins(n1, first) && begins(n2, second)) || (begins(n1, second) && begins(n2, first));
}

}  // namespace qv::atoms
