#!/bin/bash
# Compares the decoding cost per byte of a whole Garmin map set with that of
# one of its tiles, as bench/img_decode measures it.
#
# Usage: img_linearity.sh IMG_DECODE SET.img TILE.img [RUNS]
#
# The goal is about decoding, not about the disk: both files are dropped from
# the page cache (these two only) and read back first, so both are cached,
# and cached alike whatever wrote them. The two are then decoded alternately,
# RUNS times (default 9), each in a fresh process as a user would; the
# medians and ranges of the time per byte, elapsed and of the CPU, and the
# ratios of the medians are printed. On a machine that other programs load,
# the elapsed time of the longer runs suffers more; the CPU time does not.
# Run it pinned and locked, e.g.
#   flock /tmp/bench.lock taskset -c 6,7 bench/img_linearity.sh \
#       build/release-test/bench/img_decode OUT/gmapsupp.img OUT/20000000.img
set -euo pipefail
decode=$1 set=$2 tile=$3 runs=${4:-9}
for file in "$set" "$tile"; do
    dd if="$file" iflag=nocache count=0 status=none
    cat "$file" > /dev/null
done
# The elapsed and the CPU time per byte of one run, as "ELAPSED CPU".
per_byte() {
    "$decode" "$1" 2>&1 >/dev/null | sed -n 's/.*, \([0-9.]*\) ns\/byte (CPU \([0-9.]*\) ns\/byte).*/\1 \2/p'
}
sets=() tiles=() setsCpu=() tilesCpu=()
for _ in $(seq "$runs"); do
    read -r wall cpu < <(per_byte "$set")
    sets+=("$wall") setsCpu+=("$cpu")
    read -r wall cpu < <(per_byte "$tile")
    tiles+=("$wall") tilesCpu+=("$cpu")
done
summary() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "%.3f (%.3f-%.3f)", m, v[1], v[NR]}'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v s="$(median "${!1}")" -v t="$(median "${!2}")" 'BEGIN {printf "x%.3f", s / t}'; }
echo "elapsed ns/byte, median (range) of $runs runs: set $(summary "${sets[@]}"), tile $(summary "${tiles[@]}"), ratio of the medians $(ratio 'sets[@]' 'tiles[@]')"
echo "CPU ns/byte, median (range) of $runs runs:     set $(summary "${setsCpu[@]}"), tile $(summary "${tilesCpu[@]}"), ratio of the medians $(ratio 'setsCpu[@]' 'tilesCpu[@]')"
