/*
 * Fills the observation rows of a single-crystal pattern from its raw intensity files and gathers
 * the sums over the observed reflections. Each data line is parsed by read_line, checked, stored
 * in the next free row counting down from MaxREFLX, given a status in ICOD and, if it passes the
 * sigma criterion, added to the phase's totals. A second pass over the phase's rows sums the
 * square roots, and the weighting scheme is then listed. Earlier phases of the pattern must
 * already hold their counts, because the first free row and the room left are worked out from
 * them.
 */
#include "refinement/reflection_lists/laue_intensities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::reflection_lists {

namespace {

constexpr int Out = 7, Unit = 15;

void out(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Out, fmt, items);
}

// Reports a failure and ends the run, closing the intensity file first. An empty detail means that
// the caller has already written its own message. The abort keeps the promise of not returning
// should the stop box ever come back.
[[noreturn]] void stop_with(const std::string& detail, const std::string& box) {
  runtime::Close_Unit(Unit);
  if (!detail.empty()) {
    out("(a)", {detail});
    run_services::Write_Stop_Reason(detail);
  }
  run_services::Stop_Warning_Box(box, 1);
  std::abort();
}

[[noreturn]] void too_many(int maxr) {
  out("(a,i4)", {" -> Too many reflections!!! More than :", maxr});
  run_services::Write_Message_Int(" Too many reflections, more than :", maxr, 0.0f, 1);
  stop_with("", " Too many reflections ");
}

// Strips blanks only, so tabs stay. Text of nothing but blanks gives an empty string, which the
// reading loop uses to skip blank lines.
std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// One reflection line of an intensity file, list-directed: h, k, l, ivk when
// the phase has propagation vectors, nine reals, the phase code when the
// pattern is multiphase. The status of the read.
struct Laue_Line {
  int h = 0, k = 0, l = 0, ivk = 0;
  std::array<float, 10> v{};  // F2, sigma, aux 1, d, aux 2, angle, lambda, aux 3, aux 4, phase code
};

// The four forms differ in whether ivk and the phase code are present, but each real goes to the
// same slot of v. The caller can therefore index v without knowing the form: v[3] is d in all of
// them, and v[9] stays 0 when there is no phase column.
int read_line(const std::string& text, bool with_ivk, bool multiphase, Laue_Line& r) {
  auto& v = r.v;
  if (with_ivk && multiphase)
    return runtime::List_Read_Text(text, {r.h, r.k, r.l, r.ivk, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
  if (with_ivk) return runtime::List_Read_Text(text, {r.h, r.k, r.l, r.ivk, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
  if (multiphase)
    return runtime::List_Read_Text(text, {r.h, r.k, r.l, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
  return runtime::List_Read_Text(text, {r.h, r.k, r.l, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
}

// A line that is no reflection line but reads as h = k = l = 0 (and ivk 0)
// ends the data: "0 0 0" alone.
bool end_marker(const std::string& text, bool with_ivk) {
  // The indices start at 1, not 0, so an item the read leaves untouched cannot pass for a zero.
  // ivk starts at 0 because it is not read for a phase without propagation vectors.
  int h = 1, k = 1, l = 1, ivk = 0;
  const int st = with_ivk ? runtime::List_Read_Text(text, {h, k, l, ivk}) : runtime::List_Read_Text(text, {h, k, l});
  return st == runtime::Io_Ok && h == 0 && k == 0 && l == 0 && ivk == 0;
}

}  // namespace

void Read_Laue_Intensities(int n, int c) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& ph = tables::Phase_Tables(c);
  const auto& pn = tables::Phase_Pattern_Tables(c, n);
  auto& t = tables::Integrated_Intensity_Tables(c, n);
  const int maxr = tables::Run_Dimensions.MaxREFLX, maxp = tables::Run_Dimensions.MaxPOINT;
  const int jbt = ph.Jbt, nvk = std::abs(ph.Nvk);
  const bool keep_absent = ph.Shubnikov_Phase || tables::Phase_Symmetry_Tables(c).MagMat != 0;
  const float dlim = pn.dlim, nsig = pn.RMub;

  // What earlier phases of the pattern hold; the phase's sums cleared.
  int nprev = 0, ngen = 0;
  bool first_phase = true;  // the first integrated-intensity phase of the pattern reads the files
  // Splits the rows already in use: nprev counts integrated intensities stored from the top down,
  // ngen the reflections of the other phases. Both limit the room, but only nprev moves the first
  // free row.
  for (int q = 1; q < c; ++q) {
    const auto& e = tables::Phase_Pattern_Tables(q, n);
    if (std::abs(e.Irf) == 4) {
      nprev += tables::Integrated_Intensity_Tables(q, n).Int_Refl_Count;
      first_phase = false;
    } else {
      ngen += e.Nref;
    }
  }
  // The variance factor is the one entry that must survive clearing the phase's table, so it is
  // saved and put back around the reset.
  const float variance_factor = t.Variance_Factor;
  t = {};
  t.Variance_Factor = variance_factor;
  int count = nprev;
  float var_sum = 0.0f;

  out("(/,a)", {" => Reading Laue (or monochromatic) raw intensity data:"});
  if (dlim > 0.001f) out("(a,f7.4,a)", {" => Only reflections with d > dmin: ", dlim, " Angstroms are considered"});

  // The intensity files, at the first integrated-intensity phase only.
  const auto& names = tables::Laue_File_Names[static_cast<std::size_t>(n)];
  // Zero sets for a later integrated-intensity phase skips the loop, so its count stays at nprev
  // and its own number of reflections comes out as 0.
  const int sets = first_phase ? std::min(P.Laue_Sets, static_cast<int>(names.size())) : 0;
  for (int i = 1; i <= sets; ++i) {
    const std::string name = trimmed(names[static_cast<std::size_t>(i - 1)].view());
    if (runtime::Open_Unit(Unit, name, {runtime::File_Status::Old, runtime::File_Action::Read}) != 0)
      stop_with(" => The Laue intensity file " + name + " cannot be opened (pattern " + std::to_string(n) + ")",
                " The Laue intensity file " + name + " cannot be opened ");
    std::string rec;
    // The first record is read as a title and not interpreted. Counting starts at 1 for it, and
    // comments and blank lines are counted too, so that messages give the true line of the file.
    int line = 1;
    if (runtime::Read_Record(Unit, rec) != runtime::Io_Ok)
      stop_with(" => The Laue intensity file " + name + " is empty", " The Laue intensity file " + name + " is empty ");
    run_services::Write_Message(" => Reading Laue intensities from file " + name);
    const auto bad = [&](const std::string& what) {
      const std::string where = " => Laue intensity file " + name + ", line " + std::to_string(line) + ": " + what;
      stop_with(where, where);
    };
    while (runtime::Read_Record(Unit, rec) == runtime::Io_Ok) {
      ++line;
      if (!rec.empty() && rec.back() == '\r') rec.pop_back();
      if (rec.size() > 200) rec.resize(200);
      if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;
      if (trimmed(rec).empty()) continue;
      Laue_Line r;
      const int st = read_line(rec, nvk != 0, P.Laue_Multiphase, r);
      // A full line with zero indices and ivk 0 ends the data. With ivk above 0 the line is a
      // satellite of the origin, such as 0 0 0 1, and is kept.
      if (st == runtime::Io_Ok && r.h == 0 && r.k == 0 && r.l == 0 && r.ivk == 0) break;
      if (st != runtime::Io_Ok && end_marker(rec, nvk != 0)) break;
      if (st != runtime::Io_Ok) bad("the line cannot be read as h k l" + std::string(nvk != 0 ? " ivk" : "") +
                                    " and nine numbers" + (P.Laue_Multiphase ? " and the phase code" : ""));
      // The tenth value is tested only when it was read.
      for (int m = 0; m < (P.Laue_Multiphase ? 10 : 9); ++m)
        if (!std::isfinite(r.v[static_cast<std::size_t>(m)])) bad("a value is not a finite number");
      if (!reflections::Code_Fits(c, 1, r.h, r.k, r.l)) bad("indices outside -128 .. 127");
      if (nvk != 0 && (r.ivk < 0 || r.ivk > nvk)) bad("no such propagation vector");
      const float f2 = r.v[0], d = r.v[3], lambda = r.v[6];
      float sigma = r.v[1];
      if (d < dlim) continue;
      if (!(d > 0.0f) || !(lambda > 0.0f)) bad("d and the wavelength must be above 0");
      // The code is truncated into an eight-bit integer below, so its size must stay under 128:
      // 127.9 becomes 127 and fits, 128.0 stops the run.
      if (P.Laue_Multiphase && std::fabs(r.v[9]) >= 128.0f) bad("the phase code does not fit");
      ++count;
      // The room is checked before the row is written. With MaxREFLX 1000 and nothing stored
      // earlier, the first reflection goes to row 1000 and the second to 999. An excluded
      // reflection also keeps its row.
      if (count + ngen > maxr) too_many(maxr);
      const int j = maxr - count + 1;
      R.IREFS(j, n) = reflections::Encode_Reflection_Code(c, 1, r.h, r.k, r.l);
      R.FOBS(j, n) = f2;
      // A zero, tiny or negative sigma is replaced by 2, which also keeps the division by sigma in
      // the statistics finite.
      if (sigma < 1.0e-8f) sigma = 2.0f;
      R.SIGM(j, n) = sigma;
      R.IHKL(j, n) = r.ivk;
      // Without the phase column every reflection is of phase 1.
      R.Code_ph(j, n) = P.Laue_Multiphase ? static_cast<std::int8_t>(std::trunc(r.v[9])) : std::int8_t{1};
      // Status.
      int icod = 1;
      // An absent reflection matters only for Jbt 0, 4 or 10. Code -1 keeps it among the observed
      // ones, since the criterion below asks only for a code other than 0, while code 0 leaves the
      // row stored but unused.
      if (reflections::Check_Hkl_Absent({r.h, r.k, r.l}, ph.Space_Group) && (jbt == 0 || jbt == 4 || jbt == 10)) {
        if (keep_absent) {
          icod = -1;
        } else {
          out("(a,3i4,a,2(f12.2,a),i2,a)", {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", f2, "(", sigma,
                                            ")  of set ", i, " is forbidden (excluded)"});
          icod = 0;
        }
      }
      // This test and the next come after the absence test, so they turn a kept absent reflection
      // from -1 to 0 as well.
      if (lambda < P.Lambda_min || lambda > P.Lambda_max) {
        icod = 0;
        out("(a,3i4,a,2(f12.2,a),i2,a,/,a,f8.5)",
            {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", f2, "(", sigma, ")  of set ", i, " is excluded",
             "    because it is outside then considered wavelength range. Observed Lambda =", lambda});
      }
      // ν of ±90° leaves the detector efficiency 1/cos ν without a value.
      if (std::fabs(std::cos(r.v[5] * 0.017453292519943295f)) < 1.0e-3f) {
        icod = 0;
        out("(a,3i4,a,2(f12.2,a),i2,a,/,a,f9.3)",
            {" -> Reflection: (", r.h, r.k, r.l, ") with intensity:", f2, "(", sigma, ")  of set ", i, " is excluded",
             "    because its angle Nu is too close to 90 degrees (|cos(Nu)| < 0.001). Observed Nu =", r.v[5]});
      }
      R.ICOD(j, n) = icod;
      R.IWW(j, n) = i;
      R.REFS(j, 4, n) = 0.5f / d;
      R.HALFG(j, n) = r.v[2];
      R.HALFL(j, n) = d;
      R.ALFI(j, n) = r.v[4];
      R.BETI(j, n) = r.v[5];
      R.REFS(j, 5, n) = lambda;
      R.SL_I(j, n) = r.v[7];
      R.DL_I(j, n) = r.v[8];
      // This is 1/sin²θ, from sin θ = λ/(2d). With d = 2 and λ = 1, sin θ is 0.25 and the value
      // stored is 4·2·2 = 16.
      R.REFS(j, 3, n) = 4.0f * (d / lambda) * (d / lambda);
      // Observation criterion.
      if (f2 >= nsig * sigma && icod != 0) {
        const float w2 = (f2 / sigma) * (f2 / sigma);
        t.SumF2 += f2;
        t.SumF2w += w2;
        if (r.ivk == 0) {
          ++t.Nobserv_Fund;
          t.SumF2_Fund += f2;
          t.SumF2w_Fund += w2;
        } else {
          ++t.Nobserv_Sat;
          t.SumF2_Sat += f2;
          t.SumF2w_Sat += w2;
        }
        ++t.Nobserv;
        var_sum += sigma * sigma;
      }
    }
    runtime::Close_Unit(Unit);
  }

  // Room and result; the phase's own count.
  const int total = count;
  if (total + ngen > maxr || total + ngen + maxp - maxr < P.Npts) too_many(maxr);
  if (total <= 0) {
    run_services::Write_Message(" No reflection read: Probably the format given in the INT file is wrong");
    stop_with("", " Zero reflections!! ");
  }
  t.Int_Refl_Count = total - nprev;

  // Sum of sqrt(F2) over the phase's block.
  const int low = maxr - total + 1;
  // Rows run downward, so the phase's latest reflection is at low and its block lies just below
  // those of the earlier phases. With MaxREFLX 1000, 10 earlier rows and 5 new ones, low is 986
  // and the block is 986 to 990.
  for (int j = low; j < low + t.Int_Refl_Count; ++j) {
    const float f2 = R.FOBS(j, n);
    if (!(f2 >= nsig * R.SIGM(j, n) && R.ICOD(j, n) != 0)) continue;
    // A negative nsig lets negative intensities through the criterion, and these add 0 here
    // instead of an undefined root.
    const float f = std::sqrt(std::max(f2, 0.0f));
    t.SumF += f;
    (R.IHKL(j, n) == 0 ? t.SumF_Fund : t.SumF_Sat) += f;
  }

  // Mean variance (0 when nothing is observed) and unit weights.
  t.Mean_Variance = t.Nobserv > 0 ? var_sum / static_cast<float>(t.Nobserv) : 0.0f;
  // A mean variance of 0, as when nothing is observed, leaves the sums undivided.
  if (P.Iwg == 1 && t.Mean_Variance > 0.0f) {
    t.SumF2w /= t.Mean_Variance;
    if (nvk != 0) {
      t.SumF2w_Fund /= t.Mean_Variance;
      t.SumF2w_Sat /= t.Mean_Variance;
    }
  }

  // Listing.
  out("(a,f4.1,a)", {" -> Reflections included only when F2>", nsig, "* sF2"});
  out("(a,i6,a,i10)", {" -> Nobserv (I>n*sigma): ", t.Nobserv, " -> Total Number of reflections: ", t.Int_Refl_Count});
  out("(3(a,f12.1))", {" -> SumF:", t.SumF, " SumF2:", t.SumF2, " SumF2w:", t.SumF2w});
  out("(/,a)", {" => Weighting Scheme:"});
  if (P.Iwg == 1) {
    out("(a)", {" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance"});
    out("(a,f12.1)", {"    Mean Variance for unit Weighting:", t.Mean_Variance});
  } else if (P.Iwg == 2) {
    out("(a,/)", {" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)"});
  } else {
    out("(a,/)", {" => Conventional weight: w(H)=1.0/Variance(GobsH)"});
  }
}

}  // namespace qv::reflection_lists
