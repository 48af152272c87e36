Golden run: merohedral twin in P 4
File: twin.col
Code: twin
HKL_T 4
SPGR P 4
TWIN
TWIN_nam two-fold about [110]
TWIN_typ 1
TWIN_mat 1 0 0 0 1 0 0 0 1
TWIN_mat 0 1 0 1 0 0 0 0 -1
TWIN_spg P 42
TWIN_end
