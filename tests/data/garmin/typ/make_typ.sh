#!/usr/bin/env bash
# Compiles styles.txt into styles.typ, tools.txt (the map tools' TYP: day and
# night icons, labels with "?" and "/", draw levels) into tools.typ and restaurant.txt (the town's
# restaurant named "Restaurant") into restaurant.typ, imported.txt (the image
# importer's XPM block of a 16 x 16 picture) into imported.typ with Debian's mkgmap (apt-get install
# mkgmap). The output is committed, so the tests need no Java; run this again
# only to change it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in styles restaurant tools imported; do
    cp "$here/$name.txt" "$work/"
    (cd "$work" && mkgmap --family-id=1 "$name.txt" >/dev/null)
    cp "$work/$name.typ" "$here/$name.typ"
done
