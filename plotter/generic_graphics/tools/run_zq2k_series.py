#!/usr/bin/python3
"""Runs the shipped rutile example as a three-file sequential series with
the refinement program (zq2k seq rutile scan 1 3 Y N N N N, the form its own
series test plays, with the same three noisy copies of rutile.dat), keeps
the job's summary as tests/data/rutile_series.seq, and writes
tests/data/rutile_series_values.txt: for every block and quantity the value
and its sigma, read from the words at the summary's offsets by numpy.

The series deletes each run's .sum listing, so the same three files are also
refined one at a time (zq2k rutile scanK.dat). Each of those single runs
starts from the control file the series used for that file: the series reads
rutile.pcr as the previous run rewrote it (Pcr 1), so the single runs are
chained in one folder the same way, and the script checks that the chain ends
with the same rewritten rutile.pcr as the series. Their listings are kept as
tests/data/rutile_scanK.sum; the script reads the refined values and sigmas
from them by their own labels, checks that every block of the summary agrees
with them to the digits the listing prints, and writes
tests/data/rutile_single_values.txt (block quantity value sigma, and the
half-units of the listing's last digits).

Run: /usr/bin/python3 tools/run_zq2k_series.py [--check] <build>/programs/zq2k/zq2k   (from the folder)
  --check regenerates into a scratch folder and exits 1 when a committed
  file differs (the listings' clock lines aside).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
DATA = os.path.join(HERE, "..", "tests", "data")


def noisy_copies(folder):
    with open(os.path.join(folder, "rutile.dat")) as f:
        lines = f.read().split("\n")
    for k in (1, 2, 3):
        step, out = 0, []
        for line in lines:
            m = re.match(r"^( +[0-9.]+ +)([0-9]+)( .*)$", line)
            if m:
                step = (step + k + 1) % 7
                out.append(m.group(1) + str(int(m.group(2)) + step - 3) + m.group(3))
            else:
                out.append(line)
        with open(os.path.join(folder, "scan%d.dat" % k), "w") as f:
            f.write("\n".join(out))


def values(lines):
    starts = [i for i, l in enumerate(lines) if l.strip().lower().startswith("new_ref")]
    first = lines[starts[0]:]
    numpar = int(next(l.split()[1] for l in first if l.split()[0] == "NUMPAR"))
    nphase = int(next(l.split()[1] for l in first if l.split()[0] == "NPHASE"))
    out = []
    for j, s in enumerate(starts, 1):
        w = lines[s + 4].split()
        out.append((j, 1, np.float32(w[1] if w[2] == "0.0000" else w[2]), np.float32(0)))
        out.append((j, 2, np.float32(lines[s + 5].split()[1]), np.float32(0)))
        for r in range(3, 6):
            w = lines[s + r + 3].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
        for r in range(6, numpar + 6):
            w = lines[s + 3 * nphase + r].split()
            out.append((j, r, np.float32(w[2]), np.float32(w[3])))
    return numpar, out


def decimals(word):
    """Half a unit of the last printed digit of a number word."""
    w = word.split("E")[0].split("e")[0]
    d = len(w.split(".")[1]) if "." in w else 0
    e = int(word.split("E")[1]) if "E" in word else 0
    return 0.5 * 10.0 ** (e - d)


def paren(value, inside):
    """0.30484(   3): the sigma in units of the value's last digit, cut (not
    rounded) to a whole unit; the sigma lies in [3, 4) units, given here as
    its middle and half a unit."""
    unit = 2 * decimals(value)
    return (float(inside) + 0.5) * unit, decimals(value)


def sum_values(text):
    """quantity name -> (value, sigma, half-unit of value, half-unit of sigma) from a .sum listing."""
    lines = text.split("\n")
    out = {}

    def at(label):
        return next(i for i, l in enumerate(lines) if l.startswith(label))

    def pair(line):
        w = line.split()
        return float(w[-2]), float(w[-1]), decimals(w[-2]), decimals(w[-1])

    m = re.search(r"=> Bragg R-factor: +(\S+) +Vol: +(\S+)\( *(\S+)\) +Fract\(%\): +(\S+)\( *(\S+)\)", text)
    rf = re.search(r"=> Rf-factor= +(\S+)", text).group(1)
    out["R_Bragg(%)"] = (float(m.group(1)), float(rf), decimals(m.group(1)), decimals(rf))
    out["Unit_Cell_Volume"] = (float(m.group(2)), float(m.group(3)), decimals(m.group(2)), decimals(m.group(3)))
    out["Weight_Fraction"] = (float(m.group(4)), float(m.group(5)), decimals(m.group(4)), decimals(m.group(5)))
    # The summary's global chi-square is the listing's global one of the points with Bragg contributions.
    chi = re.search(r"=> Global user-weigthed Chi2 \(Bragg contrib.\): +(\S+)", text).group(1)
    out["Global Chi**2"] = (float(chi), 0.0, decimals(chi), 0.0)
    z = lines[at(" => Zero-point:")].split()
    out["Zero_pat1"] = (float(z[-2]), float(z[-1]), decimals(z[-2]), decimals(z[-1]))
    b = at(" => Background Polynomial Parameters")
    for k in range(3):
        out["Bck_%d_pat1" % k] = pair(lines[b + 1 + k])
    out["Scale_ph1_pat1"] = pair(lines[at(" => overall scale factor")])
    out["EtaPV_ph1_pat1"] = pair(lines[at(" => Eta(p-v)")])
    h = at(" => Halfwidth parameters")
    for k, n in enumerate("UVW"):
        out["%s-Cagl_ph1_pat1" % n] = pair(lines[h + k])
    c = at(" => Cell parameters")
    out["Cell_A_ph1_pat1"] = pair(lines[c + 1])
    out["Cell_C_ph1_pat1"] = pair(lines[c + 3])
    for l in lines:
        a = re.match(r"^ (\S+) +(\S+)\( *(\d+)\) +\S+\( *\d+\) +\S+\( *\d+\) +(\S+)\( *(\d+)\)", l)
        if a and a.group(1) in ("Ti", "O"):
            if a.group(1) == "O":
                v, h1 = float(a.group(2)), decimals(a.group(2))
                out["X_O_ph1"] = (v, paren(a.group(2), a.group(3))[0], h1, h1)
            s, hs = paren(a.group(4), a.group(5))
            out["Biso_%s_ph1" % a.group(1)] = (float(a.group(4)), s, decimals(a.group(4)), hs)
    return out


def seq_blocks(lines):
    """[(name, value, sigma)] of every block, by the summary's offsets."""
    starts = [i for i, l in enumerate(lines) if l.strip().lower().startswith("new_ref")]
    numpar, table = values(lines)
    names = ["", "Global Chi**2"] + [lines[starts[0] + 5 + r].split()[1].rstrip(":") for r in range(1, 4)]
    names += [lines[starts[0] + 5 + 3 + r].split()[1] for r in range(1, numpar + 1)]
    out = {}
    for j, r, v, e in table:
        out.setdefault(j, []).append((names[r - 1], r, float(v), float(e)))
    return out


def series(zq2k, d):
    for name in ("rutile.pcr", "rutile.dat"):
        shutil.copy(os.path.join(ROOT, "examples", "rutile", name), d)
    noisy_copies(d)
    subprocess.run([zq2k, "seq", "rutile", "scan", "1", "3", "Y", "N", "N", "N", "N"], cwd=d, check=True,
                   stdout=subprocess.DEVNULL)


def singles(zq2k, d):
    """The three files refined one run each, chained through the rewritten control file."""
    for name in ("rutile.pcr", "rutile.dat"):
        shutil.copy(os.path.join(ROOT, "examples", "rutile", name), d)
    noisy_copies(d)
    sums = []
    pcr = os.path.join(d, "rutile.pcr")
    for k in (1, 2, 3):
        # A rewritten control file names its data file, and a single run reads
        # that name; the series gives every run the current file instead.
        with open(pcr) as f:
            lines = f.read().split("\n")
        for i, l in enumerate(lines[:-1]):
            if l.startswith("!File names of data"):
                lines[i + 1] = "scan%d.dat" % k
        with open(pcr, "w") as f:
            f.write("\n".join(lines))
        subprocess.run([zq2k, "rutile", "scan%d.dat" % k], cwd=d, check=True, stdout=subprocess.DEVNULL)
        if os.path.exists(os.path.join(d, "rutile.new")):
            sys.exit("run %d wrote rutile.new: the chain no longer follows the series" % k)
        with open(os.path.join(d, "rutile.sum")) as f:
            sums.append(f.read())
    return sums


def generate(zq2k, out):
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        series(zq2k, a)
        sums = singles(zq2k, b)
        with open(os.path.join(a, "rutile.pcr")) as f1, open(os.path.join(b, "rutile.pcr")) as f2:
            x, y = f1.read().split("\n"), f2.read().split("\n")
        # The series writes its own output flags (Rpa -2 for the summary, Sho 1)
        # on the line after "!Mat Pcr ..."; every refined number must agree.
        flags = [i + 1 for i, l in enumerate(x) if l.startswith("!Mat Pcr")]
        if len(x) != len(y) or any(p != q for i, (p, q) in enumerate(zip(x, y)) if i not in flags):
            sys.exit("the single runs end with another control file than the series")
        shutil.copy(os.path.join(a, "rutile.seq"), os.path.join(out, "rutile_series.seq"))
    for k, text in enumerate(sums, 1):
        with open(os.path.join(out, "rutile_scan%d.sum" % k), "w") as f:
            f.write(text)
    with open(os.path.join(out, "rutile_series.seq")) as f:
        lines = f.read().split("\n")
    numpar, table = values(lines)
    with open(os.path.join(out, "rutile_series_values.txt"), "w") as f:
        f.write("# NUMPAR %d; block quantity value sigma, by numpy as float32 (tools/run_zq2k_series.py)\n" % numpar)
        for j, r, v, e in table:
            f.write("%d %d %r %r\n" % (j, r, float(v), float(e)))
    # Every quantity of every block against the single run's listing.
    blocks = seq_blocks(lines)
    bad = []
    with open(os.path.join(out, "rutile_single_values.txt"), "w") as f:
        f.write("# block quantity value sigma value_half_unit sigma_half_unit, from rutile_scanK.sum "
                "(tools/run_zq2k_series.py)\n")
        for j in (1, 2, 3):
            ref = sum_values(sums[j - 1])
            for name, r, v, e in blocks[j]:
                if not name:
                    continue  # the file order: the series' own count, no single run has it
                sv, se, hv, he = ref[name]
                f.write("%d %d %r %r %r %r\n" % (j, r, sv, se, hv, he))
                # Both numbers are roundings of one value: the listing's and the summary's own.
                if abs(v - sv) > hv + 1e-7 * abs(v) or abs(e - se) > he + 1e-7 * abs(e):
                    bad.append("block %d %s: summary %r %r, listing %r %r" % (j, name, v, e, sv, se))
    if bad:
        sys.exit("\n".join(bad))


CLOCK = re.compile(r"(Date:|CPU Time:|minutes$)")


def same(a, b):
    with open(a) as f1, open(b) as f2:
        x = [l for l in f1.read().split("\n") if not CLOCK.search(l)]
        y = [l for l in f2.read().split("\n") if not CLOCK.search(l)]
    return x == y


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    if len(args) != 1:
        sys.exit(__doc__)
    names = ["rutile_series.seq", "rutile_series_values.txt", "rutile_single_values.txt"] + \
        ["rutile_scan%d.sum" % k for k in (1, 2, 3)]
    if "--check" not in sys.argv:
        generate(args[0], DATA)
        return 0
    with tempfile.TemporaryDirectory() as d:
        generate(args[0], d)
        differ = [n for n in names if not same(os.path.join(d, n), os.path.join(DATA, n))]
    if differ:
        print("differs from the committed data: " + ", ".join(differ))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
