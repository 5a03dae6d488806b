#!/usr/bin/env python3
"""Turns a TrueColor XWD dump (as `xwd` writes it) into a PNG,
so screenshots of an Xvfb run need nothing beyond the standard library.

    xwd -root -display :91 | tools/xwd2png.py - shot.png
"""
import struct
import sys
import zlib


def read_xwd(data):
    header = struct.unpack(">25I", data[:100])
    header_size, _version, _fmt, _depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14:17]
    ncolors = header[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit("only 24 or 32 bits per pixel are read, not %d" % bits_per_pixel)
    step = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    endian = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start:start + width * step]
        if step == 4:
            pixels = struct.unpack(endian + "%dI" % width, line)
        else:
            order = "little" if byte_order == 0 else "big"
            pixels = [int.from_bytes(line[i:i + 3], order) for i in range(0, len(line), 3)]
        row = bytearray(b"\x00")  # filter type 0
        for p in pixels:
            row += bytes(((p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs))
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def write_png(path, width, height, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: xwd2png.py IN.xwd|- OUT.png")
    src = sys.stdin.buffer.read() if sys.argv[1] == "-" else open(sys.argv[1], "rb").read()
    write_png(sys.argv[2], *read_xwd(src))


if __name__ == "__main__":
    main()
