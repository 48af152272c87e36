#!/usr/bin/python3
"""The plotter's automatic path on a simulated pattern in every form other
programs hand a pattern over (standard library only).

    check_forms.py PROGRAM WORKDIR NAME[:FORM,...] [NAME[:FORM,...] ...]

For each NAME (NAME.xy, counts, and NAME.truth of make_forms.py, beside this
file) the forms are made here: as measured (x counts); with a sigma column
that is sqrt(counts) exactly; smoothed by 3- and 5-point moving averages
and a 7-point Savitzky-Golay filter; interpolated onto half its step, as
counts and times 0.001; less
a background (a running 10th centile over 3 deg: values about 0, many
below); times 1000 and times 0.001; divided by a monitor with its sigmas,
and by one of 10^6 counts (counts per monitor count, sigmas of 10^-4 and
less);
with dead channels (points of 0, sigma 1, alone, in a run of three, in a
gap of twelve and the first 30: a clear line whose top falls among them,
no measured point within its tolerance, is not looked for); as fewer
counts (a background of 30, drawn as a counter draws them, a sigma column
of sqrt(counts)), and those
with the same dead channels (sigma 0, as sqrt(0)), judged against the lines
that stand 10 deviations of those counts and the peaks of the fewer counts;
for laboratory patterns (NAME with _lab), less their K-alpha2 (Rachinger,
ratio 0.5), in two columns, whose chi-square must stay within 1.5 times
the counts' (its noise weighed as its points show it);
cut half a FWHM after its last clear line. NAME:FORM,... makes those forms
alone (counts is the file as it is).
auto_fit.guikit is played on each, and each must give:
- the fitting window over the whole pattern (within 0.5 deg of its ends);
- every clear line (10 deviations or more, and no larger line within 1.5
  of its FWHM: no shoulder; where NAME.truth begins "# shoulders clear",
  none within 0.75) found: a fitted peak within its tolerance (but for
  the lines that a form's data do not place, UNPLACED below);
- no fitted area of 0 or less and no peak whose height stands under three
  deviations of the noise at its top (the sigma column of LM_fit.xy);
- no peak narrower than the spacing of the points either side of it (one
  or two points' noise, whatever its height between them);
- where NAME.truth says each line is one peak, no clear line alone (no
  other within 1.5 of its FWHM) fitted as two peaks or more within half its
  FWHM;
- a width the fit holds (not fixed by the data: at the trend of the
  well-determined peaks) within a quarter of the FWHM of the line the peak
  is (within that line's tolerance), in the forms that keep the lines'
  widths (not the smoothed ones);
- no flood: at most 1.5 times the peaks of the measured form, plus 3;
- no error box, and an Information box only on a fit that passes these;
- with a sigma column, the column's sigmas (the listing tells no noise of
  its own).
Exit status 0 when every form passes.
"""
import bisect
import math
import os
import random
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from peak_runs import fitted_job, rows, run_plotter  # noqa: E402


def moving_average(y, n):
    k = n // 2
    return [y[i] if i < k or i >= len(y) - k else sum(y[i - k:i + k + 1]) / n for i in range(len(y))]


def savitzky_golay7(y):
    c = [-2, 3, 6, 7, 6, 3, -2]
    return [y[i] if i < 3 or i >= len(y) - 3 else sum(c[j] * y[i - 3 + j] for j in range(7)) / 21.0
            for i in range(len(y))]


def half_step(x, y):
    step = (x[-1] - x[0]) / (len(x) - 1) / 2.0
    xf, yf = [], []
    for i in range(len(x) - 1):
        xf += [x[i], x[i] + step]
        yf += [y[i], 0.5 * (y[i] + y[i + 1])]
    return xf + [x[-1]], yf + [y[-1]]


def running_centile(x, y, width):
    step = (x[-1] - x[0]) / (len(x) - 1)
    half = max(2, int(width / step / 2))
    b = []
    for i in range(len(y)):
        w = sorted(y[max(0, i - half):i + half + 1])
        b.append(w[int(0.1 * (len(w) - 1))])
    return moving_average(b, 2 * (half // 2) + 1)


def dead_channels(y):
    """The counts with dead channels, as a detector with dead wires or a
    counter that drops out writes them: single points at four places and a
    run of three at a fifth read 0, and so do twelve points further on (the
    gap between two of a detector's modules) and the first 30 (a range
    padded with zeros), with the sigma 1 a reader of counts gives a count
    of 0."""
    y, s = list(y), [math.sqrt(max(v, 1.0)) for v in y]
    for i in dead_points(len(y)):
        y[i], s[i] = 0.0, 1.0
    return y, s


def dead_points(n):
    """The indices of the dead channels of dead_channels among n points."""
    return {i for f, run in ((0.0, 30), (0.17, 1), (0.29, 3), (0.41, 1), (0.52, 12), (0.63, 1), (0.88, 1))
            for i in range(int(f * n), int(f * n) + run)}


def measured_lines(clear, x):
    """The clear lines that the points left by dead channels still show: a
    measured point within each's tolerance of its centre. A line whose top
    falls in the gap is told only by its flanks, which leave its place open
    by more than that (the fit's deviation of it is about its tolerance),
    so that no fit need find it there."""
    dead = dead_points(len(x))
    live = [x[i] for i in range(len(x)) if i not in dead]
    return [(c, tol) for c, tol in clear if any(abs(v - c) <= tol for v in live)]


# Lines a form's data do not place within their tolerance: a least-squares
# fit by another program (independent_fit.py NAME FORM LO HI STARTS, with
# scipy: a pseudo-Voigt at each start on a straight background) puts the
# line outside it, so no sound fit need find it there, and the form is not
# asked for it. (name, form, line): the fit's window and starts, and where
# it puts the line. On wide_range_neutron_b, 31.362 is a line of 12
# deviations 2.4 FWHM from one 200 times higher; the 3-point average
# leaves it at 31.391, the 5-point average and the Savitzky-Golay filter
# make a broad bump of it with the noise beside it.
UNPLACED = {
    ("wide_range_neutron_b", "smooth5", 31.3618): "30.4 33.6 31.36,32.007,32.56: 31.5854 (FWHM 0.65)",
    ("wide_range_neutron_b", "savgol7", 31.3618): "30.4 33.6 31.36,32.007,32.56: 31.5237 (FWHM 0.56)",
}


def placed_lines(clear, name, form):
    """The clear lines less those the form does not place (UNPLACED)."""
    return [(c, tol) for c, tol in clear if (name, form, c) not in UNPLACED]


def kalpha2_stripped(x, y):
    """The pattern less its K-alpha2 as a program strips it (Rachinger: the
    stripped value at 2theta less half the stripped value at the K-alpha1
    angle whose companion falls there, for the wavelengths 1.54056 and
    1.54439), in two columns."""
    out = list(y)
    for i in range(len(x)):
        s = math.sin(math.radians(x[i] / 2.0)) * 1.54056 / 1.54439
        at = 2.0 * math.degrees(math.asin(s))  # the K-alpha1 angle whose companion lies at x[i]
        j = bisect.bisect_right(x, at) - 1
        if j < 0 or j >= i:
            continue
        f = (at - x[j]) / (x[j + 1] - x[j])
        out[i] = y[i] - 0.5 * ((1.0 - f) * out[j] + f * out[j + 1])
    return out


def few_counts_scale(y):
    """The scale that brings the counts' background (their 10th centile) to
    30 counts; 1 for a pattern about 0, drawn as it is."""
    base = sorted(y)[len(y) // 10]
    return 30.0 / base if base > 0 else 1.0


def few_counts(name, y):
    """The counts as a shorter count gives them: scaled by few_counts_scale
    and drawn about that as a counter draws them (Poisson; about a mean
    above 50, the normal law of its variance), with the same draw for the
    same pattern."""
    scale = few_counts_scale(y)
    draw = random.Random(name)
    out = []
    for v in y:
        mean = max(v, 0.0) * scale
        if mean > 50.0:
            out.append(float(max(0, round(draw.gauss(mean, math.sqrt(mean))))))
            continue
        k, p, stop = 0, 1.0, math.exp(-mean)
        while True:
            p *= draw.random()
            if p <= stop:
                break
            k += 1
        out.append(float(k))
    return out


def with_sqrt_sigma(y):
    """A sigma column that is sqrt(counts): 0 at a count of 0, as a reader
    that writes it so gives it."""
    return y, [math.sqrt(max(v, 0.0)) for v in y]


def forms(x, y, name):
    s = [math.sqrt(max(v, 0.0)) for v in y]
    yd, sd = dead_channels(y)
    xf, yf = half_step(x, y)
    base = running_centile(x, y, 3.0)
    few = few_counts(name, y)
    few_dead = dead_channels(few)[0]
    return [
        ("counts", x, y, None),
        ("sqrt_sigma", x, y, s),
        ("smooth3", x, moving_average(y, 3), None),
        ("smooth5", x, moving_average(y, 5), None),
        ("savgol7", x, savitzky_golay7(y), None),
        ("half_step", xf, yf, None),
        ("half_step_times0.001", xf, [v * 0.001 for v in yf], None),
        ("background_subtracted", x, [a - b for a, b in zip(y, base)], None),
        ("times1000", x, [v * 1000.0 for v in y], None),
        ("times0.001", x, [v * 0.001 for v in y], None),
        ("monitor", x, [v / 13.7 for v in y], [v / 13.7 for v in s]),
        ("per_monitor", x, [v * 1e-6 for v in y], [v * 1e-6 for v in s]),
        ("dead_channels", x, yd, sd),
        ("few_counts", x) + with_sqrt_sigma(few),
        ("few_counts_dead_channels", x) + with_sqrt_sigma(few_dead),
    ] + ([("kalpha2_stripped", x, kalpha2_stripped(x, y), None)] if "_lab" in name else [])


def height(area, fwhm, eta):
    eta = min(max(eta, 0.0), 1.0)
    return area / (fwhm * (eta * math.pi / 2.0 + (1.0 - eta) * math.sqrt(math.pi / (4.0 * math.log(2.0)))))


def half_unit(text):
    """Half a unit in the last place of a number as written (0.342 or
    5.051005E-03)."""
    mantissa, _, exponent = text.upper().partition("E")
    decimals = len(mantissa.partition(".")[2])
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def peaks_with_shapes(folder, rounding=None, held=None):
    """The refined peaks of the .pik: position, area, FWHM, mixing; into
    `rounding`, when given, half a unit of each area as written, and into
    `held` whether the fit held the peak's width (its flag 0)."""
    pik = sorted(f for f in os.listdir(folder) if f.endswith(".pik"))[0]
    lines = open(os.path.join(folder, pik)).read().split("\n")
    at = lines.index("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ") + 1
    out = []
    for l in lines[at:]:
        if l.startswith("!") or not l.strip():
            break
        v = l.split()
        out.append(tuple(float(t) for t in v[:4]))
        if rounding is not None:
            rounding.append(half_unit(v[1]))
        if held is not None:
            held.append(v[6] == "0")
    return out


def write_form(path, x, y, s):
    """A form as a file: x y, or x y sigma."""
    with open(path, "w") as f:
        for i in range(len(x)):
            f.write("%.4f %.6g\n" % (x[i], y[i]) if s is None else "%.4f %.6g %.6g\n" % (x[i], y[i], s[i]))


def place_form(path, name, form, x, y, s):
    """A form of NAME as the file `path`: the counts as NAME.xy is, digit for
    digit, any other form written."""
    if form == "counts":
        shutil.copy(os.path.join(HERE, name + ".xy"), path)
    else:
        write_form(path, x, y, s)


def truth_says(name, line):
    """Whether NAME.truth begins with `line`, one of the lines that tell how
    its lines are judged."""
    with open(os.path.join(HERE, name + ".truth")) as f:
        return f.readline() == line + "\n"


def clear_lines(name, scale=1.0):
    """The clear lines of NAME.truth: (centre, tolerance) of each line that
    stands 10 deviations or more and is no shoulder, no larger line within
    1.5 of its FWHM (where a fit of any form may take the two for one
    broader peak); where NAME.truth begins "# shoulders clear", a shoulder
    0.75 of its FWHM or more from its larger line is one too. With the
    counts scaled by `scale`, the deviations are sqrt(scale) times those
    of the truth."""
    near = 0.75 if truth_says(name, "# shoulders clear") else 1.5
    truth = rows(os.path.join(HERE, name + ".truth"))
    return [(c, tol) for c, w, h, tol in truth
            if h * math.sqrt(scale) >= 10.0 and not any(abs(c2 - c) < near * w and h2 > h for c2, _, h2, _ in truth)]


def width_lines(truth, form):
    """The lines a held width is held to in `form`: (centre, FWHM,
    tolerance) of every line of `truth`, none in the smoothed forms (their
    smoothing broadens every line)."""
    return [] if form in ("smooth3", "smooth5", "savgol7") else [(c, w, tol) for c, w, h, tol in truth]


def lone_lines(name):
    """Where NAME.truth says that each line is one peak (no K-alpha2
    companion, no side), its clear lines with no other line within 1.5 of
    their FWHM: (centre, FWHM) of each. Two fitted peaks within half its
    FWHM of such a line report one line as two."""
    if not truth_says(name, "# each line one peak"):
        return []
    truth = rows(os.path.join(HERE, name + ".truth"))
    clear = clear_lines(name)
    return [(c, w) for c, w, h, tol in truth
            if (c, tol) in clear and not any(c2 != c and abs(c2 - c) < 1.5 * w for c2, _, _, _ in truth)]


def listing_chi2(folder):
    """The last chi-square the listing of `folder` gives, None without one."""
    listing = [f for f in os.listdir(folder) if f.endswith("_pf.out")]
    told = [l for f in listing for l in open(os.path.join(folder, f)) if l.startswith(" => Final   Chi2:")]
    return float(told[-1].split(":")[1]) if told else None


def judge(program, work, name, form, x, y, s, clear, measured_peaks, lone=(), lines=(), chi2_bound=None):
    folder = os.path.join(work, "%s_%s" % (name, form))
    # A fresh folder: the plotter keeps an earlier run's peak file and
    # writes the next beside it, and the judgement reads the first.
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    place_form(os.path.join(folder, name + ".xy"), name, form, x, y, s)
    status, boxes = run_plotter(program, folder, name + ".xy")
    faults, n = judge_folder(folder, status, boxes, x, s, clear, measured_peaks, lone, lines)
    chi2 = listing_chi2(folder)
    if chi2_bound is not None and chi2 is not None and chi2 > chi2_bound:
        faults.append("the chi-square %.3f, above %.3f: the noise is not weighed as the points show it" % (chi2, chi2_bound))
    return faults, n


def judge_folder(folder, status, boxes, x, s, clear, measured_peaks, lone=(), lines=()):
    """The checks of the docstring on the files a run left in `folder`, its
    status and boxes (after the preferences box): the faults, and the
    number of peaks fitted (None without a fit). `lines` (centre, FWHM,
    tolerance of every line) are those whose widths a held width is held
    to."""
    faults = []
    titles = [t for t, _ in boxes]
    if any(t.startswith("Error") for t in titles):
        faults.append("an error box: " + "; ".join(m[:120] for t, m in boxes if t.startswith("Error")))
    job = fitted_job(folder)
    if job is None:
        return faults + ["no fit written (status %d)" % status], None
    if job["x_lo"] > x[0] + 0.5 or job["x_hi"] < x[-1] - 0.5:
        faults.append("the window %.2f to %.2f of a pattern from %.2f to %.2f" % (job["x_lo"], job["x_hi"], x[0], x[-1]))
    rounding, held = [], []
    peaks = peaks_with_shapes(folder, rounding, held)
    for c, tol in clear:
        if not any(abs(p[0] - c) <= tol for p in peaks):
            faults.append("the clear line at %.3f not found" % c)
    for c, w in lone:
        near = [p[0] for p in peaks if abs(p[0] - c) <= 0.5 * w]
        if len(near) > 1:
            faults.append("the line at %.3f fitted as %d peaks (%s)" % (c, len(near), ", ".join("%.3f" % p for p in near)))
    for p, _, w, _ in peaks:
        i = bisect.bisect_left(x, p)
        if 0 < i < len(x) and w < x[i] - x[i - 1]:
            faults.append("the peak at %.3f is %.3g wide, under the step %.3g" % (p, w, x[i] - x[i - 1]))
    for (p, _, w, _), h in zip(peaks, held):
        line = min(lines, key=lambda r: abs(r[0] - p)) if h and lines else None
        if line and abs(line[0] - p) <= line[2] and abs(w - line[1]) > 0.25 * line[1]:
            faults.append("the peak at %.3f held at the FWHM %.3f where its line's is %.3f" % (p, w, line[1]))
    fit = rows(os.path.join(folder, "LM_fit.xy"))
    # LM_fit.xy gives the sigmas to four decimals and the .pik the areas to
    # three or to seven figures: a pattern in thousandths reads them to a
    # few parts in a thousand, so a peak is under three deviations only when
    # it is under three of the least sigma its printed one may stand for at
    # the largest area its printed one may.
    for (p, a, w, e), da in zip(peaks, rounding):
        if not a > 0:
            faults.append("the peak at %.3f has the area %g" % (p, a))
            continue
        sig = min(fit, key=lambda r: abs(r[0] - p))[3]
        if height(a + da, w, e) < 3.0 * (sig - 0.5e-4):
            faults.append("the peak at %.3f stands %.1f deviations high" % (p, height(a, w, e) / sig))
    if measured_peaks is not None and len(peaks) > 1.5 * measured_peaks + 3:
        faults.append("%d peaks against the measured form's %d" % (len(peaks), measured_peaks))
    if titles and titles[-1].startswith("Information") and faults:
        faults.append("an Information box on a fit that fails")
    if s is not None:
        listing = [f for f in os.listdir(folder) if f.endswith("_pf.out")]
        if listing and "No sigma column" in open(os.path.join(folder, listing[0])).read():
            faults.append("the sigma column was not taken")
    return faults, len(peaks)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    program, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failed = total = 0
    for arg in sys.argv[3:]:
        name, _, only = arg.partition(":")
        data = rows(os.path.join(HERE, name + ".xy"))
        x, y = [r[0] for r in data], [r[1] for r in data]
        truth = rows(os.path.join(HERE, name + ".truth"))
        clear = clear_lines(name)
        lone = lone_lines(name)
        measured = None
        # And cut half a FWHM after its last clear line: a line inside the
        # window, however near its end, is fitted.
        c_last, w_last = max((c, w) for c, w, h, tol in truth if (c, tol) in clear)
        cut = [i for i in range(len(x)) if x[i] <= c_last + 0.5 * w_last]
        cut_form = ("cut_after_a_line", [x[i] for i in cut], [y[i] for i in cut], None)
        # The forms of fewer counts have fewer clear lines, and the dead
        # channels among them are held to the peaks of their own counts.
        few_clear = clear_lines(name, few_counts_scale(y))
        few_measured = None
        measured_chi2 = None
        for form, fx, fy, fs in forms(x, y, name) + [cut_form]:
            if only and form not in only.split(","):
                continue
            few = form.startswith("few_counts")
            # Less its K-alpha2, a pattern in two columns is no counts (the
            # stripping adds a quarter of the variance at each point and
            # takes a third of the level): its chi-square is told on the
            # noise its points show, as the counts' is.
            bound = 1.5 * measured_chi2 if form == "kalpha2_stripped" and measured_chi2 else None
            looked_for = placed_lines(few_clear if few else clear, name, form)
            if form.endswith("dead_channels"):
                looked_for = measured_lines(looked_for, fx)
            faults, n = judge(program, work, name, form, fx, fy, fs, looked_for,
                              few_measured if few else measured, lone, width_lines(truth, form), bound)
            if form == "counts":
                measured = n
                measured_chi2 = listing_chi2(os.path.join(work, "%s_%s" % (name, form)))
            if form == "few_counts":
                few_measured = n
            total += 1
            failed += 1 if faults else 0
            print("%-14s %-22s %-4s %s" % (name, form, "no" if faults else "yes", "%d peaks" % n if n else ""))
            for f in faults:
                print("    " + f)
    if failed:
        sys.exit("%d of %d forms failed" % (failed, total))


if __name__ == "__main__":
    main()
