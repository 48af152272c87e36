// Conversions of a space group from the setting of the International Tables
// to the settings of four other tabulations (option [8] of the space-group
// menu): Miller & Love, Kovalev, Zak and Bradley & Cracknell.
// Uses: the calculator's console layer, Set_SpaceGroup,
// Select_Setting_Option and Print_SpaceGroup_Info.
#pragma once

namespace qv::crystal_calculator {

// The group, then for "ML", "KO", "ZA" and "BC" in turn, each from a fresh
// copy of the group: the applied transformation, its inverse and the short
// listing, each followed by a pause. A conversion that fails shows its
// message in place of the texts and the listing. Writes nothing to the log.
void Convert_Group_Settings();

}  // namespace qv::crystal_calculator
