Merging check merge_p4
File: merge_p4.hkl
Code: merge_p4
HKL_T 0
CELL 5.3000 5.3000 3.9000 90.0000 90.0000 90.0000
WAVE 0.8000
SPGR P 4
