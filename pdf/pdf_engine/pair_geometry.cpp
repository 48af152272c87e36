/*
 * Traces each cell atom back to its source atom by cutting the suffix from its label and comparing
 * labels, and stops the program when nothing matches.
 */
#include "pdf/pdf_engine/pair_geometry.h"

#include <string>

#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

std::vector<int> Cell_Atom_Parents(const atoms::Atom_Site_List_Type& asym, int nasym,
                                   const atoms::Atom_Site_List_Type& cellat, int ncell) {
  std::vector<int> parent(static_cast<std::size_t>(ncell), 0);
  for (int j = 1; j <= ncell; ++j) {
    const auto& lab = cellat.Atoms[static_cast<std::size_t>(j - 1)].Label;
    const int len = lab.trimmed_length();
    if (len > 11) {
      std::string name(lab.view().substr(0, static_cast<std::size_t>(len - 11)));
      // The remainder is cut or blank-padded to exactly 10 characters before the comparison.
      name.resize(10, ' ');
      for (int k = 1; k <= nasym; ++k)
        if (runtime::Text_Equal(asym.Atoms[static_cast<std::size_t>(k - 1)].Label.view(), name)) {
          parent[static_cast<std::size_t>(j - 1)] = k;
          // With duplicate labels the lowest position wins.
          break;
        }
    }
    // Zero covers both a label too short to hold a suffix and one without a match.
    if (parent[static_cast<std::size_t>(j - 1)] == 0)
      pdf_run_data::Stop_With_Message(" The cell atom " + std::string(lab.trimmed()) +
                                      " has no parent in the asymmetric unit");
  }
  return parent;
}

}  // namespace qv::pdf_engine
