// The scattering data of the chemical species of a structure for all three
// radiations at once (Species_Scattering_Type): its allocation, the
// additional scattering lines of an input text ("B_", "DELT_", "XCOEFF_")
// read into such a record, and the record built for an atom list from the
// chemical tables, with those additional values taking precedence.
// Uses: the chemical tables, the text utilities, the list-directed reader
// and the edit-format layer, the file lines of the structure files, the
// atom records and the species procedures of this module.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/structure/chem_tables.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::optimisation_sf {

// Per species k (index k - 1): symbol, Fermi length Br + i Bi (10^-12 cm),
// anomalous terms f' (Dfp) and f'' (Dfpp), and the four-Gaussian X-ray
// coefficients with the symbol and Z. Num counts the species (it may be
// negative after Alloc_Species_Scattering, with empty arrays).
struct Species_Scattering_Type {
  int Num = 0;
  std::vector<runtime::Fixed_Text<6>> Symb;
  std::vector<float> Br, Bi, Dfp, Dfpp;
  std::vector<chem_tables::Xray_FF_Coeff_Type> Xcoef;
};

// The most entries Read_Additional_Scattering takes.
constexpr int Max_Additional_Scattering = 20;

// Frees the record and allocates it for max(n, 0) species: Num = n (also when
// negative), blank symbols, every real zero, Xcoef zero with a blank symbol.
void Alloc_Species_Scattering(int n, Species_Scattering_Type& record);

// Rebuilds `record` from the lines of `lines`: each line that after its
// leading blanks begins, in any case, with
//   "B_<symbol> br bi", "DELT_<symbol> f' f''" or
//   "XCOEFF_<symbol> a1 a2 a3 a4 b1 b2 b3 b4 c"
// makes one entry; the symbol (case kept) runs from the keyword to the first
// blank and is cut to 4 characters; the values after that blank are read
// list-directed (blanks or commas between them, extras ignored) from the
// line's first 132 characters. What a line does not give stays zero. Other
// lines are ignored; no matching line gives ok true and Num 0. Failures,
// with ok false, the record empty (Num 0) and, with failing_line, the number
// of the offending line (0 on success):
//   "Error reading scattering length on line containing: <line>"
//   "Error reading anomalous scattering terms on line containing: <line>"
//   "Error reading X-ray scattering coefficients on line containing: <line>"
//     too few values, a value that is no number, or no blank in the first
//     132 characters (no values at all); <line> is that text without its
//     leading and trailing blanks;
//   "The number of additional scattering factors is limited to  20 !!!"
//     a 21st entry.
// The message is blank on success.
void Read_Additional_Scattering(const structure_files::File_Lines_Type& lines, Species_Scattering_Type& record,
                                bool& ok, std::string& message, int* failing_line = nullptr);

// One species per chemical element of the atom list, in the order of the
// element's first atom: Br from the element table, f' and f'' at the
// wavelength (the anomalous column of Set_Scattering_Tables; none without a
// wavelength), the X-ray coefficients of the species symbol of the element's
// first atom (lower case; a symbol without "+" or "-" longer than two
// characters stands for the element). Each atom's chemical symbol and Z are
// rewritten from the element table (Extract_Chem_Symbol) and its species
// index goes to Index[0]; Symb and Xcoef's Z come from the element's last
// atom. The values of `additional` whose magnitude exceeds 1e-5 replace
// those of the species with the same Symb (all six characters), the X-ray
// coefficients when |a1 + a2 + a3 + a4| does; later entries win. With a
// unit, the listing of the neutron and X-ray data. The record is reset
// first. Failures (ok false, `message` set, nothing written):
//   "The Fermi Length of Species <KEY> was not found"  (|b| < 1e-4; the record
//     stays empty, atoms before this one already rewritten)
//   "Error: X-ray scattering form factor coefficients not found for <key>"
//     (the record keeps Br, Dfp and Dfpp; no species index is written).
void Build_Species_Scattering(atoms::Atom_Site_List_Type& atoms, Species_Scattering_Type& species, bool& ok,
                              std::string& message, std::optional<float> wavelength = std::nullopt,
                              std::optional<int> unit = std::nullopt,
                              const Species_Scattering_Type* additional = nullptr);

}  // namespace qv::optimisation_sf
