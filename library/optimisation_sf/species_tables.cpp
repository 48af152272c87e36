/*
 * Fills the module's shared scattering tables, per atom and per species, for X-rays, electrons or
 * neutrons. Set_Scattering_Tables checks the radiation code, gives the two per-atom arrays fresh
 * zeros and hands over to Set_Species_Xray_Coefficients or Set_Fermi_Lengths, which can also be
 * called alone. Both set Atom_Scattering_For to Unknown at the start and name a radiation only
 * when their lookups succeed, while errors go to Strf_Error_State. Rows of the chemical tables may
 * be read only while a Chem_Table_Use object or an earlier load keeps the table allocated.
 */
#include "library/optimisation_sf/species_tables.h"

#include <cmath>
#include <new>
#include <string>

#include "library/structure/chem_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::optimisation_sf {
namespace {

using atoms::Atom_Site_List_Type;

// The species key of an atom: its four characters with A-Z in lower case.
std::string species_key(const atoms::Atom_Site_Type& a) { return text::Lower_Case(a.Species.view()); }

// The Fermi-length key: the chemical symbol in upper case, four characters.
std::string fermi_key(const atoms::Atom_Site_Type& a) {
  std::string key = text::Upper_Case(a.Chem_Symbol.view());
  // The fixed width keeps keys comparable and gives the error message the same form for one- and
  // two-letter symbols.
  key.resize(4, ' ');
  return key;
}

// (Re)makes v with n zeros unless it holds n entries already.
void ensure_size(std::vector<float>& v, int n) {
  // An array that already has the right length keeps its old values, so a caller that needs zeros
  // must clear it first, as Set_Scattering_Tables does with fresh_zeros.
  if (v.size() != static_cast<std::size_t>(n)) v.assign(static_cast<std::size_t>(n), 0.0f);
}

// Frees a table and allocates it anew with n zeros; false when refused.
bool fresh_zeros(std::vector<float>& v, int n) {
  // Swapping with an empty vector releases the old storage before the new is requested, so the two
  // never exist together. After a refusal v is empty.
  std::vector<float>().swap(v);
  try {
    v.assign(static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Copies the coefficients of the distinct species out of the X-ray table, so that the module's
// arrays stay valid after the table is freed. The table must be loaded when this is called.
void fill_species_arrays(const Species_Lookup& found) {
  const auto n = found.species_record.size();
  Num_Species = static_cast<int>(n);
  Species_A.assign(n, {});
  Species_B.assign(n, {});
  Species_C.assign(n, 0.0f);
  Species_Z.assign(n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    // Record numbers here come from successful lookups, where 0 means no entry and is never
    // stored, so the row exists.
    const chem_tables::Xray_FF_Coeff_Type& rec = *chem_tables::Xray_FF_Table.row(found.species_record[k]);
    Species_A[k] = rec.A;
    Species_B[k] = rec.B;
    Species_C[k] = rec.C;
    Species_Z[k] = static_cast<float>(rec.Z);
  }
}

void write_number_of_species(runtime::Record_Writer& w, int n) {
  w.formatted("(a,i3)", {"   Number of chemically different species: ", n});
}

}  // namespace

// ---- Shared procedures ------------------------------------------------------------

Chem_Table_Use::Chem_Table_Use(Table t) : table_(t) {
  // Whether the table exists is noted before the load; asked afterwards, it would look present in
  // every case and the destructor would never free it.
  switch (t) {
    case Xray_FF:
      was_present_ = chem_tables::Xray_FF_Table.allocated();
      chem_tables::Set_Xray_FF_Table();
      break;
    case Anomalous:
      was_present_ = chem_tables::Anomalous_Table.allocated();
      chem_tables::Set_Anomalous_Table();
      break;
    case Elements:
      was_present_ = chem_tables::Element_Table.allocated();
      chem_tables::Set_Element_Table();
      break;
  }
}

Chem_Table_Use::~Chem_Table_Use() {
  // Only the object that caused the load frees the table. With nested uses the inner one finds the
  // table present and leaves it for the outer one.
  if (was_present_) return;
  switch (table_) {
    case Xray_FF:
      chem_tables::Free_Xray_FF_Table();
      break;
    case Anomalous:
      chem_tables::Free_Anomalous_Table();
      break;
    case Elements:
      chem_tables::Free_Element_Table();
      break;
  }
}

// Numbers the distinct X-ray records in order of first appearance. Atoms with records 40, 12, 40
// give species_record 40, 12, first_atom 1, 2 and species 1, 2, 1. All these numbers count from 1,
// and the X-ray table must already be loaded.
Species_Lookup look_up_species(const Atom_Site_List_Type& atoms) {
  const int n_at = atoms::atom_count(atoms);
  Species_Lookup out;
  out.record.assign(static_cast<std::size_t>(n_at), 0);
  out.species.assign(static_cast<std::size_t>(n_at), 0);
  for (int i = 1; i <= n_at; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i - 1)];
    const int rec = chem_tables::find_xray_ff_entry(a.Species.view());
    out.record[static_cast<std::size_t>(i - 1)] = rec;
    if (rec == 0) {
      // A missing atom keeps record and species 0 and the search goes on, so a listing can still
      // show the species found. Each further miss overwrites this pair, leaving the last one for
      // the message.
      out.last_missing = i;
      out.missing_key = species_key(a);
      continue;
    }
    int k = 0;
    // No early exit is needed: a record is added only when absent, so at most one position can
    // match.
    for (std::size_t s = 0; s < out.species_record.size(); ++s)
      if (out.species_record[s] == rec) k = static_cast<int>(s) + 1;
    if (k == 0) {
      out.species_record.push_back(rec);
      out.first_atom.push_back(i);
      k = static_cast<int>(out.species_record.size());
    }
    out.species[static_cast<std::size_t>(i - 1)] = k;
  }
  return out;
}

int anomalous_column(float lambda) {
  // NaN is the one value unequal to itself; it is turned away before the search for the nearest
  // column.
  if (!(lambda == lambda)) return 0;
  const int col = chem_tables::anomalous_column_nearest(lambda);
  const float d = std::fabs(lambda - chem_tables::Xray_Target_Table.row(col)->Kalpha1);
  // The limit is very wide, so it does not demand a close match: a wavelength of 3 still takes the
  // nearest column, while 5000 gives 0, meaning no correction.
  return d < 1000.0f ? col : 0;
}

void set_anomalous_terms(const Atom_Site_List_Type& atoms, int column, std::vector<float>& afp,
                         std::vector<float>& afpp) {
  // Column 0, the answer of anomalous_column for a rejected wavelength, makes the call do nothing,
  // so callers can pass it on untested.
  if (column < 1 || column > 5) return;
  const Chem_Table_Use table(Chem_Table_Use::Anomalous);
  const int n_at = atoms::atom_count(atoms);
  const auto j = static_cast<std::size_t>(column - 1);
  for (int i = 0; i < n_at && static_cast<std::size_t>(i) < afp.size() && static_cast<std::size_t>(i) < afpp.size();
       ++i) {
    const int e = chem_tables::find_anomalous_entry(atoms.Atoms[static_cast<std::size_t>(i)].Chem_Symbol.view());
    // Both arrays keep what they held for an atom without an entry; the terms are assigned, not
    // added, so a repeated call gives the same result.
    if (e == 0) continue;
    const chem_tables::Anomalous_Disp_Type& rec = *chem_tables::Anomalous_Table.row(e);
    afp[static_cast<std::size_t>(i)] = rec.F_Prime[j];
    afpp[static_cast<std::size_t>(i)] = rec.F_Double_Prime[j];
  }
}

// Writes lengths as it goes, so after a failure the atoms before the bad one already hold theirs.
// The caller has to check the result before it marks the array as usable.
bool fill_fermi_lengths(const Atom_Site_List_Type& atoms, std::vector<float>& afp, std::optional<int> unit) {
  Strf_Error_State.flag = false;
  const Chem_Table_Use table(Chem_Table_Use::Elements);
  const int n_at = atoms::atom_count(atoms);
  ensure_size(afp, n_at);
  std::vector<std::string> keys;
  std::vector<float> lengths;
  for (int i = 0; i < n_at; ++i) {
    const std::string key = fermi_key(atoms.Atoms[static_cast<std::size_t>(i)]);
    const float b = chem_tables::Find_Scattering_Length(key);
    // The negated form also rejects NaN, and taking the magnitude lets negative lengths through.
    if (!(std::fabs(b) >= 1.0e-4f)) {
      lib::Set_Error(Strf_Error_State, "The Fermi Length of Species " + key + " was not found");
      return false;
    }
    afp[static_cast<std::size_t>(i)] = b;
    // The distinct keys are gathered for the listing alone; the array is filled per atom whether
    // or not the key is known.
    bool known = false;
    for (const auto& k : keys) known = known || k == key;
    if (!known) {
      keys.push_back(key);
      lengths.push_back(b);
    }
  }
  if (unit) {
    runtime::Record_Writer w{*unit};
    w.line("");
    w.line("  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    w.line("  " + std::string(51, '='));
    w.line("");
    w.line("  FERMI LENGTHS ");
    write_number_of_species(w, static_cast<int>(keys.size()));
    w.line("");
    w.line("   Atom     Fermi Length [10^(-12) cm]");
    for (std::size_t k = 0; k < keys.size(); ++k) w.formatted("(a,f15.6)", {"     " + keys[k], lengths[k]});
    w.line("");
    w.line("");
    w.line("");
  }
  return true;
}

// Kept apart from the species part because the note on a missing wavelength is printed between the
// two.
void write_xray_title(int unit) {
  runtime::Record_Writer w{unit};
  w.line("");
  w.line("  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  w.line("  " + std::string(51, '='));
  w.line("");
}

// The second line is meant for a call without any wavelength; a wavelength that selected no column
// gets the first line only.
void write_missed_lambda(int unit, bool both) {
  runtime::Record_Writer w{unit};
  w.line("  Missed lambda, anomalous dipersion corrections not applied   ");
  if (both) w.line("  The default wavelength is that of Cu-Kalpha1 spectral line  ");
}

// Prints one row per distinct record, read from the X-ray table, which must still be loaded.
void write_xray_species(int unit, const Atom_Site_List_Type& atoms, const Species_Lookup& found,
                        const std::vector<float>& afp, const std::vector<float>& afpp) {
  runtime::Record_Writer w{unit};
  w.line("");
  w.line("   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  w.line("");
  write_number_of_species(w, static_cast<int>(found.species_record.size()));
  w.line("");
  w.line("   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp");
  for (std::size_t k = 0; k < found.species_record.size(); ++k) {
    const chem_tables::Xray_FF_Coeff_Type& r = *chem_tables::Xray_FF_Table.row(found.species_record[k]);
    // The anomalous terms are stored per atom, so a row shows those of the first atom with this
    // record. An array too short for that atom prints as 0.
    const auto i = static_cast<std::size_t>(found.first_atom[k] - 1);
    const float fp = i < afp.size() ? afp[i] : 0.0f, fpp = i < afpp.size() ? afpp[i] : 0.0f;
    w.formatted("(a,11f9.5)", {"     " + atoms.Atoms[i].Chem_Symbol.str(), r.A[0], r.B[0], r.A[1], r.B[1], r.A[2],
                               r.B[2], r.A[3], r.B[3], r.C, fp, fpp});
  }
  w.line("");
  w.line("");
  w.line("");
}

void write_electron_title(int unit) {
  runtime::Record_Writer w{unit};
  w.line("");
  w.line("  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  w.line("  " + std::string(78, '='));
  w.line("");
}

// Prints the atomic number where the X-ray listing has the anomalous terms, which the electron
// set-up does not look up.
void write_electron_species(int unit, const Atom_Site_List_Type& atoms, const Species_Lookup& found) {
  runtime::Record_Writer w{unit};
  w.line("");
  w.line("   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  w.line("");
  write_number_of_species(w, static_cast<int>(found.species_record.size()));
  w.line("");
  w.line("   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  for (std::size_t k = 0; k < found.species_record.size(); ++k) {
    const chem_tables::Xray_FF_Coeff_Type& r = *chem_tables::Xray_FF_Table.row(found.species_record[k]);
    const auto i = static_cast<std::size_t>(found.first_atom[k] - 1);
    w.formatted("(a,9f9.5,i7)", {"     " + atoms.Atoms[i].Chem_Symbol.str(), r.A[0], r.B[0], r.A[1], r.B[1], r.A[2],
                                 r.B[2], r.A[3], r.B[3], r.C, r.Z});
  }
  w.line("");
  w.line("");
  w.line("");
}

// ---- The routines of the programs --------------------------------------------------

void Set_Species_Xray_Coefficients(const Atom_Site_List_Type& atoms, std::optional<float> wavelength,
                                   bool electrons, std::optional<int> unit) {
  Strf_Error_State.flag = false;
  // Withdrawn first, so a failed lookup cannot leave tables marked for an earlier radiation.
  Atom_Scattering_For = Radiation::Unknown;
  // Has to live until the function returns: the lookup, the copying of coefficients and the
  // listings all read the X-ray table.
  const Chem_Table_Use table(Chem_Table_Use::Xray_FF);
  const int n_at = atoms::atom_count(atoms);
  // Zeros of the right length stay in place if the lookup fails, so no index of an earlier atom
  // list remains.
  Atom_Species.assign(static_cast<std::size_t>(n_at), 0);
  const Species_Lookup found = look_up_species(atoms);
  if (found.last_missing != 0) {
    lib::Set_Error(Strf_Error_State, "The Species " + found.missing_key + " was not found");
    return;
  }
  Atom_Species = found.species;
  fill_species_arrays(found);
  ensure_size(Atom_AFP, n_at);
  ensure_size(Atom_AFPP, n_at);
  Atom_Scattering_For = electrons ? Radiation::Electrons : Radiation::Xrays;
  // Electrons force column 0 even when a wavelength is given, so they never pick up anomalous
  // terms.
  const int column = wavelength && !electrons ? anomalous_column(*wavelength) : 0;
  if (!unit) {
    set_anomalous_terms(atoms, column, Atom_AFP, Atom_AFPP);
    return;
  }
  if (electrons) {
    write_electron_title(*unit);
    write_electron_species(*unit, atoms, found);
    return;
  }
  write_xray_title(*unit);
  // Column 0 has two causes, no wavelength or one that was rejected, and the flag passed below
  // tells the note which it was.
  if (column > 0)
    set_anomalous_terms(atoms, column, Atom_AFP, Atom_AFPP);
  else
    write_missed_lambda(*unit, !wavelength);
  write_xray_species(*unit, atoms, found, Atom_AFP, Atom_AFPP);
}

void Set_Fermi_Lengths(const Atom_Site_List_Type& atoms, std::optional<int> unit) {
  Atom_Scattering_For = Radiation::Unknown;
  // Nuclear scattering has no anomalous term: f'' of an X-ray set-up goes.
  const auto n = static_cast<std::size_t>(atoms::atom_count(atoms));
  // Cleared only when it fits this atom list; an array of another length is left alone.
  if (Atom_AFPP.size() == n) std::fill(Atom_AFPP.begin(), Atom_AFPP.end(), 0.0f);
  // The radiation is named only after every atom has received a length; otherwise it stays
  // Unknown.
  if (fill_fermi_lengths(atoms, Atom_AFP, unit)) Atom_Scattering_For = Radiation::Neutrons;
}

void Set_Scattering_Tables(const Atom_Site_List_Type& atoms, std::optional<std::string_view> radiation,
                           std::optional<float> wavelength, std::optional<int> unit) {
  Strf_Error_State.flag = false;
  Atom_Scattering_For = Radiation::Unknown;
  Radiation code;
  // Returns before the arrays are touched, so a rejected code leaves their values as they were.
  if (!accept_radiation_code(radiation, code)) return;
  const int n_at = atoms::atom_count(atoms);
  // Fresh arrays are needed because the routines below keep the contents of arrays that already
  // fit; without this, an atom lacking an anomalous entry would retain the terms of the previous
  // call.
  if (!fresh_zeros(Atom_AFP, n_at)) {
    lib::Set_Error(Strf_Error_State, "Error on memory for AFP");
    return;
  }
  if (!fresh_zeros(Atom_AFPP, n_at)) {
    lib::Set_Error(Strf_Error_State, "Error on memory for AFPP");
    return;
  }
  switch (code) {
    case Radiation::Xrays:
      Set_Species_Xray_Coefficients(atoms, wavelength, false, unit);
      break;
    case Radiation::Electrons:
      Set_Species_Xray_Coefficients(atoms, std::nullopt, true, unit);
      break;
    case Radiation::Neutrons:
      Set_Fermi_Lengths(atoms, unit);
      break;
    case Radiation::Unknown:
      break;
  }
  // The routines above return nothing and report through the error flag, which was cleared on
  // entry, so it tells here whether the set-up succeeded.
  if (!Strf_Error_State.flag) Strf_Tables_Ready = true;
}

}  // namespace qv::optimisation_sf
