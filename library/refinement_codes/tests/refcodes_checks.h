// What must hold after every instruction line, for the tests and the fuzz
// target: the codes of an atom list and the refinable vector agree.
// Uses: the module's vector, code-names and atom fields.
#pragma once
#include <string>

#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/global_params.h"
#include "library/refinement_codes/refinable_vector.h"

namespace qv::refinement_codes::checks {

// "" when every non-zero code lies in 1..Vector_Count, every entry in use
// is held by at least one field, Vector_Count <= Vector_Capacity, and the
// name of every entry is the code-name of a field of its owner that holds
// it followed by the owner's label; otherwise what is wrong.
inline std::string vector_faults(atoms::Atom_Site_List_Type& atoms) {
  Refinable_Vector_Type& v = Refinable_Vector;
  const int count = v.Vector_Count;
  if (count < 0 || count > v.Vector_Capacity)
    return "Vector_Count " + std::to_string(count) + " outside 0.." + std::to_string(v.Vector_Capacity);
  const int n = atoms::atom_count(atoms);
  std::vector<int> held(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= n; ++i)
    for (int f = 1; f <= 11; ++f) {
      const int c = atom_field(atoms.Atoms[static_cast<std::size_t>(i - 1)], f).code;
      if (c == 0) continue;
      if (c < 1 || c > count)
        return "atom " + std::to_string(i) + " field " + std::to_string(f) + " has code " + std::to_string(c) +
               " beyond Vector_Count " + std::to_string(count);
      ++held[static_cast<std::size_t>(c)];
    }
  for (int k = 1; k <= count; ++k) {
    if (held[static_cast<std::size_t>(k)] == 0) return "entry " + std::to_string(k) + " is held by no field";
    const int owner = v.owners()(k);
    if (owner < 1 || owner > n) return "entry " + std::to_string(k) + " has owner " + std::to_string(owner);
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(owner - 1)];
    bool named = false;
    for (int f = 1; f <= 11 && !named; ++f)
      named = atom_field(a, f).code == k && field_name(code_name(f), a.Label.view()) == v.names()(k);
    if (!named) return "entry " + std::to_string(k) + " is named '" + std::string(v.names()(k).trimmed()) + "'";
  }
  return {};
}

// The same for a non-atomic list: every code 0 or in 1..Vector_Count, every
// entry held by a parameter, Vector_Count <= Vector_Capacity, and every
// entry owned by a parameter that holds it, named after it.
inline std::string vector_faults(const Global_Param_List_Type& list) {
  Refinable_Vector_Type& v = Refinable_Vector;
  const int count = v.Vector_Count;
  if (count < 0 || count > v.Vector_Capacity)
    return "Vector_Count " + std::to_string(count) + " outside 0.." + std::to_string(v.Vector_Capacity);
  const int n = global_count(list);
  std::vector<int> held(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const int c = list.Params[static_cast<std::size_t>(i - 1)].Code;
    if (c == 0) continue;
    if (c < 1 || c > count)
      return "parameter " + std::to_string(i) + " has code " + std::to_string(c) + " beyond Vector_Count " +
             std::to_string(count);
    ++held[static_cast<std::size_t>(c)];
  }
  for (int k = 1; k <= count; ++k) {
    if (held[static_cast<std::size_t>(k)] == 0) return "entry " + std::to_string(k) + " is held by no parameter";
    const int owner = v.owners()(k);
    if (owner < 1 || owner > n) return "entry " + std::to_string(k) + " has owner " + std::to_string(owner);
    const Global_Param_Type& p = list.Params[static_cast<std::size_t>(owner - 1)];
    if (p.Code != k || p.Name != v.names()(k))
      return "entry " + std::to_string(k) + " is named '" + std::string(v.names()(k).trimmed()) + "'";
  }
  return {};
}

}  // namespace qv::refinement_codes::checks
