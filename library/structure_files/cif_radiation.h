// The radiation of a CIF data block: the wavelengths with their weights,
// the radiation type and the probe, as a converter needs them for the
// instrument line and the kind of job it writes.
//   _diffrn_radiation_wavelength 0.71073     one wavelength
//   _diffrn_radiation_type 'Mo K\a'          X-rays from a molybdenum tube
//   _diffrn_radiation_probe neutron          the probe decides X-rays or neutrons
//   loop_ _diffrn_radiation_wavelength _diffrn_radiation_wavelength_wt
//    1.540560 1.0  1.544390 0.5              two lines, ratio 0.5
// The dotted spellings (_diffrn_radiation_wavelength.value,
// _diffrn_radiation.type, _diffrn_radiation.probe) are the same names.
// Uses: the CIF syntax layer, the X-ray tube table, this module's error
// state.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "library/structure_files/cif_syntax.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

enum class CIF_Probe { Unknown, Xray, Neutron, Electron };

struct CIF_Radiation {
  CIF_Probe Probe = CIF_Probe::Unknown;  // from the probe, else from the type
  std::string Type_Text;                 // _diffrn_radiation_type as written; "" when absent
  std::string Anode;                     // tube anode the type names ("MO"), "" when none
  // The wavelengths in angstrom: 0 when the block gives none, 1 (Lambda1 =
  // Lambda2, Ratio 0), or 2 (Lambda2 and Ratio its weight over Lambda1's).
  // A tube named by the type without a wavelength gives its K-alpha lines:
  // both with ratio 0.5, K-alpha1 alone when the type says so ("Cu K\a~1~").
  int N_Wavelengths = 0;
  bool From_Anode = false;
  float Lambda1 = 0.0f, Lambda2 = 0.0f, Ratio = 0.0f;
  int Wavelength_Line = 0, Type_Line = 0, Probe_Line = 0;
  // What was given but not understood, each naming its line ("line 12:
  // _diffrn_radiation_type 'laser' names no radiation of this suite").
  std::vector<std::string> Notes;
};

// The radiation of data block `block` (1 when absent; blocks as
// Read_CIF_Structure counts them) of lines 1..n_lines. True when nothing
// was refused (an absent item keeps its default and is no failure); false
// with Structure_Files_Error_State set (which is not cleared here) for
//   " => Line <l>: _diffrn_radiation_wavelength: '<text>' is not a
//     wavelength (a number of angstroms above 0)"    0, negative, not a number,
//                                                     above 100
//   " => Line <l>: _diffrn_radiation_wavelength_wt: '<text>' is not a weight above 0"
//   " => <tag> (line l) and <tag> (line m) give different values"
//   " Error reading atoms"     a block number that names no block
// "?" and "." are absent values. More than two wavelengths: the first two
// (by weight) are taken and a note says so. A probe and a type that name
// different radiations: the probe is taken, with a note.
bool Read_CIF_Radiation(text::Line_Array lines, int n_lines, CIF_Radiation& radiation,
                        std::optional<int> block = std::nullopt);
// The same on a text parsed once (cif::Parse_CIF), for a caller whose
// readers share one parse.
bool Read_CIF_Radiation(const cif::Document& doc, CIF_Radiation& radiation, std::optional<int> block = std::nullopt);

}  // namespace qv::structure_files
