#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a two-level data set of random dominant markers for the benchmarks.

    make_data_set.py INDIVIDUALS MARKERS PATH [--seed N] [--populations P]

Presence is coded 1, absence 0; every marker is present with probability one
half, so for 200 or more markers the rows are distinct (a repeat has odds far
below one in 2^100). Individuals are spread over P populations in turn. The
same seed always gives the same file.
"""
import argparse
import sys

import numpy as np


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("individuals", type=int)
    parser.add_argument("markers", type=int)
    parser.add_argument("path")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--populations", type=int, default=10)
    args = parser.parse_args()
    if not (1 <= args.individuals <= 32767 and 1 <= args.markers <= 32767):
        sys.exit("make_data_set.py: individuals 1..32767, markers 1..32767")
    if not 1 <= args.populations <= 255:
        sys.exit("make_data_set.py: populations 1..255")

    random = np.random.default_rng(args.seed)
    # Rows are written in chunks of about 64 MB of text, each line built as
    # bytes: "p " then "s " per marker, the last blank replaced by CR LF.
    rows_per_chunk = max(1, (64 << 20) // (2 * args.markers + 8))
    with open(args.path, "wb") as out:
        out.write(b"%d %d\r\n1 0\r\n" % (args.individuals, args.markers))
        for first in range(0, args.individuals, rows_per_chunk):
            count = min(rows_per_chunk, args.individuals - first)
            states = random.integers(0, 2, size=(count, args.markers), dtype=np.uint8)
            body = np.empty((count, 2 * args.markers + 1), dtype=np.uint8)
            body[:, 0:2 * args.markers:2] = states + ord("0")
            body[:, 1:2 * args.markers:2] = ord(" ")
            body[:, 2 * args.markers - 1] = ord("\r")
            body[:, -1] = ord("\n")
            for k in range(count):
                population = (first + k) % args.populations + 1
                out.write(b"%d " % population)
                out.write(body[k].tobytes())


if __name__ == "__main__":
    main()
