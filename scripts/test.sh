#!/usr/bin/env bash
# Installs what is missing, builds Korvalinde with its tests and runs every
# test twice: under the sanitizers (Debug), then optimised (Release) without
# them, where timing and inlining differ and races show that the slow
# sanitized run hides. Last, clang builds the fuzz targets and they replay
# their seeds, so a construct that only one compiler takes fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The layer rule first, and the architecture page made of its tables: a
# back-edge or a page that drifted fails the run before anything is built.
python3 "$root/scripts/check_layers.py" --check "$root"
jobs=$(nproc)

bash "$root/scripts/build.sh" test -DKV_SANITIZE=ON -DKV_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build/test" && ctest --output-on-failure --no-tests=error -j "$jobs")

bash "$root/scripts/build.sh" release-test -DKV_SANITIZE=OFF -DKV_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Release
(cd "$root/build/release-test" && ctest --output-on-failure --no-tests=error -j "$jobs")

# The readers of untrusted bytes once more, built by clang with libFuzzer:
# each fuzz target replays its committed seeds once, without fuzzing.
bash "$root/scripts/build_fuzz.sh"
(cd "$root/build/fuzz" && ctest --output-on-failure --no-tests=error -j "$jobs" -R '^fuzz\.')
