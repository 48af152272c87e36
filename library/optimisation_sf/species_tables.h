// Species scattering tables: the scattering data of every atom of an atom
// list for the radiation in use, from the chemical tables (four-Gaussian
// X-ray coefficients of the species, anomalous terms for a wavelength,
// atomic numbers for electrons, Fermi lengths for neutrons), with their
// listings; and the procedures the per-reflection tables share with them
// (the species lookup, the anomalous column of a wavelength, the anomalous
// terms of the atoms, the listings).
// Uses: the chemical tables, the text utilities, the edit-format layer, the
// atom records and this module's data.
//
// Listings go to `unit` only when it is given; their lines are fixed layouts
// written through the edit-format layer. A write that fails ends the listing
// and is not reported.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/optimisation_sf/strf_data.h"

namespace qv::optimisation_sf {

// The entry of the programs before their direct structure factors. Reads the
// radiation code (read_radiation_code; absent is "XRA"), clears the error
// flag, reallocates Atom_AFP and Atom_AFPP with one zero per atom and
// dispatches: X-rays to Set_Species_Xray_Coefficients with the wavelength,
// electrons to it with the electron switch and no wavelength, neutrons to
// Set_Fermi_Lengths; sets Strf_Tables_Ready when no error came, and
// Atom_Scattering_For to the radiation whose terms are in place (Unknown
// after a failure). Fails with
// Strf_Error_State:
//   "Unknown radiation code: <code>"  (nothing is built, the flag not set)
//   "Error on memory for AFP", "Error on memory for AFPP"
//   the messages of the two routines below.
void Set_Scattering_Tables(const atoms::Atom_Site_List_Type& atoms,
                           std::optional<std::string_view> radiation = std::nullopt,
                           std::optional<float> wavelength = std::nullopt, std::optional<int> unit = std::nullopt);

// Species of the atom list from the X-ray form-factor table (atoms whose
// species symbols agree in lower case in all four characters form one
// species, numbered in the order of their first atom), Atom_Species,
// Num_Species and Species_A, _B, _C, _Z; without the electron switch and
// with a wavelength that selects a column of the anomalous table, f' and f''
// of every atom whose element the table holds into Atom_AFP and Atom_AFPP
// (a wavelength 1000 angstrom or more from every tube line, or NaN, gives no
// anomalous terms). The X-ray or electron listing with a unit. Every atom is
// looked up before a failure is reported: "The Species <key> was not found",
// key the four lower-cased characters of the last atom that failed ("xx  ");
// the species arrays then keep their contents, Atom_Species is all 0 and
// nothing is written. Atom_AFP and Atom_AFPP are (re)made with one zero per
// atom when they do not have one entry per atom.
void Set_Species_Xray_Coefficients(const atoms::Atom_Site_List_Type& atoms,
                                   std::optional<float> wavelength = std::nullopt, bool electrons = false,
                                   std::optional<int> unit = std::nullopt);

// The Fermi length of every atom into Atom_AFP, by its chemical symbol in
// upper case (the key, four characters: "FE  "); the listing over the
// distinct keys with a unit. A length missing from the element table or
// below 1e-4 in magnitude stops at that atom with "The Fermi Length of
// Species <key> was not found" (the atoms before it keep their lengths,
// nothing is written). Atom_AFPP is set to zero: no anomalous term.
void Set_Fermi_Lengths(const atoms::Atom_Site_List_Type& atoms, std::optional<int> unit = std::nullopt);

// ---- Shared with the per-reflection tables --------------------------------------

// Holds a chemical table filled for the time of one routine: fills it, and
// frees it at the end unless it was present before (a program that filled
// it for itself keeps it).
class Chem_Table_Use {
 public:
  enum Table { Xray_FF, Anomalous, Elements };
  explicit Chem_Table_Use(Table t);
  ~Chem_Table_Use();
  Chem_Table_Use(const Chem_Table_Use&) = delete;
  Chem_Table_Use& operator=(const Chem_Table_Use&) = delete;

 private:
  Table table_;
  bool was_present_;
};

// The species of an atom list: per atom its record of the X-ray form-factor
// table (0 when none) and its species; per species its record and its first
// atom (1-based).
struct Species_Lookup {
  std::vector<int> record;      // per atom
  std::vector<int> species;     // per atom, 0 for an atom not found
  std::vector<int> species_record, first_atom;  // per species
  int last_missing = 0;         // the last atom not found, 0 when all were
  std::string missing_key;      // its key, four characters
};
// Needs the X-ray form-factor table present (Chem_Table_Use).
Species_Lookup look_up_species(const atoms::Atom_Site_List_Type& atoms);

// Column 1..5 (Cr, Fe, Cu, Mo, Ag) of the anomalous table nearest to lambda
// (angstrom), the earlier one on a tie; 0 when lambda is NaN or lies 1000
// angstrom or more from every line.
int anomalous_column(float lambda);

// f' and f'' of column `column` (1..5) for every atom whose chemical symbol,
// in lower case, names an element of the anomalous table; the others keep
// theirs. afp and afpp hold one entry per atom.
void set_anomalous_terms(const atoms::Atom_Site_List_Type& atoms, int column, std::vector<float>& afp,
                         std::vector<float>& afpp);

// The Fermi lengths of Set_Fermi_Lengths into afp (one entry per atom), with
// its failure and its listing; returns false on the failure.
bool fill_fermi_lengths(const atoms::Atom_Site_List_Type& atoms, std::vector<float>& afp, std::optional<int> unit);

// The X-ray listing in its three pieces (title; the notice of a missing
// lambda, `both` adding the line on the default wavelength; coefficients of
// the species found with f' and f'' of their first atoms) and the electron
// listing in two (title; coefficients with the atomic numbers).
void write_xray_title(int unit);
void write_missed_lambda(int unit, bool both);
void write_xray_species(int unit, const atoms::Atom_Site_List_Type& atoms, const Species_Lookup& found,
                        const std::vector<float>& afp, const std::vector<float>& afpp);
void write_electron_title(int unit);
void write_electron_species(int unit, const atoms::Atom_Site_List_Type& atoms, const Species_Lookup& found);

}  // namespace qv::optimisation_sf
