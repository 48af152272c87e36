/*
 * Turns observation files into the run's reflection list, groups or profile points, and lists how
 * they compare with the calculated structure factors. A reader first clears the error state and
 * the results it fills, loads the whole file as lines, parses them and reports a bad field through
 * fail_at; it returns nothing, so the caller tests Observations_Error_State afterwards. The
 * readers share Observation_Data, and the group reader ties its members to the reflection list by
 * 1-based positions, so the list and the groups belong together. The profile reader also depends
 * on Optimiser_Run.kept_reflections, which must be settled before the call.
 */
#include "optimiser/structure_optimiser/observations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/sorting.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser {
namespace {

using reflections::Hkl;

// `line` is the 1-based number a user sees in an editor, so callers that hold an index into the
// lines add one before calling.
void fail_at(std::string_view file, int line, std::string_view what) {
  Observations_Error_State.set(std::string(runtime::Trim_Right(file)) + ": line " + std::to_string(line) + ": " +
                               std::string(what));
}

// False (with the error naming the file, the line and the field) when a
// value read is NaN or infinite, which a number field accepts.
bool finite_fields(std::string_view file, std::size_t line, std::initializer_list<std::pair<const char*, float>> fields) {
  for (const auto& [name, v] : fields)
    if (!std::isfinite(v)) {
      fail_at(file, static_cast<int>(line) + 1,
              std::string(name) + " is not a finite number (" +
                  (std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity") + ")");
      return false;
    }
  return true;
}

bool open_lines(std::string_view file, std::vector<std::string>& lines) {
  // An empty file that opens still returns true with no lines, so callers test the size or simply
  // find nothing to loop over.
  if (read_text_lines(runtime::Trim_Right(file), lines)) return true;
  Observations_Error_State.set("  Error opening the file: " + std::string(runtime::Trim_Right(file)));
  return false;
}

// The wavelength of the third header line; false (with the error) when the
// file has no such line or its first value is not a positive number.
bool read_wavelength(std::string_view file, const std::vector<std::string>& lines, float& lambda) {
  float w = 0.0f;
  // The size test comes first because lines[2] must exist. `!(w > 0.0f)` also refuses NaN, and
  // isfinite refuses infinity; lambda keeps its old value unless all the tests pass.
  if (lines.size() < 3 || runtime::List_Read_Text(lines[2], {w}) != runtime::Io_Ok || !(w > 0.0f) ||
      !std::isfinite(w)) {
    fail_at(file, 3, "the wavelength (a positive number) was expected as the first value");
    return false;
  }
  lambda = w;
  return true;
}

// Ascending sin(theta)/lambda, by the library's index sort (1-based out).
std::vector<int> order_by_s(const std::vector<float>& s) {
  // s stays as it is; the result gives, rank by rank, the position of the element: {0.3, 0.1, 0.2}
  // gives {2, 3, 1}. Users subtract 1 before indexing.
  const int n = static_cast<int>(s.size());
  std::vector<int> indx(static_cast<std::size_t>(n));
  if (n > 0) math::SORT(lib::Vector_View<const float>(s.data(), n), n, lib::Vector_View<int>(indx.data(), n));
  return indx;
}

void store(reflections::Hkl_Reflection_Type& r, const Hkl& h, int mult, float s, float fo, float sfo) {
  // The record is reset first, so that fields not passed in, such as Fc, start from their
  // defaults.
  r = reflections::Hkl_Reflection_Type{};
  r.H = h;
  r.Mult = mult;
  r.S = s;
  r.Fobs = fo;
  r.SFobs = sfo;
}

}  // namespace

// Rows are collected first and copied into the list at the end, so a number that is not finite
// leaves the list empty instead of half filled.
void Read_Intensity_Observations(std::string_view file, const cell::Cell_Type& cell,
                                 const symmetry::SpaceGroup_Type& group, bool friedel,
                                 reflections::Hkl_Reflection_List_Type& reflections) {
  Observations_Error_State.clear();
  reflections::Init_Reflection_List(reflections, 0);
  Observation_Data_Type& od = Observation_Data;
  od.two_theta.clear();
  od.observed_sum = 0.0f;
  std::vector<std::string> lines;
  if (!open_lines(file, lines)) return;
  const bool header = os::file_name(file).find(".int") != std::string_view::npos;
  std::size_t first = 0;
  // A file without a header leaves the stored wavelength as it was. lambda divides the sine below
  // in the header case, where it has just been read as a positive number.
  float lambda = od.wavelength;
  if (header) {
    if (!read_wavelength(file, lines, lambda)) return;
    od.wavelength = lambda;
    first = 3;
  }
  struct Row {
    Hkl h;
    float fo, sfo, s, tt;
  };
  std::vector<Row> rows;
  for (std::size_t i = first; i < lines.size(); ++i) {
    Row r{};
    int io;
    if (header) {
      float d1, d2, d3;
      io = runtime::List_Read_Text(lines[i], {r.h[0], r.h[1], r.h[2], r.fo, r.sfo, d1, d2, d3, r.tt});
    } else {
      io = runtime::List_Read_Text(lines[i], {r.h[0], r.h[1], r.h[2], r.fo, r.sfo});
    }
    // Ending here is no error: the rows read so far are kept, and a file whose first data line
    // fails gives an empty list with the flag clear.
    if (io != runtime::Io_Ok) break;
    if (!finite_fields(file, i, {{"Fobs", r.fo}, {"sigma", r.sfo}}) || (header && !finite_fields(file, i, {{"2theta", r.tt}})))
      return;
    if (header) {
      // This runs before the summing, so a header value of -4 adds 1.0e-5 to observed_sum; without
      // a header the -4 stays in Fobs and adds 4.
      if (r.fo < 0.0f) r.fo = 1.0e-5f;
      // r.tt is 2theta in degrees, so it is halved and turned into radians: 2theta = 60 with
      // lambda = 2 gives sin(30 degrees) / 2 = 0.25. The cell is not used for this value.
      r.s = std::sin(r.tt * 0.5f * static_cast<float>(M_PI) / 180.0f) / lambda;
    } else {
      r.s = reflections::Calc_SinTh_Lda(r.h, cell);
    }
    rows.push_back(r);
  }
  const int n = static_cast<int>(rows.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  // The identity order is 1-based like the result of the sort, so that the copy loop below serves
  // both cases.
  if (header) {
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  } else {
    std::vector<float> s;
    for (const Row& r : rows) s.push_back(r.s);
    order = order_by_s(s);
  }
  reflections::Init_Reflection_List(reflections, n);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const Row& r = rows[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
    store(reflections.Ref[static_cast<std::size_t>(i)], r.h, reflections::Count_Hkl_Multiplicity(r.h, group, friedel),
          r.s, r.fo, r.sfo);
    sum += std::fabs(r.fo);
    // Pushed in the loop that fills Ref, so entry i of two_theta belongs to reflection i.
    if (header) od.two_theta.push_back(r.tt);
  }
  od.observed_sum = static_cast<float>(sum);
}

void Read_Intensity_Groups(std::string_view file, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                           bool friedel, Observation_Group_List& groups,
                           reflections::Hkl_Reflection_List_Type& reflections) {
  Observations_Error_State.clear();
  groups = Observation_Group_List{};
  reflections::Init_Reflection_List(reflections, 0);
  Observation_Data_Type& od = Observation_Data;
  od.two_theta.clear();
  od.observed_sum = 0.0f;
  std::vector<std::string> lines;
  if (!open_lines(file, lines)) return;
  const std::string_view name = os::file_name(file);
  const bool header = name.find(".int") != std::string_view::npos || name.find(".INT") != std::string_view::npos;
  std::size_t first = 0;
  if (header) {
    float lambda = 0.0f;
    // With a header the wavelength is only stored; S is computed from the cell below, whether or
    // not there is a header.
    if (!read_wavelength(file, lines, lambda)) return;
    od.wavelength = lambda;
    first = 3;
  }
  // Every line read, and the group (1-based, 0 for none) it belongs to.
  std::vector<Hkl> hkl;
  std::vector<int> codes, line_group;
  // Gathers member lines until one with a positive value closes the group. Three lines with the
  // values 0, 0 and 25 give one group of three members with Gobs = 25.
  Observation_Group current;
  for (std::size_t i = first; i < lines.size(); ++i) {
    Hkl h{};
    float v = 0.0f, sig = 0.0f;
    int code = 0;
    if (runtime::List_Read_Text(lines[i], {h[0], h[1], h[2], v, sig, code}) != runtime::Io_Ok) break;
    if (!finite_fields(file, i, {{"Gobs", v}, {"sigma", sig}})) {
      // Groups already closed are dropped too, so that a failed read leaves both lists empty.
      groups = Observation_Group_List{};
      return;
    }
    hkl.push_back(h);
    codes.push_back(code);
    line_group.push_back(0);
    current.hkl.push_back(h);
    current.code.push_back(code);
    ++current.count;
    if (v > 0.0f) {
      current.Gobs = v;
      current.SGobs = sig;
      groups.Groups.push_back(std::move(current));
      // The move empties the vectors but leaves `count` as it was; a fresh object starts the next
      // group at zero.
      current = Observation_Group{};
      const int g = static_cast<int>(groups.Groups.size());
      // The members are the last `count` lines read: with 5 lines so far and a group of 3, entries
      // 2 to 4 receive its number.
      for (std::size_t m = line_group.size() - static_cast<std::size_t>(groups.Groups.back().count);
           m < line_group.size(); ++m)
        line_group[m] = g;
    }
  }
  groups.N_Groups = static_cast<int>(groups.Groups.size());
  double sum = 0.0;
  // A group closes on a positive value, so Gobs needs no absolute value here.
  for (const auto& g : groups.Groups) sum += g.Gobs;
  od.observed_sum = static_cast<float>(sum);

  const int n = static_cast<int>(hkl.size());
  std::vector<float> s;
  for (const Hkl& h : hkl) s.push_back(reflections::Calc_SinTh_Lda(h, cell));
  const std::vector<int> order = order_by_s(s);
  // Merge in s order. Reflections of equal s that are not equivalent (333
  // and 511 of a cubic cell) may interleave after the sort, so an incoming
  // reflection is compared with every distinct one of its s, not only the
  // last: each family gives exactly one distinct reflection.
  std::vector<int> distinct_of(static_cast<std::size_t>(n), 0);  // per line, 1-based distinct position
  std::vector<int> distinct_line;                                 // per distinct reflection, its first line
  int run_start = 0;                                              // first distinct of the current s
  for (int o = 0; o < n; ++o) {
    const int line = order[static_cast<std::size_t>(o)] - 1;
    const float sl = s[static_cast<std::size_t>(line)];
    int found = 0;
    // A new run of equal s starts when s differs from that of the last distinct reflection by more
    // than 1e-6, or by that fraction of s once s exceeds 1. Earlier reflections need no further
    // comparison, because the lines arrive in ascending s.
    if (!distinct_line.empty() &&
        std::fabs(s[static_cast<std::size_t>(distinct_line.back())] - sl) > 1.0e-6f * std::max(1.0f, sl))
      run_start = static_cast<int>(distinct_line.size());
    // `d` counts from 0 while `found` is 1-based with 0 for no match, so the loop stops at the
    // first equivalent.
    for (int d = run_start; d < static_cast<int>(distinct_line.size()) && found == 0; ++d)
      if (reflections::Check_Hkl_Equivalent(hkl[static_cast<std::size_t>(distinct_line[static_cast<std::size_t>(d)])],
                                            hkl[static_cast<std::size_t>(line)], group, friedel))
        found = d + 1;
    if (found == 0) {
      distinct_line.push_back(line);
      found = static_cast<int>(distinct_line.size());
    }
    distinct_of[static_cast<std::size_t>(line)] = found;
  }
  const int nd = static_cast<int>(distinct_line.size());
  reflections::Init_Reflection_List(reflections, nd);
  for (int d = 0; d < nd; ++d) {
    const int line = distinct_line[static_cast<std::size_t>(d)];
    const Hkl& h = hkl[static_cast<std::size_t>(line)];
    // Fobs and SFobs are 0 because the observed value belongs to the group. The indices stored are
    // those of the family's first line in sorted order.
    store(reflections.Ref[static_cast<std::size_t>(d)], h, reflections::Count_Hkl_Multiplicity(h, group, friedel),
          s[static_cast<std::size_t>(line)], 0.0f, 0.0f);
  }
  // Members, in line order within their group.
  std::vector<int> next(static_cast<std::size_t>(groups.N_Groups), 0);
  for (auto& g : groups.Groups) g.index.assign(static_cast<std::size_t>(g.count), 0);
  for (int line = 0; line < n; ++line) {
    const int g = line_group[static_cast<std::size_t>(line)];
    // Lines after the last positive value belong to no group; their reflections are in the list
    // all the same.
    if (g == 0) continue;
    auto& grp = groups.Groups[static_cast<std::size_t>(g - 1)];
    // next[g - 1] is the slot for the group's next member. Two equivalent lines of one group store
    // the same position twice, and List_Group_Fit then adds that Fc twice.
    grp.index[static_cast<std::size_t>(next[static_cast<std::size_t>(g - 1)]++)] =
        distinct_of[static_cast<std::size_t>(line)];
  }
  (void)codes;
}

void Read_Spr_Observations(std::string_view file) {
  Observations_Error_State.clear();
  Observation_Data_Type& od = Observation_Data;
  od.profile_points.clear();
  od.npoints = 0;
  od.sum_yobs = 0.0f;
  od.mean_sigma2 = 0.0f;
  std::string name(runtime::Trim_Right(file));
  if (name.find('.') == std::string::npos) name += ".spr";
  if (name.size() > 180) name.resize(180);
  std::vector<std::string> lines;
  if (!read_text_lines(name, lines)) {
    Observations_Error_State.set(" Error reading the profile intensity file: " + name);
    return;
  }
  int count = 0, neff = 0;
  if (lines.size() < 2 || runtime::List_Read_Text(lines[1], {count, neff}) != runtime::Io_Ok || count < 0) {
    fail_at(name, 2, "the number of points and of effective reflections were expected");
    return;
  }
  // Zero means that no resolution cut has set a limit, so the file's own number is taken and stays
  // in the run data for later users.
  if (Optimiser_Run.kept_reflections == 0) Optimiser_Run.kept_reflections = neff;
  const int kept = Optimiser_Run.kept_reflections;
  std::size_t at = 4;  // next line, 0-based: lines 1 to 4 are the head
  double sum_y = 0.0, sum_s2 = 0.0;
  int npoints = count;
  for (int i = 1; i <= count; ++i) {
    if (at >= lines.size()) {
      fail_at(name, static_cast<int>(at) + 1,
              "the file ends before point " + std::to_string(i) + " of " + std::to_string(count));
      return;
    }
    Spr_Point_Type p;
    int number = 0, index = 0;
    // NRef2 = NRef1 - 1 is allowed and means a point without contributions: 5 and 4 give nref = 0,
    // and no contribution line is read for it.
    if (runtime::List_Read_Text(lines[at], {number, index, p.NRef1, p.NRef2, p.yobs, p.sigma2, p.ycal, p.backg, p.x}) !=
            runtime::Io_Ok ||
        p.NRef1 < 1 || p.NRef2 < p.NRef1 - 1) {
      fail_at(name, static_cast<int>(at) + 1,
              "a point line was expected: number, index, NRef1 >= 1, NRef2 >= NRef1 - 1, yobs, sigma2, ycal, "
              "backg, x");
      return;
    }
    if (!finite_fields(name, at, {{"yobs", p.yobs}, {"sigma2", p.sigma2}, {"ycal", p.ycal}, {"backg", p.backg}, {"x", p.x}}))
      return;
    ++at;
    sum_s2 += p.sigma2;
    p.nref = p.NRef2 - p.NRef1 + 1;
    // The cut keeps the points before this one: with kept = 120, a point 57 that reaches
    // reflection 121 gives npoints = 56. Its yobs is left out of sum_y, and its contribution lines
    // are not read.
    if (p.NRef2 > kept) {
      npoints = i - 1;
      break;
    }
    sum_y += p.yobs;
    // ceil(nref / 8) lines; the values are stored as they are read, so that
    // a count no line backs cannot allocate.
    for (int done = 0; done < p.nref;) {
      // A point with nref = 19 takes three lines of 8, 8 and 3 values, the last one read with
      // "(24x,3f12.4)".
      const int take = std::min(8, p.nref - done);
      if (at >= lines.size()) {
        fail_at(name, static_cast<int>(at) + 1,
                "the file ends before the contributions of point " + std::to_string(i));
        return;
      }
      float v[8] = {};
      std::vector<runtime::In_Item> items;
      for (int k = 0; k < take; ++k) items.emplace_back(v[k]);
      runtime::Edit_Format fmt;
      runtime::Parse_Edit_Format("(24x," + std::to_string(take) + "f12.4)", fmt);
      if (runtime::Read_Internal(lines[at], fmt, items) != runtime::Io_Ok) {
        fail_at(name, static_cast<int>(at) + 1,
                std::to_string(take) + " contribution values (F12.4 after 24 columns) were expected");
        return;
      }
      for (int k = 0; k < take; ++k)
        if (!finite_fields(name, at, {{"a contribution", v[k]}})) return;
      // Appended once the whole line has passed its tests, so contrib[k] stays the factor of
      // reflection NRef1 + k.
      p.contrib.insert(p.contrib.end(), v, v + take);
      done += take;
      ++at;
    }
    od.profile_points.push_back(std::move(p));
  }
  // Set after the loop, so an error return leaves npoints and the sums at 0 even when
  // profile_points already holds some points. Users should loop to npoints after testing the flag.
  od.npoints = npoints;
  od.sum_yobs = static_cast<float>(sum_y);
  od.mean_sigma2 = count > 0 ? static_cast<float>(sum_s2 / count) : 0.0f;
}

void List_Reflection_Fit(int unit, const reflections::Hkl_Reflection_List_Type& reflections,
                         std::string_view radiation) {
  const bool nuc = radiation.substr(0, 3) == "NUC" || radiation.substr(0, 3) == "nuc";
  const float c = Cost_Setup.strf_scale;
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  put("");
  put("");
  put(nuc ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
          : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  put("    " + std::string(nuc ? 51 : 49, '='));
  put("");
  put("   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     Delta/Sigma");
  put("");
  double sd = 0.0, so = 0.0;
  // The smaller of the two counts bounds the loop, so that a count and a vector that disagree
  // cannot lead past the end.
  const int n = std::min<int>(reflections.NRef, static_cast<int>(reflections.Ref.size()));
  for (int i = 0; i < n; ++i) {
    const auto& r = reflections.Ref[static_cast<std::size_t>(i)];
    // delta is on the scale of Fobs, while the |Fobs| column is divided by c to stand beside |Fc|.
    // With Fobs = 50, c = 2 and Fc = 24 the line shows 25 and 24, and delta is 2.
    const float delta = r.Fobs - c * r.Fc;
    put(runtime::Format_Text("(3i4,i5,6f12.5)", {r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fobs / c, r.SFobs, r.Fc, delta,
                                                 delta / std::max(r.SFobs, 0.0001f)}));
    sd += std::fabs(delta);
    so += r.Fobs;
  }
  // For that single reflection R is 100 * 2 / 50 = 4 percent; an empty list gives 0 instead of a
  // division by zero.
  const float rf = so != 0.0 ? static_cast<float>(100.0 * sd / so) : 0.0f;
  put(runtime::Format_Text("(a,f12.5)", {"  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ", rf}));
}

void List_Group_Fit(int unit, const Observation_Group_List& groups,
                    const reflections::Hkl_Reflection_List_Type& reflections, std::string_view radiation) {
  const bool nuc = radiation.substr(0, 3) == "NUC" || radiation.substr(0, 3) == "nuc";
  const auto put = [&](std::string_view s) { runtime::Write_Record(unit, s); };
  put("");
  put("");
  put(nuc ? "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)"
          : "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(X-RAYS)");
  put("    " + std::string(nuc ? 67 : 65, '='));
  put("");
  put("   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    Delta/Sigma");
  put("");
  const int n = std::min<int>(reflections.NRef, static_cast<int>(reflections.Ref.size()));
  double sfc = 0.0;
  for (int i = 0; i < n; ++i) sfc += std::fabs(reflections.Ref[static_cast<std::size_t>(i)].Fc);
  // The scale is the observed sum over the sum of |Fc|, so 200 and 100 give c = 2; calculated
  // values that sum to almost nothing fall back to 1.
  const float c = sfc > 1.0e-7 ? static_cast<float>(Observation_Data.observed_sum / sfc) : 1.0f;
  // This overwrites the shared scale, so in the driver List_Reflection_Fit, which runs earlier,
  // still prints with the previous one.
  Cost_Setup.strf_scale = c;
  double sd = 0.0, so = 0.0;
  const int ng = std::min<int>(groups.N_Groups, static_cast<int>(groups.Groups.size()));
  for (int g = 0; g < ng; ++g) {
    const auto& grp = groups.Groups[static_cast<std::size_t>(g)];
    double s = 0.0;
    for (int m = 0; m < grp.count && m < static_cast<int>(grp.index.size()); ++m) {
      const int k = grp.index[static_cast<std::size_t>(m)];
      // A member whose position is 0 or lies outside the list, as after a cut of the reflections,
      // is left out of the sum.
      if (k < 1 || k > n) continue;
      const auto& r = reflections.Ref[static_cast<std::size_t>(k - 1)];
      put(runtime::Format_Text("(3i4,i5,f12.5,24x,f12.5)", {r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fc}));
      s += r.Fc;
    }
    // Here the observed side is brought to the scale of Fc, unlike in the reflection listing: Gobs
    // = 50 with c = 2 and a sum of 24 gives 25 - 24 = 1.
    const float go = grp.Gobs / c, sgo = grp.SGobs / c;
    const float delta = go - static_cast<float>(s);
    // The 29 columns skipped are the width of h, k, l, Mult and s (3 * 4 + 5 + 12), so the group's
    // sum lands in the |Fc| column of its members.
    put(runtime::Format_Text("(29x,5f12.5)", {go, sgo, static_cast<float>(s), delta, delta / std::max(sgo, 0.0001f)}));
    sd += std::fabs(delta);
    so += go;
  }
  const float rf = so != 0.0 ? static_cast<float>(100.0 * sd / so) : 0.0f;
  put(runtime::Format_Text("(a,f12.5)", {"  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ", rf}));
}

}  // namespace qv::structure_optimiser
