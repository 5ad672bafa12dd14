#!/usr/bin/env python3
"""Draws korvu's pictures as XPM: the version page's cartridge (122 x 122) and
the window icon "tavro_blue" (32 x 32).

Run from anywhere: python3 app/art/draw_pictures.py. Flat shapes are painted in
order with 4 x 4 supersampling, then reduced to at most 256 colours.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def render(size, shapes, background=None, ss=4):
    """shapes: (inside(x, y) in units of a 1 x 1 canvas, (r, g, b)); None = transparent."""
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(ss):
                for sx in range(ss):
                    x = (px + (sx + 0.5) / ss) / size
                    y = (py + (sy + 0.5) / ss) / size
                    colour = background
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour is not None:
                        covered += 1
                        for k in range(3):
                            acc[k] += colour[k]
            if covered * 2 < ss * ss:
                row.append(None)
            else:
                row.append(tuple(int(round(a / covered)) for a in acc))
        pixels.append(row)
    return pixels


def reduce_colours(pixels, limit=255):
    step = 1
    while True:
        def q(c):
            return None if c is None else tuple(min(255, (v // step) * step + step // 2) for v in c)
        out = [[q(c) for c in row] for row in pixels]
        if len({c for row in out for c in row if c is not None}) <= limit:
            return out
        step *= 2


def save_xpm(name, pixels):
    colours = sorted({c for row in pixels for c in row if c is not None})
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@"
    width = 1 if len(colours) < len(chars) else 2
    codes = {}
    for i, c in enumerate(colours):
        codes[c] = chars[i] if width == 1 else chars[i // len(chars)] + chars[i % len(chars)]
    blank = " " * width
    size = len(pixels)
    lines = [f'"{size} {size} {len(colours) + 1} {width}",', f'"{blank} c None",']
    lines += [f'"{codes[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}",' for c in colours]
    lines += ['"' + "".join(blank if c is None else codes[c] for c in row) + '",' for row in pixels]
    lines[-1] = lines[-1].rstrip(",")
    text = "/* XPM */\n/* drawn by app/art/draw_pictures.py */\n"
    text += f"static const char* const {name}_xpm[] = {{\n" + "\n".join(lines) + "\n};\n"
    with open(os.path.join(HERE, name + ".xpm"), "w") as f:
        f.write(text)


BODY = (36, 84, 168)
BODY_DARK = (22, 52, 112)
BODY_LIGHT = (84, 138, 216)
LABEL = (238, 232, 214)
LABEL_INK = (188, 44, 52)
INK = (40, 40, 52)
GOLD = (214, 172, 62)
BOARD = (26, 92, 58)


def cartridge():
    """A Famicom-style cartridge, seen from the front, contacts below."""
    s = [
        (rounded_rect(0.12, 0.06, 0.88, 0.80, 0.07), BODY_DARK),
        (rounded_rect(0.14, 0.06, 0.86, 0.77, 0.06), BODY),
        (rounded_rect(0.14, 0.06, 0.86, 0.12, 0.03), BODY_LIGHT),
    ]
    for i in range(5):  # grip ridges along the top
        y = 0.15 + i * 0.035
        s.append((rounded_rect(0.20, y, 0.80, y + 0.014, 0.006), BODY_DARK))
    s += [
        (rounded_rect(0.22, 0.36, 0.78, 0.70, 0.03), LABEL),
        (circle(0.36, 0.50, 0.075), LABEL_INK),
        (circle(0.36, 0.50, 0.040), LABEL),
        (rounded_rect(0.49, 0.43, 0.72, 0.465, 0.01), INK),
        (rounded_rect(0.49, 0.49, 0.68, 0.515, 0.01), INK),
        (rounded_rect(0.49, 0.54, 0.72, 0.565, 0.01), INK),
        (rounded_rect(0.28, 0.61, 0.72, 0.64, 0.01), LABEL_INK),
        (polygon([(0.18, 0.80), (0.82, 0.80), (0.80, 0.94), (0.20, 0.94)]), BOARD),
    ]
    for i in range(11):  # edge contacts
        x = 0.225 + i * 0.052
        s.append((rounded_rect(x, 0.83, x + 0.030, 0.94, 0.008), GOLD))
    return s


def icon():
    """The same cartridge, simplified to read at 32 pixels."""
    s = [
        (rounded_rect(0.08, 0.04, 0.92, 0.80, 0.10), BODY_DARK),
        (rounded_rect(0.11, 0.04, 0.89, 0.76, 0.08), BODY),
        (rounded_rect(0.20, 0.14, 0.80, 0.22, 0.02), BODY_DARK),
        (rounded_rect(0.22, 0.34, 0.78, 0.66, 0.05), LABEL),
        (circle(0.38, 0.50, 0.10), LABEL_INK),
        (rounded_rect(0.54, 0.42, 0.70, 0.58, 0.02), INK),
        (polygon([(0.16, 0.80), (0.84, 0.80), (0.82, 0.96), (0.18, 0.96)]), BOARD),
    ]
    for i in range(5):
        x = 0.22 + i * 0.12
        s.append((rounded_rect(x, 0.84, x + 0.07, 0.96, 0.01), GOLD))
    return s


if __name__ == "__main__":
    save_xpm("cartridge_picture", reduce_colours(render(122, cartridge())))
    save_xpm("tavro_blue", reduce_colours(render(32, icon())))
