/*
 * Prints the reflections one row each under a title chosen by the radiation code, from values
 * already present in the records, none of which it changes. All output goes through one record
 * writer, whose status is the result.
 */
#include "library/optimisation_sf/strf_listing.h"

#include <string>

#include "library/optimisation_sf/strf_data.h"
#include "platform/runtime/edit_format.h"

namespace qv::optimisation_sf {

int List_Reflections_Strf(int unit, const reflections::Hkl_Reflection_List_Type& reflections,
                          std::optional<std::string_view> radiation) {
  runtime::Record_Writer w{unit};
  // Cut or padded to exactly three characters, so "NUCLEAR" matches as NUC, while "N" becomes N
  // with two blanks and falls to the X-ray title, as does "Nuc".
  std::string code = radiation ? std::string(radiation->substr(0, 3)) : std::string();
  code.resize(3, ' ');
  if (radiation) {
    w.line("");
    w.line("");
  }
  if (radiation && (code == "NUC" || code == "nuc")) {
    w.line("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    w.line("    " + std::string(51, '='));
  } else if (radiation && (code == "ELE" || code == "ele")) {
    w.line("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
    w.line("    " + std::string(52, '='));
  } else {
    w.line("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    w.line("    " + std::string(49, '='));
  }
  w.line("");
  w.line("   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        F-Imag"
         "       |Fc|^2      Num");
  w.line("");
  const int n = reflection_count(reflections);
  for (int i = 1; i <= n; ++i) {
    const reflections::Hkl_Reflection_Type& r = reflections.Ref[static_cast<std::size_t>(i - 1)];
    // 0.5 / 0 is no number a field can hold: asterisks, as for a value too wide.
    const std::string d = r.S == 0.0f ? std::string(14, '*') : runtime::Format_Text("(f14.5)", {0.5f / r.S});
    // The d field arrives as ready text of 14 characters, which keeps the columns aligned; s =
    // 0.25 shows 2.00000 there.
    w.formatted("(3i4,i5,f14.5,a,4f14.5,f14.3,i8)",
                {r.H[0], r.H[1], r.H[2], r.Mult, r.S, d, r.Fc, r.Phase, r.F_Real, r.F_Imag, r.Fc * r.Fc, i});
  }
  return w.status;
}

}  // namespace qv::optimisation_sf
