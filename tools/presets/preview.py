#!/usr/bin/env python3
"""Draws a contact sheet of the factory presets, to judge palettes and cameras without building the plug-in.

Usage: preview.py [PRESETS_XML] [OUTPUT_PNG]

Each tile imitates the 3-D view while the host plays: a made-up but music-like signal (levels falling with
frequency, correlation falling in the highs, both drifting over time) placed and coloured the way the view
places and colours it, seen through the view's camera and perspective, newest slice first with the alpha
falling over the history. It is a sketch (one-pixel lines, a subset of the slices), not the renderer.
Standard library only.
"""

import math
import pathlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

TILE_W, TILE_H = 228, 173  # the view's aspect, 608 x 462
COLUMNS = 8
MAX_SLICES_DRAWN = 120

# 3 x 5 digits for the tile labels.
DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111",
}


def colour_from_text(text):
    value = 0
    for ch in text:
        if ch in "0123456789abcdefABCDEF":
            value = ((value << 4) | int(ch, 16)) & 0xFFFFFFFF
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def band_colour(colours, i, n):
    k = 5 * i // n
    t = (i % (n // 6 + 1)) / (n // 6)
    a, b = colours[k], colours[k + 1]
    return tuple(min(255, max(0, round(((b[c] - a[c]) / 255 * t + a[c] / 255) * 255))) for c in range(3))


def rainbow_colour(i, n):
    hue = (n - 0.85 * i - 1) * (281 / (n - 1)) / 360
    r, g, b = hsv(hue % 1.0)
    return (round(r * 255), round(g * 255), round(b * 255))


def hsv(h):
    i = int(h * 6)
    f = h * 6 - i
    q, t = 1 - f, f
    return [(1, t, 0), (q, 1, 0), (0, 1, t), (0, q, 1), (t, 0, 1), (1, 0, q)][i % 6]


def frame(time, n):
    """Levels in dB and correlations of a made-up stereo mix at frame `time`."""
    levels, correlations = [], []
    for i in range(n):
        f = i / (n - 1)
        beat = 0.5 + 0.5 * math.sin(time * 0.21 + f * 2.0)
        level = -18 - 38 * f + 9 * beat * (1 - f) + 5 * math.sin(time * 0.13 + i * 0.7)
        width = 0.15 + 0.8 * f ** 1.3 * (0.6 + 0.4 * math.sin(time * 0.09 + i * 1.3))
        levels.append((level, level - 3 * math.sin(time * 0.05 + i)))
        correlations.append(max(-1.0, min(1.0, 1 - 1.6 * width)))
    return levels, correlations


def render_tile(preset):
    n = int(float(preset["bucket"]))
    energy = float(preset["energy"])
    history = float(preset["history"])
    interval = float(preset["interval"])
    pitch = math.radians(float(preset["cameraPosition"]))
    eye = (float(preset["x"]), float(preset["y"]), float(preset["z"]))
    colours = [colour_from_text(preset["color%d" % i]) for i in range(6)]
    background = colour_from_text(preset["background"])
    rainbow = preset["rainbow"] == "1"

    pixels = [list(background) for _ in range(TILE_W * TILE_H)]

    d = (0.0, math.sin(pitch), -math.cos(pitch))
    s = (-d[2], 0.0, d[0])  # d x up, up = (0, 1, 0)
    length = math.hypot(s[0], s[2])
    s = (s[0] / length, 0.0, s[2] / length)
    u = (s[1] * d[2] - s[2] * d[1], s[2] * d[0] - s[0] * d[2], s[0] * d[1] - s[1] * d[0])
    t = math.tan(0.2617994)
    aspect = TILE_W / TILE_H

    def project(x, y, z):
        p = (x - eye[0], y - eye[1], z - eye[2])
        cx = s[0] * p[0] + s[1] * p[1] + s[2] * p[2]
        cy = u[0] * p[0] + u[1] * p[1] + u[2] * p[2]
        cz = d[0] * p[0] + d[1] * p[1] + d[2] * p[2]
        if cz <= 0.1:
            return None
        return ((cx / (cz * t * aspect) + 1) * 0.5 * TILE_W, (1 - cy / (cz * t)) * 0.5 * TILE_H)

    def plot(px, py, colour, alpha):
        ix, iy = int(px), int(py)
        if 0 <= ix < TILE_W and 0 <= iy < TILE_H:
            p = pixels[iy * TILE_W + ix]
            for c in range(3):
                p[c] = colour[c] * alpha + p[c] * (1 - alpha)

    def line(a, b, ca, cb, alpha):
        steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        if steps > 4 * (TILE_W + TILE_H):
            return
        for k in range(steps + 1):
            f = k / steps
            colour = tuple(ca[c] + (cb[c] - ca[c]) * f for c in range(3))
            plot(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, colour, alpha)

    band_colours = [rainbow_colour(i, n) if rainbow else band_colour(colours, i, n) for i in range(n)]
    step = max(1, math.ceil(history / MAX_SLICES_DRAWN))
    for q in range(0, int(math.ceil(history)), step):
        alpha = max(0.0, 1 - q / history)
        levels, correlations = frame(400 - q, n)
        z = -q * interval
        for side in (0, 1):
            previous = None
            for i in range(n):
                j = (correlations[i] + 1) ** 2 / 8
                x = 2 * j - 1 if side == 0 else 1 - 2 * j
                level = min(0.0, max(energy, levels[i][side]))
                y = 1 - 2 * level / energy
                point = project(x, y, z)
                if point and previous:
                    line(previous[0], point, previous[1], band_colours[i], alpha)
                previous = (point, band_colours[i]) if point else None

    return pixels


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    pathlib.Path(path).write_bytes(png)


def main(argv):
    root = pathlib.Path(__file__).resolve().parents[2]
    source = argv[0] if argv else root / "resources" / "FactoryPresets.xml"
    output = argv[1] if len(argv) > 1 else "presets-preview.png"
    presets = [dict(e.attrib) for e in ET.parse(source).getroot()]

    rows_of_tiles = math.ceil(len(presets) / COLUMNS)
    width, height = COLUMNS * (TILE_W + 4), rows_of_tiles * (TILE_H + 4)
    sheet = [[40] * (width * 3) for _ in range(height)]

    for index, preset in enumerate(presets):
        tile = render_tile(preset)
        ox, oy = (index % COLUMNS) * (TILE_W + 4) + 2, (index // COLUMNS) * (TILE_H + 4) + 2
        for y in range(TILE_H):
            row = sheet[oy + y]
            for x in range(TILE_W):
                row[(ox + x) * 3 : (ox + x) * 3 + 3] = [max(0, min(255, int(c))) for c in tile[y * TILE_W + x]]
        for k, digit in enumerate("%02d" % (index + 1)):
            for bit, on in enumerate(DIGITS[digit]):
                if on == "1":
                    for dy in range(2):
                        for dx in range(2):
                            px, py = ox + 3 + k * 8 + (bit % 3) * 2 + dx, oy + 3 + (bit // 3) * 2 + dy
                            sheet[py][px * 3 : px * 3 + 3] = [255, 255, 255]
        print("drew", preset["name"], file=sys.stderr)

    write_png(output, width, height, sheet)
    print("wrote", output)


if __name__ == "__main__":
    main(sys.argv[1:])
