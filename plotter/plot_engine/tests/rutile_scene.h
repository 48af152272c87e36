// The shipped example's calculated profile (tests/data/rutile_profile.txt)
// loaded as profile 1 of kind "PRF" with one phase, and the picture the
// limits routine draws of it: the scene of the drawing tests, of the
// snapshot golden's program.
#pragma once
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/plot_state.h"

namespace engine_test {

struct Rutile {
  std::string title;
  std::vector<float> x, yobs, ycalc, back;
  std::vector<float> refl_pos;
  std::vector<int> refl_phase;
  std::vector<std::string> labels;
};

inline bool read_rutile(const std::string& path, Rutile& r) {
  std::ifstream f(path);
  std::string line, word;
  std::getline(f, line);  // comment
  std::getline(f, line);
  if (line.rfind("title ", 0) != 0) return false;
  r.title = line.substr(6);
  int n = 0;
  f >> word >> n;
  for (int i = 0; i < n; ++i) {
    float x, yo, yc, bk;
    f >> x >> yo >> yc >> bk;
    r.x.push_back(x);
    r.yobs.push_back(yo);
    r.ycalc.push_back(yc);
    r.back.push_back(bk);
  }
  f >> word >> n;
  std::getline(f, line);
  for (int i = 0; i < n && std::getline(f, line); ++i) {
    std::istringstream s(line);
    float pos;
    int phase;
    s >> pos >> phase;
    std::string label;
    std::getline(s, label);
    r.refl_pos.push_back(pos);
    r.refl_phase.push_back(phase);
    r.labels.push_back(label.substr(label.find_first_not_of(' ')));
  }
  return static_cast<bool>(f) || f.eof();
}

// Profile `slot` from the fixture.
inline void load_rutile(const Rutile& r, int slot = 1) {
  namespace ps = qv::plot_state;
  auto& p = ps::Profile_Pattern(slot);
  p = ps::Diffraction_Pattern_Type{};
  p.title = r.title;
  p.scat_var = "2theta";
  p.x_legend = "2theta(degrees)";
  p.npts = static_cast<int>(r.x.size());
  p.x = r.x;
  p.y = r.yobs;
  p.y_calc = r.ycalc;
  p.y_back = r.back;
  p.has_x = p.has_y = p.has_y_calc = p.has_y_back = true;
  p.xmin = r.x.front();
  p.xmax = r.x.back();
  p.ymin = *std::min_element(r.yobs.begin(), r.yobs.end());
  p.ymax = *std::max_element(r.yobs.begin(), r.yobs.end());
  auto& info = ps::Profile_Info(slot);
  info = ps::Profile_Info_Type{};
  info.profile_file = "rutile.prf";
  info.origin = "PRF";
  info.n_phases = 1;
  info.n_refl = static_cast<int>(r.refl_pos.size());
  info.refl_pos = r.refl_pos;
  info.refl_phase = r.refl_phase;
  info.refl_code.assign(r.refl_pos.size(), 0);
  for (const auto& l : r.labels) info.refl_label.emplace_back(l);
  info.has_refl_pos = info.has_refl_phase = info.has_refl_code = info.has_refl_label = true;
  ps::nperfiles = std::max(ps::nperfiles, slot);
}

// The picture: the fixture as the only profile, its axis titles, the limits
// routine's drawing.
inline bool draw_rutile_scene(const std::string& data_dir) {
  namespace ps = qv::plot_state;
  Rutile r;
  if (!read_rutile(data_dir + "/rutile_profile.txt", r)) return false;
  load_rutile(r);
  ps::X_Axis_Title = "2Theta (degrees)";
  ps::Y_Axis_Title = "Intensity (arb. units)";
  qv::plot_engine::Plot_ReMake();
  return true;
}

}  // namespace engine_test
