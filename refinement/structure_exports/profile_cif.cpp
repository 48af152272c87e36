// The powder-profile CIF of one pattern: the block header, the instrument
// and specimen template, radiation, agreement factors, range, the points
// and the reflections, and the character-set trailer.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/runtime/edit_format.h"
#include "library/text/value_sigma.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_exports/cif_common.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::structure_exports {
namespace {

using namespace cif;

// The names written in this run, with the blocks each holds: a second call
// for one of them appends a block named after its number.
std::map<std::string, int> Written_Names;

// Each entry is one record. In a CIF a semicolon in the first column opens a text field and the
// next such semicolon closes it, so the "; ?" and ";" entries must stay in pairs and unindented;
// an unpaired one would swallow the items that follow as text.
const char* const Template[] = {
    "#==============================================================================",
    "# 9. INSTRUMENT CHARACTERIZATION",
    "",
    "_exptl_special_details", "; ?", ";", "",
    "# if regions of the data are excluded, the reason(s) are supplied here:", "_pd_proc_info_excluded_regions", "; ?",
    ";", "",
    "# The following item is used to identify the equipment used to record",
    "# the powder pattern when the diffractogram was measured at a laboratory",
    "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", "",
    "_pd_instr_location", "; ?", ";",
    "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument", "; ?", ";", "",
    "_diffrn_ambient_temperature    ?", "_diffrn_source                 ?", "_diffrn_source_target          ?",
    "_diffrn_source_type            ?", // The template had no blank before the "?", which leaves the item
    // without a value.
    "_diffrn_measurement_device_type ?", "_diffrn_detector               ?",
    "_diffrn_detector_type          ?  # make or model of detector", "",
    "_pd_meas_scan_method           ?  # options are 'step', 'cont',",
    "                                  # 'tof', 'fixed' or", "                                  # 'disp' (= dispersive)",
    "_pd_meas_special_details", ";  ?", ";", "",
    "# The following two items identify the program(s) used (if appropriate).", "_computing_data_collection        ?",
    "_computing_data_reduction         ?", "",
    "# Describe any processing performed on the data, prior to refinement.",
    "# For example: a manual Lp correction or a precomputed absorption correction",
    "_pd_proc_info_data_reduction      ?", "",
    "# The following item is used for angular dispersive measurements only.", "",
    "_diffrn_radiation_monochromator   ?", "",
    "# The following items are used to define the size of the instrument.",
    "# Not all distances are appropriate for all instrument types.", "",
    "_pd_instr_dist_src/mono           ?", "_pd_instr_dist_mono/spec          ?", "_pd_instr_dist_src/spec           ?",
    "_pd_instr_dist_spec/anal          ?", "_pd_instr_dist_anal/detc          ?", "_pd_instr_dist_spec/detc          ?", "",
    "# 10. Specimen size and mounting information", "",
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.", "",
    "_pd_spec_size_axial               ?       # perpendicular to", "                                          # equatorial plane",
    "",
    "_pd_spec_size_equat               ?       # parallel to", "                                          # scattering vector",
    "                                          # in transmission", "",
    "_pd_spec_size_thick               ?       # parallel to", "                                          # scattering vector",
    "                                          # in reflection", "",
    "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the",
    "                                          # container.", "; ?", ";", "",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'", "",
    "_pd_spec_shape                    ?       # options are 'cylinder'",
    "                                          # 'flat_sheet' or 'irregular'", "",
};

// Both ends of a region count as excluded. Regions are numbered from 1, and the clamp keeps a Nex
// larger than the table from reading past its last region.
bool excluded(const tables::Pattern_Entry& P, float x) {
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  for (int j = 1; j <= nex; ++j)
    if (P.LowT[static_cast<std::size_t>(j)] <= x && x <= P.HighT[static_cast<std::size_t>(j)]) return true;
  return false;
}

// The d-spacing of a time-of-flight point: x = Zero + t0 + Dtt1 d + Dtt2 d^2.
float tof_d_spacing(float x, float zero, float t0, float dtt1, float dtt2) {
  // Worked in double because c is a small difference of large single-precision numbers. With Dtt1
  // 5000, Dtt2 10, zero 10, t0 0 and x 10050, c is 10040, the discriminant 25401600 with root
  // 5040, and d = 20080 / 10040 = 2.
  const double c = static_cast<double>(x) - zero - t0;
  if (dtt2 == 0.0f) return static_cast<float>(c / dtt1);
  const double disc = static_cast<double>(dtt1) * dtt1 + 4.0 * dtt2 * c;
  // No real d-spacing belongs to such a point; it gets a NaN, and its row is still written and
  // counted.
  if (disc < 0.0) return std::nanf("");
  // The root that goes to c / Dtt1 as Dtt2 goes to 0, formed without cancellation.
  return static_cast<float>(2.0 * c / (dtt1 + std::sqrt(disc)));
}

}  // namespace

// Forgetting the names makes the next call for any of them start again with block 1, which is
// opened without the append flag.
void Reset_Profile_CIF_Names() { Written_Names.clear(); }

// Writes the records strictly in file order, since each goes straight to the output. The tables
// and arrays are read at the index from Pattern_Of, while the heading and the data file name use
// the argument itself.
void Write_Profile_CIF(const std::string& name, int pattern) {
  const int n = Pattern_Of(pattern);
  const auto& P = tables::Pattern_Tables(n);
  const auto& A = dimensions::Refinement_Arrays;
  Output_File f;
  const std::string key(runtime::Trim_Right(name));
  // A name not met before is inserted with 0 and becomes 1. The second call with the same name
  // gives 2, which turns on appending and adds "_2" to the name of the data block, so that two
  // blocks of one file do not share a name.
  const int block = ++Written_Names[key];
  f.open(key, block > 1);

  f.rec(" ");
  const std::string rule46 = "#" + std::string(46, '=');
  f.rec(rule46);
  f.rec("# Powder diffraction pattern number " + Num("(I3)", pattern));
  f.rec(rule46);
  f.rec(" ");
  // The range test comes before the lookup, so a pattern number outside the table gives an empty
  // name and the placeholder block name instead of a read past the table.
  const std::string data(pattern >= 1 && pattern <= tables::Max_Patterns
                             ? runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(pattern)].view())
                             : std::string_view());
  const std::string suffix = block > 1 ? "_" + std::to_string(block) : std::string();
  f.rec((data.empty() ? "data_profile" : "data_" + data) + suffix);
  f.rec(" ");
  f.rec(data.empty() ? "_pd_block_id      ?" : "_pd_block_id    " + data);
  for (const char* t : Template) f.rec(Pad(t, 92));

  f.rec("     ");
  // Job values other than 0 to 4 and -4 leave the probe record out altogether.
  if (P.Job == 0 || P.Job == 2) f.rec("_diffrn_radiation_probe                x-rays ");
  else if (P.Job == 1 || P.Job == 3) f.rec("_diffrn_radiation_probe                neutrons ");
  else if (P.Job == 4 || P.Job == -4) f.rec("_diffrn_radiation_probe                electrons ");
  if (P.Uni == 0) f.rec("_diffrn_radiation_wavelength        " + Num("(F10.4)", P.Lambda1));
  f.rec("     ");

  const auto& S = tables::Pattern_Statistics[static_cast<std::size_t>(n)];
  auto value = [&](std::string_view item, float v) { f.rec(std::string(item) + Num("(F12.4)", v)); };
  for (auto t : {"#  The following profile R-factors are NOT CORRECTED for background",
                 "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard", " "})
    f.rec(t);
  value("_pd_proc_ls_prof_R_factor          ", S.A.Rp);
  value("_pd_proc_ls_prof_wR_factor         ", S.A.Rwp);
  value("_pd_proc_ls_prof_wR_expected       ", S.A.Rexp);
  f.rec(" ");
  for (auto t : {"#  The following profile R-factors are CORRECTED for background",
                 "#  The sum is extended to all non-excluded points.",
                 "#  These items are not in the current CIF standard, but are defined above", " "})
    f.rec(t);
  value("_pd_proc_ls_prof_cR_factor          ", S.A.Conv_Rp);
  value("_pd_proc_ls_prof_cwR_factor         ", S.A.Conv_Rwp);
  value("_pd_proc_ls_prof_cwR_expected       ", S.A.Conv_Rexp);
  f.rec(" ");
  f.rec("#  The following items are not in the CIF standard, but are defined above");
  f.rec(" ");
  value("_pd_proc_ls_prof_chi2           ", S.A.Chi2);
  value("_pd_proc_ls_prof_echi2          ", S.B.Chi2);
  f.rec("  ");

  for (auto t : {"_pd_proc_ls_background_function   ", ";   Quorvane Background function number  ", ";", "",
                 "_exptl_absorpt_process_details", ";   Quorvane Absorption/surface roughness correction    ",
                 " No correction is applied ?.", ";", "", "_pd_proc_ls_profile_function", ";", ";",
                 "_pd_proc_ls_peak_cutoff 0.00500", "_pd_calc_method  \"   Rietveld Refinement\" ", "",
                 "#---- raw/calc data loop -----   "})
    f.rec(t);

  // The zero shift is taken off the processed range here and off every abscissa in the point loop,
  // so both must use the same value: with Thmin 10 and zero 0.05 the processed range starts at
  // 9.95 while the measured one keeps 10.
  const float zero = tables::Global_Parameters.Value(1, n);
  // Time-of-flight and energy patterns have no range records: the bare data
  // name the template put there has no value, and the point loop names it.
  if (P.Uni == 0) {
    auto range = [&](std::string_view item, float v) { f.rec(std::string(item) + Num("(F14.6)", v)); };
    range("_pd_meas_2theta_range_min ", P.Thmin);
    range("_pd_meas_2theta_range_max ", P.Thmax);
    range("_pd_meas_2theta_range_inc ", P.Step);
    range("_pd_proc_2theta_range_min ", P.Thmin - zero);
    range("_pd_proc_2theta_range_max ", P.Thmax - zero);
    range("_pd_proc_2theta_range_inc ", P.Step);
  }
  f.rec(" ");
  f.rec("loop_");
  f.rec("_pd_proc_point_id");
  // The column name has to follow the same choice on Uni as the conversion in the point loop,
  // otherwise the values would stand under the name of another quantity.
  f.rec(P.Uni == 1 ? "_pd_proc_d_spacing " : P.Uni == 2 ? "_pd_proc_energy_incident  " : "_pd_proc_2theta_corrected   ");
  for (auto t : {"_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", " "}) f.rec(t);

  // The points, within the arrays.
  const bool arrays = A.TXV.allocated() && A.Y.allocated() && A.VAR.allocated() && A.YC.allocated() &&
                      A.BK.allocated() && n <= A.TXV.extent(2) && n <= A.Y.extent(2) && n <= A.VAR.extent(2) &&
                      n <= A.YC.extent(2) && n <= A.BK.extent(2);
  // The count is cut to the shortest of the five arrays read in the loop. If one of them is not
  // allocated or lacks this pattern, no point is written and the loop header stands alone with a
  // count of 0.
  int npts = std::max(0, P.Npts);
  if (arrays)
    npts = std::min({npts, A.TXV.extent(1), A.Y.extent(1), A.VAR.extent(1), A.YC.extent(1), A.BK.extent(1)});
  else
    npts = 0;
  const bool regions = P.Nex > 0;
  const float t0 = tables::IRF_Tables(n).Zero_i;
  // One format per row: the point number (columns 1-6), the abscissa from
  // column 10, the intensity part from column 21 (from column 25 after the
  // 15-character energy of an energy-dispersive pattern).
  const auto row_format =
      runtime::Parsed_Format(P.Uni == 2 ? "(I6,3X,F15.4,A,2F18.4)" : "(I6,3X,F8.4,3X,A,2F18.4)");
  // Counts the rows really written. The point number in the first column stays the index in the
  // arrays, so it jumps across an excluded region while this count does not.
  int written = 0;
  std::string row, part;
  runtime::Fixed_Text<30> vs;
  for (int i = 1; i <= npts; ++i) {
    const float x = A.TXV(i, n);
    // The regions are compared with the measured abscissa, before the zero shift is taken off.
    if (regions && excluded(P, x)) continue;
    ++written;
    float abscissa = x - zero;
    if (P.Uni == 1) abscissa = tof_d_spacing(x, zero, t0, P.Total_Dtt1, P.Total_Dtt2);
    else if (P.Uni == 2) abscissa = (x - zero) * 1000.0f;
    // Arrays hold the variance, so the sigma is its root; a negative variance is taken as 0 to
    // keep NaN out of the text.
    text::Value_Sigma_Text(A.Y(i, n), std::sqrt(std::max(0.0f, A.VAR(i, n))), vs.ref());
    part.assign(1, ' ');
    part += vs.trimmed();
    // The third item is a view into part, so the row must be formatted before part is assigned
    // again for the next point.
    const runtime::Out_Item items[] = {i, abscissa, std::string_view(part), A.YC(i, n), A.BK(i, n)};
    row = runtime::Format_Text(row_format, items);
    // Short rows are filled up to 132 columns; longer ones are left whole.
    if (row.size() < 132) row.resize(132, ' ');
    f.rec(row);
  }
  // This record can only follow the points because the count is known after the loop; as a new
  // data name it also ends the CIF loop.
  f.rec("_pd_proc_number_of_points" + Num("(I7)", written));
  f.rec(" ");

  for (auto t : {"loop_", "      _refln_index_h", "      _refln_index_k", "      _refln_index_l", "      _refln_mult",
                 "      _pd_refln_phase_id", "      _refln_observed_status", "      _refln_F_squared_meas",
                 "      _refln_F_squared_calc", "      _refln_phase_calc", "      _refln_d_spacing"})
    f.rec(Pad(t, 31));
  // The rows of all phases lie in one list per pattern, and each row names its phase in its own
  // code, so only the sum of the counts is needed here.
  int nref = 0;
  for (int k = 1; k <= tables::Max_Phases; ++k) nref += std::max(0, tables::Phase_Pattern_Tables(k, n).Nref);
  // Besides the allocation and the pattern index, REFS must have a second column, because the
  // position is read from it.
  const bool refl_arrays = A.IREFS.allocated() && A.REFS.allocated() && A.MLT.allocated() && A.FOBS.allocated() &&
                           A.FF.allocated() && A.FHASEN.allocated() && A.IHKL.allocated() &&
                           n <= A.IREFS.extent(2) && n <= A.REFS.extent(3) && n <= A.MLT.extent(2) &&
                           n <= A.FOBS.extent(2) && n <= A.FF.extent(2) && n <= A.FHASEN.extent(2) &&
                           n <= A.IHKL.extent(2) && A.REFS.extent(2) >= 2;
  if (refl_arrays)
    nref = std::min({nref, A.IREFS.extent(1), A.REFS.extent(1), A.MLT.extent(1), A.FOBS.extent(1), A.FF.extent(1),
                     A.FHASEN.extent(1), A.IHKL.extent(1)});
  else
    nref = 0;
  const auto f72 = runtime::Parsed_Format("(3F7.2)"), i4 = runtime::Parsed_Format("(3I4)"),
             tail = runtime::Parsed_Format("(2I3,A,2F14.4,F8.2,F10.5)");
  for (int r = 1; r <= nref; ++r) {
    const std::int32_t c = A.IREFS(r, n);
    // The phase is the part of the code above 2^27. A negative code carries on from there: a
    // quotient of -1 gives phase 9, -2 gives phase 10.
    int q = c / (1 << 27);
    if (q < 0) q = 8 - q;
    // The absolute value is formed in 64 bits, as that of the most negative 32-bit code does not
    // fit into 32.
    const std::int64_t a = std::llabs(static_cast<long long>(c));
    // Each index occupies one byte and is stored with 128 added, which allows -128 to 127. The
    // three low bytes 129, 128 and 130 give h, k, l = 1, 0, 2.
    const int h = static_cast<int>((a / 65536) % 256) - 128, kk = static_cast<int>((a / 256) % 256) - 128,
              l = static_cast<int>(a % 256) - 128;
    if (regions) {
      const float t = A.REFS(r, 2, n);
      if (excluded(P, t) || t < P.Thmin - zero || t > P.Thmax - zero) continue;
    }
    double hr = h, kr = kk, lr = l;
    std::string indices;
    const int nv = A.IHKL(r, n);
    // Tested before any phase table is read, since the decoded number may lie outside them.
    const bool phase_ok = q >= 1 && q <= tables::Max_Phases;
    if (phase_ok && tables::Phase_Tables(q).Nvk != 0 && nv >= 1 && nv <= tables::Max_Vectors_Per_Phase) {
      const auto& v = tables::Phase_Line_Tables(q).Vk[static_cast<std::size_t>(nv)];
      // A satellite is listed with its vector added: 1 0 0 with the vector (0.5, 0, 0) appears as
      // 1.50 0.00 0.00. A vector number outside the table, or a phase with Nvk 0, leaves the
      // integer indices.
      hr += v[0];
      kr += v[1];
      lr += v[2];
      indices = runtime::Format_Text(f72, std::initializer_list<runtime::Out_Item>{static_cast<float>(hr),
                                                                                  static_cast<float>(kr),
                                                                                  static_cast<float>(lr)});
    } else {
      indices = runtime::Format_Text(i4, std::initializer_list<runtime::Out_Item>{h, kk, l});
    }
    // d from the phase's metric, so that satellites get their own.
    float d = 0.0f;
    if (phase_ok) {
      const auto& G = tables::Phase_Cell[static_cast<std::size_t>(q)].GR;
      const double hv[3] = {hr, kr, lr};
      // The sum is the quadratic form of the indices in GR, which equals 1/d^2. With 0.04 on the
      // diagonal and 0 elsewhere, 2 0 0 gives 0.16 and d = 2.5. A sum that is not positive gives d
      // = 0 instead of a division by zero.
      double s = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += hv[i] * G(i + 1, j + 1) * hv[j];
      d = s > 0.0 ? static_cast<float>(1.0 / std::sqrt(s)) : 0.0f;
    }
    // A row with an unusable phase number is still written, with d = 0. The phase angle is turned
    // from radians into degrees.
    f.rec(indices + runtime::Format_Text(tail, std::initializer_list<runtime::Out_Item>{
                                                   A.MLT(r, n), q, "  o  ", A.FOBS(r, n), A.FF(r, n),
                                                   A.FHASEN(r, n) * 57.29578f, d}));
  }
  Write_Character_Set_Trailer(f);
  f.close();
}

}  // namespace qv::structure_exports
