#!/usr/bin/env python3
# Draws varo.ico, the program's icon: the PC screen's brown double frame on
# black around a yellow diode, the link varo tells where to cut. Standard
# library only; run again after a change: python3 icon.py > varo.ico
import struct
import sys
import zlib

BROWN = (170, 85, 0)
YELLOW = (255, 255, 85)
BLACK = (0, 0, 0)
SIZES = [16, 24, 32, 48, 64, 256]


def inside_shapes(x, y):
    """The colour at a point of the unit square (0..1 both ways), or None outside the icon."""
    # The screen: a square with rounded corners.
    r = 0.12
    cx, cy = min(max(x, r), 1 - r), min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    # The double frame, as the PC draws the screen's edge.
    for inset in (0.08, 0.16):
        width = 0.045
        on_outline = inset <= x <= 1 - inset and inset <= y <= 1 - inset and (
            min(x - inset, 1 - inset - x, y - inset, 1 - inset - y) < width)
        if on_outline:
            return BROWN
    # The diode: a bar, a triangle pointing right at it, a lead across both.
    bar = 0.58 <= x <= 0.65 and 0.30 <= y <= 0.70
    triangle = 0.33 <= x <= 0.60 and abs(y - 0.5) <= 0.2 * (0.60 - x) / 0.27
    lead = 0.24 <= x <= 0.76 and abs(y - 0.5) <= 0.03
    return YELLOW if bar or triangle or lead else BLACK


def pixels(size, samples=4):
    """RGBA rows, top first, each pixel the average of samples x samples points."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    colour = inside_shapes((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if colour is not None:
                        for i in range(3):
                            total[i] += colour[i]
                        total[3] += 255
            n = samples * samples
            alpha = total[3] // n
            covered = max(1, total[3] // 255)
            row.append(tuple(total[i] // covered for i in range(3)) + (alpha,))
        rows.append(row)
    return rows


def png(size):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels(size))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp(size):
    """A 32-bit bitmap as an icon holds it: bottom row first, BGRA, then the (unused) mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels(size)) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + body + b"\0" * (mask_row * size)


def icon():
    images = [png(s) if s >= 256 else bmp(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    sys.stdout.buffer.write(icon())
