reciprocal_bases
1e30 1e30 90 0 L
-1 2 3
1,2,3/
