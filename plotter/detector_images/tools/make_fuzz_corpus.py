"""Writes the fuzz corpora of the detector mode (fuzz/corpus): UB-matrix
texts (NaN, nine numbers on one line, 256 characters of digits, ...) and
directory listings with a read range (names of 10 digits, of NULs, 10^5
files, one numor under two names)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "fuzz", "corpus")


def write(kind, name, data):
    d = os.path.join(CORPUS, kind)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def main():
    write("ub_text", "three_lines", "0.2 0 0\n0 0.166667 0\n0 0 0.142857")
    write("ub_text", "crlf", "0.2 0 0\r\n0 0.166667 0\r\n0 0 0.142857")
    write("ub_text", "one_line", "0.2 0 0 0 0.166667 0 0 0 0.142857")
    write("ub_text", "nan", "0.2 0 0\n0 nan 0\n0 0 NaN")
    write("ub_text", "inf", "inf 0 0 0 1 0 0 0 1")
    write("ub_text", "digits_256", "1" * 256)
    write("ub_text", "singular", "1 2 3\n4 5 6\n7 8 9")
    write("ub_text", "empty", "")
    write("ub_text", "huge", "1e39 0 0 0 1 0 0 0 1")
    write("directory_names", "ten_digits", "1000 2000\n" + "\n".join(["1234567890", "9999999999", "0000001001", "1001"]))
    write("directory_names", "nuls", b"1 5\n\x00\x00\x00\n1\x002\n\x00")
    write("directory_names", "doubled", "100 200\n000123\n123\n0123\nabc\n150")
    write("directory_names", "reversed_range", "200 100\n150\n160")
    write("directory_names", "many_files", "1 100000\n" + "\n".join(str(k) for k in range(1, 100001)))


if __name__ == "__main__":
    main()
