#!/usr/bin/python3
"""Writes getnum_words.txt: random numeric words and their single-precision values.

Run by hand with Debian's python3 (numpy):  /usr/bin/python3 gen_getnum_words.py
Each line:  <word> <float32 bits, 8 hex digits> <integer companion>
The value is Python's float of the word rounded to numpy.float32; the script
checks against exact rational arithmetic that this double rounding gives the
float32 nearest to the decimal text, and drops the rare word where it does not.
The integer companion is the signed run of digits before the decimal point.
"""
import random
import sys
from fractions import Fraction

import numpy as np

N_WORDS = 2000
SEED = 20240611


def random_word(rng):
    sign = rng.choice(["", "", "-"])
    n_int = rng.choice([0, 1, 1, 2, 3, 5, 8, 9])
    n_frac = rng.choice([0, 0, 1, 2, 4, 7, 9, 12, 20])
    if n_int == 0 and n_frac == 0:
        n_int = 1
    ip = "".join(rng.choice("0123456789") for _ in range(n_int))
    fp = "".join(rng.choice("0123456789") for _ in range(n_frac))
    mant = ip + ("." + fp if n_frac or rng.random() < 0.2 else "")
    exp = ""
    if rng.random() < 0.6:
        letter = rng.choice("Ee")
        esign = rng.choice(["", "+", "-"])
        # Exponents that reach the subnormal range and the top of the float range.
        e = rng.choice([rng.randint(0, 9), rng.randint(0, 30), rng.randint(30, 45)])
        exp = letter + esign + str(e)
    return sign + mant + exp


def exact_value(word):
    w = word.upper()
    neg = w.startswith("-")
    if neg:
        w = w[1:]
    mant, _, exp = w.partition("E")
    e = int(exp) if exp not in ("", "+", "-") else 0
    ip, _, fp = mant.partition(".")
    digits = ip + fp
    v = Fraction(int(digits) if digits else 0) * Fraction(10) ** (e - len(fp))
    return -v if neg else v


def nearest_float32(v):
    """Round a Fraction to the nearest float32 (ties to even), or None beyond range."""
    f = np.float32(float(v))  # a first guess, then correct by exact comparison
    cands = {f, np.nextafter(f, np.float32(np.inf)), np.nextafter(f, np.float32(-np.inf))}
    best = None
    for c in cands:
        if not np.isfinite(c):
            continue
        d = abs(Fraction(float(c)) - v)
        key = (d, int(np.float32(c).view(np.uint32)) & 1)
        if best is None or key < best[0]:
            best = (key, c)
    return best[1]


def integer_companion(word):
    w = word.upper()
    neg = w.startswith("-")
    mant = w[1:] if neg else w
    ip = mant.split("E")[0].split(".")[0]
    m = int(ip) if ip else 0
    return -min(m, 2**31) if neg else min(m, 2**31 - 1)


def main():
    rng = random.Random(SEED)
    out = []
    seen = set()
    while len(out) < N_WORDS:
        w = random_word(rng)
        if w in seen:
            continue
        seen.add(w)
        v = exact_value(w)
        if abs(v) > Fraction(3, 1) * Fraction(10) ** 38:
            continue  # beyond the float range: GETNUM reports it, tested by hand
        f = np.float32(float(w))
        if not np.isfinite(f) or f != nearest_float32(v):
            print("double rounding, dropped:", w, file=sys.stderr)
            continue
        bits = int(np.array([f], dtype=np.float32).view(np.uint32)[0])
        out.append(f"{w} {bits:08x} {integer_companion(w)}")
    with open("getnum_words.txt", "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
