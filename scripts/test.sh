#!/usr/bin/env bash
# Installs what is missing, builds Korvalinde with its tests (sanitizers on) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The layer rule first: a back-edge fails the run before anything is built.
python3 "$root/scripts/check_layers.py" "$root"
bash "$root/scripts/build.sh" test -DKV_SANITIZE=ON -DKV_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug
jobs=$(nproc)
cd "$root/build/test"
ctest --output-on-failure --no-tests=error -j "$jobs"
