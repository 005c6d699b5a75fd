#!/usr/bin/env python3
"""Writes the desktop icons of the package: a scalable SVG and a 48 px PNG.

Both are drawn from one list of shapes after the built-in 32 px handset icon
(resources/media/icons/app.png), in the same sixteen VGA colours. Every
shape sits on whole units of a 48 x 48 grid, so the 48 px rendering has
sharp straight edges and only the rounded corners are blended. The output
is the same byte for byte on every run.

Run from the project root: python3 tools/gen_icons.py
"""

import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SVG_PATH = ROOT / "packaging" / "icons" / "sotoskop.svg"
PNG_PATH = ROOT / "packaging" / "icons" / "sotoskop-48.png"

SIZE = 48
SUBSAMPLES = 8  # per pixel side; enough for smooth corners at 48 px

BLACK = "#000000"
NAVY = "#000080"
TEAL = "#008080"
SILVER = "#c0c0c0"
GREY = "#808080"
RED = "#ff0000"
LIME = "#00ff00"
AQUA = "#00ffff"
WHITE = "#ffffff"

# (x, y, width, height, corner radius, colour), painted in this order.
SHAPES = [
    (29, 1, 5, 11, 2, BLACK),  # antenna
    (30, 2, 3, 8, 1.5, GREY),
    (12, 8, 24, 39, 4, BLACK),  # case
    (14, 10, 20, 35, 2.5, SILVER),  # lit left edge
    (16, 10, 18, 35, 2.5, GREY),
    (16, 12, 16, 14, 1, BLACK),  # screen
    (18, 14, 12, 10, 0, AQUA),
    (18, 21, 12, 3, 0, TEAL),
    (20, 15, 5, 2, 0, NAVY),
    (20, 18, 8, 2, 0, NAVY),
    (18, 28, 3, 3, 0.5, LIME),  # call keys and joystick
    (22, 28, 4, 3, 1, WHITE),
    (27, 28, 3, 3, 0.5, RED),
] + [
    (18 + col * 5, 33 + row * 3, 3, 2, 0, WHITE)  # keypad
    for row in range(4)
    for col in range(3)
]


def fmt(value):
    return f"{value:g}"


def svg():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}">',
        "  <title>Сотоскоп</title>",
    ]
    for x, y, w, h, r, colour in SHAPES:
        corner = f' rx="{fmt(r)}"' if r else ""
        lines.append(
            f'  <rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"'
            f'{corner} fill="{colour}"/>'
        )
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def inside(px, py, shape):
    x, y, w, h, r, _ = shape
    if not (x <= px < x + w and y <= py < y + h):
        return False
    # Distance to the nearest corner centre decides only within the corner squares.
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def render():
    """Premultiplied RGBA per pixel, each shape laid over the ones before it."""
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]
    offsets = [(i + 0.5) / SUBSAMPLES for i in range(SUBSAMPLES)]
    for shape in SHAPES:
        colour = shape[5]
        rgb = [int(colour[i : i + 2], 16) / 255 for i in (1, 3, 5)]
        x0, y0 = int(shape[0]), int(shape[1])
        x1, y1 = int(shape[0] + shape[2] + 0.999), int(shape[1] + shape[3] + 0.999)
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = sum(
                    inside(px + dx, py + dy, shape) for dy in offsets for dx in offsets
                )
                if not hits:
                    continue
                cover = hits / SUBSAMPLES**2
                p = pixels[py * SIZE + px]
                for i in range(3):
                    p[i] = rgb[i] * cover + p[i] * (1 - cover)
                p[3] = cover + p[3] * (1 - cover)
    return pixels


def png(pixels):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for r, g, b, a in pixels[y * SIZE : (y + 1) * SIZE]:
            if a == 0:
                rows += bytes(4)
            else:
                rows += bytes(round(c / a * 255) for c in (r, g, b)) + bytes([round(a * 255)])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        + chunk(b"IEND", b"")
    )


def main():
    SVG_PATH.parent.mkdir(parents=True, exist_ok=True)
    SVG_PATH.write_text(svg(), encoding="utf-8")
    PNG_PATH.write_bytes(png(render()))


if __name__ == "__main__":
    main()
