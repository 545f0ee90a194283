#!/usr/bin/env python3
"""Opens a report page in headless Chromium, takes a screenshot and checks that
it is not blank: the report's grey rows and dark text must show. Skips (exit
code 77) when Chromium is not installed; under CI (CI=true), where the install
step puts it, that fails instead."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def pixels(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into rows of (r, g, b)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return rows


def main():
    page = os.path.abspath(sys.argv[1])
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("chromium is not installed")
        return 1 if os.environ.get("CI") == "true" else 77
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "report.png")
        profile = os.path.join(folder, "profile")
        os.mkdir(profile)
        command = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + profile, "--window-size=1000,600", "--screenshot=" + shot,
                   "file://" + page]
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
        if not os.path.exists(shot):
            print("no screenshot was written")
            return 1
        rows = pixels(shot)
    total = sum(len(r) for r in rows)
    title = sum(1 for r in rows for p in r if abs(p[0] - 0x71) < 8 and abs(p[1] - 0x70) < 8 and abs(p[2] - 0x71) < 8)
    grey = sum(1 for r in rows for p in r if abs(p[0] - 0xE3) < 6 and abs(p[1] - 0xE3) < 6 and abs(p[2] - 0xE3) < 6)
    dark = sum(1 for r in rows for p in r if sum(p) < 200)
    print("pixels %d, title row %d, data rows %d, dark %d" % (total, title, grey, dark))
    ok = title > 1000 and grey > 1000 and dark > 50
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
