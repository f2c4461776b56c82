#!/usr/bin/env bash
# build.sh NAME [cmake options...]: configures and builds into build/NAME.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
shift
# Cached objects are found again from any clone of the project.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$root/build/$name" -G Ninja "$@" >/dev/null
cmake --build "$root/build/$name" -j "$(nproc)"
