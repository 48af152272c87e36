/*
 * Reads one phase of a keyword file into a cell, a space group and an atom list, with a job
 * description on request. The phase table gives the window of lines on which the later steps work.
 * Their order matters: the atoms need the finished group for their multiplicities and the finished
 * cell for their displacement tensors. The readers report through one shared error state, which is
 * cleared at the start and tested after each of them, so a failure leaves the later outputs at
 * their defaults.
 */
#include "library/structure_files/cfl_structure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cfl_items.h"
#include "library/structure_files/cfl_window.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

constexpr int Op_Text_Width = 40;

void fail(std::string_view message) { lib::Set_Error(Structure_Files_Error_State, message); }

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }


// The group from the window's operator lines: gen lines as generators, else
// symm lines as the complete list. False (with the state set) when there are
// none, too many, or Set_SpaceGroup refuses them.
bool group_from_operator_lines(text::Line_Array lines, int first, int last, symmetry::SpaceGroup_Type& group) {
  std::vector<int> gen, symm;
  for (int i = first; i <= last; ++i) {
    const std::string low = text::Lower_Case(runtime::Adjust_Left(lines(i)));
    if (low.compare(0, 4, "symm") == 0) symm.push_back(i);
    if (low.compare(0, 3, "gen") == 0) gen.push_back(i);
  }
  const bool generators = !gen.empty();
  const std::vector<int>& use = generators ? gen : symm;
  if (use.empty()) return false;  // " Problems reading the Space Group symbol/number" stays
  if (use.size() > static_cast<std::size_t>(Max_Operator_Lines)) {
    fail(std::string(" Too many ") + (generators ? "gen" : "symm") + " lines: " +
         number(static_cast<int>(use.size())) + ", at most " + number(Max_Operator_Lines));
    return false;
  }
  // Columns count from 1 and skip the keyword with one blank: "gen x,y,z" is cut at index 4 and
  // "symm x,y,z" at index 5, both giving "x,y,z".
  const std::size_t column = generators ? 5 : 6;
  std::vector<runtime::Fixed_Text<Op_Text_Width>> texts(use.size());
  for (std::size_t k = 0; k < use.size(); ++k) {
    const std::string line = runtime::Adjust_Left(lines(use[k]));
    // The length test keeps substr inside the line: a bare "gen" has 3 characters, fewer than 5,
    // and gives an empty operator text.
    texts[k] = runtime::Adjust_Left(line.size() >= column ? line.substr(column - 1) : std::string());
  }
  symmetry::Set_SpaceGroup(" ", group, text::Const_Text_Array(texts), static_cast<int>(texts.size()),
                           generators ? "gen" : "fix");
  if (symmetry::Symmetry_Error_State.flag) {
    fail(symmetry::Symmetry_Error_State.message.trimmed());
    return false;
  }
  // The state still holds the symbol reader's failure that led here. Without the reset, a phase
  // without ATOM lines would return with that message although its group was found.
  Reset_Structure_Files_Error();
  return true;
}

}  // namespace

void Read_CFL_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> phase, Job_Description_Type* job, std::string_view file) {
  // Has to come before the job reader, which leaves the state untouched on success: an old failure
  // would otherwise end the read at the test after it.
  Reset_Structure_Files_Error();
  if (job) *job = Job_Description_Type{};
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  const int n = std::clamp(n_lines, 0, lines.size());

  const int p = phase.value_or(1);
  if (p < 1 || p > Max_Phases) {
    fail(" Phase number " + number(p) + " is outside 1 to " + number(Max_Phases));
    return;
  }
  const std::array<int, Max_Phases + 1> start = detail::phase_starts(lines, n);
  const int first = start[static_cast<std::size_t>(p - 1)], last = start[static_cast<std::size_t>(p)];

  if (job) {
    Read_Job_Info(lines, first, std::min(last, n), *job);
    if (Structure_Files_Error_State.flag) return;
  }

  Read_CFL_Cell(lines, first, std::min(last, n), cell, frame.value_or("A"), file);
  if (Structure_Files_Error_State.flag) return;

  runtime::Fixed_Text<20> symbol;
  Read_CFL_SpaceGroup_Symbol(lines, first, std::min(last, n), symbol.ref());
  // A failure to find a symbol is not final, as operator lines may still give the group. A symbol
  // that was found but is refused by Set_SpaceGroup ends the read without trying them.
  if (!Structure_Files_Error_State.flag) {
    symmetry::Set_SpaceGroup(symbol.view(), group);
    if (symmetry::Symmetry_Error_State.flag) {
      fail(symmetry::Symmetry_Error_State.message.trimmed());
      return;
    }
  } else if (!group_from_operator_lines(lines, first, std::min(last, n), group)) {
    return;
  }

  // Counts the lines by keyword alone, readable or not, so the list is allocated with room for as
  // many atoms as read_atom_lines can store.
  int n_atom_lines = 0;
  for (int i = first; i <= std::min(last, n); ++i)
    if (detail::begins_with(lines(i), "ATOM")) ++n_atom_lines;
  if (n_atom_lines == 0) return;

  atoms::Allocate_Atom_List(n_atom_lines, atoms);
  // The end of the text is passed beside the end of the phase, because the anisotropic line of an
  // atom is looked for on the line after it. The callback counts atoms from 1, the array from 0.
  const int stored = detail::read_atom_lines(lines, n, first, last, true, static_cast<int>(atoms.Atoms.size()),
                                             "atom list", [&](int k, const atoms::Atom_Site_Type& a) {
                                               atoms.Atoms[static_cast<std::size_t>(k - 1)] = a;
                                             });
  // Can be less than the allocated size, as lines that failed store no atom. Entries past this
  // count hold no atom that was read.
  atoms.N_Atoms = stored;
  if (Structure_Files_Error_State.flag || stored == 0) return;

  for (int k = 0; k < stored; ++k) {
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(k)];
    // Multiplicity comes first because the occupancy is derived from it: an atom with 8 equivalent
    // positions in a group of general multiplicity 192 gets 8/192, about 0.0417. The test on the
    // group's multiplicity prevents a division by zero.
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, group);
    if (a.Occ < 1.0e-5f && group.Multiplicity > 0)
      a.Occ = static_cast<float>(a.Mult) / static_cast<float>(group.Multiplicity);
    // Brings the tensors to one form, so that code using the list finds beta whichever keyword the
    // file used. Values read as beta pass through unchanged.
    if (a.Thermal_Type == "aniso") {
      if (a.U_Type == "u_ij")
        a.U = cell::Change_U_To_Beta(a.U, cell);
      else if (a.U_Type == "b_ij")
        a.U = cell::Change_B_To_Beta(a.U, cell);
      a.U_Type = "beta";
    }
  }
}

}  // namespace qv::structure_files
