#!/usr/bin/env python3
"""The reference for bench/gesture_train: trains the same 32-32-G network on
the same samples with NumPy (one back-propagation step per sample, the rate
rising linearly from 0.0005 toward 0.9, as GestureSet::Train does) and
prints "train: X ms". The samples are the built-in shapes of
tools/gestures/make_default_gestures.py, rotated by 7 degrees per round beyond
the sixteenth, with the same fixed jitter as the C++ program.

  python3 bench/gesture_train_numpy.py [--gestures G] [--samples S] [--epochs E]
"""

import argparse
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "gestures"))
import make_default_gestures  # noqa: E402


def sample(shapes, g, s):
    shape = shapes[g % len(shapes)]
    turn = 7.0 * (g // len(shapes))
    return [((a + turn + ((s * 7 + i * 3) % 11 - 5)) + 360.0) % 360.0 for i, a in enumerate(shape)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gestures", type=int, default=16)
    parser.add_argument("--samples", type=int, default=4)
    parser.add_argument("--epochs", type=int, default=100)
    args = parser.parse_args()

    shapes = [angles for _, angles in make_default_gestures.SHAPES]
    n = 16
    data = []
    for g in range(args.gestures):
        for s in range(args.samples):
            r = np.pi * np.array(sample(shapes, g, s)) / 180.0
            x = np.empty(2 * n)
            x[0::2] = np.sin(r)
            x[1::2] = np.cos(r)
            t = np.zeros(args.gestures)
            t[g] = 1.0
            data.append((x, t))

    rng = np.random.default_rng(1)
    w1 = rng.uniform(-0.5, 0.5, (2 * n, 2 * n + 1))
    w2 = rng.uniform(-0.5, 0.5, (args.gestures, 2 * n + 1))

    start = time.perf_counter()
    rate = 0.0005
    increment = (0.9 - 0.0005) / args.epochs
    for _ in range(args.epochs):
        for x, t in data:
            h = 1.0 / (1.0 + np.exp(-(w1[:, :-1] @ x + w1[:, -1])))
            o = 1.0 / (1.0 + np.exp(-(w2[:, :-1] @ h + w2[:, -1])))
            d2 = (1.0 - o) * o * (t - o)
            e1 = w2[:, :-1].T @ d2
            d1 = (1.0 - h) * h * e1
            w2[:, :-1] += rate * np.outer(d2, h)
            w2[:, -1] += rate * d2
            w1[:, :-1] += rate * np.outer(d1, x)
            w1[:, -1] += rate * d1
        rate += increment
    train_ms = (time.perf_counter() - start) * 1000.0
    print("train: %.2f ms" % train_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())
