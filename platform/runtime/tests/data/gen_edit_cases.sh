#!/bin/sh
# Regenerates edit_cases.txt with gfortran 12 (Debian 12: apt-get install gfortran).
# Run by hand from any directory; the tests read only the committed table.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/gen" "$here/gen_edit_cases.f90"
(cd "$work" && ./gen)
cp "$work/edit_cases.txt" "$here/edit_cases.txt"
echo "edit_cases.txt: $(wc -l < "$here/edit_cases.txt") lines"
