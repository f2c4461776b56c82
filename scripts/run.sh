#!/usr/bin/env bash
# Installs what is missing, builds Korvalinde and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release -DKV_BUILD_TESTS=OFF
exec "$root/build/release/korvalinde" "$@"
