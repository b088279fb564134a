#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The job of velmora-prep's distance file done the way a numpy/scipy user would.

    numpy_pipeline.py DATAFILE DISTANCEFILE

Reads a two-level data set, keeps the distinct marker rows in the order of
their first occurrence, computes the "Huff et al. (1993)" distances with
scipy's dice dissimilarity ((b + c) / (2a + b + c), times 100), stores them
as 32-bit floats and writes the same lower triangle text as velmora-prep:
a header of fingerprint numbers, then row i with the i - 1 distances, each
printed like %.7g and followed by two blanks, and the diagonal " 0 ".
"""
import sys

import numpy as np
from scipy.spatial.distance import pdist, squareform


def main():
    data_path, distance_path = sys.argv[1], sys.argv[2]
    with open(data_path, "rb") as f:
        fields = np.array(f.read().replace(b",", b" ").split(), dtype=np.float64)
    individuals, markers, presence = int(fields[0]), int(fields[1]), fields[2]
    records = np.rint(fields[4:4 + individuals * (markers + 1)]).reshape(individuals, markers + 1)
    states = records[:, 1:] == presence

    _, first = np.unique(states, axis=0, return_index=True)
    fingerprints = states[np.sort(first)]
    count = len(fingerprints)

    distances = squareform((100.0 * pdist(fingerprints, "dice")).astype(np.float32))

    with open(distance_path, "w", encoding="ascii", newline="") as out:
        out.write("".join("%d  " % i for i in range(1, count)) + " %d \r\n" % count)
        for i in range(count):
            row = distances[i, :i].tolist()
            out.write("".join(["%.7g  " % value for value in row]) + " 0 \r\n")


if __name__ == "__main__":
    main()
