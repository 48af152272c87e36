"""The textbook G(r) of fcc nickel, independent of the program's engine.

G(r) = scale * [ (1/(N r)) sum_i sum_{j != i} g(r - r_ij; s_ij) - 4 pi rho0 r ],
g a unit-area Gaussian of variance s_ij^2 = (B_i + B_j) / (8 pi^2), N the
atoms of the cell, rho0 = N / V. Shared by the generator and the fit script.
"""
import numpy as np

FCC = np.array([[0, 0, 0], [0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]])


def pair_distances(a, rmax):
    """Distances from each cell atom to every other atom within rmax (angstrom)."""
    n = int(np.ceil(rmax / a)) + 1
    g = np.arange(-n, n + 1)
    t = np.stack(np.meshgrid(g, g, g, indexing="ij"), -1).reshape(-1, 3)
    d = []
    for xi in FCC:
        v = (t[:, None, :] + FCC[None, :, :] - xi).reshape(-1, 3) * a
        r = np.sqrt((v * v).sum(1))
        d.append(r[(r > 1e-6) & (r <= rmax)])
    return np.concatenate(d)


def gr(r, a, biso, scale):
    """G(r) on the grid r for cell edge a, Biso and scale."""
    sigma = np.sqrt(2 * biso / (8 * np.pi ** 2))
    d = pair_distances(a, r[-1] + 8 * sigma)
    n_atoms = len(FCC)
    rho0 = n_atoms / a ** 3
    peaks = np.exp(-0.5 * ((r[:, None] - d[None, :]) / sigma) ** 2).sum(1) / (sigma * np.sqrt(2 * np.pi))
    return scale * (peaks / (n_atoms * r) - 4 * np.pi * rho0 * r)
