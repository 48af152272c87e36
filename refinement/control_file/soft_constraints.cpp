// The soft-constraint lines of a phase: distances, angles and moment moduli
// with their standard deviations, read after the phase's pattern lines and
// written back at the same place.
#include <algorithm>
#include <string>

#include "library/text/findfmt.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"

namespace qv::control_file {

using namespace detail;

namespace {

bool refuse_count(const char* what, int count, int ph) {
  store_error({format_line("(a,a,a,i0,a,i0,a,i3)",
                           {" Error in the control file: ", what, " = ", count, " soft constraints, at most ",
                            tables::Max_Soft_Restraints, " -> Phase#", ph})});
  return false;
}

// The global number of atom 1 of phase ph, minus 1.
int atom_offset(int ph) {
  // Atoms of all phases lie in one global table, phase after phase, so the offset is the sum of
  // the earlier phases' Nat. With Nat 4 and 7 in phases 1 and 2, the offset of phase 3 is 11 and
  // its first atom has global number 12.
  int offset = 0;
  for (int u = 1; u < ph; ++u) offset += tables::Phase_Tables(u).Nat;
  return offset;
}

bool same_label(const runtime::Fixed_Text<6>& a, const runtime::Fixed_Text<6>& b) {
  return runtime::Trim_Right(a.view()) == runtime::Trim_Right(b.view());
}

// For each atom in order, every row that still lacks an atom takes the
// atom's number for each of its labels that match. Rows start unresolved.
template <class Row, std::size_t N>
void resolve(std::vector<Row>& rows, int ph, std::array<runtime::Fixed_Text<6> Row::*, N> labels,
             std::array<int Row::*, N> numbers) {
  // Global atom numbers start at 1, so a 0 that is still there after the loop marks a label that
  // no atom of the phase bears.
  for (auto& r : rows)
    for (auto n : numbers) r.*n = 0;
  std::vector<std::array<bool, N>> found(rows.size());
  const int offset = atom_offset(ph);
  // The clamp keeps offset + a within the atom table, and a negative Nat gives no atoms.
  const int nat = std::clamp(tables::Phase_Tables(ph).Nat, 0, tables::Max_Atoms - offset);
  for (int a = 1; a <= nat; ++a) {
    const auto& label = tables::Atom_Tables(offset + a).Label;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto& f = found[i];
      // A row is closed only when all its labels are found; until then a later atom with a
      // matching label replaces an earlier match. For labels O1 and Fe, with O1 at atoms 3 and 5,
      // Fe at 4 leaves O1 at 3, but Fe at 6 moves it to 5.
      if (std::all_of(f.begin(), f.end(), [](bool b) { return b; })) continue;
      // There is no exit after a match, so a row that gives the same label twice gets the same
      // atom for both.
      for (std::size_t k = 0; k < N; ++k) {
        if (!same_label(rows[i].*labels[k], label)) continue;
        rows[i].*numbers[k] = offset + a;
        f[k] = true;
      }
    }
  }
}

}  // namespace

// The atoms of this phase and Nat of the earlier ones must already be in the tables, because
// labels are resolved against them here. A line that cannot be read ends the reading at once: rows
// before it stay in the set, and those of its own kind keep unresolved atom numbers.
void Read_Soft_Constraints(int ph) {
  auto& phase = tables::Phase_Tables(ph);
  auto& set = tables::Soft_Constraints[static_cast<std::size_t>(ph)];
  // The set is emptied before the counts are checked, so a refused count leaves no rows of an
  // earlier reading.
  set = tables::Soft_Constraint_Set{};
  const int dis = phase.Dis, ang = tables::Phase_Tables.Ang(ph), mom = phase.Mom;
  if (dis > tables::Max_Soft_Restraints) {
    refuse_count("Dis", dis, ph);
    return;
  }
  if (ang > tables::Max_Soft_Restraints) {
    refuse_count("Ang", ang, ph);
    return;
  }
  if (mom > tables::Max_Soft_Restraints) {
    refuse_count("Mom", mom, ph);
    return;
  }
  for (int i = 1; i <= dis; ++i) {
    tables::Distance_Restraint r;
    if (!read_data_line("66ifffff", {r.Label1, r.Label2, r.Code, r.T[0], r.T[1], r.T[2], r.Target, r.Sigma})) return;
    // Zero, negative and tiny deviations are replaced: 0 becomes 1.0e-5, while 1.0e-6 is above the
    // threshold and stays.
    if (r.Sigma < 1.0e-8f) r.Sigma = 1.0e-5f;
    set.Distances.push_back(r);
  }
  resolve<tables::Distance_Restraint, 2>(set.Distances, ph,
                                         {&tables::Distance_Restraint::Label1, &tables::Distance_Restraint::Label2},
                                         {&tables::Distance_Restraint::I, &tables::Distance_Restraint::J});
  // Angle labels are read as words of up to 6 characters, as they are written.
  for (int i = 1; i <= ang; ++i) {
    tables::Angle_Restraint r;
    if (!read_data_line("666iiffffffff", {r.Label1, r.Label2, r.Label3, r.Code2, r.Code3, r.T2[0], r.T2[1], r.T2[2],
                                          r.T3[0], r.T3[1], r.T3[2], r.Target, r.Sigma}))
      return;
    if (r.Sigma < 1.0e-7f) r.Sigma = 1.0e-4f;
    set.Angles.push_back(r);
  }
  resolve<tables::Angle_Restraint, 3>(
      set.Angles, ph,
      {&tables::Angle_Restraint::Label1, &tables::Angle_Restraint::Label2, &tables::Angle_Restraint::Label3},
      {&tables::Angle_Restraint::I, &tables::Angle_Restraint::J, &tables::Angle_Restraint::K});
  for (int i = 1; i <= mom; ++i) {
    tables::Moment_Restraint r;
    if (!read_data_line("6ff", {r.Label, r.Target, r.Sigma})) return;
    set.Moments.push_back(r);
  }
}

void Write_Soft_Constraints(Control_File_Lines& out, int ph) {
  const auto& phase = tables::Phase_Tables(ph);
  const auto& set = tables::Soft_Constraints[static_cast<std::size_t>(ph)];
  // The added blank keeps two labels apart when the first fills all six characters.
  auto label = [](const runtime::Fixed_Text<6>& t) { return std::string(t.view()) + " "; };
  if (phase.Dis != 0) {
    out.line("! Soft distance constraints:");
    for (const auto& r : set.Distances) {
      std::string s = label(r.Label1) + label(r.Label2) + I(out, r.Code, 3);
      for (float v : {r.T[0], r.T[1], r.T[2], r.Target, r.Sigma}) s += " " + F(out, v, 10, 5);
      out.line(s);
    }
  }
  if (tables::Phase_Tables.kept[static_cast<std::size_t>(ph)].Ang != 0) {
    out.line("! Soft angle constraints:");
    for (const auto& r : set.Angles) {
      std::string s = label(r.Label1) + label(r.Label2) + label(r.Label3) + I(out, r.Code2, 3) + I(out, r.Code3, 4);
      s += " " + F(out, r.T2[0], 7, 4) + F(out, r.T2[1], 7, 4) + F(out, r.T2[2], 7, 4);
      s += " " + F(out, r.T3[0], 7, 4) + F(out, r.T3[1], 7, 4) + F(out, r.T3[2], 7, 4);
      // The reader's substitute deviation 1.0e-4 prints as 0.00 with two decimals and becomes
      // 1.0e-4 again on reading.
      out.line(s + F(out, r.Target, 7, 2) + F(out, r.Sigma, 5, 2));
    }
  }
  if (phase.Mom != 0) {
    out.line("! Soft moment constraints:");
    for (const auto& r : set.Moments) out.line(std::string(r.Label.view()) + F(out, r.Target, 8, 3) + F(out, r.Sigma, 8, 5));
  }
}

}  // namespace qv::control_file
