// The listing of a reflection list with its calculated structure factors.
// Uses: the edit-format layer and the reflection records.
#pragma once
#include <optional>
#include <string_view>

#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// Writes to `unit` (open, formatted) the title of the radiation (the first
// three characters of the code: "NUC" or "nuc" neutrons, "ELE" or "ele"
// electrons, anything else X-rays, each after two empty lines; without a
// code the X-ray title alone), the 123-character column header and one row
// per reflection in list order: h, k, l (I4), Mult (I5), s, d = 0.5 / s,
// |F|, phase, A, B (F14.5), |F|^2 (F14.3) and the running number (I8). A
// reflection with s = 0 shows asterisks in the d field, as a value too wide
// for it. Returns the I/O status of the first write that failed (Io_Ok).
int List_Reflections_Strf(int unit, const reflections::Hkl_Reflection_List_Type& reflections,
                          std::optional<std::string_view> radiation = std::nullopt);

}  // namespace qv::optimisation_sf
