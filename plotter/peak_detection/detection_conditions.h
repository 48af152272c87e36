// The conditions of the automatic background and peak detection, kept while
// the plotter runs: the detection dialogs read and write them, the detection
// and the peak-list writer read them.
#pragma once

namespace qv::peak_detection {

struct Detection_Conditions {
  // How many standard deviations of the counting noise of the background a
  // top must stand above the background to count as a peak (its height
  // measured over the peak's own width, so that the noise of single points
  // does not count). The unit holds whatever the pattern's scale: 3.2 finds
  // every peak more than 5 deviations high, most of those between 3.5 and 5,
  // and keeps out those below 2. A top alone also counts when its measured
  // height stands 2.5 times as many of its own deviations out: a broad peak
  // of 40 points a FWHM from 2 deviations of a point.
  float peak_threshold = 3.2f;
  // Multiple of the derivative noise that a shoulder must exceed.
  float shoulder_threshold = 2.0f;
  // Fraction of the largest two-step change of the derivative below which a
  // segment minimum counts as flat background (never below three times the
  // typical change that the counting noise gives).
  float bkg_threshold = 0.05f;
  // Smoothing passes over the first and second derivatives (< 1: none); the
  // detection takes more where the peaks span many points, enough to smooth
  // the derivative over about a fifth of their width.
  int Iterations = 1;
  // 1 single peaks; 2, 3, 4 Cu, Mo, Co K-alpha doublets.
  int peak_type = 1;
};

inline Detection_Conditions Detection_Settings;

}  // namespace qv::peak_detection
