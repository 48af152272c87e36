// The two layouts of the refinement program: the fixed-column file (line 2
// "3111") and the tab-separated files of its options +3 and -3.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plotter/datafiles/prf_reader.h"
#include "plotter/datafiles/prf_reading.h"

namespace qv::datafiles::prf {

namespace ps = plot_state;
using runtime::In_Item;

namespace {

// The per-phase counts of one file.
struct Phase_Counts {
  // Per phase, at index phase - 1: `ic` is the number of reflections and `nvk` the number of
  // propagation vectors.
  std::array<int, Max_Phases> ic{}, nvk{};
  // Sums in 64 bits, since up to 16 counts read as int could overflow an int before they are
  // compared with the size of the file.
  std::int64_t reflections = 0, vectors = 0;
  int most_vectors = 0;
};

// Checks the counts and fills the info's per-phase tables; false with the
// message set.
bool take_counts(Reading& r, int nph, Phase_Counts& c, int nex) {
  // The sums are complete before they are compared with the remaining lines, and the tables in
  // `info` are sized only after all checks have passed. The factor 10 below fits the densest
  // reflection data of the fixed-column file, ten positions to a line; Read_Tab_Separated applies
  // a tighter limit of one to a line afterwards.
  for (int j = 0; j < nph; ++j) {
    if (c.ic[static_cast<std::size_t>(j)] < 0 || c.nvk[static_cast<std::size_t>(j)] < 0)
      return r.fail("ERROR: negative count of reflections or propagation vectors");
    c.reflections += c.ic[static_cast<std::size_t>(j)];
    c.vectors += c.nvk[static_cast<std::size_t>(j)];
    c.most_vectors = std::max(c.most_vectors, c.nvk[static_cast<std::size_t>(j)]);
  }
  if (nex < 0) return r.fail("ERROR: negative number of excluded regions");
  if (nex > ps::Max_Excluded_Regions) return r.fail("ERROR: more than 100 excluded regions");
  // Every reflection and every vector needs part of a line of its own.
  if (c.reflections > static_cast<std::int64_t>(r.in.remaining_lines()) * 10 ||
      c.vectors > static_cast<std::int64_t>(r.in.remaining_lines()))
    return r.fail("ERROR: more reflections or propagation vectors than the file holds");
  auto& info = r.info;
  info.n_phases = nph;
  info.phase_nvk.assign(c.nvk.begin(), c.nvk.begin() + nph);
  info.has_phase_nvk = true;
  // The table is rectangular, as wide as the phase with the most vectors, and is indexed from 1 as
  // (component, vector, phase). With counts 2, 0 and 1 it is 3 x 2 x 3, and the unused places stay
  // 0.
  info.prop_vectors.assign(3, c.most_vectors, nph, 0.0f);
  info.has_prop_vectors = true;
  return true;
}

// Takes one line per vector, phase by phase, so it must be called exactly where the file holds the
// vectors and after take_counts has sized the table. With no vectors it takes no line.
bool read_vectors(Reading& r, int nph, const Phase_Counts& c, std::string_view what) {
  for (int j = 1; j <= nph; ++j)
    for (int v = 1; v <= c.nvk[static_cast<std::size_t>(j - 1)]; ++v) {
      float a = 0, b = 0, d = 0;
      if (!r.read(format("(3F10.5)"), {a, b, d})) return r.fail(what);
      r.info.prop_vectors(1, v, j) = a;
      r.info.prop_vectors(2, v, j) = b;
      r.info.prop_vectors(3, v, j) = d;
    }
  return true;
}

// The text of a reflection with vector index kv of phase p: plain,
// with its vector, or with its contribution. False (the message set) for
// an index the file's tables do not hold.
bool reflection_text(Reading& r, int n, const Reflection_Code& c, int kv, int p, bool with_vectors, bool fixed_column) {
  auto& info = r.info;
  const auto k = static_cast<std::size_t>(n);
  // Index 0 means a plain reflection in either kind of file. Otherwise the same number has two
  // meanings: with vectors in the file it selects one of the vectors of the phase, counted from 1;
  // without them it is a contribution, 1 or 2.
  if (kv == 0) {
    info.refl_label[k] = plain_label(c.h, c.k, c.l, p, c.wavelength);
    return true;
  }
  if (with_vectors) {
    if (p < 1 || p > info.n_phases || kv < 1 || kv > info.phase_nvk[static_cast<std::size_t>(p - 1)])
      return r.fail("ERROR: propagation-vector index " + std::to_string(kv) + " of reflection " +
                    std::to_string(n + 1) + " outside the vectors of its phase");
    // Copied into a plain array because vector_label expects three adjacent floats.
    const float v[3] = {info.prop_vectors(1, kv, p), info.prop_vectors(2, kv, p), info.prop_vectors(3, kv, p)};
    info.refl_label[k] = vector_label(c.h, c.k, c.l, p, v, c.wavelength, fixed_column);
    return true;
  }
  // Reached only when the file has no vectors, and 0 has been handled above, so 1 and 2 are what
  // passes. The fixed-column reader does not get here: it reads no indices without vectors, and
  // they stay 0.
  if (kv < 0 || kv > 2)
    return r.fail("ERROR: contribution index " + std::to_string(kv) + " of reflection " + std::to_string(n + 1) +
                  " outside 0..2");
  info.refl_label[k] = contribution_label(c.h, c.k, c.l, p, kv);
  return true;
}

// Each limit is shifted by the correction computed at its own uncorrected value, as the points
// are, so that set_y_range compares like with like. n_excl must be set first. Calling it twice
// would shift the limits twice.
void correct_regions(ps::Profile_Info_Type& info, bool tof, float g1, float g8, float g9) {
  for (int e = 0; e < info.n_excl; ++e) {
    auto& lo = info.excl_low[static_cast<std::size_t>(e)];
    auto& hi = info.excl_high[static_cast<std::size_t>(e)];
    lo -= Prf_Position_Shift_Tof(lo, g1, g8, g9, tof);
    hi -= Prf_Position_Shift_Tof(hi, g1, g8, g9, tof);
  }
}

}  // namespace

bool Read_Fixed_Column(Reading& r) {
  auto& p = r.p;
  auto& info = r.info;
  float thmax = 0, thmin = 0, step = 0;
  int version = 0;
  // The upper limit comes first in the file, before the lower one.
  if (!r.read(format("(2F8.3,F8.5,I8)"), {thmax, thmin, step, version}))
    return r.fail("ERROR: thmax,thmin,ste,ivers");
  p.xmin = thmin;
  p.xmax = thmax;
  int nph = 0, npts = 0;
  float l1 = 0, l2 = 0, g1 = 0, g8 = 0, g9 = 0;
  if (!r.read(format("(I3,I7,5F10.5)"), {nph, npts, l1, l2, g1, g8, g9}))
    return r.fail("ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9");
  // A time-of-flight header carries dtt1 and dtt2 where an angle header has
  // the displacement coefficients: its values are corrected by the zero
  // alone.
  const bool tof = thmin > 180.0f;
  p.wave[0] = tof ? g8 : l1;
  p.wave[1] = tof ? g9 : l2;
  if (npts < 1) return r.fail("ERROR: npts <= 0");
  if (nph < 0) return r.fail("ERROR: negative number of phases");
  if (nph > Max_Phases) return r.fail("ERROR: more than 16 phases");
  // Observed and calculated values each take a line per eight points, which makes four points per
  // line overall: 1000 points need 125 + 125 = 250 lines, and 250 * 4 = 1000. The test comes
  // before allocate_points so that a wrong count cannot cause a huge allocation.
  if (static_cast<std::int64_t>(npts) > static_cast<std::int64_t>(r.in.remaining_lines()) * 4)
    return r.fail("ERROR: more points than the file holds");
  allocate_points(p, npts, true, false);

  Phase_Counts c;
  std::vector<In_Item> items;
  // Reads the reflection counts of the given phases and then their vector counts, from one line of
  // 16 fields. Eight phases fill it exactly, which is why a larger number is read in two parts.
  // With no phases there is nothing to convert, but the line is still taken so that the cursor
  // stays in step with the file.
  auto counts = [&](int from, int to) {
    items.clear();
    for (int j = from; j <= to; ++j) items.emplace_back(c.ic[static_cast<std::size_t>(j - 1)]);
    for (int j = from; j <= to; ++j) items.emplace_back(c.nvk[static_cast<std::size_t>(j - 1)]);
    if (items.empty()) {
      std::string skipped;
      return r.in.get(skipped);
    }
    return r.read(format("(16I5)"), items);
  };
  if (nph <= 8) {
    if (!counts(1, nph)) return r.fail("ERROR: reading nphases <= 8");
  } else {
    if (!counts(1, 8)) return r.fail("ERROR: reading nphases > 8 (Part 1)");
    if (!counts(9, nph)) return r.fail("ERROR: reading nphases > 8 (Part 2)");
  }
  // The number of excluded regions comes later in this layout, so 0 is passed here and the real
  // count is checked where it is read.
  if (!take_counts(r, nph, c, 0)) return false;
  const int nref = static_cast<int>(c.reflections);
  if (nref >= 1) allocate_reflections(info, nref);

  // The format holds eight values and starts again on a new line when more items remain, so one
  // call reads the whole array: 1001 points take 126 lines. The items refer to the elements of v,
  // which must have its final size before the call.
  auto block = [&](std::vector<float>& v, int n) {
    items.clear();
    for (int i = 0; i < n; ++i) items.emplace_back(v[static_cast<std::size_t>(i)]);
    return r.read(format("(8(F7.0,1X))"), items);
  };
  if (!block(p.y, npts)) return r.fail("ERROR: reading Yobs values");
  if (!block(p.y_calc, npts)) return r.fail("ERROR: reading Ycalc values");
  if (nref >= 1) {
    items.clear();
    for (auto& code : info.refl_code) items.emplace_back(code);
    if (!r.read(format("(8I10)"), items)) return r.fail("ERROR: loading reflection codes");
    for (int n = 0; n < nref; ++n) {
      // The phase is checked here because it later selects the row of the vector tables. A code
      // with phase field 0, or one from a phase beyond the header's count, stops the reading.
      const int ph = Decode_Reflection_Code(info.refl_code[static_cast<std::size_t>(n)]).phase;
      if (ph < 1 || ph > nph)
        return r.fail("ERROR: phase " + std::to_string(ph) + " of reflection code " + std::to_string(n + 1) +
                      " outside 1.." + std::to_string(nph));
      info.refl_phase[static_cast<std::size_t>(n)] = ph;
    }
    items.clear();
    for (auto& pos : info.refl_pos) items.emplace_back(pos);
    if (!r.read(format("(10F8.3)"), items)) return r.fail("ERROR: loading angular positions of reflections");
  }
  int nex = 0;
  if (!r.read(format("(I8)"), {nex})) return r.fail("ERROR: reading number of excluded regions");
  if (nex < 0) return r.fail("ERROR: negative number of excluded regions");
  if (nex > ps::Max_Excluded_Regions) return r.fail("ERROR: more than 100 excluded regions");
  // Set before the limits are read, since correct_regions takes its loop bound from it.
  info.n_excl = nex;
  for (int e = 0; e < nex; ++e)
    if (!r.read(format("(2F8.2)"), {info.excl_low[static_cast<std::size_t>(e)], info.excl_high[static_cast<std::size_t>(e)]}))
      return r.fail("ERROR: reading excluded regions");
  correct_regions(info, tof, g1, g8, g9);
  // Without vectors the file has no vector block and no index block; refl_kvec then keeps the
  // zeros of allocate_reflections, and each reflection gets the plain text.
  if (c.vectors != 0) {
    if (!read_vectors(r, nph, c, "ERROR: reading propagation vectors")) return false;
    if (nref >= 1) {
      items.clear();
      for (auto& kv : info.refl_kvec) items.emplace_back(kv);
      if (!r.read(format("(24I3)"), items)) return r.fail("ERROR: reading indices of propagation vectors");
    }
  }
  // The texts are made in a pass of their own because they need the codes, the phases, the indices
  // and the vectors, and the last two come at the end of the file.
  for (int n = 0; n < nref; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const Reflection_Code code = Decode_Reflection_Code(info.refl_code[k]);
    if (!reflection_text(r, n, code, info.refl_kvec[k], info.refl_phase[k], c.vectors != 0, true)) return false;
  }
  for (int i = 0; i < npts; ++i) {
    // Each position is computed from the start and not from the point before, so rounding does not
    // build up along the pattern. With thmin = 10, step = 0.02 and a zero of 0.05 alone, i = 100
    // gives 12 - 0.05 = 11.95.
    const float x0 = thmin + static_cast<float>(i) * step;
    p.x[static_cast<std::size_t>(i)] = x0 - Prf_Position_Shift_Tof(x0, g1, g8, g9, tof);
  }
  // The header values were finite when read, but their products and sums can still overflow a
  // float.
  if (!all_finite(p.x)) return r.fail("ERROR: thmax,thmin,ste,ivers give points that are not finite");
  set_y_range(p, info, npts, true);
  p.scat_var = tof ? "TOF" : "2theta";
  return true;
}

bool Read_Tab_Separated(Reading& r) {
  auto& p = r.p;
  auto& info = r.info;
  // Count_Columns gives one less than the number of words, so 7 means eight words on the line, of
  // which the first seven are read, and 8 means nine, of which eight are read.
  const int words = Count_Columns(r.line2);
  int nph = 0, npts = 0, kind = 0;
  float l1 = 0, l2 = 0, g1 = 0, g8 = 0, g9 = 0;
  bool tof = false;
  // List_Read_Text is called directly here, without the finiteness test of Reading::read_list, so
  // the five reals are tested here. The status is an argument, so the read has finished before the
  // values are looked at.
  auto header_ok = [&](int status) {
    return status == runtime::Io_Ok && std::isfinite(l1) && std::isfinite(l2) && std::isfinite(g1) &&
           std::isfinite(g8) && std::isfinite(g9);
  };
  // The values are read by their words: the writer keeps them apart, its
  // (I3,I7,5F12.5,I5) widened for a point count of a million and more.
  if (words == 7) {
    if (!header_ok(runtime::List_Read_Text(r.line2, {nph, npts, l1, l2, g1, g8, g9})))
      return r.fail_at("Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...", 2);
    // This form has no type field, so the kind is inferred: g8 holds dtt1 in a time-of-flight file
    // and a displacement coefficient otherwise, and a value above 10 is taken as dtt1.
    tof = g8 > 10.0f;
  } else if (words == 8) {
    if (!header_ok(runtime::List_Read_Text(r.line2, {nph, npts, l1, l2, g1, g8, g9, kind})))
      return r.fail_at("Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...", 2);
    tof = kind == 1;
  } else {
    return r.fail_at("Error in number of columns", 2);
  }
  p.scat_var = tof ? "TOF" : "2theta";
  p.wave[0] = tof ? g8 : l1;
  p.wave[1] = tof ? g9 : l2;
  if (npts < 1) return r.fail_at("ERROR Format Special: npts <= 0", 2);
  if (nph < 0) return r.fail_at("ERROR: negative number of phases", 2);
  if (nph > Max_Phases) return r.fail_at("ERROR: more than 16 phases", 2);
  // In both layouts below each point has a line of its own, so the remaining lines limit the point
  // count.
  if (static_cast<std::size_t>(npts) > r.in.remaining_lines()) return r.fail_at("ERROR: more points than the file holds", 2);
  allocate_points(p, npts, true, false);

  Phase_Counts c;
  int nex = 0;
  std::vector<In_Item> items;
  // List-directed, so the values may run over several lines. The number of excluded regions
  // follows the last vector count, hence the flag for the final part when there are more than
  // eight phases.
  auto counts = [&](int from, int to, bool with_nex) {
    items.clear();
    for (int j = from; j <= to; ++j) items.emplace_back(c.ic[static_cast<std::size_t>(j - 1)]);
    for (int j = from; j <= to; ++j) items.emplace_back(c.nvk[static_cast<std::size_t>(j - 1)]);
    if (with_nex) items.emplace_back(nex);
    return r.read_list(items);
  };
  if (nph <= 8) {
    if (!counts(1, nph, true)) return r.fail("Error reading: ic, nvk");
  } else if (!counts(1, 8, false) || !counts(9, nph, true)) {
    return r.fail("Error reading: ic, nvk");
  }
  if (!take_counts(r, nph, c, nex)) return false;
  // Tighter than the limit in take_counts, as a line here carries at most one reflection.
  if (c.reflections > static_cast<std::int64_t>(r.in.remaining_lines()))
    return r.fail("ERROR: more reflections than the file holds");
  const int nref = static_cast<int>(c.reflections);
  if (nref >= 1) allocate_reflections(info, nref);
  // The vectors come before the excluded regions in this layout, the reverse of the fixed-column
  // file.
  if (c.vectors != 0 && !read_vectors(r, nph, c, "Error reading propagation vectors")) return false;
  info.n_excl = nex;
  for (int e = 0; e < nex; ++e)
    if (!r.read(format("(2F14.5)"), {info.excl_low[static_cast<std::size_t>(e)], info.excl_high[static_cast<std::size_t>(e)]}))
      return r.fail("Error reading excluded regions");
  correct_regions(info, tof, g1, g8, g9);

  std::string heading;
  if (!r.in.get(heading)) return r.fail("Error reading headings of columns");
  if (heading.size() > 200) heading.resize(200);
  // The trimmed length of the heading line is what tells the layouts apart: 46 characters for
  // Prf=+3, 52 for Prf=-3. Changing how the line is trimmed or cut would change which layout is
  // chosen.
  std::size_t L = runtime::Trim_Right(heading).size();
  // A heading in reciprocal lattice units is read as Prf=+3 whatever its length. It replaces the
  // axis name set from the header, while `tof` still decides how positions are corrected.
  if (heading.find("r.l.u.") != std::string::npos) {
    p.scat_var = "r.l.u.";
    p.x_legend = "Reciprocal Lattice Units (r.l.u.)";
    p.y_legend = heading.find("Log") != std::string::npos ? "Log(Intensity)(arb. units)" : " Intensity (arb. units)";
    L = 46;
  }
  if (L != 46 && L != 52)
    return r.fail("Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + std::string(runtime::Trim_Right(heading)));
  const bool plus = L == 46;

  // Per reflection: tick offset, indices, wavelength.
  std::vector<int> tick(static_cast<std::size_t>(nref)), hh(tick.size()), kk(tick.size()), ll(tick.size()),
      ww(tick.size());
  auto correct = [&](float v) { return v - Prf_Position_Shift_Tof(v, g1, g8, g9, tof); };
  // Receives the difference column, which has to be read to reach the background but is not
  // stored; each point overwrites it.
  float dif = 0;
  int read_refl = nref;
  // The point lines of Prf=+3 in one read: the format starts a new record
  // for every point.
  auto points = [&](int from, int to) {
    // Items point straight into the pattern arrays, so positions arrive uncorrected and are
    // corrected in a second loop once the read has succeeded. An empty range succeeds without
    // taking a line, which happens for Prf=-3 when there are at least as many reflections as
    // points.
    items.clear();
    items.reserve(static_cast<std::size_t>(to - from) * 5);
    for (int i = from; i < to; ++i) {
      const auto k = static_cast<std::size_t>(i);
      items.insert(items.end(), {p.x[k], p.y[k], p.y_calc[k], dif, p.y_back[k]});
    }
    if (items.empty()) return true;
    if (!r.read(format("((F12.4,4(1X,F8.0)))"), items)) return false;
    for (int i = from; i < to; ++i) p.x[static_cast<std::size_t>(i)] = correct(p.x[static_cast<std::size_t>(i)]);
    return true;
  };
  if (plus) {
    if (!points(0, npts)) return r.fail("Error reading profile for Prf=+3");
    // Here the reflections follow all the points, one to a line. The 37X passes the four
    // 9-character intensity columns of a point line and one blank more.
    for (int n = 0; n < nref; ++n) {
      const auto k = static_cast<std::size_t>(n);
      if (!r.read(format("(F12.4,37X,I8,2X,3I3,2X,2I3)"),
                  {info.refl_pos[k], tick[k], hh[k], kk[k], ll[k], info.refl_kvec[k], ww[k]}))
        return r.fail("Error reading reflections for Prf=+3");
      info.refl_pos[k] = correct(info.refl_pos[k]);
    }
  } else {
    // In this layout a reflection shares its line with a point. The first m lines hold both and
    // the rest hold points alone. With 1000 points and 1200 reflections m is 1000, and the last
    // 200 reflections are not read.
    const int m = std::min(npts, nref);
    for (int i = 0; i < m; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!r.read(format("(F12.4,4(1X,F8.0),1X,F12.4,1X,I8,2X,3I3,2X,2I3)"),
                  {p.x[k], p.y[k], p.y_calc[k], dif, p.y_back[k], info.refl_pos[k], tick[k], hh[k], kk[k], ll[k],
                   info.refl_kvec[k], ww[k]}))
        return r.fail("Error reading profile for Prf=-3");
      p.x[k] = correct(p.x[k]);
      info.refl_pos[k] = correct(info.refl_pos[k]);
    }
    if (!points(m, npts)) return r.fail("Error reading profile for Prf=-3");
    read_refl = m;
  }
  if (!all_finite(p.x) || !all_finite(info.refl_pos))
    return r.fail("ERROR: positions that are not finite after the correction");
  // The arrays were allocated for the count in the header; they and n_refl are cut together so
  // that no zero-filled entries remain behind the ones read.
  if (read_refl < nref) {
    // Only the reflections on the point lines were read.
    for (auto* v : {&info.refl_code, &info.refl_kvec, &info.refl_phase}) v->resize(static_cast<std::size_t>(read_refl));
    info.refl_pos.resize(static_cast<std::size_t>(read_refl));
    info.refl_label.resize(static_cast<std::size_t>(read_refl));
    info.n_refl = read_refl;
  }

  // The phase of each reflection from the offset of its tick row.
  float top = std::max(p.y[0], p.y_calc[0]);
  for (int i = 1; i < npts; ++i)
    top = std::max({top, p.y[static_cast<std::size_t>(i)], p.y_calc[static_cast<std::size_t>(i)]});
  // Tick rows are spaced by one sixteenth of the highest intensity, cut to a whole number, with
  // excluded points included in the maximum. A maximum of 8000 gives T = 500, so phase 1 has
  // offset 0, phase 2 has -500 and phase 3 has -1000. The clamp below keeps the conversion to an
  // integer, and the product with the phase number, within 64 bits.
  const double t = std::trunc(0.0625 * static_cast<double>(top));
  const std::int64_t T = static_cast<std::int64_t>(std::clamp(t, -1.0e12, 1.0e12));
  Tick_Phase = 1;
  for (int n = 0; n < read_refl; ++n) {
    const auto k = static_cast<std::size_t>(n);
    // The lowest matching phase wins. When the maximum is below 16, T is 0 and an offset of 0
    // gives phase 1 for all reflections; an offset that matches no row keeps the phase of the
    // reflection before.
    for (int j = 1; j <= nph; ++j)
      if (-static_cast<std::int64_t>(j - 1) * T == tick[k]) {
        Tick_Phase = j;
        break;
      }
    info.refl_phase[k] = Tick_Phase;
    Reflection_Code code{Tick_Phase, ww[k], hh[k], kk[k], ll[k]};
    if (!reflection_text(r, n, code, info.refl_kvec[k], Tick_Phase, c.vectors != 0, false)) return false;
    // Encode_Reflection_Code keeps eight bits of each index, so 128 would come back as -128; such
    // values are refused before packing.
    for (const int v : {hh[k], kk[k], ll[k]})
      if (v < -128 || v > 127)
        return r.fail("ERROR: Miller index " + std::to_string(v) + " of reflection " + std::to_string(n + 1) +
                      " outside -128..127");
    // The text above shows the wavelength read from the file, but the packed code gets 1 for each
    // reflection of this layout, so the two can differ.
    code.wavelength = 1;
    info.refl_code[k] = Encode_Reflection_Code(code);
  }
  // The limits come from the corrected points, and npts is at least 1 by now, so both elements
  // exist.
  p.xmin = p.x.front();
  p.xmax = p.x[static_cast<std::size_t>(npts - 1)];
  set_y_range(p, info, npts, true);
  return true;
}

}  // namespace qv::datafiles::prf
