#!/usr/bin/env python3
"""Writes src/app/gestures/DefaultGestureBlob.cpp: the built-in gesture set,
a gesture-set blob of 16 gestures bound to menu commands, one sample each,
with a 32-32-16 network trained on them.

The shapes are authored below as angle vectors (16 directions in degrees, 0
up, 90 right, 180 down, 270 left); the commands are named as in
src/app/commands/CommandIds.h. The network starts from weights drawn with a
fixed seed and is trained as GestureSet::Train does (one back-propagation
step per sample, the rate rising linearly from 0.0005 toward 0.9), in plain
Python floats so that every run writes the same bytes.

Run it again only to change the shapes, and commit its output:

  python3 tools/gestures/make_default_gestures.py [--check]
"""

import math
import os
import random
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "src", "app", "gestures", "DefaultGestureBlob.cpp")
IDS = os.path.join(ROOT, "src", "app", "commands", "CommandIds.h")

SEED = 20261214
EPOCHS = 200
N = 16


def run(*parts):
    angles = []
    for angle, count in parts:
        angles += [float(angle)] * count
    assert len(angles) == N
    return angles


# (command, angles) in the order of the set.
SHAPES = [
    ("MapZoomIn", run((0, 16))),                                       # up
    ("MapZoomOut", run((180, 16))),                                    # down
    ("EditUndo", run((270, 16))),                                      # left
    ("EditRedo", run((90, 16))),                                       # right
    ("MapRefresh", run((90, 5), (180, 4), (270, 4), (0, 3))),          # box
    ("MapZoom100", run((0, 8), (180, 8))),                             # up and down
    ("MapGotoHome", run((180, 8), (0, 8))),                            # down and up
    ("MapModeMove", run((270, 8), (90, 8))),                           # left and right
    ("MapModeSelect", run((90, 8), (270, 8))),                         # right and left
    ("MapDrawRoute", run((90, 8), (180, 8))),                          # right, then down
    ("MapDrawWaypoint", run((270, 8), (180, 8))),                      # left, then down
    ("FileSave", run((0, 8), (90, 8))),                                # up, then right
    ("FileOpen", run((0, 8), (270, 8))),                               # up, then left
    ("MapModeErase", run((180, 8), (270, 8))),                         # down, then left
    ("ViewFullScreen", [22.5 * i for i in range(N)]),                  # circle, clockwise from up
    ("MapModeZoom", run((180, 11), (90, 5))),                          # L
]


def command_ids():
    ids = {}
    with open(IDS, encoding="utf-8") as f:
        for m in re.finditer(r"constexpr\s+uint16_t\s+(\w+)\s*=\s*(\d+)\s*;", f.read()):
            ids.setdefault(m.group(1), int(m.group(2)))
    return ids


def sigmoid(x):
    return 1.0 / (1.0 + math.exp(-x))


def encode_inputs(angles):
    out = []
    for a in angles:
        r = math.pi * a / 180.0
        out += [math.sin(r), math.cos(r)]
    return out


def train(samples, counts):
    rng = random.Random(SEED)
    # weights[l][j] = inputs of layer l + 1 (previous outputs, then the bias)
    weights = []
    for l in range(1, len(counts)):
        weights.append([[rng.uniform(-0.5, 0.5) for _ in range(counts[l - 1] + 1)] for _ in range(counts[l])])
    rate = 0.0005
    increment = (0.9 - 0.0005) / EPOCHS
    for _ in range(EPOCHS):
        for g, sample in enumerate(samples):
            target = [1.0 if i == g else 0.0 for i in range(len(samples))]
            outs = [encode_inputs(sample)]
            for layer in weights:
                prev = outs[-1]
                outs.append([sigmoid(sum(w[k] * prev[k] for k in range(len(prev))) + w[-1]) for w in layer])
            errors = [t - o for t, o in zip(target, outs[-1])]
            for l in range(len(weights) - 1, -1, -1):
                layer = weights[l]
                out = outs[l + 1]
                inp = outs[l]
                deltas = [(1.0 - o) * o * e for o, e in zip(out, errors)]
                errors = [sum(layer[j][k] * deltas[j] for j in range(len(layer))) for k in range(len(inp))]
                for j, w in enumerate(layer):
                    step = rate * deltas[j]
                    for k in range(len(inp)):
                        w[k] += step * inp[k]
                    w[-1] += step
        rate += increment
    return weights


def archive_length(n):
    if n < 0xFF:
        return struct.pack("<B", n)
    if n < 0xFFFE:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<I", n)


def blob():
    ids = command_ids()
    samples = [angles for _, angles in SHAPES]
    counts = [2 * N, 2 * N, len(SHAPES)]
    weights = train(samples, counts)
    network = b"NeuralNetwork\0" + struct.pack("<ii", 1, len(counts)) + struct.pack("<%di" % len(counts), *counts)
    for layer in weights:
        for w in layer:
            network += struct.pack("<%dd" % len(w), *w)
    out = struct.pack("<ii", 1, len(SHAPES))
    for name, angles in SHAPES:
        out += b"\xff\xfe\xff\x00"  # empty name, UTF-16 form
        out += struct.pack("<iid", ids[name], 1, 0.0)
        out += struct.pack("<iii", 1, 0, N) + struct.pack("<%dd" % N, *angles)
    out += archive_length(len(network)) + network
    return out


def source():
    data = blob()
    lines = [
        "// Generated by tools/gestures/make_default_gestures.py; do not edit.",
        "// The built-in gesture set: 16 gestures bound to menu commands, trained.",
        '#include "app/gestures/GestureSet.h"',
        "",
        "namespace {",
        "",
        "const unsigned char kDefaultGestures[] = {",
    ]
    for i in range(0, len(data), 16):
        lines.append("    " + " ".join("0x%02x," % b for b in data[i:i + 16]))
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "void LoadDefaultGestureBlob(std::vector<uint8_t>& blob)",
        "{",
        "    blob.assign(kDefaultGestures, kDefaultGestures + sizeof kDefaultGestures);",
        "}",
        "",
    ]
    return "\n".join(lines)


def main():
    text = source()
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                print("%s differs from what the generator makes" % OUT, file=sys.stderr)
                return 1
        return 0
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
