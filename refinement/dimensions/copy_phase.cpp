// Copying a phase of the job.
#include "refinement/dimensions/copy_phase.h"

#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::dimensions {

// Every refusal comes before the first write, so false leaves the tables as they were. Nph itself
// is not raised here: the caller has to do so before copying again, or the next copy lands in the
// same slot while SASH_Count has already moved on.
bool Copy_Phase(int n) {
  const int nph = tables::Job_Controls.Nph;
  if (nph >= tables::Max_Phases) {
    run_services::Write_Message(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  if (n < 1 || n > nph) {
    run_services::Write_Message(
        runtime::Format_Text("(a,i6,a,i3,a)", {" => Error copying the Phase. Phase", n, " is not one of the", nph, " phases"}));
    return false;
  }
  auto& pt = tables::Phase_Tables;
  int sum = 0, first = 0;
  for (int q = 1; q <= nph; ++q) {
    // Atoms of all phases lie in one run, so a phase starts after the atoms of those before it.
    // With Nat 3, 5, 2 and n = 2, first is 3 and sum ends at 10: atoms 4 to 8 are copied to 11 to
    // 15.
    if (q == n) first = sum;
    sum += pt(q).Nat;
  }
  const int nat = pt(n).Nat;
  if (sum + nat > tables::Max_Atoms || nat < 0) {
    run_services::Write_Message(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  // SASH atoms of the copy take records of their own, after the job's.
  int n_sash = 0;
  for (int i = 1; i <= nat; ++i) n_sash += tables::Atom_Tables(first + i).Typ.view() == "SASH" ? 1 : 0;
  auto& sash_count = tables::Job_Controls.SASH_Count;
  // Counts every SASH atom, even one whose Spc is out of range and takes no record below, so the
  // copy loop cannot run past the limit.
  if (sash_count + n_sash > tables::Max_SASH_Records) {
    run_services::Write_Message(runtime::Format_Text(
        "(a,i3)", {" => Error copying the Phase. The SASH atoms of the job would pass the limit:", tables::Max_SASH_Records}));
    return false;
  }
  const int to = nph + 1;
  pt(to) = pt(n);
  pt.Ang(to) = pt.Ang(n);
  tables::Phase_Symmetry_Tables(to) = tables::Phase_Symmetry_Tables(n);
  tables::Phase_Line_Tables(to) = tables::Phase_Line_Tables(n);
  tables::Phase_Cell[static_cast<std::size_t>(to)] = tables::Phase_Cell[static_cast<std::size_t>(n)];
  tables::Cell_Stored_Flag[static_cast<std::size_t>(to)] = tables::Cell_Stored_Flag[static_cast<std::size_t>(n)];
  auto& pp = tables::Phase_Parameters;
  // Runs over all pattern slots, not just those in use.
  for (int m = 1; m <= tables::Max_Patterns; ++m) {
    tables::Phase_Pattern_Tables(to, m) = tables::Phase_Pattern_Tables(n, m);
    tables::Phase_Line_Tables(to, m) = tables::Phase_Line_Tables(n, m);
    for (int s = 1; s <= tables::N_Phase_Slots; ++s) {
      pp.Value(to, s, m) = pp.Value(n, s, m);
      pp.Code(to, s, m) = pp.Code(n, s, m);
      pp.Number(to, s, m) = pp.Number(n, s, m);
    }
  }
  auto& sc = tables::Scattering_Tables;
  for (int i = 1; i <= nat; ++i) {
    auto& a = tables::Atom_Tables(sum + i);
    a = tables::Atom_Tables(first + i);
    if (a.Typ.view() == "SASH" && a.Spc >= 1 && a.Spc <= tables::Max_SASH_Records) {
      // sash_count is a reference into Job_Controls, so the increment claims the record for the
      // job. With 3 records in use, the first copied atom gets record 4 and its Spc is then
      // pointed there; Spc has to be read as the source before it is overwritten.
      tables::SASH_Records[static_cast<std::size_t>(++sash_count)] = tables::SASH_Records[static_cast<std::size_t>(a.Spc)];
      a.Spc = sash_count;
    }
    for (int m = 1; m <= tables::Max_Patterns; ++m) {
      sc.Atom_Species(sum + i, m) = sc.Atom_Species(first + i, m);
      sc.Atom_Mag_Species(sum + i, m) = sc.Atom_Mag_Species(first + i, m);
    }
  }
  return true;
}

}  // namespace qv::dimensions
