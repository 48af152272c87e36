// Peak lists for the indexing programs: the selected peaks of the plot
// written as a free-format list or as the input file of Q_Velmor, DICVOL06,
// ITO15 or TREOR90, each format with its parameter dialog (164, 150, 167,
// 168), the file chooser and the overwrite question; the file is written
// whole through a temporary file or not at all.
// Uses: the selected peaks and the first profile of the plotter's tables,
// the detection conditions (the peak type chooses the wavelengths), the
// kit's dialogs and choosers, the run time's edit formats and clock.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::datafiles {

// What the dialogs give the writers, with their presets.
struct Q_Velmor_Parameters {
  std::string title, lattice, cell, tolerance, krange, kdiv, wavelength;
  int output = 1;           // 1 short, 2 long, 3 none
  bool k_commensurate = false;
};
struct Dicvol_Parameters {
  std::string title;  // at most 30 characters
  int lines_used = 0;
  int itype = 2;  // spacing data 1 to 4
  bool systems[6] = {true, true, true, true, false, false};  // C, T, H, O, M, Tr
  double amax = 25, bmax = 25, cmax = 25, bemin = 90, bemax = 125, volmin = 0, volmax = 2500;
  double wave = 0, poimol = 0, dens = 0, delden = 0, eps = 0.03, fom = 10;
  int n_imp = 0;
  bool zero_search = false, zero_refinement = true, dicvol06_option = false;
};
struct Ito_Parameters {
  std::string title;
  double wavelength = 0, zero = 0;
};
struct Treor_Parameters {
  std::string title;
  int choice = 3;  // 2 Theta Bragg, 3 2Theta angle, 4 d-spacing
  double cell_edge_max = 20, vol_max = 1500, beta_max = 125, wavelength = 0, zero = 0, fom = 10;
};

// The header wavelengths W1, W2 and R of the DICVOL and TREOR files and the
// presets of the wavelength fields, by peak type; lambda1 is the first
// profile's first wavelength.
struct Peak_List_Wavelengths {
  double w1 = 0, w2 = 0, ratio = 0;
  double field = 0;      // DICVOL and TREOR
  double ito = 0;        // ITO
  bool ito_set = true;   // false: the ITO field keeps its loaded value
};
Peak_List_Wavelengths Peak_List_Wavelengths_For(int peak_type, double lambda1);

// The title of dialog 164 split at "CELL:" and "SPGR:" into its title,
// cell and lattice presets.
void Split_Q_Velmor_Title(std::string_view title, std::string& head, std::string& cell, std::string& lattice);

// " d/ m/yyyy at  h: m: s" of the current local time, trimmed.
std::string Peak_List_Date_Text();

// The lines of each file, from the selected peaks and the first profile.
std::vector<std::string> Free_Format_Peak_Lines();
std::vector<std::string> Q_Velmor_Lines(const Q_Velmor_Parameters& p);
std::vector<std::string> Dicvol_Lines(const Dicvol_Parameters& p, const Peak_List_Wavelengths& w);
std::vector<std::string> Ito_Lines(const Ito_Parameters& p);
std::vector<std::string> Treor_Lines(const Treor_Parameters& p, const Peak_List_Wavelengths& w);

}  // namespace qv::datafiles
