#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the window's pictures as small PNG files: the application icon (a yellow key),
the two decorative pictures beside the progress bar and the About box logo ("Zor" in bold,
1 bit per pixel), and the desktop's icons in icons/: the same key as a scalable SVG and,
smoothed, at every size the icon theme takes, and those PNGs together as the Windows programs'
icon (zor-html.ico). Run it from this folder; the files are kept in the repository."""
import struct
import zlib


def png(path, width, height, rows, color_type, bit_depth):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, color)

    def disc(self, cx, cy, r, color):
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, color)

    def save_rgba(self, path):
        rows = [bytes(v for px in row for v in px) for row in self.pixels]
        png(path, self.width, self.height, rows, 6, 8)


OUTLINE = (96, 64, 0, 255)
YELLOW = (255, 214, 0, 255)
LIGHT = (255, 244, 150, 255)
CLEAR = (0, 0, 0, 0)


def key(canvas, dx=0, dy=0):
    """A key lying across the picture: a round bow on the left, the shaft, two bits."""
    c = canvas
    c.disc(9 + dx, 16 + dy, 8, OUTLINE)
    c.disc(9 + dx, 16 + dy, 7, YELLOW)
    c.disc(7 + dx, 14 + dy, 2.5, LIGHT)
    c.disc(9 + dx, 16 + dy, 3, OUTLINE)
    c.disc(9 + dx, 16 + dy, 2, CLEAR)
    c.rect(16 + dx, 14 + dy, 30 + dx, 18 + dy, OUTLINE)
    c.rect(16 + dx, 15 + dy, 29 + dx, 17 + dy, YELLOW)
    c.rect(17 + dx, 15 + dy, 28 + dx, 15 + dy, LIGHT)
    for x0 in (22, 27):
        c.rect(x0 + dx, 18 + dy, x0 + 3 + dx, 24 + dy, OUTLINE)
        c.rect(x0 + 1 + dx, 18 + dy, x0 + 2 + dx, 23 + dy, YELLOW)


# The key of the desktop's icons, on a 32-unit square, painted in order: discs (cx, cy, r)
# and boxes (x0, y0, x1, y1); a CLEAR disc cuts a hole through everything under it.
KEY_SHAPES = [
    ("disc", (9, 16, 8), OUTLINE),
    ("disc", (9, 16, 7), YELLOW),
    ("disc", (7, 14, 2.5), LIGHT),
    ("disc", (9, 16, 3), OUTLINE),
    ("box", (16, 14, 31, 19), OUTLINE),
    ("box", (16, 15, 30, 18), YELLOW),
    ("box", (17, 15, 29, 16), LIGHT),
    ("box", (22, 18, 26, 25), OUTLINE),
    ("box", (23, 18, 25, 24), YELLOW),
    ("box", (27, 18, 31, 25), OUTLINE),
    ("box", (28, 18, 30, 24), YELLOW),
    ("disc", (9, 16, 2), CLEAR),
]
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def key_color_at(u, v):
    color = CLEAR
    for kind, (a, b, c, *d), paint in KEY_SHAPES:
        if kind == "disc":
            inside = (u - a) ** 2 + (v - b) ** 2 <= c * c
        else:
            inside = a <= u < c and b <= v < d[0]
        if inside:
            color = paint
    return color


def key_icon_png(size, path, samples=4):
    """The key at `size` pixels, each pixel the mean of samples x samples points (alpha-weighted)."""
    rows = []
    step = 32 / size
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    cr, cg, cb, ca = key_color_at((x + (sx + 0.5) / samples) * step, (y + (sy + 0.5) / samples) * step)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            n = samples * samples
            row += bytes((round(r / a), round(g / a), round(b / a), round(a / n)) if a else (0, 0, 0, 0))
        rows.append(bytes(row))
    png(path, size, size, rows, 6, 8)


def key_icon_svg(path):
    def hex_color(color):
        return "#%02x%02x%02x" % color[:3]

    shapes = []
    for kind, geometry, paint in KEY_SHAPES:
        if paint == CLEAR:
            continue
        if kind == "disc":
            cx, cy, r = geometry
            shapes.append(f'    <circle cx="{cx}" cy="{cy}" r="{r}" fill="{hex_color(paint)}"/>')
        else:
            x0, y0, x1, y1 = geometry
            shapes.append(f'    <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="{hex_color(paint)}"/>')
    holes = [f'      <circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" fill="black"/>' for k, g, p in KEY_SHAPES if p == CLEAR]
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<!-- SPDX-License-Identifier: MIT -->\n'
                  '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">\n'
                  '  <mask id="hole">\n'
                  '      <rect width="32" height="32" fill="white"/>\n' + "\n".join(holes) + "\n"
                  '  </mask>\n'
                  '  <g mask="url(#hole)">\n' + "\n".join(shapes) + "\n"
                  '  </g>\n'
                  '</svg>\n')


def desktop_icons():
    key_icon_svg("icons/zor-html.svg")
    for size in ICON_SIZES:
        key_icon_png(size, f"icons/zor-html-{size}.png")


def windows_icon(path):
    """The desktop icons' PNGs as one .ico file (Windows Vista and later read PNG entries)."""
    images = []
    for size in ICON_SIZES:
        with open(f"icons/zor-html-{size}.png", "rb") as source:
            images.append((size, source.read()))
    offset = 6 + 16 * len(images)
    header = struct.pack("<HHH", 0, 1, len(images))
    entries = b""
    for size, data in images:
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as out:
        out.write(header + entries + b"".join(data for _, data in images))


def app_icon():
    c = Canvas(32, 32)
    key(c)
    c.save_rgba("zor-html.png")


def image1():
    """A padlock, closed: the page under a password."""
    c = Canvas(32, 32)
    grey, dark, body, shine = (120, 120, 130, 255), (40, 40, 50, 255), (200, 150, 20, 255), (250, 215, 90, 255)
    c.disc(16, 12, 9, dark)
    c.disc(16, 12, 7, grey)
    c.disc(16, 12, 5, CLEAR)
    c.rect(7, 12, 8, 16, dark)
    c.rect(24, 12, 25, 16, dark)
    c.rect(9, 12, 10, 16, grey)
    c.rect(22, 12, 23, 16, grey)
    c.rect(11, 12, 21, 16, CLEAR)
    c.rect(5, 15, 27, 30, dark)
    c.rect(6, 16, 26, 29, body)
    c.rect(7, 17, 25, 18, shine)
    c.disc(16, 22, 2.5, dark)
    c.rect(15, 22, 17, 27, dark)
    c.save_rgba("image1.png")


def image2():
    """A narrow strip of hex digits falling down: the enciphered text."""
    c = Canvas(16, 32)
    green = [(0, 150, 60, 255), (0, 190, 80, 255), (120, 230, 150, 255)]
    columns = [(2, [1, 0, 1, 1, 0, 1, 0, 0]), (7, [0, 1, 1, 0, 1, 0, 1, 1]), (12, [1, 1, 0, 1, 0, 0, 1, 0])]
    for x, bits in columns:
        for i, bit in enumerate(bits):
            y = 1 + i * 4
            shade = green[(i + x) % 3]
            if bit:
                c.rect(x, y, x + 2, y + 2, shade)
            else:
                c.rect(x, y, x + 2, y, shade)
                c.rect(x, y + 2, x + 2, y + 2, shade)
                c.rect(x, y, x, y + 2, shade)
                c.rect(x + 2, y, x + 2, y + 2, shade)
    c.save_rgba("image2.png")


# A bold font of two-pixel strokes, 7 by 8, drawn twice as large: the three letters of the logo.
GLYPHS = {
    "Z": ["#######", "#######", "    ###", "   ### ", "  ###  ", " ###   ", "#######", "#######"],
    "o": ["       ", "       ", " ##### ", "### ###", "##   ##", "##   ##", "### ###", " ##### "],
    "r": ["       ", "       ", "##  ###", "## ####", "####   ", "###    ", "##     ", "##     "],
}


def about_logo():
    size, scale = 48, 2
    bits = [[0] * size for _ in range(size)]  # 1 = black
    x = 1
    top = 16
    for letter in "Zor":
        glyph = GLYPHS[letter]
        for gy, line in enumerate(glyph):
            for gx, ch in enumerate(line):
                if ch == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            bits[top + gy * scale + sy][x + gx * scale + sx] = 1
        x += len(glyph[0]) * scale + 2
    # Grey-scale PNG, 1 bit: 0 black, 1 white.
    rows = []
    for row in bits:
        packed = bytearray()
        for i in range(0, size, 8):
            byte = 0
            for b in range(8):
                byte = (byte << 1) | (0 if row[i + b] else 1)
            packed.append(byte)
        rows.append(bytes(packed))
    png("about-logo.png", size, size, rows, 0, 1)


if __name__ == "__main__":
    app_icon()
    image1()
    image2()
    about_logo()
    desktop_icons()
    windows_icon("icons/zor-html.ico")
