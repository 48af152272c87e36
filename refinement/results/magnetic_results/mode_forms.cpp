#include "refinement/results/magnetic_results/mode_forms.h"

namespace qv::magnetic_results {

bool Magnetic_Mode_Switch(int) { return false; }

Linked_Positions Find_Linked_Positions(int) { return {}; }

void Take_Linked_Position(const Linked_Positions& linked, tables::Atom_Entry& a) {
  for (std::size_t i = 0; i < linked.label.size(); ++i) {
    if (linked.label[i] == a.Label) {
      for (std::size_t c = 0; c < 3; ++c) a.Value[c + 1] = linked.position[i][c];
      return;
    }
  }
}

int Mode_Moments(int, int, int, const Moment_Cell&, bool, bool) { return 0; }

}  // namespace qv::magnetic_results
