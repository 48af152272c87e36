// The conditions of the automatic background and peak detection, kept while
// the plotter runs: the detection dialogs read and write them, the detection
// and the peak-list writer read them.
#pragma once

namespace qv::peak_detection {

struct Detection_Conditions {
  // Fraction of the largest derivative swing that a peak must exceed; also
  // the margin above the background: a peak must stand above
  // (1 + peak_threshold) times its background.
  float peak_threshold = 0.02f;
  // Multiple of the derivative noise that a shoulder must exceed.
  float shoulder_threshold = 2.0f;
  // Fraction of the largest two-step change of the derivative below which a
  // segment minimum counts as flat background.
  float bkg_threshold = 0.05f;
  // Smoothing passes over the first and second derivatives (< 1: none).
  int Iterations = 3;
  // 1 single peaks; 2, 3, 4 Cu, Mo, Co K-alpha doublets.
  int peak_type = 1;
};

inline Detection_Conditions Detection_Settings;

}  // namespace qv::peak_detection
