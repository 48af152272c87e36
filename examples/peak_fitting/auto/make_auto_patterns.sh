#!/bin/sh
# The patterns of check_auto_patterns.py's test, written by the generators of
# ../shared/peak-patterns (given as $1, by default the one beside the
# project's checkout) with numpy: strong_peak.py SEED ETA H SCALE OUT.xy and
# high_background.py SEED W OUT.xy, each with its .truth and .model.
#   sh make_auto_patterns.sh [GENERATORS]
set -e
G=${1:-$(dirname "$0")/../../../../shared/peak-patterns}
cd "$(dirname "$0")"
for c in "3 0.3 66000" "3 0 150000" "5 0 66000" "5 0.3 150000" "7 0.3 66000" "7 0 150000" "8 0 66000" "8 0.3 150000" \
         "12 0.15 100000" "9 0.15 100000"; do
  set -- $c
  /usr/bin/python3 "$G/strong_peak.py" $1 $2 $3 1 strong_peak_$1_$3_$2.xy
done
for c in "1 0.35" "1 0.45" "2 0.35" "2 0.45"; do
  set -- $c
  /usr/bin/python3 "$G/high_background.py" $1 $2 high_background_$1_$2.xy
done
