"""Eigenvalues and eigenvectors (numpy.linalg.eigh) of the libration tensor
of test_rigid_body_listings.cpp in square degrees, which the test finds in
the L-tensor lines of the listing (in the diagonalisation's own order and
sign); check_rigid_body_listing.py compares them with the test's."""
import numpy as np

L = np.array([0.0012, 0.0021, 0.0015, 0.0003, 0.0001, -0.0002], dtype=np.float32) * np.float32(3282.8064)
A = np.array([[L[0], L[3], L[4]], [L[3], L[1], L[5]], [L[4], L[5], L[2]]], dtype=np.float64)
w, v = np.linalg.eigh(A)
text = "const double kLEigen[3][4] = {" + ", ".join(
    "{%.6f, %.6f, %.6f, %.6f}" % (w[k], v[0, k], v[1, k], v[2, k]) for k in range(3)) + "};"
print(text)
