// Fourier transforms: the mixed-radix transform of any length and rank 1 to
// 7, the power-of-two split-radix vector transform with the profile
// convolution built on it, the 3-D power-of-two grid transform, and the
// radix-2 complex and packed real transforms of single-precision data. The
// four transforms share no code or state.
#pragma once
#include "library/fft/convolution.h"
#include "library/fft/fft_arrays.h"
#include "library/fft/grid_3d.h"
#include "library/fft/mixed_radix.h"
#include "library/fft/real_fft.h"
#include "library/fft/split_radix.h"
