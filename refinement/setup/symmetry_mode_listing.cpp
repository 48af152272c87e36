// The symmetry-mode tables of a |Jbt| 6 phase on the output listing, with
// the check that every vector names an atom of the phase; the bounds of the
// amplitudes for the phase listing of the set-up.
#include <algorithm>
#include <string>

#include "platform/runtime/fixed_text.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {

namespace {

void vector_table(int p, bool magnetic) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& m = tables::Mode_Tables(p);
  // The loop runs over vector rows, while the heading below prints the number of modes; the two
  // are separate counts, as each row carries its own mode number Nm.
  const int count = magnetic ? tables::Magnetic_Vector_Count(p) : tables::Vector_Count(p);
  Put(Out_Unit, "(/,A)", {magnetic ? " ==>  Basis Vectors of Magnetic Symmetry Modes for each atom "
                                   : " ==>  Polarisation Vectors of Symmetry Modes for each atom "});
  Put(Out_Unit, "(A,I4)", {magnetic ? "      Number of magnetic vector modes: " : "      Number of vector modes: ",
                           magnetic ? m.N_magnetic_vector_modes : m.N_vector_modes});
  Put(Out_Unit, "(/,A)", {magnetic ? " NumMode    Atom_Label    Mode_label              Mx        My        Mz       Coeff"
                                   : " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff"});
  // The atoms of all phases share one table. With 4 atoms in earlier phases and Nat 3, the labels
  // searched are those of atoms 5 to 7, so an equal label in another phase does not count as a
  // match.
  const int first = First_Atom_Offset(p);
  for (int i = 1; i <= count; ++i) {
    const auto& v = magnetic ? tables::Mode_Tables.Magnetic_Polarisation_Vectors(i, p)
                             : tables::Mode_Tables.Polarisation_Vectors(i, p);
    Put(Out_Unit, "(I8,2(8X,A),2X,3F10.6,F12.6)", {v.Nm, v.Atm.str(), v.Irrep.str(), v.V[0], v.V[1], v.V[2], v.Coeff});
    bool found = false;
    for (int k = first + 1; k <= first + ph.Nat && k <= tables::Max_Atoms && !found; ++k)
      found = tables::Atom_Tables(k).Label == v.Atm;
    // An unmatched label only warns: the vector is repeated on the listing, the message goes out
    // as well, and the loop goes on to the next vector.
    if (found) continue;
    Put(Out_Unit, "(/,A)", {magnetic ? "  W A R N I N G! The following basis vector contribution not applied "
                                     : "  W A R N I N G! The following polarisation vector contribution not applied "});
    Put(Out_Unit, "(I8,2(8X,A),2X,3F10.6)", {v.Nm, v.Atm.str(), v.Irrep.str(), v.V[0], v.V[1], v.V[2]});
    Put(Out_Unit, "(A)", {"  The atom label " + v.Atm.str() + " is not in the asymmetric unit! "});
    const runtime::Fixed_Text<80> line("  W A R N I N G! The atom label " + v.Atm.str() + " is not in the asymmetric unit! ");
    run_services::Write_Message(line.view());
  }
}

void amplitude_table(int p, bool magnetic) {
  const auto& m = tables::Mode_Tables(p);
  // Magnetic amplitudes follow the ordinary ones in the same arrays: with Mode_Count 5 and 2
  // magnetic amplitudes they are entries 6 and 7. A negative Mode_Count is taken as 0, so the
  // first entry read is never below 1.
  const int from = magnetic ? std::max(m.Mode_Count, 0) : 0;
  const int count = magnetic ? m.N_Magnetic_Amplitudes : m.Mode_Count;
  Put(Out_Unit, "(/,A)", {magnetic ? " ==>   Amplitudes of Magnetic Symmetry Modes  " : " ==>   Amplitudes of Symmetry Modes  "});
  Put(Out_Unit, "(A,I4)", {"       Number of independent modes: ", count});
  Put(Out_Unit, "(/,A)", {"   Amplitude_Name         Amplitude_value      Refinement_code     "});
  for (int j = from + 1; j <= from + count && j <= tables::Max_Mode_Amplitudes; ++j)
    Put(Out_Unit, "(6X,A,3X,F14.6,10X,F10.4)",
        {m.Mode_Amplitude_Names[static_cast<std::size_t>(j)].str(), tables::Mode_Amplitude(p, j),
         tables::Mode_Amplitude_Code(p, j)});
}

}  // namespace

void List_Symmetry_Modes(int p) {
  // The range test stands before the table look-ups because p indexes them directly.
  if (p < 1 || p > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(p);
  const auto& m = tables::Mode_Tables(p);
  vector_table(p, false);
  amplitude_table(p, false);
  // The sign of Jbt carries the magnetic part: -6 adds the magnetic vectors and amplitudes after
  // the ordinary ones, 6 lists the ordinary ones alone.
  if (ph.Jbt == -6) {
    vector_table(p, true);
    amplitude_table(p, true);
  }
  auto& limits = Mode_Limits[static_cast<std::size_t>(p)];
  // The values go in by position, so their order must match the fields of the Mode_Limits entry.
  // Unless Jbt is -6 the magnetic count is 0 and its flag false, whatever the mode tables hold, so
  // the magnetic maximum copied last is marked as not given. Negative counts are stored as 0.
  limits = {std::max(m.Mode_Count, 0), ph.Jbt == -6 ? std::max(m.N_Magnetic_Amplitudes, 0) : 0,
            m.max_amplitude_given, ph.Jbt == -6 && m.max_magnetic_amplitude_given, m.max_amplitude,
            m.max_magnetic_amplitude};
}

}  // namespace qv::setup
