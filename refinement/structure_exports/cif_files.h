// The CIF files of the refined result and the VESTA scenes that import
// them: the structure CIF of every phase for one pattern, the powder-profile
// CIF of a pattern, the magnetic CIF of a phase described by a magnetic
// space group, and the VESTA file of the job or of one such phase.
// Uses: the run tables (job, patterns, phases, atoms, scattering species,
// modes, magnetic groups and moments, statistics, cell volumes), the run
// arrays, the set-up's phase state, the text utilities, the cell
// conversions, the edit-format layer and the run's stop box.
//
// Every record goes through the edit-format layer with format (A). A CIF
// file that cannot be opened or written stops the run with a message naming
// the file and the failure; a VESTA file that cannot be created gives one
// message naming it, and the run goes on. Each file replaces an output of an
// earlier run. A pattern number of 0 reads the values of pattern 1.
#pragma once
#include <string>

namespace qv::structure_exports {

// The settings of the CIF templates: the web address of the CIF core
// dictionary (global-block comment) and the contact record's text after its
// "#" and eleven blanks.
struct Cif_Settings_Type {
  std::string Dictionary_Address = "https://www.iucr.org/resources/cif/dictionaries";
  std::string Contact = "(Quorvane maintainers, see the README of the distribution)";
};
inline Cif_Settings_Type Cif_Settings;

// The structure CIF of the nph phases for pattern n: a global block, one
// block per phase, the character-set trailer. With nph 0 the global block
// and the trailer only.
void Write_Structure_CIF(int nph, int pattern, const std::string& name);

// The profile CIF of pattern p: points, then reflections. The file is
// closed at the end of every call; a second call in the same run for a name
// written before appends to it (Reset_Profile_CIF_Names forgets them, as a
// new run does).
void Write_Profile_CIF(const std::string& name, int pattern);
void Reset_Profile_CIF_Names();

// The magnetic CIF of phase k (its group in tables::Phase_Magnetic_Groups;
// a phase without one is refused with a message naming the file), with the
// cell of the pattern given.
void Write_Phase_MCIF(const std::string& name, int k, int pattern);

// The VESTA file of phase k ("p": the mark present) and of the job, each
// importing the structure file that the final output writes right after it.
void Write_Vesta_Scene(const std::string& mode, int k);
void Write_Vesta_Scene_All();
// The structure-file name the VESTA file of phase k (0: of the job) imports:
// the name of the CIF or magnetic CIF that the final output writes after it.
std::string Vesta_Structure_Name(int k);

}  // namespace qv::structure_exports
