/*
 * Turns tabulated and user-given scattering data into one record per chemical element of a
 * structure. Read_Additional_Scattering stages keyword lines in a local vector and fills its
 * record after the last line has been read. Build_Species_Scattering goes through the atoms twice:
 * first to rewrite their symbols and collect the distinct elements, then, once the table lookups
 * have succeeded, to write species indices back into them. Values from an additional record are
 * laid over the result after that, because they are matched by the species symbols the second pass
 * sets. The chemical tables are held through scoped Chem_Table_Use objects, so everything needed
 * later is copied out of them.
 */
#include "library/optimisation_sf/species_record.h"

#include <cmath>
#include <string_view>

#include "library/optimisation_sf/species_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::optimisation_sf {
namespace {

constexpr std::size_t Line_Field = 132;  // the part of a line the reader looks at

// Cut or blank-filled to n characters.
std::string fitted(std::string_view s, std::size_t n) {
  // The cut comes first, so a long text loses its tail and a short one gains blanks; "Fe" with n =
  // 4 becomes "Fe" and two blanks.
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

// Strips blanks only; tabs and other white space stay in the text.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The values staged per entry before the record is made.
struct Staged {
  // The defaults matter: a line fills only the numbers of its own keyword, and the zeros left
  // elsewhere later mean "not given" to override_from.
  std::string symbol;  // four characters
  float br = 0, bi = 0, dfp = 0, dfpp = 0;
  std::array<float, 4> a{}, b{};
  float c = 0;
};

enum class Keyword { B, Delt, Xcoeff };

struct Keyword_Spec {
  Keyword kind;
  std::string_view word, failure;
};

// Words must be in upper case, since only the input line is converted before the comparison. They
// also start with different letters, so a line can match at most one of them; a new word that is a
// prefix of another would break this and yield two entries for one line.
constexpr Keyword_Spec Keywords[] = {
    {Keyword::B, "B_", "Error reading scattering length on line containing: "},
    {Keyword::Delt, "DELT_", "Error reading anomalous scattering terms on line containing: "},
    {Keyword::Xcoeff, "XCOEFF_", "Error reading X-ray scattering coefficients on line containing: "},
};

bool starts_with_upper(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  return text::Upper_Case(line.substr(0, word.size())) == word;
}

// The values of one keyword line after its first blank; false when they
// cannot be read.
bool read_values(Keyword kind, std::string_view values, Staged& e) {
  // Values go straight into the staged entry, which may be partly filled when the read fails; the
  // caller then drops it.
  int st = runtime::Io_Ok;
  switch (kind) {
    case Keyword::B:
      st = runtime::List_Read_Text(values, {e.br, e.bi});
      break;
    case Keyword::Delt:
      st = runtime::List_Read_Text(values, {e.dfp, e.dfpp});
      break;
    case Keyword::Xcoeff:
      // All four a come before the four b, unlike the listing below, which prints them in pairs a1
      // b1 a2 b2.
      st = runtime::List_Read_Text(values, {e.a[0], e.a[1], e.a[2], e.a[3], e.b[0], e.b[1], e.b[2], e.b[3], e.c});
      break;
  }
  return st == runtime::Io_Ok;
}

void write_species_count(runtime::Record_Writer& w, int n) {
  w.formatted("(a,i3)", {"   Number of chemically different species: ", n});
}

// Prints the record as it stands, so it has to run after the overrides. The loops follow the
// length of Symb and index the other arrays with it, which relies on Alloc_Species_Scattering
// having given them equal lengths.
void write_listing(int unit, const Species_Scattering_Type& sp, std::optional<float> wavelength) {
  runtime::Record_Writer w{unit};
  const std::string_view rule = "  ===================================================";
  w.line("");
  if (wavelength)
    w.formatted("(a,f10.6,a)", {"  WAVELENGTH: ", *wavelength, " Angstroms"});
  else
    w.line("  WAVELENGTH NOT PROVIDED! ");
  w.line("");
  w.line("  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  w.line(rule);
  w.line("");
  w.line("  FERMI LENGTHS ");
  write_species_count(w, sp.Num);
  w.line("");
  w.line("   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
  for (std::size_t k = 0; k < sp.Symb.size(); ++k)
    w.formatted("(5x,a6,2f10.6,20x,i8)", {sp.Symb[k].view(), sp.Br[k], sp.Bi[k], sp.Xcoef[k].Z});
  for (int i = 0; i < 3; ++i) w.line("");
  w.line("");
  w.line("  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  w.line(rule);
  w.line("");
  w.line("");
  w.line("   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  w.line("");
  write_species_count(w, sp.Num);
  w.line("");
  w.line(" Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4        c"
         "      Dfp     Dfpp");
  for (std::size_t k = 0; k < sp.Symb.size(); ++k) {
    const chem_tables::Xray_FF_Coeff_Type& x = sp.Xcoef[k];
    w.formatted("(2x,a6,8x,a4,8x,11f9.5)", {sp.Symb[k].view(), x.Symb.view(), x.A[0], x.B[0], x.A[1], x.B[1], x.A[2],
                                            x.B[2], x.A[3], x.B[3], x.C, sp.Dfp[k], sp.Dfpp[k]});
  }
  for (int i = 0; i < 3; ++i) w.line("");
}

// The element key of an atom: its chemical symbol in upper case, four characters.
std::string element_key(const atoms::Atom_Site_Type& a) { return fitted(text::Upper_Case(a.Chem_Symbol.view()), 4); }

// Goes through the additional entries in input order and changes every species with an equal
// symbol, so a later entry overwrites an earlier one value by value. A "B_" line followed by a
// "DELT_" line for the same symbol therefore adds up to both sets of values.
void override_from(Species_Scattering_Type& sp, const Species_Scattering_Type& add) {
  const int n_add = lib::cut_count(add.Num, add.Symb.size());
  const auto replace = [](float& to, float from) {
    // Zero stands for "not given", so an override cannot set a tabulated value to zero: an entry
    // with br = 0.95 and bi = 0 changes Br and leaves Bi alone.
    if (std::fabs(from) > 1.0e-5f) to = from;
  };
  for (int j = 0; j < n_add; ++j) {
    const auto e = static_cast<std::size_t>(j);
    for (std::size_t k = 0; k < sp.Symb.size(); ++k) {
      if (sp.Symb[k].view() != add.Symb[e].view()) continue;
      // Each array's length is tested separately, because the additional record comes from the
      // caller and its arrays need not be as long as its symbols.
      if (e < add.Br.size()) replace(sp.Br[k], add.Br[e]);
      if (e < add.Bi.size()) replace(sp.Bi[k], add.Bi[e]);
      if (e < add.Dfp.size()) replace(sp.Dfp[k], add.Dfp[e]);
      if (e < add.Dfpp.size()) replace(sp.Dfpp[k], add.Dfpp[e]);
      if (e < add.Xcoef.size()) {
        const chem_tables::Xray_FF_Coeff_Type& x = add.Xcoef[e];
        // The a values decide for the whole set: when they sum to about zero, b and c are ignored
        // too, even if c is not zero. Symb and Z of the species keep their values.
        if (std::fabs(x.A[0] + x.A[1] + x.A[2] + x.A[3]) > 1.0e-5f) {
          sp.Xcoef[k].A = x.A;
          sp.Xcoef[k].B = x.B;
          sp.Xcoef[k].C = x.C;
        }
      }
    }
  }
}

}  // namespace

void Alloc_Species_Scattering(int n, Species_Scattering_Type& record) {
  // Assigning an empty record first drops the old contents, so nothing of an earlier structure
  // survives.
  record = Species_Scattering_Type{};
  record.Num = n;
  // The count is raised to zero before the conversion; a negative n cast directly to size_t would
  // ask for an enormous array.
  const auto m = static_cast<std::size_t>(std::max(n, 0));
  record.Symb.assign(m, runtime::Fixed_Text<6>{});
  record.Br.assign(m, 0.0f);
  record.Bi.assign(m, 0.0f);
  record.Dfp.assign(m, 0.0f);
  record.Dfpp.assign(m, 0.0f);
  record.Xcoef.assign(m, chem_tables::Xray_FF_Coeff_Type{});
}

void Read_Additional_Scattering(const structure_files::File_Lines_Type& lines, Species_Scattering_Type& record,
                                bool& ok, std::string& message, int* failing_line) {
  record = Species_Scattering_Type{};
  ok = true;
  message.clear();
  if (failing_line) *failing_line = 0;
  std::vector<Staged> staged;
  const int n_lines = structure_files::usable_lines(lines);
  // Puts all outputs into their failure state together, so a caller never sees entries from the
  // lines before the bad one.
  const auto fail = [&](std::string text, int line) {
    ok = false;
    message = std::move(text);
    record = Species_Scattering_Type{};
    if (failing_line) *failing_line = line;
  };
  for (int i = 1; i <= n_lines; ++i) {
    std::string_view raw = lines.Lines[static_cast<std::size_t>(i - 1)].view();
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    // The text is exactly 132 characters long from here on. A short line gets trailing blanks, so
    // the search below finds a blank even when nothing follows the symbol, and the missing values
    // are then reported by the reader.
    const std::string L = fitted(raw, Line_Field);
    const std::size_t blank = L.find(' ');  // 0-based; npos: no field of values
    for (const Keyword_Spec& kw : Keywords) {
      if (!starts_with_upper(L, kw.word)) continue;
      // Tested before the values are parsed, so a 21st entry is reported as over the limit even if
      // its numbers are unreadable.
      if (static_cast<int>(staged.size()) == Max_Additional_Scattering) {
        fail(runtime::Format_Text("(a,i3,a)", {"The number of additional scattering factors is limited to ",
                                               Max_Additional_Scattering, " !!!"}),
             i);
        return;
      }
      Staged e;
      if (blank == std::string::npos || blank < kw.word.size()) {
        // No blank after the keyword within the field: no values to read.
        fail(std::string(kw.failure) + trimmed(L), i);
        return;
      }
      // For "B_Fe 0.95 0" the blank is at 4 and the keyword is 2 long, so two characters from
      // position 2 give "Fe", filled to four.
      e.symbol = fitted(std::string_view(L).substr(kw.word.size(), blank - kw.word.size()), 4);
      if (!read_values(kw.kind, std::string_view(L).substr(blank), e)) {
        fail(std::string(kw.failure) + trimmed(L), i);
        return;
      }
      staged.push_back(std::move(e));
    }
  }
  // The record was reset on entry and is already the right answer for a text without matching
  // lines.
  if (staged.empty()) return;
  Alloc_Species_Scattering(static_cast<int>(staged.size()), record);
  for (std::size_t e = 0; e < staged.size(); ++e) {
    const Staged& s = staged[e];
    record.Symb[e] = s.symbol;
    record.Br[e] = s.br;
    record.Bi[e] = s.bi;
    record.Dfp[e] = s.dfp;
    record.Dfpp[e] = s.dfpp;
    record.Xcoef[e].Symb = s.symbol;
    record.Xcoef[e].A = s.a;
    record.Xcoef[e].B = s.b;
    record.Xcoef[e].C = s.c;
  }
}

void Build_Species_Scattering(atoms::Atom_Site_List_Type& atoms, Species_Scattering_Type& species, bool& ok,
                              std::string& message, std::optional<float> wavelength, std::optional<int> unit,
                              const Species_Scattering_Type* additional) {
  species = Species_Scattering_Type{};
  // The message is written on failure only; its text has no meaning while ok is true.
  ok = true;
  const int n_at = atoms::atom_count(atoms);
  std::vector<std::string> keys, symbols;
  std::vector<float> lengths;
  {
    // The block ends the use of the element table before the other tables are loaded.
    const Chem_Table_Use elements(Chem_Table_Use::Elements);
    for (int i = 0; i < n_at; ++i) {
      atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
      // Taken before Extract_Chem_Symbol rewrites the atom, so both the length lookup and the
      // error message use the symbol as it was given.
      const std::string key = element_key(a);
      chem_tables::Extract_Chem_Symbol(key, a.Chem_Symbol, a.Z);
      const float b = chem_tables::Find_Scattering_Length(key);
      // Written as a negated comparison so that a NaN fails too. The magnitude is tested, since
      // scattering lengths can be negative.
      if (!(std::fabs(b) >= 1.0e-4f)) {
        ok = false;
        message = "The Fermi Length of Species " + key + " was not found";
        return;
      }
      // Species are told apart by the rewritten symbol, the one the atoms
      // are matched by below ("O-" and "O" are one element).
      const std::string element = element_key(a);
      bool known = false;
      for (const std::string& k : keys) known = known || k == element;
      if (!known) {
        // The three vectors grow together, and position k in each belongs to species k + 1. Atoms
        // Fe, O, Fe give the keys FE and O, hence two species.
        keys.push_back(element);
        lengths.push_back(b);
        symbols.push_back(std::string(a.Species.view()));
      }
    }
  }
  const int n = static_cast<int>(keys.size());
  Alloc_Species_Scattering(n, species);
  for (int k = 0; k < n; ++k) species.Br[static_cast<std::size_t>(k)] = lengths[static_cast<std::size_t>(k)];

  if (wavelength) {
    const int column = anomalous_column(*wavelength);
    if (column > 0) {
      const Chem_Table_Use anomalous(Chem_Table_Use::Anomalous);
      for (int k = 0; k < n; ++k) {
        const auto sk = static_cast<std::size_t>(k);
        const int e = chem_tables::find_anomalous_entry(text::Lower_Case(keys[sk]));
        // An element without an entry keeps the zeros from the allocation and is not an error.
        if (e == 0) continue;
        const chem_tables::Anomalous_Disp_Type& rec = *chem_tables::Anomalous_Table.row(e);
        species.Dfp[sk] = rec.F_Prime[static_cast<std::size_t>(column - 1)];
        species.Dfpp[sk] = rec.F_Double_Prime[static_cast<std::size_t>(column - 1)];
      }
    }
  }

  {
    const Chem_Table_Use xray(Chem_Table_Use::Xray_FF);
    for (int k = 0; k < n; ++k) {
      const auto sk = static_cast<std::size_t>(k);
      // The charge decides: "O-2" has a sign and is looked up as "o-2", while "Fe3" has none and
      // three characters, so it falls back to the element key "fe". "Fe" is short enough to be
      // used directly.
      std::string key = text::Lower_Case(symbols[sk]);
      if (key.find_first_of("+-") == std::string::npos && runtime::Trimmed_Length(key) > 2)
        key = text::Lower_Case(keys[sk]);
      const int e = chem_tables::find_xray_ff_entry(key);
      if (e == 0) {
        ok = false;
        message = "Error: X-ray scattering form factor coefficients not found for " + fitted(key, 4);
        return;
      }
      // Copied by value, because the table may be freed when the block ends. It also replaces the
      // whole entry, so Z must be set after this and not before.
      species.Xcoef[sk] = *chem_tables::Xray_FF_Table.row(e);
    }
  }

  // No index is written until the lookups for all species have succeeded. Each atom overwrites Z
  // and Symb of its species, which is why the element's last atom decides them.
  for (int i = 0; i < n_at; ++i) {
    atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::string key = element_key(a);
    for (int k = 0; k < n; ++k) {
      const auto sk = static_cast<std::size_t>(k);
      if (keys[sk] != key) continue;
      a.Index[0] = k + 1;
      species.Xcoef[sk].Z = a.Z;
      species.Symb[sk] = fitted(a.Species.view(), 6);
      break;
    }
  }

  // Has to follow the loop above, which sets the symbols compared here, and to precede the
  // listing, so that the printed values are those in force.
  if (additional && additional->Num > 0) override_from(species, *additional);
  if (unit) write_listing(*unit, species, wavelength);
}

}  // namespace qv::optimisation_sf
