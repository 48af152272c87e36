#!/usr/bin/python3
"""Reference transforms for the Fourier-transform tests, computed by numpy.fft
in double precision from single-precision inputs.

Writes, in the current folder:
- fft_input_pool.f32: 8192 complex inputs (little-endian float32 pairs, real
  part first) drawn from a fixed seed; every case transforms the first n of
  them (an array of rank k takes them first index fastest);
- fft_reference.f32: the outputs, little-endian float32;
- fft_reference.txt: one line per output, "name kind offset count max_abs":
  kind "full" holds count complex values from float offset `offset`, kind
  "bins" holds count triples (bin, re, im) of a sample of the output bins;
  max_abs is the largest output magnitude over all bins.

Cases (names):
- mixed_fwd_N, mixed_inv_N: fft(x)/sqrt(n) and ifft(x)*sqrt(n);
- nd_fwd_AXES, nd_inv_AXES: the 6 x 10 x 7 array transformed over 1-based
  axis lists (repeats allowed), scaled by 1/sqrt(h), h the product of the
  listed extents;
- pow2_fwd_N, pow2_inv_N: fft(x) and ifft(x);
- grid_plus_SHAPE, grid_minus_SHAPE: ifftn(x)*N and fftn(x)/N.
"""
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

POOL = 8192
SEED = 20261219
FULL_LIMIT = 256    # longer outputs are stored as a sample of bins
SAMPLE = 96

MIXED = list(range(2, 65)) + [99, 100, 128, 210, 243, 625, 999, 1000, 1024, 1999, 4093, 4096]
ND_SHAPE = (6, 10, 7)
ND_AXES = [(1, 2, 3), (2,), (3, 1), (2, 2)]
POW2 = [2 ** k for k in range(1, 13)]
GRIDS = [(8, 8, 8), (8, 32, 16), (16, 8, 64)]


def main():
    rng = np.random.default_rng(SEED)
    pool = rng.uniform(-1.0, 1.0, size=(POOL, 2)).astype(np.float32)
    pool.astype("<f4").tofile("fft_input_pool.f32")
    x_all = pool[:, 0].astype(np.float64) + 1j * pool[:, 1].astype(np.float64)
    pick = np.random.default_rng(SEED + 1)

    chunks, lines = [], []
    offset = 0

    def store(name, y, full_limit=FULL_LIMIT):
        nonlocal offset
        y = np.asarray(y).reshape(-1, order="F")
        max_abs = float(np.max(np.abs(y)))
        n = y.size
        if n <= full_limit:
            data = np.empty((n, 2), dtype=np.float64)
            data[:, 0], data[:, 1] = y.real, y.imag
            kind, count = "full", n
        else:
            bins = np.unique(np.concatenate([[0, 1, n // 2, n - 1], pick.choice(n, SAMPLE - 4, replace=False)]))
            data = np.empty((bins.size, 3), dtype=np.float64)
            data[:, 0], data[:, 1], data[:, 2] = bins, y[bins].real, y[bins].imag
            kind, count = "bins", bins.size
        flat = data.astype("<f4").reshape(-1)
        chunks.append(flat)
        lines.append("%s %s %d %d %s" % (name, kind, offset, count, repr(max_abs)))
        offset += flat.size

    for n in MIXED:
        x = x_all[:n]
        store("mixed_fwd_%d" % n, np.fft.fft(x) / np.sqrt(n))
        store("mixed_inv_%d" % n, np.fft.ifft(x) * np.sqrt(n))

    nd = x_all[:int(np.prod(ND_SHAPE))].reshape(ND_SHAPE, order="F")
    for axes in ND_AXES:
        h = float(np.prod([ND_SHAPE[a - 1] for a in axes]))
        zero_based = tuple(a - 1 for a in axes)
        tag = ",".join(str(a) for a in axes)
        store("nd_fwd_%s" % tag, np.fft.fftn(nd, axes=zero_based) / np.sqrt(h))
        store("nd_inv_%s" % tag, np.fft.ifftn(nd, axes=zero_based) * np.sqrt(h))

    for n in POW2:
        x = x_all[:n]
        store("pow2_fwd_%d" % n, np.fft.fft(x))
        store("pow2_inv_%d" % n, np.fft.ifft(x))

    for shape in GRIDS:
        count = int(np.prod(shape))
        g = x_all[:count].reshape(shape, order="F")
        tag = "x".join(str(e) for e in shape)
        store("grid_plus_%s" % tag, np.fft.ifftn(g) * count, full_limit=512)
        store("grid_minus_%s" % tag, np.fft.fftn(g) / count, full_limit=512)

    np.concatenate(chunks).astype("<f4").tofile("fft_reference.f32")
    with open("fft_reference.txt", "w") as f:
        f.write("# Written by gen_fft_reference.py (numpy %s); see its docstring.\n" % np.__version__)
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
