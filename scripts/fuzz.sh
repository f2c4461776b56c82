#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#   Builds the fuzz targets of tests/fuzz with clang and libFuzzer (address and
#   undefined-behaviour sanitizers on) into build/fuzz, then fuzzes TARGET for
#   SECONDS (default 60; 0: until stopped). The committed corpus
#   tests/fuzz/corpus/TARGET seeds the run and stays untouched; new inputs go to
#   build/fuzz/finds/TARGET/corpus and crashing, leaking or slow inputs to
#   build/fuzz/finds/TARGET/. To go on after a crash and collect more, add
#   -fork=1 -ignore_crashes=1. Replay one input: build/fuzz/tests/fuzz/fuzz_TARGET FILE.
# fuzz.sh --list
#   Names the targets.
# The test run (scripts/test.sh) only replays the committed corpus, with gcc
# and with this clang build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

targets=()
for dir in "$root"/tests/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
done
usage() {
    echo "usage: $0 TARGET [SECONDS] [libFuzzer options...]; targets: ${targets[*]}" >&2
    exit 2
}
[ $# -ge 1 ] || usage
if [ "$1" = "--list" ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
target=$1
shift
[ -d "$root/tests/fuzz/corpus/$target" ] || usage
seconds=60
if [ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi

# What building the project needs, clang and its libFuzzer runtime among it.
bash "$root/scripts/setup.sh"

build="$root/build/fuzz"
bash "$root/scripts/build_fuzz.sh"

finds="$build/finds/$target"
mkdir -p "$finds/corpus"
options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$finds/")
if [ -f "$root/tests/fuzz/dict/$target.dict" ]; then
    options+=(-dict="$root/tests/fuzz/dict/$target.dict")
fi
cd "$finds"
exec "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$@" "$finds/corpus" "$root/tests/fuzz/corpus/$target"
