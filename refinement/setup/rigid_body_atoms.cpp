// The atom table of a rigid-body phase in the run listing: the meaning of
// the fifteen parameters, one block per atom with its codes, the site
// multiplicity and normalised occupation, and the angles of DEG atoms
// turned into radians (with the angular limits of an annealing run).
#include <cstdlib>
#include <string>
#include <vector>

#include "library/pcr_rules/digit_codes.h"
#include "library/spacegroups/orbits.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

constexpr double Deg_To_Rad = 0.017453292519943295;

float to_radians(float v) { return static_cast<float>(double(v) * Deg_To_Rad); }

std::vector<runtime::Out_Item> items(const tables::Atom_Entry& a, const char* what, int from, int to, bool codes) {
  std::vector<runtime::Out_Item> out{what};
  for (int k = from; k <= to; ++k)
    out.emplace_back(codes ? a.Code[static_cast<std::size_t>(k)] : a.Value[static_cast<std::size_t>(k)]);
  return out;
}

// The limit slots of angular rigid-body parameters, once each, in an
// annealing run. Slot i limits parameter ILI(i), whose name is NAMPAR(ILI(i)).
void angular_limits() {
  auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  if (jc.Cry != 3 || !ra.ILI.allocated() || !ra.NAMPAR.allocated() || !ra.VL_Ch.allocated()) return;
  for (int i = 1; i <= jc.Nre && i < ra.ILI.extent(1) + ra.ILI.lower(); ++i) {
    const int p = ra.ILI(i);
    if (p < ra.NAMPAR.lower() || p >= ra.NAMPAR.lower() + ra.NAMPAR.extent(1)) continue;
    const std::string name(ra.NAMPAR(p).view());
    const bool angular = name.substr(1, 4) == "hRGB" || name.substr(0, 5) == "PhiIn";
    if (!angular || ra.VL_Ch(i) != 0) continue;
    ra.VL_Ch(i) = 1;
    ra.VLIM1(p) = to_radians(ra.VLIM1(p));
    ra.VLIM2(p) = to_radians(ra.VLIM2(p));
    ra.DVX(i) = to_radians(ra.DVX(i));
    Write_Out("(15X,A)", {"WARNING! (Angular parameters changed internally to radians: "});
    Write_Out("(15X,A,3F10.4)", {"Limits and step for Simulated Annealing: " + std::string(ra.NAMPAR(p).trimmed()),
                                 ra.VLIM1(p), ra.VLIM2(p), ra.DVX(i)});
  }
}

}  // namespace

void List_Rigid_Body_Atoms(int p) {
  Trace_Entry("List_Rigid_Body_Atoms", p);
  auto& ph = tables::Phase_Tables(p);
  Write_Out("(/,A,/,/,A,/,A,/,A,/,A,/,/,A,/,A,/)",
            {" => Initial parameters ==>", " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
             "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
             "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
             "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
             " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
             "                               P9       P10       P11       P12       P13       P14       P15       P16"});
  const int n0 = First_Atom_Offset(p);
  // The angles are turned into radians once: a second set-up of the same
  // job in one process finds them so already.
  const bool convert = !ph.Rigid_Angles_In_Radians;
  bool any_converted = false;
  if (Normalised_Occupation.size() < static_cast<std::size_t>(ph.Nat + 1))
    Normalised_Occupation.resize(static_cast<std::size_t>(ph.Nat + 1), 0.0f);
  for (int i = 1; i <= ph.Nat; ++i) {
    const int k = n0 + i;
    auto& a = tables::Atom_Tables(k);
    auto& P = a.Value;
    const int m = symmetry::Count_Position_Multiplicity({P[1], P[2], P[3]}, ph.Space_Group);
    tables::Atom_Multiplicity[static_cast<std::size_t>(k)] = m;
    Normalised_Occupation[static_cast<std::size_t>(i)] =
        m > 0 ? P[5] * static_cast<float>(ph.Space_Group.Multiplicity) / static_cast<float>(m) : 0.0f;
    auto row = items(a, "", 1, 8, false);
    row.erase(row.begin());
    row.insert(row.begin(), a.Typ.view());
    row.insert(row.begin(), a.Label.view());
    row.emplace_back(a.Spc);
    row.emplace_back(m);
    Put(Out_Unit, a.Vek == 0 ? "(1X,A,1X,A,12X,8F10.5,2I5)" : "(1X,A,1X,A,12X,6F10.5,2F10.3,2I5)", row);
    Put(Out_Unit, "(17X,A,8F10.2)", items(a, "Codes: ", 1, 8, true));
    Put(Out_Unit, a.Vek == 0 ? "(17X,A,8F10.5)" : "(17X,A,F10.5,2F10.3,3F10.5,2F10.3)", items(a, " P9--> ", 9, 16, false));
    Put(Out_Unit, "(17X,A,7F10.2)", items(a, "Codes: ", 9, 15, true));
    if (a.Vek > 0) {
      if (convert) {
        if (pcr_rules::Is_Flag_One(a.Label.view()))
          for (int s : {7, 8, 15}) P[static_cast<std::size_t>(s)] = to_radians(P[static_cast<std::size_t>(s)]);
        if (a.Mag == 0 || a.Mag == 3) {
          P[10] = to_radians(P[10]);
          P[11] = to_radians(P[11]);
        } else if (a.Mag == 2) {
          P[10] = to_radians(P[10]);
        }
        any_converted = true;
      }
      angular_limits();
    }
  }
  if (any_converted) ph.Rigid_Angles_In_Radians = true;
}

}  // namespace qv::setup
