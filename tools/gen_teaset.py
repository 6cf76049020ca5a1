#!/usr/bin/env python3
"""Writes src/modelling/teaset.cpp, the built-in tea set, from the published data files.

usage: tools/gen_teaset.py DATA_FOLDER [OUTPUT]

DATA_FOLDER holds teapot.txt, teacup.txt and teaspoon.txt: a line with the patch count, one
line of 16 comma-separated 1-based control-point numbers per patch, a line with the point
count, then one x,y,z line per point. The program keeps its patch tables 0-based, so every
control-point number is written as the published number minus 1; the point coordinates are
written as the published decimal text, which the compiler rounds to the nearest float.
"""

import os
import sys

MODELS = [
    # (file, C name, patches, points, first published rows to check)
    ("teapot.txt", "TEAPOT", 32, 306, ["1.4,0.0,2.4", "1.4,-0.784,2.4", "0.784,-1.4,2.4",
                                       "0.0,-1.4,2.4", "1.3375,0.0,2.53125"]),
    ("teacup.txt", "TEACUP", 26, 251, ["0.409091,0.772727,0.0", "0.409091,0.772727,-0.229091",
                                       "0.229091,0.772727,-0.409091", "0.0,0.772727,-0.409091"]),
    ("teaspoon.txt", "TEASPOON", 16, 256, ["-0.000107143,0.205357,0.0", "0.0,0.196429,-0.0178571",
                                           "0.0,0.196429,-0.0178571", "0.000107143,0.205357,0.0"]),
]

TEAPOT_FIRST_PATCHES = [
    list(range(1, 17)),
    [4, 17, 18, 19, 8, 20, 21, 22, 12, 23, 24, 25, 16, 26, 27, 28],
    [19, 29, 30, 31, 22, 32, 33, 34, 25, 35, 36, 37, 28, 38, 39, 40],
]


def fail(message):
    sys.exit("gen_teaset: " + message)


def float_literal(text):
    float(text)  # rejects anything that is not a number
    if "." not in text and "e" not in text.lower():
        text += ".0"
    return text + "f"


def read_model(path, patch_count, point_count, first_rows):
    with open(path, encoding="ascii") as f:
        lines = [line.strip() for line in f if line.strip()]
    if int(lines[0]) != patch_count:
        fail(f"{path}: {lines[0]} patches, expected {patch_count}")
    patches = []
    for line in lines[1:1 + patch_count]:
        numbers = [int(n) for n in line.split(",")]
        if len(numbers) != 16 or not all(1 <= n <= point_count for n in numbers):
            fail(f"{path}: bad patch line '{line}'")
        patches.append(numbers)
    if int(lines[1 + patch_count]) != point_count:
        fail(f"{path}: {lines[1 + patch_count]} points, expected {point_count}")
    points = [line.split(",") for line in lines[2 + patch_count:]]
    if len(points) != point_count or not all(len(p) == 3 for p in points):
        fail(f"{path}: expected {point_count} points of three coordinates")
    rows = [",".join(p) for p in points[:len(first_rows)]]
    if rows != first_rows:
        fail(f"{path}: first rows {rows}, expected {first_rows}")
    return patches, points


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(__file__), "..", "src", "modelling", "teaset.cpp")

    out = ["// The built-in tea set: the published Bezier patches of the teapot, teacup and teaspoon",
           "// (public domain data), written by tools/gen_teaset.py; regenerate rather than edit.",
           '#include "modelling/modelling.h"', ""]
    entries = 0
    for file, name, patch_count, point_count, first_rows in MODELS:
        patches, points = read_model(os.path.join(folder, file), patch_count, point_count, first_rows)
        if name == "TEAPOT" and patches[:3] != TEAPOT_FIRST_PATCHES:
            fail("teapot.txt: the first three patches differ from the published ones")
        entries += 16 * len(patches)
        out.append(f"// {name.lower()}: {patch_count} patches, {point_count} control points; indices 0-based.")
        out.append(f"static const uint16_t {name}_PATCHES[{patch_count}][16] = {{")
        for numbers in patches:
            out.append("    {" + ", ".join(str(n - 1) for n in numbers) + "},")
        out.append("};")
        out.append(f"static const Vec3f {name}_POINTS[{point_count}] = {{")
        for p in points:
            out.append("    {" + ", ".join(float_literal(c) for c in p) + "},")
        out.append("};")
        out.append("")
    if entries != 1184:
        fail(f"{entries} patch entries, expected 1184")
    out.append("const BezierData TEA_SET[BEZIER_MODEL_COUNT] = {")
    for _, name, patch_count, point_count, _ in MODELS:
        out.append(f"    {{{name}_POINTS, {name}_PATCHES, {patch_count}, {point_count}}},")
    out.append("};")
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
