"""Writes numor files in the ASCII numor layout that library/instruments
reads (see library/instruments/numor_files.h), and the instrument definition
and calibration files of the module.

Import it from other folders' scripts with
    sys.path.insert(0, os.path.join(ROOT, "library/instruments/tests/data"))
    import numor_layout

A numor is a dict:
    numor      the number
    header     the run header text (columns 1-12 the instrument name)
    title      the title (at most 72 characters)
    scan_type  at most 8 characters
    ints       extra header integers after frames, counts and values (list)
    reals      the header reals (10 for a powder numor, 30 for a single-crystal one)
    frames     one row of reals per frame
    counts     one list of integer counts per frame
    run_text   lines of the R block (optional)
    labels     {"I": [...], "F": [...]}: label lines of the header blocks (optional)
Reals are written with %16.8E and read back exactly when they have at most
nine significant digits.
"""

WIDTH = 80


def marker(letter):
    return letter * WIDTH


def a_block(text):
    n = len(text)
    lines = (n + WIDTH - 1) // WIDTH
    out = [marker("A"), "%8d%8d" % (n, lines)]
    for k in range(lines):
        out.append(text[k * WIDTH:(k + 1) * WIDTH].rstrip())
    return out


def value_lines(values, per, fmt):
    return ["".join(fmt % v for v in values[k:k + per]) for k in range(0, len(values), per)]


def i_block(values, labels=()):
    for v in values:
        if not -9999999 <= int(v) <= 99999999:
            raise ValueError("integer %r does not fit in 8 columns" % v)
    return [marker("I"), "%8d%8d" % (len(values), len(labels))] + list(labels) + \
        value_lines([int(v) for v in values], 10, "%8d")


def real_text(v):
    return "%16.8E" % v


def f_block(values, labels=()):
    return [marker("F"), "%8d%8d" % (len(values), len(labels))] + list(labels) + \
        value_lines(list(values), 5, "%16.8E")


def numor_lines(rec):
    frames, counts = rec["frames"], rec["counts"]
    n_frames = len(frames)
    n_values = len(frames[0]) if frames else rec.get("n_values", 0)
    n_counts = len(counts[0]) if counts else rec.get("n_counts", 0)
    if len(counts) != n_frames or any(len(r) != n_values for r in frames) or any(len(c) != n_counts for c in counts):
        raise ValueError("frames and counts disagree")
    title = rec["title"]
    if len(title) > 72 or len(rec["scan_type"]) > 8:
        raise ValueError("title or scan type too long")
    run_text = rec.get("run_text", [])
    labels = rec.get("labels", {})
    out = [marker("R"), "%8d%8d" % (rec["numor"], len(run_text))] + run_text
    out += a_block(rec["header"])
    out += a_block(title.ljust(72) + rec["scan_type"].ljust(8))
    out += i_block([n_frames, n_counts, n_values] + list(rec.get("ints", [])), labels.get("I", ()))
    out += f_block(rec["reals"], labels.get("F", ()))
    for k, (row, c) in enumerate(zip(frames, counts), start=1):
        out += [marker("S"), "%8d%8d" % (k, n_frames - k)]
        out += f_block(row)
        out += i_block(c)
    for line in out:
        if len(line) > WIDTH:
            raise ValueError("line over 80 columns: %r" % line)
    return out


def write_lines(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_numor(path, rec):
    write_lines(path, numor_lines(rec))


def instrument_lines(name, dim_xy, dist_det, gaps_det, det_type=None, det_off=None):
    out = ["QV_INSTRUMENT", "NAME      " + name,
           "DIM_XY    " + " ".join(repr(float(v)) if i < 2 else str(int(v)) for i, v in enumerate(dim_xy)),
           "DIST_DET  %r" % float(dist_det), "GAPS_DET  %r %r" % tuple(float(v) for v in gaps_det)]
    if det_type is not None:
        out.append("DET_TYPE  " + det_type)
    if det_off is not None:
        out.append("DET_OFF   %r %r %r" % tuple(float(v) for v in det_off))
    return out


def calibration_lines(code, angles, efficiency, cells):
    """efficiency: {detector: [cells...] in the file's order}."""
    out = ["QV_CALIBRATION " + code, "DETECTORS %d" % len(angles), "CELLS %d" % cells]
    words = ["%.4f" % a for a in angles]
    out.append("ANGLES " + " ".join(words[:8]))
    for k in range(8, len(words), 8):
        out.append("       " + " ".join(words[k:k + 8]))
    for d in sorted(efficiency):
        vals = ["%.4f" % e for e in efficiency[d]]
        out.append("EFFICIENCY %d %s" % (d, " ".join(vals[:8])))
        for k in range(8, len(vals), 8):
            out.append("   " + " ".join(vals[k:k + 8]))
    return out
