// The simulated laboratory patterns of
// plotter/peak_fitting/tests/data/make_lab_patterns.py ("x y" files of
// Poisson counts), read as the detection and fitting tests read them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_record.h"

namespace lab_test {

inline const std::string lab_dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/";

// The pattern <name>.xy (of dir): abscissa and counts, the variances the
// counts (at least 1).
inline qv::diffraction_patterns::Diffraction_Pattern_Type read_lab_pattern(const std::string& name,
                                                                           const std::string& dir = lab_dir) {
  qv::diffraction_patterns::Diffraction_Pattern_Type p;
  std::ifstream in(dir + name + ".xy");
  EXPECT_TRUE(in) << "cannot read " << dir + name + ".xy";
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float x, y;
    s >> x >> y;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(std::max(y, 1.0f));
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  p.sigma_is_variance = true;
  return p;
}

// The true peaks of <name>_truth.txt (after its comment line): centre,
// width, shape and area of each.
struct Lab_Peak { double c, w, e, a; };
inline std::vector<Lab_Peak> read_lab_truth(const std::string& name) {
  std::ifstream in(lab_dir + name + "_truth.txt");
  EXPECT_TRUE(in) << "cannot read " << lab_dir + name + "_truth.txt";
  std::string comment;
  std::getline(in, comment);
  std::vector<Lab_Peak> t;
  Lab_Peak p;
  while (in >> p.c >> p.w >> p.e >> p.a) t.push_back(p);
  return t;
}

}  // namespace lab_test
