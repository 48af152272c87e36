// The pair-distribution-function engine: scattering set-up, the
// least-squares set-up, the G(r) of the phases with its derivatives, the
// cost function of the fit, the model update from the refinable vector, the
// sharpened-distance list, the plain-column loader and the elapsed-time unit.
// Uses: the run data, the least-squares records.
//
// Not built yet: every routine below stops the program with one line naming
// itself ("<routine>: the pair-distribution engine is not built yet"); the
// records are the ones the program and the writers read.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_engine {

// The pair histogram of a phase: per kind of pair k = 1..nkinds, n distinct
// distances with their multiplicity, distance and peak width (angstroms).
struct Pair_Kind_Type {
  int n = 0;
  std::vector<int> mult;
  std::vector<float> rij;
  std::vector<float> fwhm;
};
struct Pairs_PDF_Type {
  int nkinds = 0;
  std::vector<Pair_Kind_Type> kinds;  // kinds[k - 1]
};

// Per kind of pair of one (pattern, phase): label, amplitude and the
// scattering weights of the two species.
struct Pair_Scattering_Entry {
  runtime::Fixed_Text<20> label;
  float amp = 0, bi = 0, bj = 0;
};
struct Pair_Scattering_Record {
  std::vector<Pair_Scattering_Entry> kinds;
};
// Indexed by (pattern, phase), both 1-based: element (p - 1) * nphase + f - 1.
struct Pair_Scattering_Table_Type {
  int npatt = 0, nphase = 0;
  std::vector<Pair_Scattering_Record> records;
  Pair_Scattering_Record& operator()(int p, int f) {
    return records[static_cast<std::size_t>((p - 1) * nphase + f - 1)];
  }
};

inline thread_local Pair_Scattering_Table_Type Pair_Scattering_Table;
// The pair histogram of each phase, phase c at element c - 1.
inline thread_local std::vector<Pairs_PDF_Type> Phase_Pairs;
// The conditions of the fit, set up by Read_Lsq_Setup.
inline thread_local least_squares::LSQ_Control_Type Pdf_Lsq_Control;
// Gaussians calculated so far.
inline thread_local long long Gaussian_Count = 0;

constexpr int Max_Gvary_Lines = 50;

void Set_Pdf_Scattering();
float Get_Scattering_Power(int radiation, std::string_view symbol);
void Read_Lsq_Setup(bool& ok, int unit, int& n_gvary, std::vector<std::string>& gvary_lines);
void Pdf_Cost_Function(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                       lib::Matrix_View<float> fjac, int& iflag);
void Compute_Pdf_Derivatives(std::optional<lib::Matrix_View<float>> derivatives = std::nullopt);
void Compute_Pdf_Phases(int ipatt, int iphase, pdf_run_data::PDF_Pattern_Type& pattern);
void Vector_To_Pdf_Model(std::string_view mode);
void Write_Sharpened_Distances(std::string_view out_code, bool write_file, const std::vector<int>& dist_kind);
// The data lines of a file of numbers as rows; rows and columns out.
void Read_Numeric_Columns(std::string_view file, std::vector<std::vector<float>>& data, int& rows, int& cols,
                          bool& ok);
// factor and unit word for a time in seconds.
void Write_Elapsed_Time(float seconds, float& factor, runtime::Fixed_Text<8>& unit);

}  // namespace qv::pdf_engine
