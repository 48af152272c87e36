/*
 * Turns a structure into the phase of a control file, which can name its space group only by a
 * symbol. Candidate symbols are therefore tried in turn: each is built into a group, and the first
 * whose operators match the structure's is kept. Only then are the atoms copied, so a failure
 * leaves a phase with a cell but no atoms. The trials go through the shared symmetry error state,
 * which is saved before them and put back after.
 */
#include "library/structure_files/control_phase.h"

#include <cctype>
#include <cmath>

#include "library/core/module_error_state.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files {

namespace {

constexpr std::size_t Symbol_Width = 20;
// A Hall symbol goes on the line after "HALL ": the reader takes columns
// 5-20, so a longer one would come back cut ("-P 2ybc (x,y,z-").
constexpr std::size_t Hall_Width = Symbol_Width - 5;

// The distance to the nearest integer is tested, so rounded thirds still agree: -0.33333 against
// 0.66667 differs by -1. A NaN is never whole.
bool whole(float d) { return std::fabs(d - std::nearbyint(d)) <= 1.0e-4f; }

// The group `symbol` builds (mode HAL for a Hall symbol), when it holds the
// operators of `group`.
bool rebuilds(const std::string& symbol, bool hall, const symmetry::SpaceGroup_Type& group) {
  // Texts that cannot stand in the file are refused before any group is built, whatever they would
  // give.
  if (symbol.empty() || symbol.size() > (hall ? Hall_Width : Symbol_Width) || symbol == "Unknown") return false;
  symmetry::SpaceGroup_Type g;
  if (hall)
    symmetry::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, "HAL");
  else
    symmetry::Set_SpaceGroup(symbol, g);
  const bool ok = !symmetry::Symmetry_Error_State.flag && Same_Operators(g, group);
  // Cleared after each trial, so that the error of one symbol is not taken for that of the next.
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  return ok;
}

}  // namespace

bool Same_Operator(const symmetry::Symmetry_Operator_Type& a, const symmetry::Symmetry_Operator_Type& b) {
  // The rotations must be equal exactly; the tolerance is for the translations alone.
  if (!(a.Rotation == b.Rotation)) return false;
  for (std::size_t k = 0; k < 3; ++k)
    if (!whole(a.Translation[k] - b.Translation[k])) return false;
  return true;
}

bool Same_Operators(const symmetry::SpaceGroup_Type& a, const symmetry::SpaceGroup_Type& b) {
  const int n = a.Multiplicity;
  // A multiplicity below 1 never matches, so two groups without operators are not called the same.
  if (n < 1 || n != b.Multiplicity || static_cast<int>(a.Ops.size()) < n || static_cast<int>(b.Ops.size()) < n)
    return false;
  // The order of the operators does not matter. Looking for those of a in b is enough as long as a
  // repeats none, because the counts are equal.
  for (int i = 0; i < n; ++i) {
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      found = Same_Operator(a.Ops[static_cast<std::size_t>(i)], b.Ops[static_cast<std::size_t>(j)]);
    if (!found) return false;
  }
  return true;
}

std::string Label_Without_Digits(std::string_view label) {
  std::string s(label.substr(0, 20));
  // Only one occurrence of each digit goes, and 0 is not among them: "Fe12" gives "Fe", "Fe11"
  // gives "Fe1" and "O10" gives "O0".
  for (char d = '1'; d <= '9'; ++d)
    if (const std::size_t at = s.find(d); at != std::string::npos) s.erase(at, 1);
  // Cut after the digits are gone, so that characters beyond the sixth can move up into the label.
  s = s.substr(0, 6);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Make_Control_Phase(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                        const atoms::Atom_Site_List_Type& atoms, std::string_view label_mode, Control_Phase& phase,
                        std::string& why, const std::vector<std::string>& extra) {
  // Whatever the caller's phase held is dropped, so no atoms or counts of an earlier call remain.
  phase = Control_Phase{};
  why.clear();
  for (std::size_t k = 0; k < 3; ++k) {
    phase.Cell[k] = cell.Lengths[k];
    phase.Cell[k + 3] = cell.Angles[k];
  }
  const std::string hm(group.HM_Symbol.trimmed()), hall(group.Hall_Symbol.trimmed());
  struct Candidate {
    std::string text;
    bool hall;
  };
  // The order is the preference: the loop below stops at the first symbol that matches.
  std::vector<Candidate> candidates{{hm, false}};
  // A text a file gave is tried as a Hall symbol first: without a mode
  // Set_SpaceGroup reads an untabulated Hall symbol too, and the file is to
  // say what it is.
  for (const std::string& e : extra) {
    candidates.push_back({e, true});
    candidates.push_back({e, false});
  }
  candidates.push_back({hall, true});
  // Trying symbols that fail is normal here, so the caller gets back the error state it had
  // before, even when no symbol fits.
  const lib::Module_Error_State kept = symmetry::Symmetry_Error_State;
  for (const Candidate& c : candidates)
    if (rebuilds(c.text, c.hall, group)) {
      phase.Symbol = c.text;
      phase.Hall = c.hall;
      break;
    }
  symmetry::Symmetry_Error_State = kept;
  // An empty text never passes rebuilds, so an empty Symbol means that no candidate matched.
  if (phase.Symbol.empty()) {
    why = "no space-group symbol names the setting of the structure's operators (" +
          std::string(hm.empty() ? "no symbol" : "'" + hm + "'") + ", " + std::to_string(group.Multiplicity) +
          " operators)";
    return false;
  }

  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  const char mode = label_mode.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(label_mode[0])));
  const int n = atoms::atom_count(atoms);
  phase.Atoms.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(k)];
    Control_Atom c;
    if (mode == 'N')
      c.Label = std::string(a.Label.view().substr(0, 6));
    else if (mode == 'F')
      c.Label = Label_Without_Digits(a.Label.view());
    while (!c.Label.empty() && c.Label.back() == ' ') c.Label.pop_back();
    c.Typ = std::string(a.Chem_Symbol.trimmed());
    c.X = {a.X[0], a.X[1], a.X[2]};
    c.Occ = a.Occ;
    if (a.Thermal_Type.trimmed() == "aniso") {
      // Biso keeps its 0 for such an atom; N_t = 2 tells that the betas are the ones to use.
      c.N_t = 2;
      for (std::size_t j = 0; j < 6; ++j) c.Beta[j] = a.U[j];
      ++phase.N_Anisotropic;
    } else {
      c.Biso = a.Biso;
      // Written as a negated >= so that a NaN is replaced too: 0.004 and NaN both become 1.0 and
      // are flagged, while 0.005 stays. Every atom that is not "aniso" comes through here,
      // whatever its thermal type.
      if (!(a.Biso >= 0.005f)) {
        c.Biso = 1.0f;
        c.Biso_Taken = true;
      }
      ++phase.N_Isotropic;
    }
    phase.Atoms.push_back(std::move(c));
  }
  return true;
}

}  // namespace qv::structure_files
