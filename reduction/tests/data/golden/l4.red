Golden run: layout 4 with TRANS, STATI and SCALE
File: l4.col
Code: l4
HKL_T 4
TRANS 0 1 0 1 0 0 0 0 -1
STATI
SCALE 2
SPGR P m m m
