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
# The test run (scripts/test.sh) only replays the committed corpus, with gcc.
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

# What building the project needs, then clang and its libFuzzer runtime (in
# Debian 12 the runtime comes with libclang-rt-dev, which clang does not pull in).
bash "$root/scripts/setup.sh"
missing=()
for p in clang libclang-rt-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=()
    [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
    echo "Installing: ${missing[*]}"
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="$root/build/fuzz"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKV_FUZZ=ON -DKV_SANITIZE=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

finds="$build/finds/$target"
mkdir -p "$finds/corpus"
options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$finds/")
if [ -f "$root/tests/fuzz/dict/$target.dict" ]; then
    options+=(-dict="$root/tests/fuzz/dict/$target.dict")
fi
cd "$finds"
exec "$build/tests/fuzz/fuzz_$target" "${options[@]}" "$@" "$finds/corpus" "$root/tests/fuzz/corpus/$target"
