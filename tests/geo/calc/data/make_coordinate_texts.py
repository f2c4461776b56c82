#!/usr/bin/env python3
"""Writes coordinate_texts.csv, the texts the built-in coordinate formats must
give, computed with exact decimal arithmetic (Python's decimal module) on
each double's exact value:

  lat|lon,row,value,text

row is the index of the built-in format (0 is the default "%H%D %m"); the
value is written so that it reads back to the same double.

What the reference computes:
- Decimal degrees (%c, %d) are the value rounded to the printed digits,
  ties to even (as printf rounds a double).
- A template that prints decimal seconds (or, without them, decimal minutes)
  rounds the value once to that last digit, ties to even; whole degrees and
  minutes are those of the rounded value, so the decimal part never reads 60.
- A template with whole seconds alone keeps the whole parts the formatter
  takes without decimals: whole degrees floor(|v| + 1e-8), whole minutes
  floor((|v| + 1e-8 - degrees) * 60) and the seconds' minute floor(|v| * 60
  + 1e-8) (a minute on where the minutes have moved on), computed as the
  formatter computes them, in doubles; the seconds past that minute are exact
  and rounded half up, without carrying (59.5 seconds print as 60).

The values come in groups, each opened by a line "# group NAME": named
positions (0, the poles, 180, the texts of the fault reports), exact ties at
the printed digits, values a hair short of a whole minute or degree
(59.9999995' and its neighbours), and seeded random positions: decimal
minutes as a user types them, and any double.

  python3 make_coordinate_texts.py           writes the table
  python3 make_coordinate_texts.py --check   compares it with the committed one
"""

import decimal
import math
import os
import random
import re
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "coordinate_texts.csv")
SEED = 20261214

# The built-in formats 0 to 12 (13 and 14 are the grid references).
FORMATS = [
    ("%H%D %m", "%H%D %m"),
    ("%.8c", "%.8c"),
    ("%+.8c", "%+.8c"),
    ("%011.8d %H", "%012.8d %H"),
    ("%C %07.4m", "%C %07.4m"),
    ("%+03C %07.4m", "%+04C %07.4m"),
    ("%02D %07.4m %H", "%03D %07.4m %H"),
    ("%02C %02M %05.2s", "%03C %02M %05.2s"),
    ("%+03C %02M %05.2s", "%+04C %02M %05.2s"),
    ("%02D %02M %05.2s %H", "%03D %02M %05.2s %H"),
    ("%02D %02M %02S %H", "%03D %02M %02S %H"),
    ("%02D\u00b0 %07.4m' %H", "%03D\u00b0 %07.4m' %H"),
    ("%02D\u00b0 %02M' %02S\" %H", "%03D\u00b0 %02M' %02S\" %H"),
]

CODE = re.compile(r"%([-+ #0]*)(\d*)(?:\.(\d*))?([HDMSCcdms])")

decimal.getcontext().prec = 400


def precision_of(match):
    if match.group(3) is None:
        return 6 if "." not in match.group(0) else 0
    return int(match.group(3) or "0")


def fixed(value, flags, width, precision):
    """printf's %f of an exact Decimal, ties to even."""
    rounded = value.quantize(Decimal(1).scaleb(-precision), rounding=decimal.ROUND_HALF_EVEN)
    return format(rounded, flags + width + "." + str(precision) + "f")


def render(template, value, is_latitude):
    exact = abs(Decimal(value))
    absolute = abs(value)
    codes = list(CODE.finditer(template))
    seconds_digits = [precision_of(m) for m in codes if m.group(4) == "s"]
    minutes_digits = [precision_of(m) for m in codes if m.group(4) == "m"]
    if seconds_digits or minutes_digits:
        per_degree, digits = (3600, max(seconds_digits)) if seconds_digits else (60, max(minutes_digits))
        units = int((exact * per_degree).quantize(Decimal(1).scaleb(-digits), rounding=decimal.ROUND_HALF_EVEN))
        minute = units if per_degree == 60 else units // 60
        degrees, minutes = divmod(minute, 60)
    else:
        degrees = math.floor(absolute + 1e-8)
        minutes = math.floor((absolute + 1e-8 - degrees) * 60.0)
        minute = math.floor(absolute * 60.0 + 1e-8)
        if degrees * 60.0 + minutes > minute:
            minute += 1
    decimal_minutes = max(Decimal(0), exact * 60 - degrees * 60)
    decimal_seconds = max(Decimal(0), (exact * 60 - minute) * 60)
    whole_seconds = math.floor(decimal_seconds)
    if decimal_seconds - whole_seconds >= Decimal("0.5"):
        whole_seconds += 1
    hemisphere = ("S" if value < 0 else "N") if is_latitude else ("W" if value < 0 else "E")

    def code(match):
        flags, width, letter = match.group(1), match.group(2), match.group(4)
        precision = precision_of(match)
        spec = "%" + flags + width
        if letter == "H":
            return hemisphere
        if letter == "C":
            signed = math.copysign(float(degrees), value)
            return (spec + ".0f") % signed if match.group(3) is None else (spec + "." + str(precision) + "d") % signed
        if letter in "DMS":
            return (spec + "d") % {"D": degrees, "M": minutes, "S": whole_seconds}[letter]
        if letter == "c":
            return fixed(Decimal(value), flags, width, precision)
        if letter == "d":
            return fixed(exact, flags, width, precision)
        return fixed(decimal_minutes if letter == "m" else decimal_seconds, flags, width, precision)

    return CODE.sub(code, template)


def groups(rng):
    named = [0.0, 90.0, -90.0, 180.0, -180.0, 47.82, -47.82, 47.5, 8.25, -33.8568, 151.2153, 10.999999,
             46.9999999, 89.99999999, -179.999999999, 12.3456789, -98.7654321, 0.1, 1e-9, -1e-9]
    ties = []
    # Dyadic fractions a degree apart from whole degrees that end exactly in 5
    # one place behind the last printed digit: 2^-5 at whole seconds, 2^-7 at
    # the minutes' fourth place and the seconds' second place, 2^-9 at the
    # minutes' sixth and the degrees' eighth place.
    for shift in (5, 7, 9):
        for degrees in (0, 47, 179):
            for j in (1, 3, 2 ** shift - 1):
                value = degrees + j / 2.0 ** shift
                if value <= 180.0:
                    ties.extend((value, -value))
    short = []
    # A hair short of whole minutes and degrees: 59.9999995', 59.99995',
    # 59.995", and the doubles on either side of them.
    for degrees in (0, 47, 89):
        for minute in (29, 59):
            for below_minutes in (5e-7, 5e-5, 0.005 / 60.0, 6e-7):
                value = degrees + (minute + 1 - below_minutes) / 60.0
                for steps in (-1, 0, 1):
                    short.append(nudge(value, steps))
    rand = []
    # Decimal minutes as a user types them (one to six places), decimal
    # degrees to eight places, and any double in range.
    for _ in range(24):
        places = rng.randint(1, 6)
        minutes = round(rng.uniform(0.0, 60.0), places)
        value = rng.randint(0, 179) + minutes / 60.0
        rand.append(value if rng.random() < 0.5 else -value)
    for _ in range(12):
        rand.append(round(rng.uniform(-180.0, 180.0), rng.randint(4, 8)))
    for _ in range(12):
        rand.append(rng.uniform(-180.0, 180.0))
    return [("named", named), ("ties", ties), ("short", short), ("random", rand)]


def nudge(value, steps):
    for _ in range(abs(steps)):
        value = math.nextafter(value, math.inf if steps > 0 else -math.inf)
    return value


def table():
    rng = random.Random(SEED)
    lines = ["# Made by make_coordinate_texts.py with exact decimals; see there."]
    for name, values in groups(rng):
        lines.append("# group " + name)
        for value in values:
            sides = [True] if abs(value) <= 90.0 else []
            if abs(value) > 90.0 or name == "named":
                sides.append(False)
            for is_latitude in sides:
                for row, (lat_format, lon_format) in enumerate(FORMATS):
                    text = render(lat_format if is_latitude else lon_format, value, is_latitude)
                    lines.append("%s,%d,%r,%s" % ("lat" if is_latitude else "lon", row, value, text))
    return "\n".join(lines) + "\n"


def main():
    text = table()
    if sys.argv[1:] == ["--check"]:
        with open(TABLE, encoding="utf-8") as committed:
            if committed.read() != text:
                print("coordinate_texts.csv differs from what make_coordinate_texts.py writes")
                return 1
        return 0
    with open(TABLE, "w", encoding="utf-8") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
