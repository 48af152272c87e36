Merging check merge_fm3m
File: merge_fm3m.hkl
Code: merge_fm3m
HKL_T 0
CELL 8.4000 8.4000 8.4000 90.0000 90.0000 90.0000
WAVE 0.8000
SPGR F m -3 m
