#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns a screen dump of `xwd -root` into a PNG file, with no library beyond
Python's own (zlib for the compression), so that the real-window test can leave
pictures a person opens in any viewer.

    xwd_to_png.py DUMP.xwd PICTURE.png
    xwd_to_png.py --unpainted X Y WIDTH HEIGHT DUMP.xwd

The second form prints the percentage of pure black pixels in that rectangle
of the screen: a window the X server shows before its program has drawn it
is black, where every window of the program has a light background.

Reads the true-colour dumps an X server of 24 or 32 bits a pixel writes (what
Xvfb gives at depth 24); refuses any other kind with a message and status 1.
"""
import struct
import sys
import zlib

HEADER_FIELDS = 25  # CARD32 fields of the dump's header, before the window name
ZPIXMAP = 2
TRUE_COLOR = 4
DIRECT_COLOR = 5
LSB_FIRST = 0


def shift_and_width(mask):
    """Returns the lowest set bit of mask and the number of bits it spans."""
    if mask == 0:
        raise ValueError("a colour mask is empty")
    shift = (mask & -mask).bit_length() - 1
    return shift, (mask >> shift).bit_length()


def read_dump(path):
    """Returns (width, height, rows of RGB bytes) of the dump at path."""
    with open(path, "rb") as dump:
        data = dump.read()
    if len(data) < HEADER_FIELDS * 4:
        raise ValueError("too short for a screen dump")
    # The header is written most significant byte first whatever the machine.
    fields = struct.unpack(">%dI" % HEADER_FIELDS, data[:HEADER_FIELDS * 4])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _entries, colour_count) = fields[:20]
    if pixmap_format != ZPIXMAP or visual_class not in (TRUE_COLOR, DIRECT_COLOR):
        raise ValueError("not a true-colour ZPixmap dump (format %d, visual class %d)"
                         % (pixmap_format, visual_class))
    if bits_per_pixel not in (24, 32):
        raise ValueError("%d bits a pixel; only 24 and 32 are read" % bits_per_pixel)
    start = header_size + colour_count * 12  # each colour map entry is 12 bytes
    if len(data) < start + bytes_per_line * height:
        raise ValueError("the pixels end early")
    pixel_bytes = bits_per_pixel // 8
    endian = "little" if byte_order == LSB_FIRST else "big"
    channels = [shift_and_width(mask) for mask in (red_mask, green_mask, blue_mask)]
    # The common case, 8 bits a channel on byte boundaries, by slicing.
    fast = all(width_bits == 8 and shift % 8 == 0 for shift, width_bits in channels)
    offsets = [shift // 8 if endian == "little" else pixel_bytes - 1 - shift // 8
               for shift, _ in channels]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * pixel_bytes]
        if fast:
            row = bytearray(width * 3)
            for colour, offset in enumerate(offsets):
                row[colour::3] = line[offset::pixel_bytes]
        else:
            row = bytearray()
            for x in range(width):
                pixel = int.from_bytes(line[x * pixel_bytes:(x + 1) * pixel_bytes], endian)
                for shift, width_bits in channels:
                    value = (pixel >> shift) & ((1 << width_bits) - 1)
                    row.append(value * 255 // ((1 << width_bits) - 1))
        rows.append(bytes(row))
    return width, height, rows


def png_chunk(kind, body):
    """Returns one PNG chunk: length, kind, body and its CRC."""
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def write_png(path, width, height, rows):
    """Writes 8-bit RGB rows to path as a PNG file (no filtering)."""
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as picture:
        picture.write(b"\x89PNG\r\n\x1a\n")
        picture.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        picture.write(png_chunk(b"IDAT", zlib.compress(raw, 6)))
        picture.write(png_chunk(b"IEND", b""))


def black_percentage(width, height, rows, left, top, right, bottom):
    """Returns the percentage of pure black pixels in the rectangle, clipped to the screen."""
    left, top = max(left, 0), max(top, 0)
    right, bottom = min(right, width), min(height, bottom)
    if right <= left or bottom <= top:
        return 0
    black = 0
    for row in rows[top:bottom]:
        pixels = row[left * 3:right * 3]
        # A pixel is black when its three channels or-ed together are 0: one
        # big-number or over each channel's bytes does the whole row at once.
        channels = [int.from_bytes(pixels[colour::3], "big") for colour in range(3)]
        black += (channels[0] | channels[1] | channels[2]).to_bytes(right - left, "big").count(0)
    return 100 * black // ((right - left) * (bottom - top))


def main(arguments):
    unpainted = len(arguments) == 6 and arguments[0] == "--unpainted"
    if len(arguments) != 2 and not unpainted:
        print("usage: xwd_to_png.py DUMP.xwd PICTURE.png\n"
              "       xwd_to_png.py --unpainted X Y WIDTH HEIGHT DUMP.xwd", file=sys.stderr)
        return 2
    dump = arguments[-1] if unpainted else arguments[0]
    try:
        width, height, rows = read_dump(dump)
    except (OSError, ValueError) as error:
        print("xwd_to_png: %s: %s" % (dump, error), file=sys.stderr)
        return 1
    if unpainted:
        x, y, w, h = (int(value) for value in arguments[1:5])
        print(black_percentage(width, height, rows, x, y, x + w, y + h))
        return 0
    write_png(arguments[1], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
