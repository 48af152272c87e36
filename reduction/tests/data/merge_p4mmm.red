Merging check merge_p4mmm
File: merge_p4mmm.hkl
Code: merge_p4mmm
HKL_T 0
CELL 4.1000 4.1000 5.7000 90.0000 90.0000 90.0000
WAVE 0.8000
SPGR P 4/m m m
