Merging check merge_p21c
File: merge_p21c.hkl
Code: merge_p21c
HKL_T 0
CELL 5.2000 6.1000 7.3000 90.0000 101.5000 90.0000
WAVE 0.8000
SPGR P 1 21/c 1
