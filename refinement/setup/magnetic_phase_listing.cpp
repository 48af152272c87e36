// The listing of a magnetic phase's model size and generated group (with the
// rule for the operators' translations when the phase has propagation
// vectors), and the heading blocks of the symmetry file.
#include <string>

#include "library/spacegroups/spacegroup_listing.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/symmetry_listing.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {

void List_Magnetic_Phase_Counts(int p) {
  Trace_Entry("List_Magnetic_Phase_Counts", p);
  const auto& ph = tables::Phase_Tables(p);
  Write_Out("(a,i4,/,a,i4,/,a,i4)", {" => Number of atoms: ", ph.Nat, " => Number   of   distance    constraints: ", ph.Dis,
                                     " => Number of magnetic moment constraints: ", ph.Mom});
}

void List_Magnetic_Phase_Group(int p) {
  Trace_Entry("List_Magnetic_Phase_Group", p);
  const std::string rule = "  " + std::string(62, '-');
  Write_Out("(/,a)", {rule});
  Write_Out("(a)", {"  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE"});
  Write_Out("(a,/)", {rule});
  symmetry::Print_SpaceGroup_Info(tables::Phase_Tables(p).Space_Group, Out_Unit, true);
  // The satellites' structure factors take each operator's translation as
  // its line gives it: the phase of an image is 2 pi (h+k).(R x + t), with
  // R x + t not reduced into the cell.
  if (tables::Phase_Tables(p).Nvk != 0) {
    Write_Out("(/,a)", {" => With propagation vectors each operator's translation t is used as written"});
    Write_Out("(a)", {"    on its line: the image of an atom at x is at R x + t, not reduced into the"});
    Write_Out("(a)", {"    cell, so writing +1/2 or -1/2 in a translation can change the satellites."});
  }
}

void Write_Symmetry_File_Heading(int p) {
  Trace_Entry("Write_Symmetry_File_Heading", p);
  const std::string rule = std::string(12, ' ') + std::string(32, '-');
  Put(Sym_Unit, "(/,a)", {rule});
  Put(Sym_Unit, "(a,i2)", {"            SYMMETRY INFORMATION ON PHASE:", p});
  Put(Sym_Unit, "(a,/)", {rule});
  Write_Symmetry_Listing(p, Sym_Unit);
  symmetry::Print_SpaceGroup_Info(tables::Phase_Tables(p).Space_Group, Sym_Unit, true);
  const std::string site = std::string(7, ' ') + std::string(49, '-');
  Put(Sym_Unit, "(/,a)", {site});
  Put(Sym_Unit, "(a,i2)", {"       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", p});
  Put(Sym_Unit, "(a,/)", {site});
}

}  // namespace qv::setup
