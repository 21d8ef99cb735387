#!/usr/bin/env python3
"""Writes an MCU image: the boot loader's 64 KiB (erased, with the version text at 0xFFE0)
and BLOCKS blocks of 1024 bytes of data drawn from SEED.  make_image.py FILE VERSION BLOCKS SEED"""
import random
import sys

path, version, blocks, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
image = bytearray(b"\xff" * 0x10000)
image[0xFFE0:0xFFE8] = version.encode().ljust(8)
image += random.Random(seed).randbytes(blocks * 1024)
with open(path, "wb") as f:
    f.write(image)
