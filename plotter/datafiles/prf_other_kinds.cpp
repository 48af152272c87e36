// The fitted-profile files of the peak fitter, the integrated-intensity
// lists of the refinement program and the G(r) files of the
// pair-distribution program with their pair files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/runtime/units.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/datafiles/prf_reading.h"
#include "plotter/plot_state/configuration.h"

namespace qv::datafiles::prf {

namespace ps = plot_state;

namespace {

// A seventeenth "Pairs" line makes Read_PDF_Profile fail; its message spells out the 16, so change
// both together.
constexpr int Max_Pair_Files = 16;

// The integer after the first ":" of a line; false without ":" (colon
// false) or without a number there.
bool count_after_colon(std::string_view line, int& n, bool& colon) {
  // colon is set on both outcomes, so the caller can tell a missing ":" from an unreadable number.
  // "Points: 120" gives 120.
  const std::size_t k = line.find(':');
  colon = k != std::string_view::npos;
  if (!colon) return false;
  return runtime::List_Read_Text(line.substr(k + 1), {n}) == runtime::Io_Ok;
}

// Searches the first n values, so x may be in any order. n must be at least 1, because the
// iterators are dereferenced; both callers make sure of that.
void x_range(ps::Diffraction_Pattern_Type& p, int n) {
  const auto last = p.x.begin() + n;
  const auto [lo, hi] = std::minmax_element(p.x.begin(), last);
  p.xmin = *lo;
  p.xmax = *hi;
}

}  // namespace

bool Read_QKX(Reading& r) {
  auto& p = r.p;
  auto& info = r.info;
  std::string line;
  if (!r.in.get(line)) return r.fail("ERROR: Reading line 3 in QKX file");
  p.scat_var = "2Theta";
  p.y_legend = "Intensity (arb.units)";
  constexpr std::string_view key = "Scattering Variable:";
  if (const std::size_t k = line.find(key); k != std::string::npos)
    p.scat_var = runtime::Adjust_Left(std::string_view(line).substr(k + key.size()));
  if (p.scat_var.trimmed() == "Distance") p.x_legend = "Distance (Pixels)";

  int npts = 0, npeaks = 0;
  bool colon = false;
  if (!r.in.get(line)) return r.fail("ERROR: Reading line 4 in QKX file containing npts");
  if (!count_after_colon(line, npts, colon))
    return r.fail(colon ? "ERROR: Reading npts in QKX file" : "ERROR: Reading npts in QKX file, ':' is missing!");
  r.in.get(line);
  if (!count_after_colon(line, npeaks, colon))
    return r.fail(colon ? "ERROR: Reading npeaks in QKX file" : "ERROR: Reading npeaks in QKX file, ':' is missing!");
  if (npts < 1) return r.fail_at("ERROR: Reading npts in QKX file, npts < 1", 4);
  if (npeaks < 0) return r.fail("ERROR: Reading npeaks in QKX file, npeaks < 0");
  // Peak i sits on the line of point i, so there cannot be more peaks than points.
  if (npeaks > npts) return r.fail("ERROR: Reading npeaks in QKX file, more peaks than points");
  r.in.get(line);
  // Each point takes a line of its own, so the count is checked against the lines left before
  // arrays of that size are allocated. The cast is sound because npts < 1 was refused above.
  if (static_cast<std::size_t>(npts) > r.in.remaining_lines())
    return r.fail_at("ERROR: Reading npts in QKX file, more points than the file holds", 4);

  allocate_points(p, npts, true, false);
  info.n_phases = 1;
  p.wave[0] = p.wave[1] = 1.0f;
  info.n_excl = 0;
  info.n_refl = npeaks;
  if (npeaks >= 1) {
    allocate_reflections(info, npeaks);
    std::fill(info.refl_phase.begin(), info.refl_phase.end(), 1);
    // The last three fields hold h, k, l in Read_Intensity_List; these peaks have no indices, so
    // they are zero.
    std::fill(info.refl_code.begin(), info.refl_code.end(), Encode_Reflection_Code({1, 1, 0, 0, 0}));
  }
  float dif = 0, dropped = 0, intensity = 0, fwhm = 0, eta = 0;
  for (int i = 0; i < npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    bool ok = false;
    if (i < npeaks) {
      ok = r.in.get(line);
      if (line.size() > 200) line.resize(200);
      // The targets are named once so that the same ten values are read and then tested for being
      // finite. dif and dropped only keep the column order; they are not stored.
      const std::initializer_list<runtime::In_Item> peak = {p.x[k], p.y[k], p.y_calc[k], dif, p.y_back[k],
                                                             info.refl_pos[k], dropped, intensity, fwhm, eta};
      ok = ok && runtime::List_Read_Text(line, peak) == runtime::Io_Ok &&
           all_finite(std::span<const runtime::In_Item>(peak.begin(), peak.size()));
      if (ok) {
        std::string label;
        // The label is the rest of the line from the first "(", or empty without one. With "(peak
        // 1)", intensity 1250, fwhm 0.12 and eta 0.5 the text is " (peak 1) Int.:    1250.0 Fwhm:
        // 0.12 Eta:  0.500".
        if (const std::size_t b = line.find('('); b != std::string::npos)
          label = std::string(runtime::Trim_Right(std::string_view(line).substr(b)));
        if (label.size() > 60) label.resize(60);
        runtime::Write_Internal(info.refl_label[k], format("(A,F10.1,A,F8.2,A,F7.3)"),
                                {" " + label + " Int.:", intensity, " Fwhm:", fwhm, " Eta:", eta});
      }
    } else {
      // Lines after the last peak supply just the five point columns.
      ok = r.read_list({p.x[k], p.y[k], p.y_calc[k], dif, p.y_back[k]});
    }
    if (!ok) return r.fail("ERROR: Reading numeric line #" + runtime::Format_Text("(I6)", {i + 1}) + " in QKX file");
  }
  // Takes the first and last points as the range, without the search of x_range, and so relies on
  // the lines running in ascending x.
  p.xmin = p.x.front();
  p.xmax = p.x[static_cast<std::size_t>(npts - 1)];
  set_y_range(p, info, npts, false);
  return true;
}

// Every line is both a point and a reflection, so both sets of arrays get the same length and
// index. An empty list still returns true, with no ranges, variable or origin set.
bool Read_Intensity_List(Reading& r) {
  auto& p = r.p;
  auto& info = r.info;
  // The list ends at the end of the file or at its first blank line.
  const std::size_t first = r.in.taken;
  // Counts ahead without moving the reader, so the loop below gets these same lines again and need
  // not test for the end.
  std::size_t n = 0;
  while (first + n < r.in.lines.size() && !runtime::Trim_Right(r.in.lines[first + n]).empty()) ++n;
  const int npts = static_cast<int>(n);
  allocate_points(p, npts, false, true);
  info.n_phases = 1;
  allocate_reflections(info, npts);
  std::fill(info.refl_phase.begin(), info.refl_phase.end(), 1);
  Tick_Phase = 1;
  std::string line;
  float dif = 0;
  for (int i = 0; i < npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    int h = 0, kk = 0, l = 0;
    r.in.get(line);
    if (runtime::List_Read_Text(line, {p.x[k], p.y[k], p.y_calc[k], p.sigma[k], dif, h, kk, l}) != runtime::Io_Ok ||
        !std::isfinite(p.x[k]) || !std::isfinite(p.y[k]) || !std::isfinite(p.y_calc[k]) || !std::isfinite(p.sigma[k]))
      return r.fail("ERROR: Reading reflection (sinthet/lamb, Gobs, Gcal, Sigma, DIF/Sigma, h, k, l)");
    // Each index has to fit a signed byte before it is encoded: 127 passes, 128 is refused.
    for (const int v : {h, kk, l})
      if (v < -128 || v > 127) return r.fail("ERROR: Miller index " + std::to_string(v) + " outside -128..127");
    info.refl_pos[k] = p.x[k];
    info.refl_label[k] = phase_label(h, kk, l, 1);
    info.refl_code[k] = Encode_Reflection_Code({1, 1, h, kk, l});
  }
  // The range search needs at least one point.
  if (npts >= 1) {
    x_range(p, npts);
    set_y_range(p, info, npts, false);
    p.scat_var = "mono";
    info.origin = "MONO";
  }
  return true;
}

namespace {

// d and mult run in parallel: entry m of each comes from the same distance line.
struct Pair_Phase {
  std::string name;
  std::vector<float> d;
  std::vector<int> mult;
};

// One pair file; false with the message set. A file that cannot be opened
// is no failure: `opened` is false and it adds nothing.
bool read_pair_file(Reading& r, const std::string& path, std::vector<Pair_Phase>& phases, bool& opened) {
  Line_Source in;
  const std::size_t cut = path.find_last_of("/\\");
  in.name = cut == std::string::npos ? path : path.substr(cut + 1);
  opened = runtime::File_Exists(path) && in.load(path);
  if (!opened) return true;
  // A second Reading over the pair file's own lines, sharing the pattern and info of r. Its
  // message is separate, so failed copies it into r, where the caller looks.
  Reading f{in, r.p, r.info, {}, {}};
  auto failed = [&](std::string_view what) {
    f.fail(what);
    r.message = f.message;
    return false;
  };
  std::string line;
  int nph = 0;
  bool colon = false;
  in.get(line);
  if (!in.get(line) || !count_after_colon(line, nph, colon))
    return failed("ERROR: Reading the number of phases in pair file");
  // Every phase needs at least its count line, which bounds nph before the vector is sized.
  if (nph < 0 || static_cast<std::size_t>(nph) > in.remaining_lines())
    return failed("ERROR: Reading the number of phases in pair file, more phases than the file holds");
  in.get(line);
  std::vector<int> counts(static_cast<std::size_t>(nph));
  // All the counts stand together ahead of the phase blocks, so they have to be read before the
  // first block.
  for (auto& c : counts) {
    if (!f.read(format("(I8)"), {c})) return failed("ERROR: Reading the number of distances in pair file");
    if (c < 0 || static_cast<std::size_t>(c) > in.remaining_lines())
      return failed("ERROR: Reading the number of distances in pair file, more distances than the file holds");
  }
  // A block is a dropped line, the name line, another dropped line and then c distance lines.
  for (const int c : counts) {
    Pair_Phase ph;
    in.get(line);
    if (!in.get(line)) return failed("ERROR: Reading the phase name in pair file");
    std::string name = runtime::Adjust_Left(line.substr(0, std::min<std::size_t>(line.size(), 60)));
    // Keeps the name up to its first blank: "  Si O2" becomes "Si". Without a blank, find gives
    // npos and the whole text stays.
    ph.name = name.substr(0, name.find(' '));
    in.get(line);
    for (int m = 0; m < c; ++m) {
      int dropped_i = 0, mult = 0;
      float d = 0, dropped_r = 0;
      // Only the second and fourth columns, the distance and its multiplicity, are kept.
      if (!f.read_list({dropped_i, d, dropped_r, mult})) return failed("ERROR: Reading a distance in pair file");
      ph.d.push_back(d);
      ph.mult.push_back(mult);
    }
    phases.push_back(std::move(ph));
  }
  return true;
}

}  // namespace

// Reads the pair file names, then the points, and only then the pair files, whose distances become
// the reflections. All distances are gathered before allocation because their total is not known
// until the last file is read.
bool Read_PDF_Profile(Reading& r, std::string_view profile_dir) {
  auto& p = r.p;
  auto& info = r.info;
  std::vector<std::string> pair_files;
  std::string line;
  for (;;) {
    if (!r.in.get(line)) return r.fail("ERROR: Reading npts in PDF file");
    // The first line without "Pairs" ends the names and stays in line, because it is the one that
    // holds the point count.
    if (line.find("Pairs") == std::string::npos) break;
    if (static_cast<int>(pair_files.size()) == Max_Pair_Files) return r.fail("ERROR: more than 16 pair files in PDF file");
    // Without a ":" rfind gives npos, and adding 1 wraps to 0, so the whole line is taken as the
    // name.
    const std::string name = runtime::Adjust_Left(std::string_view(line).substr(line.rfind(':') + 1));
    pair_files.emplace_back(runtime::Trim_Right(std::string_view(name).substr(0, std::min<std::size_t>(name.size(), 200))));
  }
  int npts = 0;
  bool colon = false;
  if (!count_after_colon(line, npts, colon))
    return r.fail(colon ? "ERROR: Reading npts in PDF file" : "ERROR: Reading npts in PDF file, ':' is missing");
  if (npts < 1) return r.fail("ERROR: Reading npts in PDF file, npts < 1");
  // Allows at most one point per four bytes left, plus one, before allocating: 400 bytes admit 101
  // points.
  if (static_cast<std::int64_t>(npts) > r.in.remaining_bytes() / 4 + 1)
    return r.fail("ERROR: Reading npts in PDF file, more points than the file holds");
  allocate_points(p, npts, false, true);
  r.in.get(line);
  r.in.get(line);
  int read = 0;
  for (int i = 0; i < npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Cleared before each read, so that after a failure it tells whether this read met the end.
    r.in.hit_end = false;
    if (runtime::List_Read(r.in.source(), {p.x[k], p.y[k], p.sigma[k], p.y_calc[k]}) !=
        runtime::Io_Ok) {
      // The end of a cut file ends the points; a record that is there but
      // does not read (a number beyond the reals) is refused.
      if (!r.in.hit_end) return r.fail("ERROR: Reading a point (r, Gobs, Sigma, Gcalc) in PDF file");
      break;
    }
    if (!std::isfinite(p.x[k]) || !std::isfinite(p.y[k]) || !std::isfinite(p.sigma[k]) || !std::isfinite(p.y_calc[k]))
      return r.fail("ERROR: Reading a point (r, Gobs, Sigma, Gcalc) in PDF file");
    ++read;
  }
  if (read < 1) return r.fail("ERROR: no point read in PDF file");
  // The points read, and nothing of the ones announced beyond them.
  for (auto* v : {&p.x, &p.y, &p.y_calc, &p.sigma}) v->resize(static_cast<std::size_t>(read));
  // Scales the three value columns but not x. A finite 1e36 becomes infinite as a float when
  // multiplied by 1000, hence the second finite test below.
  for (auto* v : {&p.y, &p.y_calc, &p.sigma})
    for (auto& e : *v) e *= 1000.0f;
  if (!all_finite(p.y) || !all_finite(p.y_calc) || !all_finite(p.sigma))
    return r.fail("ERROR: Reading a point (r, Gobs, Sigma, Gcalc) in PDF file, values too large");

  // The distances of every phase of every pair file, file by file.
  std::vector<std::vector<Pair_Phase>> files(pair_files.size());
  std::size_t total = 0;
  for (std::size_t f = 0; f < pair_files.size(); ++f) {
    // An empty name is skipped but keeps its place in files, so the numbers of the later files do
    // not shift.
    if (pair_files[f].empty()) continue;
    std::string path = pair_files[f];
    // A name without a directory that is not in the current directory is
    // looked for beside the profile file.
    const bool relative = path.front() != '/' && path.front() != '\\' && path.find(':') == std::string::npos;
    if (relative && !runtime::File_Exists(path) && !profile_dir.empty())
      path = std::string(profile_dir) + ps::Plotter_Configuration.Dir_Sep + path;
    bool opened = false;
    // A pair file that cannot be opened returns true and adds no distances; only one with bad
    // content ends the whole read.
    if (!read_pair_file(r, path, files[f], opened)) return false;
    for (const auto& ph : files[f]) total += ph.d.size();
  }
  // Keeps the total within an int, to which it is cast below.
  if (total > 100000000) return r.fail("ERROR: more distances in the pair files than the plotter holds");
  if (total >= 1) {
    allocate_reflections(info, static_cast<int>(total));
    std::size_t m = 0;
    for (std::size_t f = 0; f < files.size(); ++f)
      for (std::size_t j = 0; j < files[f].size(); ++j) {
        const auto& ph = files[f][j];
        // m runs on across all files and phases, while e restarts for each phase.
        for (std::size_t e = 0; e < ph.d.size(); ++e, ++m) {
          info.refl_pos[m] = ph.d[e];
          // Here the phase is the pair file's number and the code is the plain number of the phase
          // within that file, not an encoded one. A distance in the first phase of the second file
          // gets 2 and 1.
          info.refl_phase[m] = static_cast<int>(f) + 1;
          info.refl_code[m] = static_cast<int>(j) + 1;
          runtime::Write_Internal(info.refl_label[m], format("(A,F8.4,A,I4)"),
                                  {" d=", ph.d[e], " " + ph.name + " mult=", ph.mult[e]});
        }
      }
  }
  info.n_refl = static_cast<int>(total);
  // Counts every "Pairs" line, even one that gave no distances, so that the highest refl_phase
  // stays within n_phases. With three lines and the second file missing, phases 1 and 3 are used
  // and n_phases is 3.
  info.n_phases = total != 0 ? static_cast<int>(pair_files.size()) : 1;
  // The arrays were allocated for the announced count; a file cut short leaves fewer points, and
  // npts has to match the resized arrays.
  p.npts = read;
  x_range(p, read);
  set_y_range(p, info, read, false);
  p.scat_var = "Distance";
  info.origin = "PRF";
  return true;
}

}  // namespace qv::datafiles::prf
