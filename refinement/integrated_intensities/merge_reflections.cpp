/*
 * Reduces lists of integrated intensities to one averaged record per set of equivalent reflections
 * and writes the results with their agreement factors. Merge_Reflections takes its records from a
 * file on a unit, Write_Merged_Int from the run arrays; both hand them, with a pairwise test, to
 * Merge_Equivalent_Records, where the grouping and averaging are done. The groups it returns point
 * into its sorted vector by 1-based index, and the listing helpers follow those indices. The unit
 * of the last merged file is remembered between calls, so that the next call can close it.
 */
#include "refinement/integrated_intensities/merge_reflections.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>

#include "library/core/views.h"
#include "library/math/sorting.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

using runtime::Write_Formatted;

// Gives a permutation instead of moving the records. Its values are 1-based, so 1 names r[0] and a
// caller subtracts 1 before indexing. An empty input skips SORT and returns an empty index.
std::vector<int> sort_by_s(const std::vector<Merge_Record>& r) {
  const int n = static_cast<int>(r.size());
  std::vector<float> keys(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) keys[i] = r[i].s;
  std::vector<int> index(r.size());
  if (n > 0)
    math::SORT(lib::Vector_View<const float>(keys.data(), n), n, lib::Vector_View<int>(index.data(), n));
  return index;
}

int free_unit() {
  int u = 0;
  text::Get_Free_Unit(u);
  return u;
}

// Replaces an existing file of that name. A failure is only returned, not reported, so the caller
// words the message and decides whether to go on.
bool open_replace(int unit, const std::string& name) {
  return runtime::Open_Unit(unit, name, {runtime::File_Status::Replace, runtime::File_Action::Write}) ==
         runtime::Io_Ok;
}

void report_file(const std::string& what, const std::string& name) {
  run_services::Write_Message(" => " + what + ": " + name);
}

// The detailed part and the agreement summary of the data-reduction file.
void write_detail(int u, const Merge_Result& m, bool with_ivk) {
  for (const auto& g : m.groups) {
    for (int k = g.Ini; k <= g.Fin; ++k) {
      // The members of a group need not be adjacent, because another group with the same s can lie
      // between Ini and Fin. With markers 1, 2, 1 the first group runs from 1 to 3 but lists
      // records 1 and 3 only.
      if (m.marker[static_cast<std::size_t>(k - 1)] != g.Ini) continue;
      const auto& r = m.sorted[static_cast<std::size_t>(k - 1)];
      if (with_ivk)
        Write_Formatted(u, "(i5,3i4,i3,18x,2f12.3,12x,f10.4)",
                        {k, r.hkl[0], r.hkl[1], r.hkl[2], r.ivk, r.Fobs, r.Sigma, r.s});
      else
        Write_Formatted(u, "(i5,3i4,18x,2f12.3,12x,f10.4)", {k, r.hkl[0], r.hkl[1], r.hkl[2], r.Fobs, r.Sigma, r.s});
    }
    // The first sorted member lends its indices to the whole group; the mean and sigma come from
    // the group itself.
    const auto& f = m.sorted[static_cast<std::size_t>(g.Ini - 1)];
    if (with_ivk)
      Write_Formatted(u, "(a,3i4,i3,3i6,2f12.3)",
                      {"   =>", f.hkl[0], f.hkl[1], f.hkl[2], f.ivk, g.NEqv, g.Ini, g.Fin, g.Mean, g.Sigma});
    else
      Write_Formatted(u, "(a,3i4,3i6,2f12.3)", {"   =>", f.hkl[0], f.hkl[1], f.hkl[2], g.NEqv, g.Ini, g.Fin, g.Mean, g.Sigma});
    Write_Formatted(u, "(a)", {""});
  }
}

void write_summary(int u, const Merge_Result& m) {
  Write_Formatted(u, "(a)", {""});
  Write_Formatted(u, "(a,i6)", {" => Number of reflections read               : ", static_cast<int>(m.sorted.size())});
  Write_Formatted(u, "(a,i6)", {" => Number of valid independent   reflections: ", static_cast<int>(m.groups.size())});
  // Counts reflections, not groups: groups of 1, 2 and 3 members give 5.
  Write_Formatted(u, "(a,i6)", {" => Number of equivalent          reflections: ", m.Equivalent_Count});
  Write_Formatted(u, "(a,f6.2)", {" => R-internal for equivalent reflections (%): ", m.R_Internal});
  Write_Formatted(u, "(a,f6.2)", {" => R-weighted for equivalent reflections (%): ", m.R_Weighted});
  Write_Formatted(u, "(a,f6.2)", {" => Average sigfob  equivalent reflections   : ", m.Average_Sigma});
  if (m.Sigma_Replaced > 0)
    Write_Formatted(u, "(a,i6)", {" => Reflections with sigma <= 0 (smallest sigma given): ", m.Sigma_Replaced});
  if (m.sorted.empty()) Write_Formatted(u, "(a)", {" => No reflections to merge"});
}

void write_detail_header(int u, const char* columns) {
  Write_Formatted(u, "(a)", {""});
  Write_Formatted(u, "(a)", {"    DETAILED TREATMENT OF REFLECTIONS"});
  Write_Formatted(u, "(a)", {"    ================================="});
  Write_Formatted(u, "(a)", {""});
  Write_Formatted(u, "(a)", {columns});
}

void write_final_header(int u, const char* columns) {
  Write_Formatted(u, "(a)", {""});
  Write_Formatted(u, "(a)", {"  FINAL LIST OF UNIQUE REFLECTIONS"});
  Write_Formatted(u, "(a)", {"  ================================"});
  Write_Formatted(u, "(a)", {""});
  Write_Formatted(u, "(a)", {columns});
}

// Unit of the merged file left open by Write_Merged_Int, 0 before the first call. The number stays
// set even when the open failed, hence the Unit_Is_Open test before closing.
thread_local int merged_unit = 0;

}  // namespace

// Takes the records by value because it overwrites their sigmas. One pass over the sorted records
// opens a group at each unmarked record and gathers the later matches, so each record ends in
// exactly one group. An empty input returns no groups and zero factors.
Merge_Result Merge_Equivalent_Records(std::vector<Merge_Record> records, const Merge_Test& same) {
  Merge_Result m;
  const std::size_t n = records.size();
  // σ <= 0 has no weight: it takes the smallest positive σ of the set.
  float smallest = 0.0f;
  for (const auto& r : records)
    if (r.Sigma > 0.0f && (smallest == 0.0f || r.Sigma < smallest)) smallest = r.Sigma;
  if (smallest == 0.0f) smallest = 1.0f;
  // The negated comparison also catches a NaN sigma, which `<= 0` would let through. Sigmas 0, 2
  // and 0.5 become 0.5, 2 and 0.5, with one replacement counted.
  for (auto& r : records)
    if (!(r.Sigma > 0.0f)) r.Sigma = smallest, ++m.Sigma_Replaced;
  const std::vector<int> index = sort_by_s(records);
  m.sorted.resize(n);
  for (std::size_t i = 0; i < n; ++i) m.sorted[i] = records[static_cast<std::size_t>(index[i] - 1)];
  // 0 means not yet grouped; this works because the indices stored as markers start at 1.
  m.marker.assign(n, 0);
  std::vector<int> members;
  double sigma_total = 0.0, s_abs = 0.0, s_f = 0.0, s_wd = 0.0, s_wf = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (m.marker[i] != 0) continue;
    const auto& ri = m.sorted[i];
    const int ini = static_cast<int>(i) + 1;
    m.marker[i] = ini;
    members.assign(1, static_cast<int>(i));
    double W = 1.0 / (static_cast<double>(ri.Sigma) * ri.Sigma);
    for (std::size_t k = i + 1; k < n; ++k) {
      const auto& rk = m.sorted[k];
      // Stopping here is valid only because the records are sorted by s. The distance is taken
      // from the record that opened the group, not from the last member, so a chain of small steps
      // cannot stretch a group beyond 1e-5.
      if (std::fabs(ri.s - rk.s) > 1.0e-5f) break;
      // Candidates are tested against the opening record alone. With a tolerance test, two members
      // may therefore differ from each other by more than the tolerance.
      if (m.marker[k] != 0 || !same(ri, rk)) continue;
      m.marker[k] = ini;
      members.push_back(static_cast<int>(k));
      W += 1.0 / (static_cast<double>(rk.Sigma) * rk.Sigma);
    }
    Merge_Group g;
    g.Ini = ini;
    // Members were added in rising order, so the last one gives the end of the range; the + 1
    // turns its 0-based index into a 1-based one.
    g.Fin = members.back() + 1;
    g.NEqv = static_cast<int>(members.size());
    double mean = 0.0, sig_sum = 0.0;
    // Weighted mean with weights 1/σ² divided by their sum W. Fobs 100 with σ 1 and 110 with σ 2
    // give W = 1.25 and a mean of 127.5 / 1.25 = 102.
    for (int k : members) {
      const auto& r = m.sorted[static_cast<std::size_t>(k)];
      mean += (1.0 / (static_cast<double>(r.Sigma) * r.Sigma)) / W * r.Fobs;
      sig_sum += r.Sigma;
    }
    // Weighted variance about the mean. The same pair gives 0.8 · 4 + 0.2 · 64 = 16, a spread of
    // 4.
    double v = 0.0;
    for (int k : members) {
      const auto& r = m.sorted[static_cast<std::size_t>(k)];
      const double d = mean - r.Fobs;
      v += (1.0 / (static_cast<double>(r.Sigma) * r.Sigma)) / W * d * d;
    }
    g.Mean = static_cast<float>(mean);
    // The pair above has a mean σ of 1.5 and a spread of 4, so it gets 4. A single record keeps
    // its own σ.
    g.Sigma = g.NEqv == 1 ? ri.Sigma : static_cast<float>(std::max(sig_sum / g.NEqv, std::sqrt(v)));
    sigma_total += g.Sigma;
    // Groups of one would add intensity but no deviation and so dilute the agreement factors; they
    // count only in the average sigma.
    if (g.NEqv >= 2) {
      for (int k : members) {
        const auto& r = m.sorted[static_cast<std::size_t>(k)];
        // w is the inverse of the normalised weight, which is why the sums below divide by it.
        const double d = mean - r.Fobs, w = static_cast<double>(r.Sigma) * r.Sigma * W;
        ++m.Equivalent_Count;
        s_abs += std::fabs(d);
        s_f += r.Fobs;
        s_wd += d * d / w;
        s_wf += static_cast<double>(r.Fobs) * r.Fobs / w;
      }
    }
    m.groups.push_back(g);
  }
  // The pair above gives 100 · 10 / 210 = 4.76 % and 100 · √(16 / 10420) = 3.92 %. The floor of 1
  // avoids a division by zero when there are no equivalents.
  m.R_Internal = static_cast<float>(100.0 * s_abs / std::max(1.0, s_f));
  m.R_Weighted = static_cast<float>(100.0 * std::sqrt(s_wd / std::max(1.0, s_wf)));
  m.Average_Sigma = m.groups.empty() ? 0.0f : static_cast<float>(sigma_total / static_cast<double>(m.groups.size()));
  return m;
}

// The test holds a reference to `group`, so the group must outlive the returned function.
Merge_Test Equivalence_Test(const symmetry::SpaceGroup_Type& group, bool friedel) {
  return [&group, friedel](const Merge_Record& a, const Merge_Record& b) {
    return reflections::Check_Hkl_Equivalent({a.hkl[0], a.hkl[1], a.hkl[2]}, {b.hkl[0], b.hkl[1], b.hkl[2]}, group,
                                             friedel);
  };
}

void Merge_Reflections(int unit, int phase) {
  const std::string name = runtime::Unit_File_Name(unit);
  // The records.
  runtime::Rewind_Unit(unit);
  std::vector<Merge_Record> records;
  std::string rec;
  // Any status other than Io_Ok ends the reading, the end of the file included.
  for (int line = 1; runtime::Read_Record(unit, rec) == runtime::Io_Ok; ++line) {
    Merge_Record r;
    const int st = runtime::Read_Internal(rec, "(3i4,5f14.6)",
                                          {r.hkl[0], r.hkl[1], r.hkl[2], r.Fcalc, r.Phase, r.Fobs, r.Sigma, r.s});
    // Infinite and NaN values are refused as well, since one of them would spoil the sums of its
    // whole group. Returning here comes before any output is opened, so neither the .mrg file nor
    // the reflection file is touched.
    if (st != runtime::Io_Ok || !std::isfinite(r.Fcalc) || !std::isfinite(r.Phase) || !std::isfinite(r.Fobs) ||
        !std::isfinite(r.Sigma) || !std::isfinite(r.s)) {
      run_services::Write_Message(" => Reflections not merged: file " + name + ", line " + std::to_string(line) +
                                  " does not match (3i4,5f14.6)");
      return;
    }
    records.push_back(r);
  }
  // Friedel pairs count as equivalent unless pattern 1 is an X-ray pattern.
  const bool friedel = tables::Pattern_Tables(1).Job != 0;
  const auto& ph = tables::Phase_Tables(phase);
  const Merge_Result m = Merge_Equivalent_Records(std::move(records), Equivalence_Test(ph.Space_Group, friedel));

  // The data-reduction file.
  const std::string code(tables::Run_File_Names.File_Code().trimmed());
  const int u = free_unit();
  const std::string mrg = code + ".mrg";
  if (!open_replace(u, mrg)) {
    report_file("Error opening the data-reduction file", mrg);
  } else {
    Write_Formatted(u, "(a)", {" DATA REDUCTION FILE "});
    Write_Formatted(u, "(a)", {""});
    symmetry::Print_SpaceGroup_Info(ph.Space_Group, u);
    cell::Print_Cell_Metrics(tables::Phase_Cell[static_cast<std::size_t>(phase)], u);
    write_detail_header(u, "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
    write_detail(u, m, false);
    write_final_header(u, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
    // Only Fobs and sigma are averaged; Fcalc, phase and s are those of the group's first member.
    for (const auto& g : m.groups) {
      const auto& f = m.sorted[static_cast<std::size_t>(g.Ini - 1)];
      Write_Formatted(u, "(3i4,5f14.8)", {f.hkl[0], f.hkl[1], f.hkl[2], g.Mean, g.Sigma, f.Fcalc, f.Phase, f.s});
    }
    write_summary(u, m);
    runtime::Close_Unit(u);
  }

  // The unique reflections: to a new file beside the old one, which then
  // replaces it. Should the rename fail, the new file stays under its own
  // name and the message gives it.
  const std::string fresh = os::make_file_beside(name, ".merged");
  const int w = free_unit();
  // `ok` carries the first failure through open, writes and close, and the old file is replaced
  // only if all of them succeeded. The close is checked too, as buffered output may fail only
  // then.
  bool ok = !fresh.empty() && open_replace(w, fresh);
  for (std::size_t i = 0; ok && i < m.groups.size(); ++i) {
    const auto& g = m.groups[i];
    const auto& f = m.sorted[static_cast<std::size_t>(g.Ini - 1)];
    ok = Write_Formatted(w, "(3i4,2f14.8,f12.4)", {f.hkl[0], f.hkl[1], f.hkl[2], g.Mean, f.Fcalc, f.Phase}) ==
         runtime::Io_Ok;
  }
  if (ok) ok = runtime::Close_Unit(w) == runtime::Io_Ok;
  if (ok) {
    // The old file is closed before the rename, since some systems refuse to replace an open file.
    // It is then reopened under the same name and unit, positioned at its end, whether or not the
    // rename worked.
    runtime::Close_Unit(unit);
    std::error_code ec;
    std::filesystem::rename(fresh, name, ec);
    if (ec) {
      report_file("The merged reflections could not replace the file (kept as " + fresh + ")", name);
    }
    runtime::Open_Unit(unit, name, {runtime::File_Status::Old, runtime::File_Action::Read_Write,
                                    runtime::File_Position::Append});
  } else {
    runtime::Close_Unit(w, true);
    if (!fresh.empty()) os::delete_file(fresh);
    report_file("Error writing the merged reflections; the file is kept unmerged", name);
  }
}

// Works in three steps: header of the merged file, reduction of the phase's reflections, then one
// line per group in both files while the sums for rf are built. A file that fails to open is
// reported and skipped, and rf is still computed.
void Write_Merged_Int(int n, int c, float& rf) {
  auto& R = dimensions::Refinement_Arrays;
  auto& it = tables::Integrated_Intensity_Tables;
  const auto& t = it(c, n);
  const auto& ph = tables::Phase_Tables(c);
  const auto& vk = tables::Phase_Line_Tables(c).Vk;
  const int nvk = std::abs(ph.Nvk);
  const bool with_ivk = nvk != 0;
  rf = 0.0f;

  // Names (as many digits as the numbers have) and the header.
  const std::string common = std::string(tables::Run_File_Names.File_Code().trimmed()) + "_" +
                             std::to_string(c) + "_" + std::to_string(n);
  if (merged_unit != 0 && runtime::Unit_Is_Open(merged_unit)) runtime::Close_Unit(merged_unit);
  merged_unit = free_unit();
  const std::string merged = common + "_merged.int";
  const bool merged_ok = open_replace(merged_unit, merged);
  if (!merged_ok) report_file("Error opening the merged intensity file", merged);
  // Drops the line when the open failed, so the calls below need no test of their own.
  auto to_merged = [&](std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    if (merged_ok) Write_Formatted(merged_unit, fmt, items);
  };
  to_merged("(a)", {std::string(tables::Control_File_Head.Title.trimmed())});
  to_merged("(a)", {with_ivk ? "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)" : "(3i4,2f13.4,i3,4f8.4)"});
  const auto& ub = it.UB[static_cast<std::size_t>(c)];
  if (it.UB_Given[static_cast<std::size_t>(c)]) {
    to_merged("(a)", {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat "});
    to_merged("(f8.4,2i8,2f10.5,i5)", {t.Lambda, t.Itypdata, t.iPow, tables::Job_Controls.Polarp,
                                       tables::Job_Controls.Polarm, 1});
    for (int i = 0; i < 3; ++i) {
      const auto& row = ub[static_cast<std::size_t>(i)];
      to_merged("(3f9.4)", {row[0], row[1], row[2]});
    }
  } else {
    to_merged("(a)", {"!  Lambda  Itypdata  iPow "});
    to_merged("(f8.4,2i8)", {t.Lambda, t.Itypdata, t.iPow});
  }
  if (with_ivk) {
    to_merged("(i5)", {nvk});
    for (int i = 1; i <= nvk; ++i) {
      const auto& v = vk[static_cast<std::size_t>(i)];
      to_merged("(i5,3f10.5)", {i, v[0], v[1], v[2]});
    }
  }

  // The phase's reflections, from the highest index down.
  int S = 0;
  // Phases are stacked downward from the top of the arrays. With MaxREFLX 1000 and counts of 30
  // and 20, phase 1 fills 971 to 1000 and phase 2 fills 951 to 970.
  for (int q = 1; q <= c; ++q) S += it(q, n).Int_Refl_Count;
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  const int lo = std::max(1, maxr - S + 1), hi = maxr - S + t.Int_Refl_Count;
  std::vector<Merge_Record> records;
  for (int j = hi; j >= lo; --j) {
    Merge_Record r;
    // The sign is dropped, then each index is read from one byte with an offset of 128. For (1,
    // -2, 0) the bytes are 129, 126 and 128, packed as 8486528; indices can thus run from -128 to
    // 127.
    const int a = std::abs(R.IREFS(j, n));
    r.hkl = {(a / 65536) % 256 - 128, (a / 256) % 256 - 128, a % 256 - 128};
    r.ivk = R.IHKL(j, n);
    r.Fobs = R.FOBS(j, n);
    r.Sigma = R.SIGM(j, n);
    r.s = R.REFS(j, 4, n);
    r.cod = R.ICOD(j, n);
    // The code picks the parameter that scales the calculated value.
    const float scale = r.cod + 1 >= 1 && r.cod + 1 <= tables::N_Phase_Slots
                            ? tables::Phase_Parameters.Value(c, r.cod + 1, n)
                            : 0.0f;
    r.Fcalc = R.FF(j, n) * scale * R.CORR(j, n);
    records.push_back(r);
  }
  // The indices play no part here: reflections with different h k l merge when s and Fcalc agree.
  // Merge_Equivalent_Records has already checked s when it calls the test.
  const Merge_Result m = Merge_Equivalent_Records(std::move(records), [](const Merge_Record& a, const Merge_Record& b) {
    return std::fabs(b.Fcalc - a.Fcalc) < 1.0e-4f;
  });

  // The data-reduction file and the unique reflections.
  const std::string mrg = common + ".mrg";
  const int u = free_unit();
  const bool mrg_ok = open_replace(u, mrg);
  if (!mrg_ok) report_file("Error opening the data-reduction file", mrg);
  if (mrg_ok) {
    Write_Formatted(u, "(a)", {" DATA REDUCTION FILE "});
    Write_Formatted(u, "(a)", {""});
    write_detail_header(u, with_ivk ? "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda"
                                    : "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
    write_detail(u, m, with_ivk);
    write_final_header(u, with_ivk ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3"
                                   : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
  }
  double s_d = 0.0, s_o = 0.0;
  for (const auto& g : m.groups) {
    const auto& f = m.sorted[static_cast<std::size_t>(g.Ini - 1)];
    if (with_ivk) {
      std::array<float, 3> h3{static_cast<float>(f.hkl[0]), static_cast<float>(f.hkl[1]), static_cast<float>(f.hkl[2])};
      // Adds the vector numbered ivk, counted from 1, to the integer indices. An ivk outside 1 to
      // nvk leaves them unchanged instead of reading past the vectors.
      if (f.ivk >= 1 && f.ivk <= nvk)
        for (int i = 0; i < 3; ++i) h3[static_cast<std::size_t>(i)] += vk[static_cast<std::size_t>(f.ivk)][static_cast<std::size_t>(i)];
      if (mrg_ok)
        Write_Formatted(u, "(4i4,2f13.4,i3,2f10.4,3f8.2)", {f.hkl[0], f.hkl[1], f.hkl[2], f.ivk, g.Mean, g.Sigma, f.cod,
                                                           f.Fcalc, f.s, h3[0], h3[1], h3[2]});
      // Groups with a calculated value of 0.01 or less stay out of the merged file, but they
      // remain in the .mrg list and in the RF sums.
      if (f.Fcalc > 0.01f)
        to_merged("(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)", {f.hkl[0], f.hkl[1], f.hkl[2], f.ivk, g.Mean, g.Sigma, f.cod,
                                                      f.Fcalc, f.s, h3[0], h3[1], h3[2]});
    } else {
      if (mrg_ok)
        Write_Formatted(u, "(3i4,2f13.4,i3,2f8.4)", {f.hkl[0], f.hkl[1], f.hkl[2], g.Mean, g.Sigma, f.cod, f.Fcalc, f.s});
      if (f.Fcalc > 0.01f)
        to_merged("(3i4,2f13.4,i3,2f8.4)", {f.hkl[0], f.hkl[1], f.hkl[2], g.Mean, g.Sigma, f.cod, f.Fcalc, f.s});
    }
    s_d += std::fabs(g.Mean - f.Fcalc);
    s_o += g.Mean;
  }
  // Means of 100 and 50 against calculated values of 90 and 55 give 100 · 15 / 150 = 10 %. The
  // floor keeps an empty list from dividing by zero.
  rf = static_cast<float>(100.0 * s_d / std::max(s_o, 1.0e-4));
  if (mrg_ok) {
    write_summary(u, m);
    Write_Formatted(u, "(a,f6.2)", {" => RF-factor (obs-calc) after averaging     : ", rf});
    runtime::Close_Unit(u);
  }
  // The unit stays open, so the flush is what brings the finished text to disk before the next
  // call closes it.
  if (merged_ok) runtime::Flush_Unit(merged_unit);
}

}  // namespace qv::integrated_intensities
