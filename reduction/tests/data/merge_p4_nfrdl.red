Merging check merge_p4_nfrdl
File: merge_p4_nfrdl.hkl
Code: merge_p4_nfrdl
HKL_T 0
CELL 5.3000 5.3000 3.9000 90.0000 90.0000 90.0000
WAVE 0.8000
SPGR P 4
NFRDL
