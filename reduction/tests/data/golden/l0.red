Golden run: layout 0 in P 21/c
File: l0.hkl
Code: l0
HKL_T 0
CELL 5.20 6.10 7.30 90 101.5 90
WAVE 0.8
SPGR P 21/c
