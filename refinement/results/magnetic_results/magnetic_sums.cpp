/*
 * Prints the closing lines of a magnetic phase: the totals of its moment restraints, then the
 * magnetization per unit cell with its modulus. Write_Magnetic_Sums copies the group's rotations
 * into zero-based matrices and hands them to Cell_Magnetization, which averages the entries of the
 * moment table over them. Entries 1 to n of that table must therefore be filled before the call.
 */
#include "refinement/results/magnetic_results/magnetic_sums.h"

#include <cmath>
#include <cstddef>

#include "platform/runtime/edit_format.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/results/listing_lines.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"

namespace qv::magnetic_results {
namespace {
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

// SM is rebuilt as count times Chi2 times the mean weighted term: 4 restraints, a Chi2 of 2 and a
// mean of 1.5 give 12, and with a Wss_Total of 48 the printed ratio is 0.25. A zero Wss_Total
// prints a ratio of 0 instead of dividing by it.
void restraint_block(int unit, const tables::Restraint_Summary& s) {
  const auto& J = tables::Job_Controls;
  const float sm = static_cast<float>(s.Count) * J.Chi2_Current * s.Mean_Weighted;
  const float ratio = J.Wss_Total != 0.0f ? sm / J.Wss_Total : 0.0f;
  results::Write_Items(unit, "(/,A,/,A,I2,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                       {" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", s.Count, " =", s.Mean_Weighted,
                        " SM/S2 =", ratio, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
                        "    S2=     Sum{w(yobs-ycal)**2} =", J.Wss_Total});
  results::Write_Items(unit, "(A,I2,A,F10.4)", {"   Rms=Sqrt{Sum[Mobs-Mcal]**2/", s.Count, "}=", s.Rms});
}

}  // namespace

Magnetization Cell_Magnetization(int p, int n, int multip, const std::vector<Mat3>& rot) {
  Magnetization out;
  // Without operators the result stays zero, and the division by multip further down never meets a
  // zero.
  if (multip < 1) return out;
  Vec3 total{}, var{};
  for (int t = 1; t <= n; ++t) {
    const auto& e = tables::Magnetic_Moment_Table(p, t);
    for (int o = 0; o < multip && o < static_cast<int>(rot.size()); ++o) {
      const auto& R = rot[static_cast<std::size_t>(o)];
      for (int i = 0; i < 3; ++i) {
        float m = 0.0f, s = 0.0f;
        for (int j = 0; j < 3; ++j) {
          m += R[i][j] * e.Moment[j];
          s += R[i][j] * e.Sigma[j];
        }
        // An atom with occupancy 0.5 and moment (1, 0, 3) under the identity and a twofold
        // rotation about c sums to (0, 0, 3); dividing by the two operators leaves (0, 0, 1.5).
        total[i] += e.Occupancy * m;
        const float q = e.Occupancy * s;
        // Squares are added per atom and operator, so the deviations accumulate even where the
        // moments cancel.
        var[i] += q * q;
      }
    }
  }
  const float f = static_cast<float>(multip);
  for (int i = 0; i < 3; ++i) {
    out.M[i] = total[i] / f;
    out.sigma[i] = std::sqrt(var[i]) / f;
  }
  return out;
}

void Write_Magnetic_Sums(int p, int n, const Moment_Cell& cell, bool main_switch, bool summary_switch) {
  const auto& ph = tables::Phase_Tables(p);
  if (ph.Mom != 0) {
    const auto& s = tables::Restraint_Summaries[static_cast<std::size_t>(p)].Moment;
    if (main_switch) restraint_block(Out, s);
    if (summary_switch) restraint_block(Sum, s);
  }
  const auto& group = reflection_lists::Phase_Magnetic_Group[static_cast<std::size_t>(p)];
  // The magnetization depends on the summary switch alone and then goes to both units; main_switch
  // governs just the restraint block on the listing.
  if (!group.has_value() || !summary_switch) return;
  const int multip = group->Multiplicity;
  if (multip < 1) {
    // A group without operators: no magnetization can be formed.
    for (int unit : {Out, Sum})
      results::Write_Items(unit, "(/,A)", {" => Magnetization per unit cell not computed: the magnetic group of the phase has no operators"});
    return;
  }
  std::vector<Mat3> rot(static_cast<std::size_t>(multip));
  for (int o = 0; o < multip && o < static_cast<int>(group->Magnetic_Operators.size()); ++o) {
    const auto& R = group->Magnetic_Operators[static_cast<std::size_t>(o)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rot[static_cast<std::size_t>(o)][i][j] = static_cast<float>(R(i + 1, j + 1));
  }
  const Magnetization mg = Cell_Magnetization(p, n, multip, rot);
  // The components lie along cell axes that need not be at right angles, so the modulus is taken
  // after conversion to Cartesian axes.
  const float mod = Length(Cartesian_Of_Components(mg.M, cell));
  const float smod = Length(Cartesian_Of_Components(mg.sigma, cell));
  for (int unit : {Out, Sum})
    results::Write_Items(unit, "(/,A)",
                         {"                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)"});
  for (int unit : {Out, Sum})
    results::Write_Items(unit, "(A,3(F8.3,\"(\",F6.3,\")\",1X))",
                         {" => Vector Magnetization per unit cell:", mg.M[0], mg.sigma[0], mg.M[1], mg.sigma[1], mg.M[2],
                          mg.sigma[2]});
  for (int unit : {Out, Sum})
    results::Write_Items(unit, "(A,F8.3,A,F6.3,A)", {" => Module of Magnetization per unit cell:", mod, "(", smod, ")"});
}

}  // namespace qv::magnetic_results
