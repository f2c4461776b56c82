#!/usr/bin/env python3
"""Draws the map view's mouse cursors and writes them as a source table.

Every cursor is 32 x 32 pixels, drawn here with a few primitives on a grid of
palette letters and written to src/mapview/widget/MapCursorImages.cpp as rows
of text with its hot spot. Ink gets a white rim, so that a cursor shows on a
dark map as well as on a light one.

    python3 tools/cursors/make_cursors.py          writes the table
    python3 tools/cursors/make_cursors.py --check  compares it instead (CTest)
"""

import math
import pathlib
import sys

SIZE = 32
ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "src" / "mapview" / "widget" / "MapCursorImages.cpp"

# Palette letters and their ARGB colours; '.' is transparent.
PALETTE = {
    ".": 0x00000000,
    "k": 0xFF000000,
    "w": 0xFFFFFFFF,
    "r": 0xFFD02020,
    "g": 0xFF20B040,
    "b": 0xFF2050D0,
    "p": 0xFFF0A0B8,
    "y": 0xFFF0C020,
}


class Canvas:
    def __init__(self):
        self.grid = [["."] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.grid[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        """A line from pixel to pixel; wider lines are a square brush."""
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        low = -((width - 1) // 2)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dy in range(low, low + width):
                for dx in range(low, low + width):
                    self.put(x + dx, y + dy, c)

    def polyline(self, points, c, width=1):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, c, width)

    def polygon(self, points, fill, outline=None):
        """Fills the pixels whose centres lie inside (even-odd), then the edges."""
        for y in range(SIZE):
            cy = y + 0.5
            crossings = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    crossings.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            crossings.sort()
            for a, b in zip(crossings[::2], crossings[1::2]):
                for x in range(SIZE):
                    if a <= x + 0.5 < b:
                        self.put(x, y, fill)
        if outline:
            self.polyline(points + points[:1], outline)

    def circle(self, cx, cy, r, outline, fill=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - cx, y - cy)
                if fill and d < r - 0.5:
                    self.put(x, y, fill)
                elif outline and abs(d - r) < 0.5:
                    self.put(x, y, outline)

    def rect(self, x0, y0, x1, y1, outline, fill=None, dashed=False):
        if fill:
            for y in range(y0 + 1, y1):
                for x in range(x0 + 1, x1):
                    self.put(x, y, fill)
        for x in range(x0, x1 + 1):
            if not dashed or (x - x0) % 4 < 2:
                self.put(x, y0, outline)
                self.put(x, y1, outline)
        for y in range(y0, y1 + 1):
            if not dashed or (y - y0) % 4 < 2:
                self.put(x0, y, outline)
                self.put(x1, y, outline)

    def rim(self):
        """Gives every ink pixel a white rim on its transparent neighbours."""
        ink = [(x, y) for y in range(SIZE) for x in range(SIZE) if self.grid[y][x] not in ".w"]
        for x, y in ink:
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE and self.grid[y + dy][x + dx] == ".":
                        self.grid[y + dy][x + dx] = "w"

    def rows(self):
        return ["".join(row) for row in self.grid]


# --- The pieces ---------------------------------------------------------------------

def arrow(c):
    """The pointer at the top left; its tip is the hot spot (1, 1)."""
    c.polygon([(1, 1), (1, 17), (5, 13), (8, 19), (10, 18), (7, 12), (12, 12)], "k")


def crosshair(c):
    """A cross around the hot spot (8, 8) with an open middle."""
    c.line(8, 1, 8, 6, "k")
    c.line(8, 10, 8, 15, "k")
    c.line(1, 8, 6, 8, "k")
    c.line(10, 8, 15, 8, "k")


def four_arrows(c, filled_middle):
    """Arrows to the four sides around the hot spot (15, 15)."""
    c.line(15, 4, 15, 26, "k")
    c.line(4, 15, 26, 15, "k")
    c.polygon([(15, 1), (11, 6), (20, 6)], "k")
    c.polygon([(15, 30), (11, 25), (20, 25)], "k")
    c.polygon([(1, 15), (6, 11), (6, 20)], "k")
    c.polygon([(30, 15), (25, 11), (25, 20)], "k")
    if filled_middle:
        c.rect(12, 12, 18, 18, "k", "k")


def hourglass(c):
    c.line(16, 16, 27, 16, "k")
    c.line(16, 30, 27, 30, "k")
    c.polygon([(17, 17), (26, 17), (22, 23), (21, 23)], "y", "k")
    c.polygon([(21, 23), (22, 23), (26, 29), (17, 29)], "y", "k")


def chain(c, colour):
    c.circle(18, 22, 3.5, colour)
    c.circle(25, 22, 3.5, colour)


# --- The cursors: id, hot spot, drawing ---------------------------------------------------

def zoom(c):
    crosshair(c)
    c.circle(21, 20, 5, "k", "w")
    c.line(25, 24, 29, 28, "k", 2)


def erase(c):
    arrow(c)
    c.polygon([(15, 24), (22, 17), (29, 24), (22, 31)], "p", "k")


def split(c):
    arrow(c)
    c.line(14, 28, 19, 23, "b", 2)
    c.line(23, 19, 28, 14, "b", 2)
    c.line(17, 17, 25, 25, "r", 1)


def link(c):
    arrow(c)
    chain(c, "k")


def branch(c):
    arrow(c)
    c.line(22, 30, 22, 23, "b", 2)
    c.line(22, 23, 16, 17, "b", 2)
    c.line(22, 23, 28, 17, "b", 2)


def insert(c):
    arrow(c)
    c.line(22, 16, 22, 28, "g", 3)
    c.line(16, 22, 28, 22, "g", 3)


def sync(c):
    arrow(c)
    c.circle(22, 22, 6, "b")
    c.line(22, 14, 22, 30, "r")


def map_select(c):
    arrow(c)
    c.rect(14, 15, 29, 28, "r", None, dashed=True)


def key_hover(c):
    arrow(c)
    c.line(14, 25, 29, 25, "b", 2)


def key_hover_link(c):
    arrow(c)
    chain(c, "b")
    c.line(14, 29, 29, 29, "b")


def draw_waypoint(c):
    crosshair(c)
    c.line(18, 30, 18, 15, "k")
    c.polygon([(19, 15), (29, 19), (19, 23)], "r", "k")


def draw_route(c):
    crosshair(c)
    c.polyline([(15, 29), (20, 19), (25, 26), (30, 15)], "b", 2)


def draw_track(c):
    crosshair(c)
    points = [(15 + i, round(23 - 6 * math.sin(i / 15 * 2 * math.pi))) for i in range(16)]
    c.polyline(points, "r", 2)


def box(c):
    crosshair(c)
    c.rect(15, 15, 29, 26, "k", "p", dashed=True)


def routed(c):
    draw_route(c)
    c.circle(25, 7, 4, "k", "g")


def busy(c):
    arrow(c)
    hourglass(c)


CURSORS = [
    # The tool modes of the map view.
    (104, (8, 8), zoom, "zoom rectangle"),
    (105, (15, 15), lambda c: four_arrows(c, False), "move"),
    (106, (15, 15), lambda c: four_arrows(c, True), "moving"),
    (150, (1, 1), erase, "erase"),
    (151, (1, 1), split, "split"),
    (152, (1, 1), link, "link"),
    (153, (1, 1), insert, "insert"),
    (154, (1, 1), sync, "sync"),
    (155, (1, 1), map_select, "map select"),
    (245, (1, 1), key_hover, "Ctrl and Shift held"),
    (246, (1, 1), key_hover_link, "Ctrl and Shift held over a link"),
    (251, (1, 1), branch, "branch"),
    # The drawing stencils and the document's map view.
    (147, (8, 8), draw_waypoint, "draw waypoint"),
    (148, (8, 8), draw_route, "draw route"),
    (149, (8, 8), draw_track, "draw track"),
    (1001, (8, 8), box, "box tool"),
    (1002, (8, 8), routed, "a routed leg waits for the click"),
    (1003, (1, 1), busy, "a leg is being routed"),
]


def render():
    out = [
        "// Written by tools/cursors/make_cursors.py; do not edit: change the drawing",
        "// there and run it again.",
        "",
        '#include "mapview/widget/MapCursors.h"',
        "",
        "const MapCursorImage kMapCursorImages[] = {",
    ]
    for cursor_id, (hx, hy), draw, name in CURSORS:
        c = Canvas()
        draw(c)
        c.rim()
        out.append(f"    // {name}")
        out.append(f"    {{{cursor_id}, {hx}, {hy}, {{")
        for row in c.rows():
            out.append(f'        "{row}",')
        out.append("    }},")
    out.append("};")
    out.append("")
    out.append("const std::size_t kMapCursorImageCount = sizeof(kMapCursorImages) / sizeof(kMapCursorImages[0]);")
    out.append("")
    out.append("const MapCursorColour kMapCursorPalette[] = {")
    for letter, argb in PALETTE.items():
        out.append(f"    {{'{letter}', 0x{argb:08X}u}},")
    out.append("};")
    out.append("")
    out.append("const std::size_t kMapCursorPaletteSize = sizeof(kMapCursorPalette) / sizeof(kMapCursorPalette[0]);")
    return "\n".join(out) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        if not OUTPUT.exists() or OUTPUT.read_text(encoding="utf-8") != text:
            print(f"{OUTPUT} differs from what {pathlib.Path(__file__).name} draws; run it again", file=sys.stderr)
            return 1
        return 0
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"wrote {OUTPUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
