"""What the generators of the time-of-flight, energy-dispersive, electron and
shared-site examples share: the atoms of a cell from the operators of a space
group (cctbx sgtbx), the structure factors of the full sphere of reflections,
the Thompson-Cox-Hastings widths, the pseudo-Voigt, the constant-wavelength
profile without polarisation, the back-to-back
exponentials convolved with a pseudo-Voigt, the polynomial background, and
the writers of the data files and the truth tables. Every formula is the
textbook one, written here from the publications named beside it; nothing is
taken from the refinement program.

The scripts load under /usr/bin/python3 (numpy, scipy, cctbx).
"""
import os
import sys

try:
    import numpy as np
    from scipy import special
    import cctbx  # noqa: F401  (the space groups and the scattering tables)
except ImportError as missing:
    print("needs /usr/bin/python3 with numpy, scipy and cctbx:", missing)
    sys.exit(77 if "--check" in sys.argv else 1)

LN2 = np.log(2.0)


# ---- Structure.

def cell_atoms(symbol, sites):
    """The atoms of the cell: for each (label, fractional position) of
    `sites`, the distinct images under the operators of the group `symbol`
    (cctbx sgtbx, International Tables Vol. A), reduced into the cell."""
    from cctbx import sgtbx
    group = sgtbx.space_group_info(symbol).group()
    out = {}
    for label, x in sites:
        images = []
        for op in group:
            r = np.array(op.r().as_double()).reshape(3, 3)
            t = np.array(op.t().as_double())
            y = np.mod(r @ np.asarray(x, dtype=float) + t, 1.0)
            if not any(np.allclose(np.mod(y - z + 0.5, 1.0) - 0.5, 0.0, atol=1e-9) for z in images):
                images.append(y)
        out[label] = np.array(images)
    return out


def inverse_d2(h, a, b, c, alpha=90.0, beta=90.0, gamma=90.0):
    """1/d^2 of the indices h (n x 3) from the direct cell: h G* h with G*
    the inverse of the direct metric tensor."""
    ca, cb, cg = (np.cos(np.radians(v)) for v in (alpha, beta, gamma))
    g = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])
    gs = np.linalg.inv(g)
    return np.einsum("ij,jk,ik->i", h, gs, h)


def index_box(n):
    r = np.arange(-n, n + 1)
    return np.array(np.meshgrid(r, r, r, indexing="ij"), dtype=float).reshape(3, -1).T


def f_squared(h, s2, species):
    """|F|^2 of the reflections h (n x 3) at s^2 = (sin theta/lambda)^2, the
    mean of F(h) and F(-h) (the powder sees both). `species` lists
    (positions of the cell, B, f) with f a callable of s^2 (a number for a
    scattering length)."""
    total = []
    for sign in (+1, -1):
        F = np.zeros(len(h), dtype=complex)
        for pos, b_iso, f in species:
            fs = f(s2) if callable(f) else f
            F += fs * np.exp(-b_iso * s2) * np.exp(2j * np.pi * sign * (h @ pos.T)).sum(axis=1)
        total.append(np.abs(F) ** 2)
    return 0.5 * (total[0] + total[1])


def families(inv_d2, f2, decimals=9):
    """Reflections of one d-spacing summed: (d^-2, sum |F|^2, count)."""
    key = np.round(inv_d2, decimals)
    order = np.argsort(key)
    key, f2 = key[order], f2[order]
    u, start, count = np.unique(key, return_index=True, return_counts=True)
    return u, np.add.reduceat(f2, start), count


def powder_lines(h, inv_d2, species, d_min, d_max=None):
    """(d, sum of |F|^2 over the family) of the indices h (n x 3) whose d lies
    in [d_min, d_max] (above d_min alone without d_max), h = 0 left out;
    families weaker than 1e-8 of the strongest are dropped. `species` as for
    f_squared."""
    low = inv_d2 > 0 if d_max is None else inv_d2 >= 1.0 / d_max ** 2
    keep = low & (inv_d2 <= 1.0 / d_min ** 2)
    h, inv_d2 = h[keep], inv_d2[keep]
    u, f2sum, _ = families(inv_d2, f_squared(h, inv_d2 / 4.0, species))
    strong = f2sum > 1e-8 * f2sum.max()
    return 1.0 / np.sqrt(u[strong]), f2sum[strong]


# ---- Peak shapes.

def tch(hg, hl):
    """Thompson, Cox & Hastings, J. Appl. Cryst. 20 (1987) 79: the FWHM H and
    the mixing eta of the pseudo-Voigt of a Gaussian of FWHM hg and a
    Lorentzian of FWHM hl."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q ** 2 + 0.11116 * q ** 3


def pseudo_voigt(x, h, eta):
    """eta L + (1 - eta) G, both of unit area and FWHM h."""
    g = 2.0 / h * np.sqrt(LN2 / np.pi) * np.exp(-4.0 * LN2 * (x / h) ** 2)
    lor = 2.0 / (np.pi * h) / (1.0 + 4.0 * (x / h) ** 2)
    return eta * lor + (1.0 - eta) * g


def d_of_two_theta(lam, two_theta):
    """The d-spacing of the angle 2theta (degrees) at the wavelength lam."""
    return lam / (2.0 * np.sin(np.radians(two_theta / 2.0)))


def cw_profile(x, refl, lam, scale, zero, uvw, eta, wdt):
    """The Bragg part of a constant-wavelength pattern at the angles x
    (2theta, degrees) without a polarisation term (neutrons, electrons): for
    each line (d, sum |F|^2) of `refl` the area scale |F|^2 LP with
    LP = 1/(2 sin^2 t cos t), at 2t_h + zero, pseudo-Voigt of mixing eta and
    H^2 = U tan^2 t + V tan t + W, cut at wdt H."""
    d, f2 = refl
    theta = np.arcsin(lam / (2.0 * d))
    tt = np.tan(theta)
    H = np.sqrt(uvw[0] * tt ** 2 + uvw[1] * tt + uvw[2])
    lp = 1.0 / (2.0 * np.sin(theta) ** 2 * np.cos(theta))
    return pseudo_voigt_peaks(x, np.degrees(2.0 * theta) + zero, H, scale * f2 * lp, eta, wdt)


def pseudo_voigt_peaks(x, pos, fwhm, area, eta, wdt):
    """The sum at the points x of pseudo-Voigt peaks of mixing eta at the
    positions pos with their FWHM and areas, each cut at |x - pos| > wdt FWHM."""
    y = np.zeros_like(x)
    for p, h, a in zip(pos, fwhm, area):
        near = np.abs(x - p) <= wdt * h
        y[near] += a * pseudo_voigt(x[near] - p, h, eta)
    return y


def background(x, bkpos, bkg):
    """The polynomial background B0 + B1 q + B2 q^2, q = x/bkpos - 1."""
    q = x / bkpos - 1.0
    return bkg[0] + bkg[1] * q + bkg[2] * q * q


def simulated_counts(unit, bkg, peak, seed):
    """The Bragg part `unit` of scale 1 scaled so that its strongest point
    holds `peak` counts (the scale rounded to 4 digits), and Poisson counts
    drawn from seed `seed` around it plus the background `bkg`:
    (scale, Bragg part, counts, sigma = sqrt(max(counts, 1)))."""
    scale = float("%.4g" % (peak / unit.max()))
    bragg = scale * unit
    counts = np.random.default_rng(seed).poisson(bragg + bkg)
    return scale, bragg, counts, np.sqrt(np.maximum(counts, 1))


def _exp_e1(w):
    """exp(w) E1(w) of complex w: scipy's exponential integral, and for
    |w| > 40 the asymptotic series (1/w) sum_k (-1)^k k!/w^k, which keeps
    large arguments in range (Abramowitz & Stegun 5.1.51)."""
    w = np.asarray(w, dtype=complex)
    out = np.empty_like(w)
    big = np.abs(w) > 40.0
    small = ~big
    out[small] = np.exp(w[small]) * special.exp1(w[small])
    wb = w[big]
    term = np.ones_like(wb)
    acc = np.ones_like(wb)
    for k in range(1, 16):
        term = term * (-k) / wb
        acc = acc + term
    out[big] = acc / wb
    return out


def _exp_erfc(u, y):
    """exp(u) erfc(y), as exp(u - y^2) erfcx(y) where y >= 0 (no overflow in
    the tails) and directly where erfc(y) lies between 1 and 2."""
    pos = y >= 0.0
    out = np.empty_like(y)
    out[pos] = np.exp(u[pos] - y[pos] ** 2) * special.erfcx(y[pos])
    out[~pos] = np.exp(u[~pos]) * special.erfc(y[~pos])
    return out


def back_to_back_pv(dt, alpha, beta, h, eta):
    """Back-to-back exponentials exp(alpha t) (t < 0) and exp(-beta t)
    (t > 0), normalised to unit area, convolved with the pseudo-Voigt of FWHM
    h and mixing eta (the Gaussian of variance h^2/(8 ln 2)): the closed
    form of R.B. Von Dreele, J.D. Jorgensen & C.G. Windsor, J. Appl. Cryst.
    15 (1982) 581, with the Lorentzian part through the exponential integral
    (GSAS manual, time-of-flight profile function 3)."""
    dt = np.atleast_1d(np.asarray(dt, dtype=float))
    n = alpha * beta / (2.0 * (alpha + beta))
    s2 = h * h / (8.0 * LN2)
    s = np.sqrt(2.0 * s2)
    y = (alpha * s2 + dt) / s
    z = (beta * s2 - dt) / s
    u = 0.5 * alpha * (alpha * s2 + 2.0 * dt)
    v = 0.5 * beta * (beta * s2 - 2.0 * dt)
    gauss = n * (_exp_erfc(u, y) + _exp_erfc(v, z))
    p = alpha * dt + 0.5j * alpha * h
    q = -beta * dt + 0.5j * beta * h
    lor = -2.0 * n / np.pi * np.imag(_exp_e1(p) + _exp_e1(q))
    return (1.0 - eta) * gauss + eta * lor


def check_back_to_back(cases=((0.5, 0.03, 40.0, 0.2), (2.0, 0.1, 8.0, 0.6), (0.1, 0.02, 90.0, 0.05))):
    """The closed form against a numerical convolution of the two
    functions on a fine grid, and its area against 1: the script stops when
    either differs by more than 2e-5 of the peak or 2e-4 of the area."""
    for alpha, beta, h, eta in cases:
        step = min(h, 1.0 / alpha, 1.0 / beta) / 200.0
        t = np.arange(-60.0 / alpha - 400.0 * h, 60.0 / beta + 400.0 * h, step)
        b2b = np.where(t < 0, np.exp(alpha * np.minimum(t, 0.0)), np.exp(-beta * np.maximum(t, 0.0)))
        b2b *= alpha * beta / (alpha + beta)
        kernel = pseudo_voigt(t, h, eta)
        centre = [-3.0 / alpha, -h, 0.0, 0.7 * h, 3.0 / beta, 5.0 * h]
        numeric = np.array([np.trapz(np.interp(c - t, t, b2b, left=0.0, right=0.0) * kernel, t) for c in centre])
        closed = back_to_back_pv(np.array(centre), alpha, beta, h, eta)
        peak = back_to_back_pv(np.linspace(-h, h, 201), alpha, beta, h, eta).max()
        if np.abs(numeric - closed).max() > 2e-5 * peak:
            sys.exit("back_to_back_pv differs from the numerical convolution: %r" % ((alpha, beta, h, eta),))
        grid = np.arange(-80.0 / alpha - 2000.0 * h, 80.0 / beta + 2000.0 * h, step * 4)
        area = np.trapz(back_to_back_pv(grid, alpha, beta, h, eta), grid)
        # The Lorentzian tails beyond +-2000 h hold eta/(2000 pi) of the area.
        if abs(area + eta * 2.0 / (np.pi * 4000.0) - 1.0) > 2e-4:
            sys.exit("back_to_back_pv has area %.6f for %r" % (area, (alpha, beta, h, eta)))


# ---- Control files.

def fixed(v, w, dd):
    """v in a field of w characters with dd decimals."""
    return "%*.*f" % (w, dd, v)


def single_line_head(lam, bkpos, wdt, ncy, xmin, step, xmax, npar, zero, zero_code):
    """The lines of a job's head from the wavelength line to the zero line:
    one wavelength lam (no second line, no monochromator), Bkpos and Wdt,
    ncy cycles over the scan from xmin to xmax in steps, the count of refined
    parameters and the zero shift with its code."""
    return ["! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
            fixed(lam, 9, 6) + fixed(lam, 9, 6) + "  0.00000" + fixed(bkpos, 9, 3) + fixed(wdt, 8, 4)
            + "  0.0000  0.0000    0.00    0.0000  0.0000",
            "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
            "%3d  0.10  1.00  1.00  1.00  1.00" % ncy + fixed(xmin, 11, 4) + fixed(step, 11, 6) + fixed(xmax, 11, 4)
            + "   0.000   0.000",
            "!",
            "%8d    !Number of refined parameters" % npar,
            "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
            fixed(zero, 9, 5) + fixed(zero_code, 7, 1) + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0"]


def phase_lines(name, nat, npr):
    """The rule that opens a phase, its name and its line of counts: nat
    atoms, the profile npr, nothing else."""
    return ["!" + "-" * 79, name, "!",
            "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
            "%4d   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0%4d   0" % (nat, npr), "!"]


def space_group_lines(symbol):
    """The space group symbol, then the heading of the atom lines."""
    return ["%-26s<--Space group symbol" % symbol,
            "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"]


def background_lines(bkg, code, w):
    """The six background coefficients (three used) and their codes, fields
    of w characters; code(name) gives the codeword of bkg0 to bkg2."""
    return ["!   Background coefficients",
            "".join(fixed(b, w, 3) for b in bkg) + 3 * fixed(0.0, w, 3),
            "".join(fixed(code("bkg%d" % i), w, 2) for i in range(3)) + 3 * fixed(0.0, w, 2)]


def pseudo_voigt_lines(v, code, uvw_decimals, gamma, xmin, xmax):
    """The profile lines of a phase with a pseudo-Voigt (Npr 5) after its
    atoms: scale and eta (Shape1), U V W, the cell (a = b, alpha = beta = 90,
    the angle gamma), no preferred orientation or asymmetry, and the range
    to plot."""
    return ["!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
            "%12.5E" % v["scale"] + fixed(v["eta"], 10, 5) + "   0.00000   0.00000   0.00000   0.00000       0",
            fixed(code("scale"), 12, 2) + fixed(code("eta"), 10, 2) + "      0.00      0.00      0.00      0.00",
            "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
            "".join(fixed(x, 11, uvw_decimals) for x in v["uvw"])
            + "   0.000000   0.000000   0.000000   0.000000    0",
            "".join(fixed(code(n), 11, 2) for n in ("u", "v", "w")) + "       0.00       0.00       0.00       0.00",
            ] + cell_lines(v, code, gamma) + [
            "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ",
            "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
            "     0.00     0.00     0.00     0.00     0.00     0.00",
            ] + plot_range_lines(xmin, xmax)


def cell_lines(v, code, gamma=90.0):
    """The cell a = b, c with alpha = beta = 90 and the angle gamma, and the
    codes of a (for a and b) and c."""
    return ["!     a          b         c        alpha      beta       gamma      #Cell Info",
            fixed(v["a"], 11, 6) + fixed(v["a"], 11, 6) + fixed(v["c"], 11, 6) + "  90.000000  90.000000"
            + fixed(gamma, 11, 6),
            fixed(code("a"), 11, 2) + fixed(code("a"), 11, 2) + fixed(code("c"), 11, 2)
            + "       0.00       0.00       0.00"]


def plot_range_lines(xmin, xmax):
    return ["!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", fixed(xmin, 12, 3) + fixed(xmax, 12, 3) + "       1"]


# ---- Files.

def scan(xmin, step, xmax):
    return xmin + step * np.arange(int(round((xmax - xmin) / step)) + 1)


def xy_data_file(title, comments, x, counts, sigma, xfmt="%10.4f"):
    """An XYDATA file (Ins 10): abscissa, counts, sigma."""
    lines = ["XYDATA", "TITLE " + title] + ["COMM  " + c for c in comments] + ["COMM"]
    for xi, ci, si in zip(x, counts, sigma):
        lines.append((xfmt + "%10d%10.3f") % (xi, ci, si))
    return "\n".join(lines) + "\n"


def counts_data_file(title, script, abscissa, x, counts, sigma, xfmt="%10.4f"):
    """The XYDATA file of the Poisson counts that `script` drew around its
    model, with the comment lines every example's data file carries."""
    return xy_data_file(title + ", simulated counts",
                        ["Poisson counts around the model of %s (textbook formulas)" % script,
                         "columns: %s, counts, sigma = sqrt(max(counts, 1))" % abscissa, "written by %s" % script],
                        x, counts, sigma, xfmt)


def truth_file(script, rows, ncy):
    """The truth table of check_refinement: listing name, value, tolerance,
    the largest deviation in sigmas (0: the tolerance alone)."""
    return ("# The truth of the example (%s): listing name, value, tolerance,\n"
            "# the largest deviation in sigmas (0: the tolerance alone); the job's cycle limit.\n"
            "NCY %d\n" % (script, ncy) + "".join("%-18s %14.7g %12.5g %3d\n" % r for r in rows))


def truth_rows(tol):
    """The rows of truth_file from (name, value, tolerance): every value within
    its tolerance and 3 sigma of the truth, except the background ("Bck"):
    weights 1/counts pull a fitted level of N counts down by about one count,
    so its coefficients are held to their tolerance alone."""
    return [(n, v, tl, 0 if n.startswith("Bck") else 3) for n, v, tl in tol]


def model_file(title, x, y, xfmt="%12.3f"):
    """The model without noise at every point of a pattern: abscissa, value."""
    return "# %s\n" % title + "".join((xfmt + " %14.6f\n") % (a, b) for a, b in zip(x, y))


def write_or_check(here, out):
    """Writes the files of `out` (name -> text) beside the script, or with
    --check compares them with the committed ones (status 1 on a difference)."""
    if "--check" in sys.argv:
        bad = [name for name, text in out.items()
               if not os.path.exists(os.path.join(here, name)) or open(os.path.join(here, name)).read() != text]
        for name in bad:
            print("differs:", name)
        sys.exit(1 if bad else 0)
    for name, text in out.items():
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as fh:
            fh.write(text)
    print("wrote", ", ".join(sorted(out)))
