// The job tables of the control file (the job-wide controls are in
// job_controls.h): the head of the file, the items of every pattern, the
// global (per-pattern) refinable parameters and the additional scattering
// factors. Filled by the control-file reader from the
// defaults of Reset_Job_Data, read by every later stage, written back by the
// control-file writer.
// Uses: the run time's fixed-length texts and the run tables' limits.
//
// Values and codewords are 32-bit reals: the control file holds them in
// single precision and a written value must read back to the same bits.
// Every per-pattern table is indexed 1 to 80 (entry 0 unused); accessors
// assert their bounds in the test build.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/run_files_table.h"

namespace qv::tables {

constexpr int Max_Atoms = 830;               // in all phases together
constexpr int N_Global_Slots = 300;          // refinable global parameters of a pattern
constexpr int Max_Background_Points = 277;   // per pattern
constexpr int Max_Excluded_Regions = 30;     // per pattern
constexpr int Max_Scattering_Entries = 30;   // additional scattering factors per pattern
constexpr int Max_Scattering_Points = 59;    // tabulated points, and value pairs, of one entry
constexpr int N_Scattering_Coefficients = 60;
constexpr int Max_Background_Profiles = 10;
constexpr int N_Correction_Values = 150;
constexpr int Control_Line_Length = 512;     // a record of the control file
constexpr int Title_Length = 150;

using Control_Line = runtime::Fixed_Text<Control_Line_Length>;

// What the reader takes from the head of the file before the job tables are
// reset, and the reset therefore leaves alone: the title, the chi-square of
// the comment line, the layout of the head and the pattern weights.
struct Control_File_Head_Type {
  runtime::Fixed_Text<Title_Length> Title;
  float Previous_Chi2 = 1.0e8f;
  // True when the file had no NPATT line (the single-pattern layout).
  bool Single_Pattern_Form = true;
  std::array<float, Max_Patterns + 1> W_PAT{};           // pattern weights
  std::array<int, Max_Patterns + 1> Pattern_Use_Flags{};  // 1 refined, 0 excluded
};

// The items of one pattern.
struct Pattern_Entry {
  // Job line.
  int Job = 2, Npr = 7, Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0;
  int Res = 0, Ste = 0, Uni = 0, Cor = 0, Anm = 0, Int = 0;
  // Output switches.
  int Ipr = 0, Ppl = 0, Ioc = 1, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 1, Ins = 0;
  int Hkl = 0, Fou = 0, Ana = 0;
  // Derived on reading.
  bool Int_Pattern = false;     // integrated intensities, no profile
  bool Job_Ilo_Switch = false;  // Job 1 or 3, or Ilo 3 or -2 (the displacement form)
  int Background_Sign = 1;      // -1 when Nba was negative in the file (Nba_Sign elsewhere)
  bool Background_Refined = false;
  int Xray_Pattern = 0;         // set by the run set-up (Xray_Pattern_Flag elsewhere)
  float Dum_Pattern_Factor = 0.0f;
  int Scattering_Entries = 0;   // |Nsc|
  // VARY and FIX lines read after the instrument line.
  Control_Line Vary_Line, Fix_Line;
  bool Vary_Given = false, Fix_Given = false;
  // Instrument line.
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  float Lambda1_Weight = 0.0f;  // the first wavelength's weight, 1.0 once read
  float Ratio = 0.0f;           // the second wavelength's weight, held positive
  int Ratio_Was_Negative = 0;   // 1: Ratio was negative in the file (Lambda2_UVW elsewhere)
  float Bkpos = 40.0f, Wdt = 8.0f, Cthm = 0.91f, muR = 0.0f, AsyLim = 0.0f, Rpolarz = 0.0f;
  float muR2 = 0.0f;            // "2nd-muR"
  int Iabscor = 2;
  // Scan range.
  float Thmin = 1.0f, Step = 0.02f, Thmax = 150.0f, PSD = 0.0f, Sent0 = 0.0f;
  // Background points and excluded regions.
  std::array<float, Max_Background_Points + 1> Background_Position{};
  std::array<float, Max_Excluded_Regions + 1> LowT{}, HighT{};
  // Instrument block of the pattern.
  int MORE = 0;
  int Background_Profile_Count = 0;
  std::array<runtime::Fixed_Text<9>, Max_Background_Profiles + 1> Background_Profile_Codes;
  float Fourier_Filtering_Window = 0.0f;
  float Bank_Two_Theta = 0.0f;  // degrees
  float Total_Dtt1 = 0.0f, Total_Dtt2 = 0.0f, Total_Dtt1t = 0.0f, Total_Dtt2t = 0.0f;
  // Live plot: the range of the pattern.
  float Plot_Xmin = 0.0f, Plot_Xmax = 0.0f;
  // Profile-points (.spr) file name of Ipr -2 (Ipr -1: the file code).
  File_Name Profile_Points_File;
  // Observed data and intensity corrections.
  float Count_Normalisation = 1.0f;
  int Cor_Kind = 1, Cor_Function = 1, Cor_Count = 0;
  std::array<float, N_Correction_Values + 1> Cor_Sigma{}, Cor_Coeff{};
  // Laue and single-crystal items (Uni 10).
  int Laue_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f, Index_Width = 0.0f;
  float Histogram_Wavelength = 0.0f;
  runtime::Fixed_Text<80> Histogram_File;
  bool Laue_Multiphase = false;
  // Set by the run set-up, never by the reset.
  int Calculation_Mode = 0;
  bool Read_Background = false;  // signed Nba +1, -2 or -3: a background file is read
  int Anomalous_Class = 0;       // wavelength column 1..5 of the anomalous table, 0 none
  int Histogram_Count = 0;       // points of the incident spectrum of a Laue pattern
  // ---- Read by the cycles (backgrounds, reflections per point); set by the
  // observed-data reader, the set-up and the cycle driver's entry.
  int Npts = 0;                     // points of the pattern
  bool Step_Const = true;           // the points are equally spaced
  float Yobs_Max = 0.0f;            // largest observed intensity
  float Dtt1eff = 0.0f, Dtt2eff = 0.0f;  // effective conversion constants
  bool Bkg_Analytic = false, Bkg_Points_Plain = false;
  int Bkg_Profiles_Mode = 0;        // 2 or 3: the additional profiles are added
  // The appended background point of an interpolated background (at Thmax):
  // kept here, never in a refinable slot.
  float Bkg_Extension_Pos = 0.0f, Bkg_Extension_Height = 0.0f;
  // ---- The cycle driver's per-pattern items.
  bool Pattern_Used = true;
  float Wss_Pattern = 0.0f;         // weighted sum of squares, from Calc_Scor
  int Points_Visited = 0, Points_Contributing = 0;
  int Point_First_Refl = 0, Point_Last_Refl = 0;
};

// A pattern whose profile the cycles only calculate (its Job 2, 3 or -3,
// or -4, the electron structure factors); Job 0, +-1 and 4 (electrons) are
// refined against their observed data.
inline bool Calculated_Pattern(int job) { return (job > 1 || job < -1) && job != 4; }

struct Pattern_Tables_Type {
  std::array<Pattern_Entry, Max_Patterns + 1> entry;
  Pattern_Entry& operator()(int n) {
    assert(n >= 1 && n <= Max_Patterns);
    return entry[static_cast<std::size_t>(n)];
  }
  const Pattern_Entry& operator()(int n) const {
    assert(n >= 1 && n <= Max_Patterns);
    return entry[static_cast<std::size_t>(n)];
  }
};

// Per pattern, 300 refinable values with a codeword and a refined-parameter
// number each. Slots 1 to 12 the instrument constants, 13 the intensity
// ratio, 14 to 290 the background, 291 to 300 the background profiles.
struct Global_Parameters_Type {
  std::vector<float> value_, code_;
  std::vector<int> number_;
  Global_Parameters_Type()
      : value_(size()), code_(size()), number_(size()) {}
  static constexpr std::size_t size() { return (Max_Patterns + 1) * (N_Global_Slots + 1); }
  static std::size_t at(int slot, int pattern) {
    assert(slot >= 1 && slot <= N_Global_Slots && pattern >= 1 && pattern <= Max_Patterns);
    return static_cast<std::size_t>(pattern) * (N_Global_Slots + 1) + static_cast<std::size_t>(slot);
  }
  float& Value(int slot, int pattern) { return value_[at(slot, pattern)]; }
  float& Code(int slot, int pattern) { return code_[at(slot, pattern)]; }
  int& Number(int slot, int pattern) { return number_[at(slot, pattern)]; }
  float Value(int slot, int pattern) const { return value_[at(slot, pattern)]; }
  float Code(int slot, int pattern) const { return code_[at(slot, pattern)]; }
  int Number(int slot, int pattern) const { return number_[at(slot, pattern)]; }
};

// One additional scattering factor of a pattern.
struct Scattering_Entry {
  runtime::Fixed_Text<4> Name;
  float Real1 = 0.0f, Real2 = 0.0f;
  int Type = 0;
  // The form factor sum of a(i) exp(-b(i) s^2) + c: the coefficient line
  // fills a1 b1 a2 b2 a3 b3 a4 b4 c, the first nine places.
  std::array<float, N_Scattering_Coefficients + 1> Coeff{};
  // Tabulated form factor (Nsc negative): abscissa and value.
  int N_Points = 0;
  std::array<float, Max_Scattering_Points + 1> Table_X{}, Table_Y{};
  // Value pairs of this entry: the first two values of each coefficient line
  // whose third value is 0, in file order.
  int N_Pairs = 0;
  std::array<float, Max_Scattering_Points + 1> Pair_X{}, Pair_Y{};
};

// The chemical species of every pattern: slots 1..|Nsc| the control file's
// entries, then the species the set-up appends from the atoms of the phases.
// Species_Symbol is Name, Dfp Real1, Dfpp Real2, Species_Kind Type,
// Species_Coeffs Coeff, Species_Grid Table_X and Species_Points N_Points;
// a tabulated species keeps its values F(R*) in Table_Y.
struct Scattering_Tables_Type {
  std::vector<Scattering_Entry> entry_;
  Scattering_Tables_Type()
      : entry_((Max_Patterns + 1) * (Max_Scattering_Entries + 1)),
        atom_species_((Max_Atoms + 1) * (Max_Patterns + 1)),
        atom_mag_species_((Max_Atoms + 1) * (Max_Patterns + 1)) {}
  // The highest pattern reached since the last job reset, which clears the
  // entries and atom species of the patterns up to it only.
  int used_patterns_ = Max_Patterns;
  Scattering_Entry& operator()(int k, int pattern) {
    assert(k >= 1 && k <= Max_Scattering_Entries && pattern >= 1 && pattern <= Max_Patterns);
    used_patterns_ = std::max(used_patterns_, pattern);
    return entry_[static_cast<std::size_t>(pattern) * (Max_Scattering_Entries + 1) +
                  static_cast<std::size_t>(k)];
  }
  // ---- Filled by the scattering set-up, read by the kernels.
  // Occupied slots of the pattern, 0..30; the job reset leaves it.
  std::array<int, Max_Patterns + 1> Species_Count{};
  // +j species j, -j an object whose chemical species is j, 0 none.
  int& Atom_Species(int atom, int pattern) {
    used_patterns_ = std::max(used_patterns_, pattern);
    return atom_species_[atom_at(atom, pattern)];
  }
  int& Atom_Mag_Species(int atom, int pattern) {
    used_patterns_ = std::max(used_patterns_, pattern);
    return atom_mag_species_[atom_at(atom, pattern)];
  }
  std::vector<int> atom_species_, atom_mag_species_;
  static std::size_t atom_at(int atom, int pattern) {
    assert(atom >= 1 && atom <= Max_Atoms && pattern >= 1 && pattern <= Max_Patterns);
    return static_cast<std::size_t>(pattern) * (Max_Atoms + 1) + static_cast<std::size_t>(atom);
  }
};

// The additional background profiles of each pattern: value of point i of
// profile p at [i - 1 + Npts * (p - 1)], filled by the set-up.
inline std::array<std::vector<float>, Max_Patterns + 1> Bkg_Profiles;

inline Control_File_Head_Type Control_File_Head;
inline Pattern_Tables_Type Pattern_Tables;
inline Global_Parameters_Type Global_Parameters;
inline Scattering_Tables_Type Scattering_Tables;

// The unit of the control-file reader's debug listing debug_PCR.lst (111
// while a title holding print_pcr is read, else 0); the resolution-file
// reader writes its trace lines there too.
inline int Debug_Listing_Unit = 0;

// The wavelengths of the incident spectrum of a Laue pattern read from its
// histogram file (Histogram_Count of them), or tabulated in the control file;
// the flux values are in the pattern's column of BK.
inline std::array<std::vector<float>, Max_Patterns + 1> Histogram_Wavelengths;

// The intensity-file names of Laue patterns: allocated once per program run
// and kept (the reset leaves their storage, not their contents).
inline std::array<std::vector<runtime::Fixed_Text<80>>, Max_Patterns + 1> Laue_File_Names;

}  // namespace qv::tables
