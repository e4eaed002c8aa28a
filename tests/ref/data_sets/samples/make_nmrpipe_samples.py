#!/usr/bin/env python3
"""Writes the NMRPipe samples beside this script: a 2048-byte header of 512 float32
values and a small spectrum of zeros, as NMRPipe writes them. Run it again after a
change here and commit what it writes (the byte comparison of the tests needs no
Python).

The header values, 0-based (NMRPipe's fdatap.h): per dimension F2 / F1 / F3 / F4
  OBS 119/218/10/28, SW 100/229/11/29, ORIG 101/249/12/30, CAR 66/67/68/69,
  CENTER 79/80/81/82, FTFLAG 220/222/13/31, FTSIZE 96/98/200/201, LABEL 16/18/20/22
  (8 characters), QUADFLAG 56/55/51/54;
  FDMAGIC 0, FDFLTFORMAT 1, FDFLTORDER 2 (2.345), FDDIMCOUNT 9, FDDIMORDER 24-27,
  FDSIZE 99, FDSPECNUM 219, FDF3SIZE 15, FDF4SIZE 32, FDQUADFLAG 106,
  FDTRANSPOSED 221, FDFILECOUNT 442.
Each dimension's ORIG is the frequency of its last point, from the carrier:
  ORIG = CAR * OBS - SW * (N - CENTER) / N,  CENTER = N/2 + 1.
"""
import struct

INDICES = {  # OBS, SW, ORIG, CAR, CENTER, FTFLAG, FTSIZE, LABEL, QUADFLAG
    2: (119, 100, 101, 66, 79, 220, 96, 16, 56),
    1: (218, 229, 249, 67, 80, 222, 98, 18, 55),
    3: (10, 11, 12, 68, 81, 13, 200, 20, 51),
    4: (28, 29, 30, 69, 82, 31, 201, 22, 54),
}
SIZE_INDEX = {2: 99, 1: 219, 3: 15, 4: 32}
POINTS = 16  # of every dimension


def header(dimensions, files):
    """dimensions: (F-number, OBS MHz, SW Hz, CAR ppm, LABEL) along X, Y, Z, A;
    files: FDFILECOUNT, None for as many as a 3D has planes."""
    values = [0.0] * 512
    values[1] = struct.unpack("<f", b"\xee\xee\xee\xee")[0]
    values[2] = 2.345
    values[9] = len(dimensions)
    values[106] = 1.0
    values[24:28] = [2.0, 1.0, 3.0, 4.0]
    labels = {}
    for axis, (number, obs, sw, car, label) in enumerate(dimensions):
        values[24 + axis] = number
        o, s, g, c, center, ftflag, ftsize, label_at, quad = INDICES[number]
        values[o], values[s], values[c] = obs, sw, car
        values[center] = POINTS / 2 + 1
        values[g] = car * obs - sw * (POINTS - values[center]) / POINTS
        values[ftflag], values[ftsize], values[quad] = 1.0, POINTS, 1.0
        values[SIZE_INDEX[number]] = POINTS
        labels[label_at] = label.encode().ljust(8, b"\0")
    values[442] = files or (POINTS if len(dimensions) > 2 else 1)
    return values, labels


def write(name, dimensions, order, files=None):
    values, labels = header(dimensions, files)
    data = bytearray(struct.pack(order + "512f", *values))
    for at, text in labels.items():
        data[4 * at:4 * at + 8] = text
    points = POINTS ** min(len(dimensions), 2)
    data += struct.pack(order + "%df" % points, *([0.0] * points))
    with open(name, "wb") as f:
        f.write(data)


H1_600 = (2, 600.1328, 8012.9, 4.773, "1H")
write("nmrpipe_h1.ft1", [H1_600], "<")
HSQC = [(2, 800.1338, 11160.7, 4.7, "HN"), (1, 81.086, 2433.1, 118.2, "15N")]
write("nmrpipe_hsqc_le.ft2", HSQC, "<")
write("nmrpipe_hsqc_be.ft2", HSQC, ">")
HNCO = [(2, 600.1328, 8417.5, 4.773, "HN"), (1, 60.8178, 1946.5, 117.5, "N15"), (3, 150.929, 2263.7, 176.0, "CO")]
for plane in range(1, 5):
    write("nmrpipe_hnco%03d.ft3" % plane, HNCO, "<")

# A lab's series at 600 MHz, which set --write references (series/): a 2D in big-endian
# order and a 3D of three planes, FDFILECOUNT saying so.
HSQC_600 = [(2, 600.13282, 8417.5, 4.7003, "HN"), (1, 60.817775, 1946.5, 117.99, "15N")]
write("series/nmrpipe_hsqc.ft2", HSQC_600, ">")
HNCO_600 = [(2, 600.13282, 8417.5, 4.7003, "HN"), (1, 60.817775, 1946.5, 117.99, "N15"), (3, 150.928959, 2263.7, 176.0, "CO")]
for plane in range(1, 4):
    write("series/nmrpipe_hnco%03d.ft3" % plane, HNCO_600, "<", 3)
