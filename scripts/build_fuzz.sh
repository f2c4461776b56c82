#!/usr/bin/env bash
# build_fuzz.sh: builds the fuzz targets of tests/fuzz with clang and libFuzzer
# (address and undefined-behaviour sanitizers on) into build/fuzz.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Cached objects are found again from any clone of the project.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DKV_FUZZ=ON -DKV_SANITIZE=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build "$root/build/fuzz" --target fuzz_targets -j "$(nproc)"
