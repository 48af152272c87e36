#!/usr/bin/python3
"""Reads a DXF drawing with ezdxf and writes, into a text file, the count of
each entity type of the model space (open and closed polylines apart) and
every TEXT:

    entity TYPE COUNT
    text "STRING" x y

    read_dxf.py IN.dxf OUT.txt    (exit status 1 and a message when ezdxf cannot read it)
"""
import sys

import ezdxf


def main():
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFError) as e:
        print("%s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    counts, texts = {}, []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            kind = "POLYLINE_CLOSED" if e.is_closed else "POLYLINE_OPEN"
        counts[kind] = counts.get(kind, 0) + 1
        if e.dxftype() == "TEXT":
            texts.append('text "%s" %.6f %.6f' % (e.dxf.text, e.dxf.insert[0], e.dxf.insert[1]))
    with open(sys.argv[2], "w") as f:
        for k in sorted(counts):
            f.write("entity %s %d\n" % (k, counts[k]))
        for t in texts:
            f.write(t + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
