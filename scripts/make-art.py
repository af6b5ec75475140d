#!/usr/bin/env python3
"""Draws the installer module's pictures and writes them as Windows resource files:

  logo.bmp  bitmap 101, the picture at the left of the start and license dialogs:
            93 by 302 pixels, 16 colours (4 bits per pixel, uncompressed)
  app.ico   icon group 100, the program's icon: 16 by 16 and 32 by 32, 16 colours

Both are drawn from code (no image library needed) so that the build makes them
itself. Usage: make-art.py OUTPUT_FOLDER
"""
import os
import struct
import sys

# The 16-colour palette both pictures use, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_BLUE, DARK_CYAN, SILVER, GREY = 0, 4, 6, 7, 8
YELLOW, BLUE, CYAN, WHITE, DARK_YELLOW = 11, 12, 14, 15, 3


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def pack_rows_4bpp(pixels, width):
    """Bottom-up rows of 4-bit indices, each padded to 4 bytes."""
    stride = ((width * 4 + 31) // 32) * 4
    out = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, index in enumerate(row):
            if x % 2 == 0:
                line[x // 2] |= index << 4
            else:
                line[x // 2] |= index
        out += line
    return bytes(out)


def dib_header(width, height, image_size):
    # BITMAPINFOHEADER: 4 bits per pixel, no compression, 16 palette entries.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 2835, 2835, 16, 16)


def draw_box(pixels, left, top, size):
    """A closed carton seen from above a front corner: a diamond lid and two sides."""
    half = size // 2
    quarter = half // 2
    for y in range(size):
        for x in range(size):
            px, py = left + x, top + y
            if not (0 <= py < len(pixels) and 0 <= px < len(pixels[0])):
                continue
            slope = abs(x - half) // 2
            lid_top, lid_bottom = quarter - (quarter - slope), quarter + (quarter - slope)
            if lid_top <= y <= lid_bottom:
                colour = YELLOW
            elif lid_bottom < y <= lid_bottom + half:
                colour = DARK_YELLOW if x < half else SILVER
            else:
                continue
            pixels[py][px] = colour


def draw_arrow(pixels, centre_x, top, height, colour):
    """A downward arrow: a shaft and a triangular head."""
    shaft = height * 2 // 3
    for y in range(top, top + shaft):
        for x in range(centre_x - 3, centre_x + 4):
            pixels[y][x] = colour
    for step in range(height - shaft):
        y = top + shaft + step
        reach = (height - shaft) - step
        for x in range(centre_x - reach, centre_x + reach + 1):
            pixels[y][x] = colour


def make_logo(width=93, height=302):
    # A vertical gradient from dark blue to cyan by dithering two colours.
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            threshold = (y * 16) // height
            pattern = ((x & 3) * 4 + (y & 3) * 5) % 16
            row.append(CYAN if pattern < threshold else DARK_BLUE)
        pixels.append(row)
    draw_arrow(pixels, width // 2, 40, 60, WHITE)
    draw_box(pixels, width // 2 - 32, 170, 64)
    # A one-pixel frame so the picture has an edge on grey dialogs.
    for x in range(width):
        pixels[0][x] = pixels[height - 1][x] = GREY
    for y in range(height):
        pixels[y][0] = pixels[y][width - 1] = GREY
    rows = pack_rows_4bpp(pixels, width)
    offset = 14 + 40 + 16 * 4
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return file_header + dib_header(width, height, len(rows)) + palette_bytes() + rows


def icon_image(size):
    """One icon image: the XOR bitmap (4 bits) and the AND mask (1 bit), bottom up."""
    pixels = [[BLACK] * size for _ in range(size)]
    mask = [[1] * size for _ in range(size)]
    draw_box(pixels, 0, size // 4, size)
    if size >= 32:
        draw_arrow(pixels, size // 2, 0, size // 2, BLUE)
    else:  # too small for a head: a two-pixel shaft
        for y in range(0, size // 2):
            for x in range(size // 2 - 1, size // 2 + 1):
                pixels[y][x] = BLUE
    for y in range(size):
        for x in range(size):
            if pixels[y][x] != BLACK:
                mask[y][x] = 0
    xor = pack_rows_4bpp(pixels, size)
    mask_stride = ((size + 31) // 32) * 4
    and_bits = bytearray()
    for row in reversed(mask):
        line = bytearray(mask_stride)
        for x, bit in enumerate(row):
            if bit:
                line[x // 8] |= 0x80 >> (x % 8)
        and_bits += line
    # In an icon the DIB height counts both bitmaps.
    return dib_header(size, size * 2, len(xor) + len(and_bits)) + palette_bytes() + xor + bytes(and_bits)


def make_icon(sizes=(16, 32)):
    images = [icon_image(size) for size in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    with open(path, "wb") as output:
        output.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-art.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_if_changed(os.path.join(folder, "logo.bmp"), make_logo())
    write_if_changed(os.path.join(folder, "app.ico"), make_icon())


if __name__ == "__main__":
    main()
