#!/usr/bin/python3
"""Evaluates the table of the editor model's allocatable arrays
(array_table.csv) for the dimension sets and NPATT values the allocation
test uses, and writes array_reference.txt: one line per set and array with
its name, its element counts per dimension (the first from 0 for "0:P") and
the bytes its allocation counts, and per set the sum over the 53 arrays.
  gen_array_reference.py          writes array_reference.txt
  gen_array_reference.py --check  exits 1 when the file differs
"""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = [(70000, 20000, 500, 2024), (7, 3, 2, 5)]
NPATTS = [0, 1, 5]


def evaluate(expr, env):
    """An extent or byte expression: products of P, O, R, T, N, max(N;2) and
    integers, "x" or "*" between factors."""
    total = 1
    for factor in expr.replace(" x ", "*").split("*"):
        factor = factor.strip()
        if factor == "max(N;2)":
            value = max(env["N"], 2)
        elif factor in env:
            value = env[factor]
        else:
            value = int(factor)
        total *= value
    return total


def extents(expr, env):
    counts = []
    for part in expr.split(" x "):
        part = part.strip()
        if part.startswith("0:"):
            counts.append(max(evaluate(part[2:], env), -1) + 1)
        else:
            counts.append(max(evaluate(part, env), 0))
    return counts


def main():
    with open(os.path.join(HERE, "array_table.csv")) as f:
        rows = [r for r in csv.DictReader(line for line in f if not line.startswith("#"))]
    if len(rows) != 53 or [int(r["number"]) for r in rows] != list(range(1, 54)):
        sys.exit("array_table.csv: 53 rows numbered 1 to 53 expected")
    out = []
    for (t, r, p, o) in SETS:
        for n in NPATTS:
            env = {"T": t, "R": r, "P": p, "O": o, "N": n}
            name = f"{t} {r} {p} {o} {n}"
            total = 0
            for row in rows:
                b = evaluate(row["bytes"], env)
                total += b
                ext = " ".join(str(e) for e in extents(row["extents"], env))
                out.append(f"{name} {row['name']} {ext} : {b}")
            out.append(f"{name} total {total}")
    text = "\n".join(out) + "\n"
    target = os.path.join(HERE, "array_reference.txt")
    if "--check" in sys.argv:
        with open(target) as f:
            sys.exit(0 if f.read() == text else 1)
    with open(target, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
