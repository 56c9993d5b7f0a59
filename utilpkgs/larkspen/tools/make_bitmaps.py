#!/usr/bin/env python3
"""Draws Larkspen's bitmaps: the valid and invalid marks (GOODBAD), the form's entry
(TINIFORM), a picture per common component class for the item editor's component list, and
the palette bitmap (TFERRANT). 16-colour BMP files, olive (the colour value 0x008080) as the
transparent background. Run: make_bitmaps.py OUTPUT_DIR (the package's res/BITMAP)."""
import struct
import sys
from pathlib import Path

# The 16 standard colours, by name.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
K, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)

# A 3 x 5 font for the few letters the pictures carry.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'a': ["000", "011", "101", "101", "011"],
    'b': ["100", "110", "101", "101", "110"], 'O': ["111", "101", "101", "101", "111"],
    'K': ["101", "110", "100", "110", "101"], 'C': ["011", "100", "100", "100", "011"],
    'S': ["011", "100", "010", "001", "110"], 'I': ["111", "010", "010", "010", "111"],
    'N': ["101", "111", "111", "111", "101"], '#': ["101", "111", "101", "111", "101"],
    'D': ["110", "101", "101", "101", "110"], 'E': ["111", "100", "110", "100", "111"],
    'L': ["100", "100", "100", "100", "111"], '1': ["010", "110", "010", "010", "111"],
    '2': ["110", "001", "010", "100", "111"], '^': ["010", "101", "000", "000", "000"],
}


class Pic:
    def __init__(self, w=24, h=24):
        self.w, self.h = w, h
        self.px = [[OLIVE] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def raised(self, x0, y0, x1, y1, face=SILVER):
        self.fill(x0, y0, x1, y1, face)
        self.line(x0, y0, x1, y0, WHITE)
        self.line(x0, y0, x0, y1, WHITE)
        self.line(x0, y1, x1, y1, K)
        self.line(x1, y0, x1, y1, K)
        self.line(x0 + 1, y1 - 1, x1 - 1, y1 - 1, GRAY)
        self.line(x1 - 1, y0 + 1, x1 - 1, y1 - 1, GRAY)

    def sunken(self, x0, y0, x1, y1, face=WHITE):
        self.fill(x0, y0, x1, y1, face)
        self.line(x0, y0, x1, y0, GRAY)
        self.line(x0, y0, x0, y1, GRAY)
        self.line(x0, y1, x1, y1, WHITE)
        self.line(x1, y0, x1, y1, WHITE)
        self.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, K)
        self.line(x0 + 1, y0 + 1, x0 + 1, y1 - 1, K)

    def text(self, x, y, s, c=K):
        for ch in s:
            rows = FONT[ch]
            for dy, row in enumerate(rows):
                for dx, bit in enumerate(row):
                    if bit == '1':
                        self.dot(x + dx, y + dy, c)
            x += 4

    def circle(self, cx, cy, r, c, filled=False):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (filled and d <= r * r + r) or (not filled and r * r - r <= d <= r * r + r):
                    self.dot(x, y, c)

    def check(self, x, y, c=K):  # a 7 x 5 tick
        for i, (dx, dy) in enumerate([(0, 2), (1, 3), (2, 4), (3, 3), (4, 2), (5, 1), (6, 0)]):
            self.dot(x + dx, y + dy, c)
            self.dot(x + dx, y + dy + 1, c)

    def down_arrow(self, x, y, c=K):
        for i in range(3):
            self.line(x + i, y + i, x + 4 - i, y + i, c)

    def window(self, x0, y0, x1, y1, title=NAVY):
        self.raised(x0, y0, x1, y1)
        self.fill(x0 + 2, y0 + 2, x1 - 2, y0 + 4, title)

    def save(self, path):
        row = (self.w * 4 + 31) // 32 * 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            r = bytearray(row)
            for x in range(self.w):
                c = self.px[y][x]
                r[x // 2] |= c << 4 if x % 2 == 0 else c
            data += r
        pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
        header = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 4, 0, len(data), 0, 0, 16, 16)
        offset = 14 + len(header) + len(pal)
        Path(path).write_bytes(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + header + pal + data)


def edit_box(p, y0=7, y1=16, text="ab"):
    p.sunken(1, y0, 22, y1)
    if text:
        p.text(4, y0 + 3, text)


def list_lines(p, x0, y0, x1, y1, n, step=3, c=K):
    for i in range(n):
        y = y0 + i * step
        if y <= y1:
            p.line(x0, y, x1, y, c)


def dialog(p, draw_inside):
    p.window(1, 2, 22, 21)
    draw_inside(p)


def grid(p, cols=3, rows=4, fixed=True):
    p.fill(1, 2, 22, 21, WHITE)
    if fixed:
        p.fill(1, 2, 22, 5, SILVER)
        p.fill(1, 2, 5, 21, SILVER)
    for x in (1, 5, 11, 16, 22):
        p.line(x, 2, x, 21, GRAY)
    for y in (2, 5, 9, 13, 17, 21):
        p.line(1, y, 22, y, GRAY)


def folder(p, x, y, c=YELLOW):
    p.fill(x, y + 2, x + 11, y + 9, c)
    p.fill(x, y, x + 4, y + 1, c)
    p.frame(x, y + 2, x + 11, y + 9, K)


def picture(p, x0, y0, x1, y1):
    p.fill(x0, y0, x1, y1, AQUA)
    p.fill(x0, (y0 + y1) // 2 + 1, x1, y1, GREEN)
    p.circle(x1 - 3, y0 + 3, 1, YELLOW, True)
    p.frame(x0, y0, x1, y1, K)


def printer(p, x, y):
    p.fill(x + 3, y, x + 12, y + 4, WHITE)
    p.frame(x + 3, y, x + 12, y + 4, K)
    p.raised(x, y + 5, x + 15, y + 11)
    p.fill(x + 3, y + 12, x + 12, y + 14, WHITE)
    p.frame(x + 3, y + 12, x + 12, y + 14, K)
    p.dot(x + 13, y + 7, LIME)


def floppy(p, x, y):
    p.fill(x, y, x + 13, y + 13, NAVY)
    p.fill(x + 3, y, x + 10, y + 5, SILVER)
    p.fill(x + 7, y + 1, x + 8, y + 4, NAVY)
    p.fill(x + 2, y + 8, x + 11, y + 13, WHITE)


def dde(p, letter, item):
    p.raised(1, 3, 9, 11)
    p.raised(14, 12, 22, 20)
    p.line(9, 7, 18, 7, BLUE)
    p.line(18, 7, 18, 12, BLUE)
    p.line(5, 11, 5, 16, RED)
    p.line(5, 16, 14, 16, RED)
    p.text(4, 5, letter)
    p.text(17, 14, 'I' if item else 'C', NAVY)


def draw(name):
    p = Pic()
    if name == 'TANIMATE':
        p.fill(2, 3, 21, 20, K)
        for y in range(4, 20, 3):
            p.dot(3, y, WHITE)
            p.dot(20, y, WHITE)
        p.fill(6, 5, 17, 10, AQUA)
        p.fill(6, 13, 17, 18, AQUA)
        p.circle(11, 8, 1, RED, True)
        p.circle(13, 16, 1, RED, True)
    elif name == 'TBEVEL':
        p.frame(2, 4, 21, 19, GRAY)
        p.frame(3, 5, 22, 20, WHITE)
        p.line(2, 12, 21, 12, GRAY)
        p.line(2, 13, 21, 13, WHITE)
    elif name == 'TBITBTN':
        p.raised(1, 5, 22, 18)
        p.check(4, 9, GREEN)
        p.text(13, 9, 'OK')
    elif name == 'TBUTTON':
        p.raised(1, 5, 22, 18)
        p.text(8, 9, 'OK')
    elif name == 'TCHECKBOX':
        p.sunken(2, 7, 11, 16)
        p.check(3, 9)
        list_lines(p, 14, 12, 21, 12, 1)
    elif name == 'TCHECKLISTBOX':
        p.sunken(1, 1, 22, 22)
        for i, y in enumerate((4, 10, 16)):
            p.frame(4, y, 8, y + 4, K)
            if i != 1:
                p.check(4, y, K) if False else p.line(5, y + 2, 7, y + 3, K)
            p.line(11, y + 2, 19, y + 2, NAVY)
    elif name == 'TCOLORDIALOG':
        dialog(p, lambda q: [q.fill(4 + (i % 3) * 5, 8 + (i // 3) * 5, 7 + (i % 3) * 5, 11 + (i // 3) * 5, c)
                             for i, c in enumerate([RED, LIME, BLUE, YELLOW, FUCHSIA, AQUA, MAROON, GREEN, NAVY])])
    elif name == 'TCOMBOBOX':
        edit_box(p)
        p.raised(15, 8, 21, 15)
        p.down_arrow(16, 11)
    elif name == 'TCOOLBAR':
        p.raised(1, 4, 22, 11)
        p.raised(1, 12, 22, 19)
        for x in (3, 9):
            p.line(x, 6, x, 9, GRAY)
            p.line(x, 14, x, 17, GRAY)
        p.fill(5, 6, 7, 9, BLUE)
        p.fill(11, 14, 13, 17, RED)
    elif name == 'TDATETIMEPICKER':
        edit_box(p, text='')
        p.text(3, 10, '12')
        p.fill(14, 9, 20, 14, WHITE)
        p.fill(14, 9, 20, 10, RED)
        p.frame(14, 9, 20, 14, K)
    elif name == 'TDDECLIENTCONV':
        dde(p, 'C', False)
    elif name == 'TDDECLIENTITEM':
        dde(p, 'C', True)
    elif name == 'TDDESERVERCONV':
        dde(p, 'S', False)
    elif name == 'TDDESERVERITEM':
        dde(p, 'S', True)
    elif name == 'TDRAWGRID':
        grid(p)
        p.circle(13, 11, 2, RED, True)
        p.fill(17, 14, 20, 16, BLUE)
    elif name == 'TEDIT':
        edit_box(p)
        p.line(13, 9, 13, 14, K)
    elif name == 'TFINDDIALOG':
        dialog(p, lambda q: (q.circle(10, 12, 4, K), q.line(13, 15, 18, 20, K), q.line(14, 15, 19, 20, K)))
    elif name == 'TFONTDIALOG':
        dialog(p, lambda q: (q.line(6, 19, 11, 8, NAVY), q.line(11, 8, 16, 19, NAVY), q.line(8, 15, 14, 15, NAVY),
                             q.line(7, 19, 12, 8, NAVY)))
    elif name == 'TGROUPBOX':
        p.frame(2, 6, 21, 20, GRAY)
        p.frame(3, 7, 22, 21, WHITE)
        p.fill(5, 4, 14, 8, OLIVE)
        p.text(6, 4, 'ab')
    elif name == 'THEADERCONTROL':
        p.raised(1, 6, 8, 13)
        p.raised(9, 6, 16, 13)
        p.raised(17, 6, 22, 13)
        p.text(3, 8, 'a')
        p.text(11, 8, 'b')
        p.fill(1, 14, 22, 18, WHITE)
    elif name == 'THOTKEY':
        edit_box(p, text='')
        p.text(4, 10, '^K')
    elif name == 'TIMAGE':
        picture(p, 2, 3, 21, 20)
        p.line(4, 14, 8, 10, GREEN)
        p.line(8, 10, 12, 14, GREEN)
    elif name == 'TIMAGELIST':
        picture(p, 8, 2, 21, 12)
        picture(p, 5, 6, 18, 16)
        picture(p, 2, 10, 15, 20)
    elif name == 'TLABEL':
        p.line(6, 19, 11, 4, K)
        p.line(11, 4, 16, 19, K)
        p.line(7, 19, 12, 4, K)
        p.line(8, 14, 14, 14, K)
    elif name == 'TLISTBOX':
        p.sunken(1, 1, 22, 22)
        p.fill(3, 6, 16, 9, NAVY)
        list_lines(p, 4, 4, 15, 20, 6, 3, K)
        p.line(4, 7, 15, 7, WHITE)
        p.raised(17, 2, 21, 21, SILVER)
    elif name == 'TLISTVIEW':
        p.sunken(1, 1, 22, 22)
        for x, y, c in ((4, 4, RED), (13, 4, BLUE), (4, 13, GREEN), (13, 13, YELLOW)):
            p.fill(x + 1, y, x + 5, y + 4, c)
            p.line(x, y + 6, x + 6, y + 6, K)
    elif name == 'TMAINMENU':
        p.window(1, 2, 22, 21)
        p.fill(2, 6, 21, 9, SILVER)
        p.text(3, 6, 'EI')
        p.fill(3, 10, 13, 18, WHITE)
        p.frame(3, 10, 13, 18, K)
        list_lines(p, 5, 12, 11, 17, 3, 2, K)
    elif name == 'TMASKEDIT':
        edit_box(p, text='##')
    elif name == 'TMEDIAPLAYER':
        for i, x in enumerate((1, 9, 16)):
            p.raised(x, 6, x + 6, 17)
        for i in range(4):
            p.line(3 + i, 9 + i, 3 + i, 14 - i, GREEN)
        p.fill(11, 9, 12, 14, K)
        p.fill(18, 9, 20, 14, MAROON)
    elif name == 'TMEMO':
        p.sunken(1, 1, 22, 22)
        for y in range(5, 20, 3):
            p.line(4, y, 4 + (15 if y % 2 else 11), y, K)
    elif name == 'TOLECONTAINER':
        p.fill(2, 3, 21, 20, WHITE)
        p.frame(2, 3, 21, 20, K)
        p.fill(5, 6, 11, 11, RED)
        p.circle(15, 14, 3, BLUE, True)
        p.text(4, 14, 'O')
    elif name == 'TOPENDIALOG':
        dialog(p, lambda q: folder(q, 5, 9))
    elif name == 'TOPENPICTUREDIALOG':
        dialog(p, lambda q: (folder(q, 3, 8), picture(q, 11, 12, 20, 19)))
    elif name == 'TPAGECONTROL':
        p.raised(1, 7, 22, 21)
        p.raised(2, 3, 9, 8)
        p.raised(10, 4, 16, 8)
        p.fill(3, 7, 8, 8, SILVER)
    elif name == 'TPAINTBOX':
        p.fill(2, 3, 21, 20, WHITE)
        p.frame(2, 3, 21, 20, K)
        p.line(4, 18, 10, 6, RED)
        p.circle(15, 13, 4, BLUE)
        p.fill(5, 5, 8, 8, LIME)
    elif name == 'TPANEL':
        p.raised(1, 4, 22, 19)
    elif name == 'TPOPUPMENU':
        p.fill(4, 2, 19, 21, WHITE)
        p.frame(4, 2, 19, 21, K)
        p.fill(5, 8, 18, 11, NAVY)
        list_lines(p, 7, 5, 16, 19, 5, 3, K)
        p.line(7, 9, 16, 9, WHITE)
    elif name == 'TPRINTDIALOG':
        printer(p, 4, 4)
    elif name == 'TPRINTERSETUPDIALOG':
        printer(p, 1, 2)
        p.circle(18, 18, 3, K)
        p.dot(18, 18, K)
    elif name == 'TPROGRESSBAR':
        p.sunken(1, 8, 22, 15)
        for x in range(3, 15, 3):
            p.fill(x, 10, x + 1, 13, NAVY)
    elif name == 'TRADIOBUTTON':
        p.circle(6, 12, 4, K)
        p.fill(3, 10, 9, 14, WHITE) if False else None
        p.circle(6, 12, 1, K, True)
        p.line(13, 12, 21, 12, K)
    elif name == 'TRADIOGROUP':
        p.frame(1, 3, 22, 21, GRAY)
        for i, y in enumerate((8, 14)):
            p.circle(6, y, 2, K)
            if i == 0:
                p.dot(6, y, K)
            p.line(11, y, 19, y, K)
    elif name == 'TREPLACEDIALOG':
        dialog(p, lambda q: (q.text(4, 9, 'a'), q.line(9, 11, 14, 11, RED), q.line(12, 9, 14, 11, RED),
                             q.line(12, 13, 14, 11, RED), q.text(16, 9, 'b')))
    elif name == 'TRICHEDIT':
        p.sunken(1, 1, 22, 22)
        for i, (y, c) in enumerate(((5, RED), (8, K), (11, BLUE), (14, K), (17, GREEN))):
            p.line(4, y, 19 - i, y, c)
            if i % 2 == 0:
                p.line(4, y + 1, 19 - i, y + 1, c)
    elif name == 'TSAVEDIALOG':
        dialog(p, lambda q: floppy(q, 5, 7))
    elif name == 'TSAVEPICTUREDIALOG':
        dialog(p, lambda q: (floppy(q, 3, 7), picture(q, 12, 12, 20, 19)))
    elif name == 'TSCROLLBAR':
        p.fill(1, 8, 22, 15, SILVER)
        p.raised(1, 8, 7, 15)
        p.raised(16, 8, 22, 15)
        p.raised(9, 8, 13, 15)
    elif name == 'TSCROLLBOX':
        p.fill(1, 1, 22, 22, WHITE)
        p.frame(1, 1, 22, 22, K)
        p.fill(18, 2, 21, 17, SILVER)
        p.fill(2, 18, 17, 21, SILVER)
        p.raised(18, 5, 21, 9)
        p.raised(5, 18, 9, 21)
        p.raised(4, 4, 12, 12)
    elif name == 'TSHAPE':
        p.fill(2, 3, 11, 12, BLUE)
        p.circle(15, 15, 5, RED, True)
    elif name == 'TSPEEDBUTTON':
        p.raised(3, 3, 20, 20)
        p.circle(11, 11, 3, GREEN, True)
    elif name == 'TSPLITTER':
        p.raised(1, 2, 9, 21)
        p.raised(14, 2, 22, 21)
        p.line(10, 11, 13, 11, K)
        p.dot(11, 10, K)
        p.dot(12, 12, K)
    elif name == 'TSTATICTEXT':
        p.sunken(1, 5, 22, 18, SILVER)
        p.text(5, 9, 'Ab')
    elif name == 'TSTATUSBAR':
        p.window(1, 2, 22, 21)
        p.fill(2, 6, 21, 16, WHITE)
        p.sunken(2, 17, 13, 20, SILVER)
        p.sunken(14, 17, 21, 20, SILVER)
    elif name == 'TSTRINGGRID':
        grid(p)
        p.text(6, 10, 'ab')
        p.text(12, 14, 'a')
    elif name == 'TTABCONTROL':
        p.raised(1, 8, 22, 21)
        p.raised(2, 4, 9, 9)
        p.raised(10, 5, 16, 9)
        p.raised(17, 5, 22, 9)
        p.fill(3, 8, 8, 9, SILVER)
    elif name == 'TTIMER':
        p.circle(11, 12, 8, WHITE, True)
        p.circle(11, 12, 8, K)
        p.line(11, 12, 11, 6, K)
        p.line(11, 12, 15, 14, RED)
        p.fill(10, 2, 12, 3, K)
    elif name == 'TTOOLBAR':
        p.raised(1, 6, 22, 17)
        p.fill(3, 9, 6, 13, BLUE)
        p.fill(9, 9, 12, 13, RED)
        p.fill(15, 9, 18, 13, GREEN)
    elif name == 'TTRACKBAR':
        p.sunken(2, 10, 21, 13)
        p.raised(8, 6, 12, 17)
        for x in range(3, 22, 4):
            p.dot(x, 19, K)
            p.dot(x, 20, K)
    elif name == 'TTREEVIEW':
        p.sunken(1, 1, 22, 22)
        p.fill(4, 4, 7, 6, YELLOW)
        p.line(5, 7, 5, 17, GRAY)
        for y in (10, 16):
            p.line(5, y, 9, y, GRAY)
            p.fill(10, y - 1, 13, y + 1, YELLOW)
            p.line(15, y, 20, y, K)
        p.line(9, 5, 18, 5, K)
    elif name == 'TUPDOWN':
        p.raised(7, 2, 16, 11)
        p.raised(7, 12, 16, 21)
        for i in range(3):
            p.line(11 - i, 5 + i, 12 + i, 5 + i, K)
            p.line(11 - i, 18 - i, 12 + i, 18 - i, K)
    elif name == 'TINIFORM':
        p.window(1, 2, 22, 21)
        p.fill(19, 2, 20, 4, SILVER)
        p.raised(5, 10, 12, 14)
        p.sunken(5, 16, 18, 19)
    elif name == 'TFERRANT':
        p.fill(4, 1, 17, 21, WHITE)
        p.frame(4, 1, 17, 21, K)
        p.text(6, 3, 'INI', BLUE)
        list_lines(p, 6, 10, 15, 19, 4, 3, K)
        p.circle(17, 17, 3, YELLOW, True)
        p.circle(17, 17, 3, K)
        p.line(20, 17, 23, 17, K)
    else:
        raise SystemExit('no picture for ' + name)
    return p


CLASSES = """TANIMATE TBEVEL TBITBTN TBUTTON TCHECKBOX TCHECKLISTBOX TCOLORDIALOG TCOMBOBOX TCOOLBAR
TDATETIMEPICKER TDDECLIENTCONV TDDECLIENTITEM TDDESERVERCONV TDDESERVERITEM TDRAWGRID TEDIT TFINDDIALOG
TFONTDIALOG TGROUPBOX THEADERCONTROL THOTKEY TIMAGE TIMAGELIST TLABEL TLISTBOX TLISTVIEW TMAINMENU TMASKEDIT
TMEDIAPLAYER TMEMO TOLECONTAINER TOPENDIALOG TOPENPICTUREDIALOG TPAGECONTROL TPAINTBOX TPANEL TPOPUPMENU
TPRINTDIALOG TPRINTERSETUPDIALOG TPROGRESSBAR TRADIOBUTTON TRADIOGROUP TREPLACEDIALOG TRICHEDIT TSAVEDIALOG
TSAVEPICTUREDIALOG TSCROLLBAR TSCROLLBOX TSHAPE TSPEEDBUTTON TSPLITTER TSTATICTEXT TSTATUSBAR TSTRINGGRID
TTABCONTROL TTIMER TTOOLBAR TTRACKBAR TTREEVIEW TUPDOWN""".split()


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    marks = Pic(18, 9)
    marks.check(1, 2, GREEN)
    marks.check(1, 1, GREEN)
    marks.line(10, 1, 16, 7, RED)
    marks.line(11, 1, 17, 7, RED)
    marks.line(16, 1, 10, 7, RED)
    marks.line(17, 1, 11, 7, RED)
    marks.save(out / 'GOODBAD.bmp')
    for name in CLASSES + ['TINIFORM', 'TFERRANT']:
        draw(name).save(out / (name + '.bmp'))


if __name__ == '__main__':
    main()
