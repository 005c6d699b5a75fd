#!/usr/bin/env python3
"""Reads a screen saved by `xwd -root` and answers about the window on it.

  screen.py FILE frame          left and top of the window's 644 x 390 frame (its active
                                navy outline), or nothing when no such frame shows
  screen.py FILE ink X Y W H    how many pixels of that rectangle are near-black text
  screen.py FILE rows X Y W H   the pixels of that rectangle, one line a row, to compare
"""
import struct
import sys

WIDTH, HEIGHT = 644, 390
NAVY = (0, 0, 128)


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order, bpp, bytes_per_line = fields[0], fields[7], fields[11], fields[12]
    width, height = fields[4], fields[5]
    masks = fields[14:17]
    ncolors = fields[19]
    # xwd writes pixels of four bytes, or of three on a server that programs have drawn on; each
    # line keeps its own length either way.
    if bpp not in (24, 32):
        sys.exit(f"screen.py: {bpp} bits per pixel, expected 24 or 32")
    size = bpp // 8
    start = header_size + 12 * ncolors
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        i = start + y * bytes_per_line + size * x
        p = int.from_bytes(data[i:i + size], order)
        return tuple((p & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def main():
    width, height, pixel = read_xwd(sys.argv[1])
    if sys.argv[2] == "frame":
        for y in range(height - HEIGHT + 1):
            for x in range(width - WIDTH + 1):
                if (pixel(x, y) == NAVY and pixel(x + WIDTH - 1, y) == NAVY
                        and pixel(x, y + HEIGHT - 1) == NAVY
                        and pixel(x + WIDTH - 1, y + HEIGHT - 1) == NAVY
                        and pixel(x + WIDTH // 2, y) == NAVY
                        and pixel(x, y + HEIGHT // 2) == NAVY):
                    print(x, y)
                    return
    elif sys.argv[2] == "ink":
        x0, y0, w, h = map(int, sys.argv[3:7])
        print(sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                  if max(pixel(x, y)) < 64))
    elif sys.argv[2] == "rows":
        x0, y0, w, h = map(int, sys.argv[3:7])
        for y in range(y0, min(y0 + h, height)):
            print(" ".join("%02x%02x%02x" % pixel(x, y) for x in range(x0, min(x0 + w, width))))


main()
