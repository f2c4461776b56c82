#!/usr/bin/env python3
"""Writes texts for bench/html_layout: a map tip or a long text of mixed styles.

Usage: make_html_text.py tip|long [LINES] > FILE
"""

import random
import sys

WORDS = ("road track summit hut lake bridge ferry valley pass ridge forest meadow chapel castle spring "
         "tower village station harbour river").split()


def tip():
    lines = ["<b>Hauptstraße 12 Gasthof Zum Adler</b>", "Typ: Restaurant", "Tel.: 0123 45678",
             "Geöffnet: 9-22 Uhr", "Höhe: 512 m", "Straße: B 27", "Ort: Musterdorf",
             "PLZ: 12345", "Land: Deutschland", "Kategorie: Gaststätte"]
    return "\n".join(lines)


def long_text(count):
    rnd = random.Random(7)
    styles = [("<b>", "</b>"), ("<i>", "</i>"), ("<u>", "</u>"), ("<font color=red>", "</font>"),
              ("<font size=4>", "</font>"), ("<span class=cpp-comment>", "</span>"), ("", "")]
    out = []
    for n in range(count):
        words = [rnd.choice(WORDS) for _ in range(rnd.randint(4, 14))]
        opening, closing = rnd.choice(styles)
        k = rnd.randint(0, len(words) - 1)
        words[k] = opening + words[k] + closing
        out.append(" ".join(words))
    return "\n".join(out)


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "tip"
    if kind == "tip":
        sys.stdout.write(tip())
    else:
        sys.stdout.write(long_text(int(sys.argv[2]) if len(sys.argv) > 2 else 2000))


if __name__ == "__main__":
    main()
