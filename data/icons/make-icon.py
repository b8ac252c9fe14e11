#!/usr/bin/env python3
"""Draws Grafivo's icon (a sine over a grid) as SVG and as PNG at 48, 128 and 256 px.

Standard library only, so the icon can be regenerated on any machine:
    python3 data/icons/make-icon.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BG = (250, 250, 246)
FRAME = (40, 60, 90)
GRID = (200, 205, 215)
AXIS = (30, 30, 30)
CURVE = (20, 90, 200)
CURVE2 = (210, 50, 40)


def curve1(x):
    return 0.55 * math.sin(x * math.pi * 1.5)


def curve2(x):
    return x * x - 0.6


def write_svg(path):
    n = 200
    pts1 = " ".join(f"{32 + 24 * x:.2f},{32 - 24 * curve1(x):.2f}"
                    for x in (i / n * 2 - 1 for i in range(n + 1)))
    pts2 = " ".join(f"{32 + 24 * x:.2f},{32 - 24 * curve2(x):.2f}"
                    for x in (i / n * 2 - 1 for i in range(n + 1)))
    grid = "".join(
        f'<line x1="{8 + 6 * i}" y1="8" x2="{8 + 6 * i}" y2="56"/>'
        f'<line x1="8" y1="{8 + 6 * i}" x2="56" y2="{8 + 6 * i}"/>'
        for i in range(9))
    rgb = lambda c: "#%02x%02x%02x" % c
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="2" y="2" width="60" height="60" rx="9" fill="{rgb(BG)}" stroke="{rgb(FRAME)}" stroke-width="2.5"/>
  <g stroke="{rgb(GRID)}" stroke-width="0.6">{grid}</g>
  <g stroke="{rgb(AXIS)}" stroke-width="1.4"><line x1="8" y1="32" x2="56" y2="32"/><line x1="32" y1="8" x2="32" y2="56"/></g>
  <polyline fill="none" stroke="{rgb(CURVE2)}" stroke-width="2.2" stroke-linecap="round" points="{pts2}"/>
  <polyline fill="none" stroke="{rgb(CURVE)}" stroke-width="3" stroke-linecap="round" points="{pts1}"/>
</svg>
"""
    with open(path, "w") as f:
        f.write(svg)


def render(size):
    # Supersampled coverage: every pixel averages 4 × 4 samples of the shapes.
    ss = 4
    unit = size / 64.0
    img = bytearray()
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) / unit
                    y = (py + (sy + 0.5) / ss) / unit
                    c = sample(x, y)
                    if c is None:
                        continue
                    for k in range(3):
                        acc[k] += c[k]
                    acc[3] += 1
            n = ss * ss
            a = acc[3] / n
            if acc[3]:
                row += bytes(int(acc[k] / acc[3] + 0.5) for k in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(a * 255 + 0.5))
        img += row
    raw = zlib.compress(bytes(img), 9)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_curve(x, y, f, width):
    if not 8 <= x <= 56:
        return False
    u = (x - 32) / 24
    # Distance to the curve, estimated along the normal from its slope.
    fy = 32 - 24 * f(u)
    h = 1e-3
    slope = -24 * (f(u + h) - f(u - h)) / (2 * h) / 24
    return abs(y - fy) / math.sqrt(1 + slope * slope) <= width / 2


def sample(x, y):
    if not inside_round_rect(x, y, 0.75, 0.75, 63.25, 63.25, 10.25):
        return None
    if not inside_round_rect(x, y, 3.25, 3.25, 60.75, 60.75, 7.75):
        return FRAME
    if near_curve(x, y, curve1, 3.0):
        return CURVE
    if near_curve(x, y, curve2, 2.2):
        return CURVE2
    if 8 <= x <= 56 and 8 <= y <= 56:
        if abs(x - 32) <= 0.7 or abs(y - 32) <= 0.7:
            return AXIS
        if abs((x - 8) / 6 - round((x - 8) / 6)) * 6 <= 0.3 or \
           abs((y - 8) / 6 - round((y - 8) / 6)) * 6 <= 0.3:
            return GRID
    return BG


if __name__ == "__main__":
    write_svg(os.path.join(HERE, "grafivo.svg"))
    for size in (48, 128, 256):
        with open(os.path.join(HERE, f"grafivo-{size}.png"), "wb") as f:
            f.write(render(size))
