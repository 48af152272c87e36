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
  // One pass: three smear a shoulder one FWHM from a strong peak into its
  // flank (the dialog still takes any number).
  int Iterations = 1;
  // A peak must stand, over the five grid points around it, more than this
  // many standard deviations of the counts above the level around it (the
  // pattern's own deviations, or the noise of its second differences when it
  // has none); 0 keeps every peak the other tests keep.
  float noise_sigmas = 3.0f;
  // 1 single peaks; 2, 3, 4 Cu, Mo, Co K-alpha doublets.
  int peak_type = 1;
};

inline Detection_Conditions Detection_Settings;

}  // namespace qv::peak_detection
