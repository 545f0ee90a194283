#!/usr/bin/env python3
"""Draws the toolbar (16 x 16) and tools-pane (21 x 21) pictures as XPM files.

Each picture is a short list of shapes in a unit square (x to the right, y
down) rendered at its size; the XPM files beside this script are its output
and are compiled into the program (app/icons.cpp). Run it again after
changing a picture:  python3 resources/icons/draw_icons.py
"""
import math
import os

COLOURS = {
    '.': None,          # transparent
    'k': '#202020',     # black lines
    'g': '#9A9A9A',     # grey fill
    'd': '#5A5A5A',     # dark grey
    'w': '#FFFFFF',
    'r': '#D02020',
    'b': '#2060C0',
    'c': '#40B0D0',
    'n': '#30A040',     # green
    'y': '#F0C020',
    'o': '#E07020',     # orange
    'm': '#8B5A2B',     # brown
}

# A 3 x 5 font for the few letters the pictures need.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'R': ["110", "101", "110", "101", "101"],
    'E': ["111", "100", "110", "100", "111"], 'N': ["101", "111", "111", "111", "101"],
    'F': ["111", "100", "110", "100", "100"], 'S': ["011", "100", "010", "001", "110"],
    'T': ["111", "010", "010", "010", "010"], 'i': ["010", "000", "010", "010", "010"],
    '(': ["001", "010", "010", "010", "001"], ')': ["100", "010", "010", "010", "100"],
    '+': ["000", "010", "111", "010", "000"], '-': ["000", "000", "111", "000", "000"],
}


class Canvas:
    def __init__(self, size):
        self.n = size
        self.px = [['.'] * size for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = c

    def inside(self, test, c):
        """Colours every pixel whose centre (in unit co-ordinates) passes `test`."""
        for y in range(self.n):
            for x in range(self.n):
                if test((x + 0.5) / self.n, (y + 0.5) / self.n):
                    self.px[y][x] = c

    def rect(self, x1, y1, x2, y2, fill=None, line=None):
        if fill:
            self.inside(lambda u, v: x1 <= u <= x2 and y1 <= v <= y2, fill)
        if line:
            self.poly([(x1, y1), (x2, y1), (x2, y2), (x1, y2)], None, line, closed=True)

    def line(self, x1, y1, x2, y2, c, width=1):
        n = self.n
        a, b = (x1 * (n - 1), y1 * (n - 1)), (x2 * (n - 1), y2 * (n - 1))
        steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            for dx in range(width):
                for dy in range(width):
                    self.put(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, c)

    def poly(self, points, fill=None, line=None, closed=True, width=1):
        if fill:
            def test(u, v):
                hit = False
                for i in range(len(points)):
                    (ax, ay), (bx, by) = points[i], points[i - 1]
                    if (ay > v) != (by > v) and u < (bx - ax) * (v - ay) / (by - ay) + ax:
                        hit = not hit
                return hit
            self.inside(test, fill)
        if line:
            pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
            for (ax, ay), (bx, by) in pairs:
                self.line(ax, ay, bx, by, line, width)

    def circle(self, cx, cy, r, fill=None, line=None):
        if fill:
            self.inside(lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, fill)
        if line:
            self.arc(cx, cy, r, 0, 360, line)

    def arc(self, cx, cy, r, a0, a1, c, width=1):
        steps = 48
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.poly(pts, None, c, closed=False, width=width)

    def text(self, s, x, y, c, scale=1):
        """Letters of FONT with their top-left pixel at unit (x, y)."""
        px, py = int(round(x * self.n)), int(round(y * self.n))
        for ch in s:
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == '1':
                        for a in range(scale):
                            for b in range(scale):
                                self.put(px + i * scale + a, py + j * scale + b, c)
            px += 4 * scale

    def arrow(self, x1, y1, x2, y2, c, width=1, head=0.22):
        self.line(x1, y1, x2, y2, c, width)
        ang = math.atan2(y2 - y1, x2 - x1)
        for s in (-1, 1):
            a = ang + math.pi - s * 0.5
            self.line(x2, y2, x2 + head * math.cos(a), y2 + head * math.sin(a), c, width)

    def mirrored(self):
        for row in self.px:
            row.reverse()


def page(c, fill='w'):
    c.poly([(0.2, 0.08), (0.65, 0.08), (0.82, 0.25), (0.82, 0.92), (0.2, 0.92)], fill, 'k')
    c.poly([(0.65, 0.08), (0.65, 0.25), (0.82, 0.25)], None, 'k', closed=False)


def magnifier(c, sign=None):
    c.circle(0.4, 0.4, 0.26, 'w', 'k')
    c.line(0.6, 0.6, 0.9, 0.9, 'k', 2)
    if sign:
        c.line(0.27, 0.4, 0.53, 0.4, 'k')
        if sign == '+':
            c.line(0.4, 0.27, 0.4, 0.53, 'k')


def sun(c, cx, cy, r):
    for i in range(8):
        a = math.radians(45 * i)
        c.line(cx + r * 1.3 * math.cos(a), cy + r * 1.3 * math.sin(a),
               cx + r * 1.8 * math.cos(a), cy + r * 1.8 * math.sin(a), 'o')
    c.circle(cx, cy, r, 'y', 'o')


def bars(c, rows, colour='b'):
    for i, (x1, x2) in enumerate(rows):
        y = 0.15 + i * 0.25
        c.rect(x1, y, x2, y + 0.15, colour, 'k')


def curved_arrow(c, forward):
    """A half turn over the top with its head down at the right (forward) or the left end."""
    c.arc(0.5, 0.62, 0.32, 0, 180, 'b', 2)
    x = 0.82 if forward else 0.18
    c.poly([(x - 0.16, 0.55), (x + 0.16, 0.55), (x, 0.85)], 'b')


def wall(c, y1=0.38, y2=0.62):
    c.rect(0.05, y1, 0.95, y2, 'g', 'k')


def text_lines(c, rtl):
    c.text('T', 0.08 if not rtl else 0.62, 0.1, 'k', 2 if c.n > 16 else 1)
    for i, y in enumerate((0.55, 0.7, 0.85)):
        if rtl:
            c.line(0.1 + 0.15 * i, y, 0.9, y, 'd')
        else:
            c.line(0.1, y, 0.9 - 0.15 * i, y, 'd')


PICTURES = {
    # ---- generic toolbar (16 x 16)
    'new': (16, lambda c: page(c)),
    'open': (16, lambda c: (c.poly([(0.05, 0.25), (0.35, 0.25), (0.45, 0.35), (0.9, 0.35), (0.9, 0.85),
                                    (0.05, 0.85)], 'y', 'k'),
                            c.poly([(0.05, 0.85), (0.22, 0.5), (1.0, 0.5), (0.9, 0.85)], 'o', 'k'))),
    'save': (16, lambda c: (c.rect(0.1, 0.1, 0.9, 0.9, 'b', 'k'), c.rect(0.25, 0.1, 0.75, 0.4, 'w', 'k'),
                            c.rect(0.3, 0.6, 0.7, 0.9, 'g', 'k'))),
    'merge': (16, lambda c: (c.rect(0.05, 0.05, 0.55, 0.65, 'w', 'k'), c.rect(0.35, 0.3, 0.85, 0.9, 'w', 'k'),
                             c.line(0.6, 0.45, 0.6, 0.75, 'n', 2), c.line(0.45, 0.6, 0.75, 0.6, 'n', 2))),
    'presentation': (16, lambda c: (c.rect(0.08, 0.1, 0.92, 0.7, 'w', 'k'),
                                    c.poly([(0.15, 0.62), (0.4, 0.3), (0.6, 0.55), (0.7, 0.42), (0.85, 0.62)],
                                           'n'),
                                    c.line(0.5, 0.7, 0.3, 0.95, 'm'), c.line(0.5, 0.7, 0.7, 0.95, 'm'))),
    'undo': (16, lambda c: curved_arrow(c, False)),
    'redo': (16, lambda c: curved_arrow(c, True)),
    'about': (16, lambda c: (c.circle(0.5, 0.5, 0.45, 'b'), c.text('i', 0.32, 0.18, 'w', 2))),
    # ---- display toolbar (16 x 16)
    'grid': (16, lambda c: [c.line(t, 0.05, t, 0.95, 'd') for t in (0.1, 0.37, 0.63, 0.9)] +
             [c.line(0.05, t, 0.95, t, 'd') for t in (0.1, 0.37, 0.63, 0.9)]),
    'heliodon': (16, lambda c: (c.arc(0.5, 0.85, 0.42, 0, 180, 'd'), sun(c, 0.5, 0.45, 0.15),
                                c.line(0.05, 0.85, 0.95, 0.85, 'k'))),
    'orthographic': (16, lambda c: (c.rect(0.1, 0.35, 0.65, 0.9, None, 'k'),
                                    c.rect(0.35, 0.1, 0.9, 0.65, None, 'b'),
                                    [c.line(a, b, a + 0.25, b - 0.25, 'd') for a, b in
                                     ((0.1, 0.35), (0.65, 0.35), (0.65, 0.9), (0.1, 0.9))])),
    'walk': (16, lambda c: (c.circle(0.55, 0.15, 0.1, 'k'), c.line(0.5, 0.28, 0.45, 0.6, 'k', 2),
                            c.line(0.45, 0.6, 0.25, 0.92, 'k', 2), c.line(0.45, 0.6, 0.7, 0.92, 'k', 2),
                            c.line(0.48, 0.38, 0.2, 0.5, 'k'), c.line(0.48, 0.38, 0.78, 0.48, 'k'))),
    'radiation': (16, lambda c: (sun(c, 0.25, 0.25, 0.12), c.rect(0.7, 0.1, 0.9, 0.95, 'r', 'k'),
                                 c.line(0.35, 0.4, 0.65, 0.7, 'o'), c.line(0.42, 0.3, 0.68, 0.5, 'o'))),
    'thermal': (16, lambda c: (c.rect(0.4, 0.05, 0.6, 0.7, 'w', 'k'), c.circle(0.5, 0.78, 0.17, 'r', 'k'),
                               c.rect(0.45, 0.35, 0.55, 0.75, 'r'))),
    'sequence': (16, lambda c: (c.rect(0.08, 0.65, 0.3, 0.92, 'g', 'k'), c.rect(0.39, 0.4, 0.61, 0.92, 'g', 'k'),
                                c.rect(0.7, 0.1, 0.92, 0.92, 'g', 'k'))),
    'georeference': (16, lambda c: (c.circle(0.5, 0.5, 0.42, 'c', 'b'), c.line(0.5, 0.08, 0.5, 0.92, 'b'),
                                    c.line(0.08, 0.5, 0.92, 0.5, 'b'), c.arc(0.5, 0.5, 0.2, 90, 270, 'b'),
                                    c.arc(0.5, 0.5, 0.2, -90, 90, 'b'))),
    'distribution': (16, lambda c: (c.circle(0.5, 0.5, 0.42, 'y', 'k'),
                                    c.poly([(0.5, 0.5), (0.5, 0.08), (0.92, 0.5)], 'r', 'k'),
                                    c.poly([(0.5, 0.5), (0.92, 0.5), (0.2, 0.8)], 'b', 'k'))),
    'inspection': (16, lambda c: magnifier(c)),
    'description': (16, lambda c: (page(c), [c.line(0.3, y, 0.7, y, 'd') for y in (0.4, 0.55, 0.7)])),
    'arabic': (16, lambda c: (c.rect(0.0, 0.15, 1.0, 0.85, 'n'), c.text('AR', 0.06, 0.3, 'w'))),
    'english': (16, lambda c: (c.rect(0.0, 0.15, 1.0, 0.85, 'b'), c.text('EN', 0.06, 0.3, 'w'))),
    'french': (16, lambda c: (c.rect(0.0, 0.15, 1.0, 0.85, 'r'), c.text('FR', 0.06, 0.3, 'w'))),
    'spanish': (16, lambda c: (c.rect(0.0, 0.15, 1.0, 0.85, 'y'), c.text('ES', 0.06, 0.3, 'k'))),
    'group': (16, lambda c: (c.rect(0.05, 0.05, 0.95, 0.95, None, 'd'), c.rect(0.15, 0.15, 0.45, 0.45, 'b'),
                             c.rect(0.55, 0.15, 0.85, 0.45, 'r'), c.rect(0.35, 0.55, 0.65, 0.85, 'n'))),
    'schedule': (16, lambda c: bars(c, [(0.05, 0.45), (0.3, 0.7), (0.55, 0.95)])),
    'resource': (16, lambda c: (c.circle(0.5, 0.25, 0.17, 'o', 'k'),
                                c.poly([(0.15, 0.95), (0.25, 0.5), (0.75, 0.5), (0.85, 0.95)], 'b', 'k'))),
    'criteria': (16, lambda c: [(c.rect(0.08, y, 0.3, y + 0.2, 'w', 'k'), c.line(0.12, y + 0.1, 0.19, y + 0.17, 'n'),
                                 c.line(0.19, y + 0.17, 0.28, y + 0.02, 'n'), c.line(0.4, y + 0.1, 0.92, y + 0.1, 'd'))
                                for y in (0.08, 0.4, 0.72)]),
    'composite': (16, lambda c: (c.rect(0.1, 0.05, 0.3, 0.95, 'm', 'k'), c.rect(0.3, 0.05, 0.55, 0.95, 'y', 'k'),
                                 c.rect(0.55, 0.05, 0.9, 0.95, 'g', 'k'))),
    'mask': (16, lambda c: (c.arc(0.5, 0.9, 0.42, 0, 180, 'k'), c.poly([(0.2, 0.9), (0.35, 0.55), (0.5, 0.9)], 'd'),
                            c.poly([(0.55, 0.9), (0.7, 0.6), (0.85, 0.9)], 'd'), c.circle(0.5, 0.3, 0.08, 'y', 'o'))),
    'phaseshift': (16, lambda c: (c.poly([(i / 15, 0.5 - 0.35 * math.sin(i / 15 * 2 * math.pi)) for i in range(16)],
                                         None, 'r', closed=False),
                                  c.poly([(i / 15, 0.5 - 0.35 * math.sin(i / 15 * 2 * math.pi - 1.3))
                                          for i in range(16)], None, 'b', closed=False))),
    'psychrometer': (16, lambda c: (c.line(0.08, 0.92, 0.92, 0.92, 'k'), c.line(0.92, 0.08, 0.92, 0.92, 'k'),
                                    [c.poly([(0.08 + 0.84 * i / 10, 0.92 - k * 0.7 * (i / 10) ** 2) for i in range(11)],
                                            None, 'b', closed=False) for k in (0.4, 0.7, 1.0)])),
    'render': (16, lambda c: (c.circle(0.5, 0.5, 0.42, 'd'), c.circle(0.42, 0.42, 0.3, 'g'),
                              c.circle(0.36, 0.36, 0.13, 'w'))),
    'animation': (16, lambda c: (c.rect(0.1, 0.05, 0.9, 0.95, 'd'), c.rect(0.3, 0.15, 0.7, 0.45, 'c'),
                                 c.rect(0.3, 0.55, 0.7, 0.85, 'c'),
                                 [c.rect(0.13, y, 0.2, y + 0.08, 'w') for y in (0.12, 0.35, 0.58, 0.8)])),
    'stress': (16, lambda c: (c.line(0.05, 0.3, 0.95, 0.3, 'k', 2), c.poly([(0.05, 0.3), (0.5, 0.85), (0.95, 0.3)],
                                                                          'r', 'r'))),
    'simulation': (16, lambda c: [c.arrow(0.05, y, 0.9, y + 0.05 * s, 'b', 1, 0.18)
                                  for y, s in ((0.2, 1), (0.5, 0), (0.8, -1))]),
    'demo': (16, lambda c: (c.circle(0.5, 0.5, 0.45, 'n'), c.poly([(0.38, 0.25), (0.75, 0.5), (0.38, 0.75)], 'w'))),
    'knowledge': (16, lambda c: (c.line(0.5, 0.2, 0.2, 0.75, 'k'), c.line(0.5, 0.2, 0.8, 0.75, 'k'),
                                 c.line(0.2, 0.75, 0.8, 0.75, 'k'), c.circle(0.5, 0.2, 0.14, 'y', 'k'),
                                 c.circle(0.2, 0.75, 0.14, 'c', 'k'), c.circle(0.8, 0.75, 0.14, 'c', 'k'))),
    'configuration': (16, lambda c: (c.rect(0.02, 0.05, 0.98, 0.95, 'w', 'd'), c.text('()', 0.2, 0.3, 'b'))),
    # ---- tools pane (21 x 21)
    'path': (21, lambda c: c.poly([(0.05, 0.85), (0.3, 0.3), (0.6, 0.7), (0.95, 0.15)], None, 'b', False, 2)),
    'wall': (21, lambda c: wall(c)),
    'opening': (21, lambda c: (c.rect(0.02, 0.6, 0.3, 0.8, 'g', 'k'), c.rect(0.7, 0.6, 0.98, 0.8, 'g', 'k'),
                               c.line(0.3, 0.6, 0.3, 0.2, 'k'), c.arc(0.3, 0.6, 0.4, 0, 90, 'd'))),
    'beam': (21, lambda c: [c.line(x, 0.38, x + 0.08, 0.38, 'k') or c.line(x, 0.62, x + 0.08, 0.62, 'k')
                            for x in (0.05, 0.24, 0.43, 0.62, 0.81)] +
             [c.line(0.05, 0.38, 0.05, 0.62, 'k'), c.line(0.93, 0.38, 0.93, 0.62, 'k')]),
    'post': (21, lambda c: c.rect(0.25, 0.25, 0.75, 0.75, 'd', 'k')),
    'slab': (21, lambda c: c.poly([(0.05, 0.2), (0.7, 0.1), (0.95, 0.6), (0.4, 0.9), (0.1, 0.7)], 'g', 'k')),
    'symbol': (21, lambda c: (c.circle(0.5, 0.5, 0.38, 'n', 'k'), c.line(0.2, 0.5, 0.8, 0.5, 'k'),
                              c.line(0.5, 0.2, 0.5, 0.8, 'k'))),
    'dimension': (21, lambda c: (c.arrow(0.5, 0.5, 0.08, 0.5, 'k', 1, 0.15), c.arrow(0.5, 0.5, 0.92, 0.5, 'k', 1, 0.15),
                                 c.line(0.05, 0.3, 0.05, 0.7, 'k'), c.line(0.95, 0.3, 0.95, 0.7, 'k'))),
    'task': (21, lambda c: (c.rect(0.05, 0.35, 0.95, 0.65, 'b', 'k'), c.rect(0.05, 0.35, 0.5, 0.65, 'n', 'k'))),
    'dependency': (21, lambda c: (c.rect(0.02, 0.1, 0.45, 0.3, 'b', 'k'), c.rect(0.55, 0.7, 0.98, 0.9, 'b', 'k'),
                                  c.line(0.45, 0.2, 0.65, 0.2, 'k'), c.arrow(0.65, 0.2, 0.65, 0.68, 'k', 1, 0.15))),
    'space': (21, lambda c: (c.rect(0.08, 0.15, 0.92, 0.85, 'c', 'k'), c.rect(0.35, 0.42, 0.65, 0.58, 'w'))),
    'text': (21, lambda c: text_lines(c, False)),
    'text_rtl': (21, lambda c: text_lines(c, True)),
    'optimal': (21, lambda c: (c.rect(0.05, 0.05, 0.5, 0.5, 'y', 'k'), c.rect(0.5, 0.05, 0.95, 0.5, 'c', 'k'),
                               c.rect(0.05, 0.5, 0.95, 0.95, 'n', 'k'))),
    'variation': (21, lambda c: (c.line(0.08, 0.5, 0.92, 0.5, 'd', 2), c.rect(0.55, 0.3, 0.7, 0.7, 'b', 'k'))),
    'selection': (21, lambda c: c.poly([(0.25, 0.05), (0.25, 0.8), (0.42, 0.64), (0.58, 0.95), (0.7, 0.9),
                                        (0.55, 0.6), (0.78, 0.6)], 'w', 'k')),
    'origin': (21, lambda c: (c.arrow(0.2, 0.8, 0.95, 0.8, 'r', 1, 0.15), c.arrow(0.2, 0.8, 0.2, 0.05, 'n', 1, 0.15),
                              c.circle(0.2, 0.8, 0.1, 'y', 'k'))),
    'displacement': (21, lambda c: (c.arrow(0.5, 0.5, 0.5, 0.05, 'k'), c.arrow(0.5, 0.5, 0.5, 0.95, 'k'),
                                    c.arrow(0.5, 0.5, 0.05, 0.5, 'k'), c.arrow(0.5, 0.5, 0.95, 0.5, 'k'))),
    'rotation': (21, lambda c: (c.arc(0.5, 0.5, 0.35, 100, 350, 'b', 2),
                                c.poly([(0.85, 0.35), (0.95, 0.62), (0.68, 0.6)], 'b'))),
    'symmetry': (21, lambda c: ([c.line(0.5, y, 0.5, y + 0.06, 'd') for y in (0.02, 0.17, 0.32, 0.47, 0.62, 0.77, 0.92)],
                                c.poly([(0.42, 0.2), (0.42, 0.8), (0.08, 0.8)], 'b', 'k'),
                                c.poly([(0.58, 0.2), (0.58, 0.8), (0.92, 0.8)], 'w', 'k'))),
    'expansion': (21, lambda c: (c.rect(0.05, 0.55, 0.4, 0.95, 'g', 'k'), c.rect(0.05, 0.05, 0.95, 0.95, None, 'd'),
                                 c.arrow(0.35, 0.65, 0.85, 0.15, 'k', 1, 0.18))),
    'boolean': (21, lambda c: (c.circle(0.37, 0.5, 0.3, 'c', 'k'), c.circle(0.63, 0.5, 0.3, None, 'k'))),
    'duplication': (21, lambda c: (c.rect(0.05, 0.05, 0.6, 0.6, 'g', 'k'), c.rect(0.4, 0.4, 0.95, 0.95, 'g', 'k'))),
    'colour': (21, lambda c: (c.line(0.15, 0.85, 0.7, 0.3, 'm', 2), c.poly([(0.65, 0.2), (0.85, 0.05), (0.95, 0.15),
                                                                           (0.8, 0.35)], 'r', 'k'))),
    'flooding': (21, lambda c: (c.rect(0.1, 0.1, 0.9, 0.9, 'b', 'k'), c.rect(0.1, 0.1, 0.9, 0.4, 'c', 'k'))),
    'stipple': (21, lambda c: (c.rect(0.08, 0.08, 0.92, 0.92, 'w', 'k'),
                               [c.line(0.08 + d, 0.92, 0.92, 0.08 + d, 'd') for d in (0.0, 0.28, 0.56)],
                               [c.line(0.08, 0.92 - d, 0.92 - d, 0.08, 'd') for d in (0.28, 0.56)])),
    'deletion': (21, lambda c: (c.line(0.15, 0.15, 0.85, 0.85, 'r', 3), c.line(0.85, 0.15, 0.15, 0.85, 'r', 3))),
    'raster': (21, lambda c: (c.rect(0.05, 0.15, 0.95, 0.85, 'c', 'k'),
                              c.poly([(0.08, 0.82), (0.35, 0.4), (0.55, 0.65), (0.7, 0.5), (0.92, 0.82)], 'n'),
                              c.circle(0.75, 0.32, 0.08, 'y'))),
    'anchor': (21, lambda c: (c.circle(0.5, 0.5, 0.3, None, 'r'), c.line(0.5, 0.05, 0.5, 0.95, 'k'),
                              c.line(0.05, 0.5, 0.95, 0.5, 'k'))),
    'camera': (21, lambda c: (c.rect(0.08, 0.3, 0.92, 0.85, 'd', 'k'), c.rect(0.3, 0.18, 0.55, 0.3, 'd', 'k'),
                              c.circle(0.5, 0.57, 0.18, 'c', 'k'))),
    'elevation': (21, lambda c: (c.poly([(0.1, 0.95), (0.1, 0.35), (0.5, 0.08), (0.9, 0.35), (0.9, 0.95)], 'y', 'k'),
                                 c.rect(0.4, 0.6, 0.6, 0.95, 'm', 'k'), c.line(0.02, 0.95, 0.98, 0.95, 'k'))),
    'floor': (21, lambda c: [c.poly([(0.05, y + 0.1), (0.35, y - 0.05), (0.95, y - 0.05), (0.65, y + 0.1)], 'g', 'k')
                             for y in (0.25, 0.55, 0.85)]),
    'lamp': (21, lambda c: (c.circle(0.5, 0.4, 0.3, 'y', 'k'), c.rect(0.38, 0.7, 0.62, 0.92, 'd', 'k'))),
    'panoramic': (21, lambda c: (c.rect(0.2, 0.2, 0.8, 0.8, None, 'd'), c.arrow(0.5, 0.5, 0.98, 0.5, 'b', 1, 0.15),
                                 c.arrow(0.5, 0.5, 0.02, 0.5, 'b', 1, 0.15))),
    'enlargement': (21, lambda c: magnifier(c, '+')),
    'reduction': (21, lambda c: magnifier(c, '-')),
    'exhaustive': (21, lambda c: [c.poly([(x + dx * 0.3, y), (x, y), (x, y + dy * 0.3)], None, 'k', False, 2)
                                  for x, y, dx, dy in ((0.08, 0.08, 1, 1), (0.92, 0.08, -1, 1),
                                                       (0.08, 0.92, 1, -1), (0.92, 0.92, -1, -1))] +
                   [c.rect(0.35, 0.35, 0.65, 0.65, 'g', 'k')]),
    'information': (21, lambda c: (c.circle(0.5, 0.5, 0.45, 'b'), c.text('i', 0.3, 0.2, 'w', 2))),
    'legend': (21, lambda c: [(c.rect(0.08, y, 0.3, y + 0.18, col, 'k'), c.line(0.4, y + 0.09, 0.92, y + 0.09, 'd'))
                              for y, col in ((0.1, 'r'), (0.4, 'n'), (0.7, 'b'))]),
    'view': (21, lambda c: (c.poly([(0.02, 0.5), (0.3, 0.25), (0.7, 0.25), (0.98, 0.5), (0.7, 0.75), (0.3, 0.75)],
                                   'w', 'k'), c.circle(0.5, 0.5, 0.18, 'b'), c.circle(0.5, 0.5, 0.07, 'k'))),
    'compass': (21, lambda c: (c.circle(0.5, 0.5, 0.45, 'w', 'k'), c.poly([(0.5, 0.08), (0.62, 0.5), (0.38, 0.5)], 'r'),
                               c.poly([(0.5, 0.92), (0.62, 0.5), (0.38, 0.5)], 'd'))),
    'climate': (21, lambda c: (sun(c, 0.35, 0.35, 0.15), c.circle(0.55, 0.65, 0.2, 'w', 'd'),
                               c.circle(0.78, 0.7, 0.16, 'w', 'd'), c.rect(0.45, 0.72, 0.85, 0.86, 'w'))),
    'structure': (21, lambda c: (c.rect(0.05, 0.15, 0.95, 0.3, 'g', 'k'), c.rect(0.1, 0.3, 0.25, 0.95, 'd', 'k'),
                                 c.rect(0.75, 0.3, 0.9, 0.95, 'd', 'k'))),
}


def write(name, size, draw):
    c = Canvas(size)
    draw(c)
    used = sorted({p for row in c.px for p in row})
    lines = ['/* XPM */', 'static const char *%s_xpm[] = {' % name,
             '"%d %d %d 1",' % (size, size, len(used))]
    for key in used:
        lines.append('"%s c %s",' % (key, COLOURS[key] or 'None'))
    lines += ['"%s",' % ''.join(row) for row in c.px]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    folder = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    for name, (size, draw) in PICTURES.items():
        write(name, size, draw)
