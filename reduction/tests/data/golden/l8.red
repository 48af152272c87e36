Golden run: flipping ratios
File: l8.bpb
Code: l8
HKL_T 8
CELL 4.0 4.0 4.0 90 90 90
WAVE 0.84
SPGR P 1
