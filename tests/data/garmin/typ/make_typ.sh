#!/usr/bin/env bash
# Compiles styles.txt into styles.typ with Debian's mkgmap (apt-get install
# mkgmap). The output is committed, so the tests need no Java; run this again
# only to change it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/styles.txt" "$work/"
(cd "$work" && mkgmap --family-id=1 styles.txt >/dev/null)
cp "$work/styles.typ" "$here/styles.typ"
