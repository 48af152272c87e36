#!/usr/bin/python3
"""Writes the fuzz corpora of the two readers (fuzz/corpus/gdf and
fuzz/corpus/seq): the test fixtures and the hostile shapes of their inputs
(truncated and nested blocks, a count of 10^9, a line of 10^6 characters,
NUL bytes, short .seq blocks, words that are not numbers).

Run: /usr/bin/python3 tools/make_fuzz_corpus.py   (from the folder, after make_gdf_fixtures.py)
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")
CORPUS = os.path.join(HERE, "..", "fuzz", "corpus")

GDF = {
    "truncated_block.gdf": b"N_PLOTS 1\n{/ a\nN_POINTS 3\n1 2\n",
    "nested.gdf": b"N_PLOTS 2\n{/ a\n{/ b\nN_POINTS 1\n1 1\n/}\n/}\n",
    "unmatched_close.gdf": b"N_PLOTS 1\n/}\n/}\n{/ a\nN_POINTS 1\n1 1\n/}\n",
    "huge_count.gdf": b"N_PLOTS 1\n{/ a\nN_POINTS 1000000000\n1 1\n/}\n",
    "negative_count.gdf": b"N_PLOTS 1\n{/ a\nN_POINTS -5\n1 1\n/}\n",
    "long_line.gdf": b"N_PLOTS 1\n{/ a\nN_POINTS 1\n" + b"1 " * 500000 + b"\n/}\n",
    "nul_bytes.gdf": b"N_PLOTS 1\n{/ a\x00b\nN_POINTS 2\n1\x00 2\n3 4\n/}\n",
    "pie_no_label.gdf": b"N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 2\n1\n2 3\n/}\n",
    "many_plots.gdf": b"N_PLOTS 400000\n",
    "two_counts_in_block.gdf": b"N_PLOTS 1\nPLOT_TYPE piechart\n{/ a N_POINTS 1\nN_POINTS 60\n" + b"1 1 x\n" * 60 + b"/}\n",
    "overflow.gdf": b"N_PLOTS 1\n{/ a\nN_POINTS 1\n1E39 -1E39 1e-50\n/}\n",
}


def seq_lines(numpar=3, nphase=2, blocks=3):
    out = []
    for j in range(blocks):
        out += ["NEW_REFINEMENT f%d.dat" % j, "NUMPAR %d" % numpar, "N_PATT 1", "NPHASE %d" % nphase,
                "PARVAL %d 0.0000 1 1" % (j + 1), "GLOBAL_CHI_2 %d" % (j + 2)]
        for ph in range(nphase):
            out += ["%d R_Bragg(%%): 1 0.1" % ph, "%d Unit_Cell_Volume: 2 0.2" % ph, "%d Weight_Fraction: 3 0.3" % ph]
        out += ["%d P%d %d 0.5" % (p, p, p) for p in range(1, numpar + 1)]
    return "\n".join(out).encode() + b"\n"


SEQ = {
    "short_blocks.seq": seq_lines()[:-60],
    "no_numbers.seq": seq_lines().replace(b"R_Bragg(%): 1", b"R_Bragg(%): x"),
    "huge_numpar.seq": seq_lines().replace(b"NUMPAR 3", b"NUMPAR 1000000000", 1),
    "huge_nphase.seq": seq_lines().replace(b"NPHASE 2", b"NPHASE 2000000000", 1),
    "negative.seq": seq_lines().replace(b"NUMPAR 3", b"NUMPAR -3", 1),
    "long_line.seq": b"NEW_REFINEMENT " + b"x" * 1000000 + b"\n" + seq_lines(),
    "nul_bytes.seq": seq_lines().replace(b"P1 1", b"P1\x001"),
    "only_header.seq": b"NEW_REFINEMENT a\n",
    "no_blocks.seq": b"NUMPAR 1\nN_PATT 1\n",
}


def main():
    for kind, table in (("gdf", GDF), ("seq", SEQ)):
        d = os.path.join(CORPUS, kind)
        os.makedirs(d, exist_ok=True)
        for name, data in table.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        for name in sorted(os.listdir(DATA)):
            if name.endswith("." + kind):
                shutil.copy(os.path.join(DATA, name), os.path.join(d, name))


if __name__ == "__main__":
    main()
