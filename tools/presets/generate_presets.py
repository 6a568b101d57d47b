#!/usr/bin/env python3
"""Writes resources/FactoryPresets.xml, the plug-in's embedded list of factory presets.

Usage: generate_presets.py [OUTPUT]     (default: resources/FactoryPresets.xml beside this repo's root)
       generate_presets.py --check FILE (exit 1 when FILE differs from what this script writes)

Every number in the file is a float setting widened to double and printed the way juce::var prints a
double, so that the file reads exactly like a preset the plug-in saved itself. The rules the file keeps
(columns, ranges, the fixed entries) are checked here before anything is written, and again by the C++
test suite against the copy embedded in the binary.
"""

import pathlib
import struct
import sys

# ---------------------------------------------------------------------------------------------------------
# Number formatting: a port of juce::serialiseDouble and reduceLengthOfFloatString (juce_String.cpp, 7.0.5).


def to_float(value):
    """The double nearest to value that a 32-bit float can hold."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def reduce_length_of_float_string(text):
    start, end = 0, len(text)
    trim_start = trim_end = end
    exponent_trim_start = exponent_trim_end = end
    current = "\0"

    c = end - 1
    while c > start:
        current = text[c]

        if current == "0" and c + 1 == trim_start:
            trim_start -= 1
        elif current == ".":
            if trim_start == c + 1 and trim_start != end and text[trim_start] == "0":
                trim_start += 1
            break
        elif current in "eE":
            c_next = c + 1

            if c_next != end:
                if text[c_next] == "-":
                    c_next += 1

                exponent_trim_start = c_next

                if c_next != end and text[c_next] == "+":
                    c_next += 1

                exponent_trim_end = c_next

            while c_next != end:
                digit = text[c_next]
                c_next += 1
                if digit != "0":
                    break
                exponent_trim_end = c_next

            if exponent_trim_end == end:
                exponent_trim_start = c

            trim_start = c
            trim_end = trim_start

        c -= 1

    if (trim_start != trim_end and current == ".") or exponent_trim_start != exponent_trim_end:
        if trim_start == trim_end:
            return text[:exponent_trim_start] + text[exponent_trim_end:]
        if exponent_trim_start == exponent_trim_end:
            return text[:trim_start] + text[trim_end:]
        if trim_end == exponent_trim_start:
            return text[:trim_start] + text[exponent_trim_end:]
        return text[:trim_start] + text[trim_end:exponent_trim_start] + text[exponent_trim_end:]

    return text


def serialise_double(value):
    magnitude = abs(value)

    if magnitude >= 1.0e6 or magnitude <= 1.0e-5:
        return reduce_length_of_float_string("%.15e" % value)

    if float(int(value)) == value:
        return "%.1f" % value

    if magnitude < 1.0:
        if magnitude >= 1.0e-3:
            places = 16 if magnitude >= 1.0e-1 else 17 if magnitude >= 1.0e-2 else 18
        else:
            places = 19 if magnitude >= 1.0e-4 else 20
    elif magnitude < 1.0e3:
        places = 15 if magnitude < 1.0e1 else 14 if magnitude < 1.0e2 else 13
    elif magnitude < 1.0e4:
        places = 12
    elif magnitude < 1.0e5:
        places = 11
    else:
        places = 10

    return reduce_length_of_float_string("%.*f" % (places, value))


def float_text(value):
    """A float setting as the plug-in writes it: narrowed to float, widened back, printed by juce::var."""
    return serialise_double(to_float(value))


# ---------------------------------------------------------------------------------------------------------
# The presets. Colours are RGB; the file stores them opaque ("ff" + RGB) unless an entry gives its own text.
#
# Reading a preset: the six colours run from the lowest band (colour 0) to the highest (colour 5); with
# energy -500 every audible level sits in the top tenth of the view, so the picture is a thin sheet of
# curves near y = 1 receding history * interval units into the depth. The camera looks down by "pitch"
# degrees from height y and distance z in front of the newest slice.

# convergence: the eight smoothing factors the factory set uses (0.07 slow and fluid, 0.2 jumpy).
C07, C08, C09, C10, C12, C14, C17, C20 = 0.07, 0.08, 0.09, 0.1, 0.12, 0.14, 0.17, 0.2

# fmt: off
PRESETS = [
    # id, name, history, convergence, interval, colours 0-5, background, rainbow, pitch, y, z
    ("01", "Hello World",     500, C09, 0.02,    ["470252", "15008e", "0a97a5", "0abbe1", "4ace0b", "ffe419"], "171515", 1, -12.57037353515625, 1.6178, 1.30652),
    ("02", "Vivid Vision",    500, C12, 0.025,   ["ff0080", "ff6a00", "ffd500", "7cff00", "00e5ff", "2f5bff"], "0b0b12", 1, -8.34, 1.50312, 1.2),
    ("03", "Diablo",          500, C14, 0.018,   ["3a0000", "7a0000", "c1120b", "ff3b0a", "ff8a00", "ffd04a"], "0a0000", 0, -27.42, 3.1, 1.32),
    ("04", "Lil Snek",        500, C20, 0.012,   ["0b3d0b", "1f7a1f", "3fbf3f", "8be04e", "c9f26b", "f2ff9e"], "10140c", 0, -5.21, 1.42, 1.05),
    ("05", "The Vibe",        500, C08, 0.025,   ["2d1b69", "5b2a86", "9a3fa8", "e0609e", "ff9e7a", "ffd6a5"], "120a1f", 0, -14.33, 1.85, 1.7),
    ("06", "Sketchbook",      500, C10, 0.03,    ["2b2b2b", "3d3d3d", "555555", "6b6b6b", "808080", "969696"], "e9e4d8", 0, -6.62, 1.6, 2.6),
    ("07", "Full Picture",    500, C10, 0.05,    ["1e3a5f", "2f6690", "3a7ca5", "81c3d7", "d9dcd6", "f4f1de"], "101418", 1, -14.15, 3.8, 9.96596),
    ("08", "Amped",           500, C20, 0.022,   ["00111f", "003f88", "0077ff", "00d4ff", "b8f7ff", "ffffff"], "05070d", 0, -36.1, 3.2, 1.2),
    ("09", "Linear",          500, C10, 0.03,    ["0e7490", "0891b2", "06b6d4", "22d3ee", "67e8f9", "a5f3fc"], "0c1418", 0, -2.0507011, 1.49866, 3.04127),
    ("10", "Lavender",        500, C08, 0.02,    ["4b3a74", "6b58a8", "8f7dd1", "b3a4e6", "d2c6f2", "efe8ff"], "1a1626", 0, -16.24, 2.1, 1.7),
    ("11", "Magma",           500, C12, 0.016,   ["000004", "3b0f70", "8c2981", "de4968", "fe9f6d", "fcfdbf"], "050308", 0, -22.51, 2.8, 1.9),
    ("12", "Up Close",        500, C17, 0.012,   ["ff4e50", "fc913a", "f9d423", "ede574", "e1f5c4", "8fd3c7"], "111111", 1, -9.07, 1.35895, 0.90898),
    ("13", "Beeper",         1000, C20, 0.012,   ["331a00", "663300", "994d00", "cc6600", "ff9900", "ffcc66"], "0a0500", 0, -18.06, 2.6, 2.01853),
    ("14", "Dawn",            500, C07, 0.024,   ["1b2a49", "465a8b", "9a7fa8", "e8a0a0", "f7c59f", "ffe8b0"], "0d1224", 0, -4.44, 1.51244, 2.2),
    ("15", "Seeing Red",      500, C14, 0.02,    ["4a0000", "800000", "b30000", "e00000", "ff3333", "ff7a7a"], "140000", 0, -26.08, 3.02571, 1.5),
    ("16", "Topdown",         500, C12, 0.04,    ["264653", "2a9d8f", "e9c46a", "f4a261", "e76f51", "d62828"], "0f1115", 1, -35.52, 9.75366, 7.03418),
    ("17", "Reptile",         500, C09, 0.02,    ["1a2f1a", "2f5d2f", "6b8e23", "a3b18a", "c9a227", "e0c068"], "0e120b", 0, -7.31, 1.45, 1.26235),
    ("18", "3D Timeline",     500, C10, 0.09337, ["f72585", "b5179e", "7209b7", "3a0ca3", "4361ee", "4cc9f0"], "0a0a14", 0, -16.37, 3.2, 4.51736),
    ("19", "Chic",            500, C08, 0.02,    ["d4af37", "e6c77a", "f2dfb0", "f5c6c6", "e8a1a8", "c97b84"], "0e0e0e", 0, -14.07, 1.9, 1.8),
    ("20", "Bubblegum",       500, C12, 0.02,    ["ff77c8", "ff9ad5", "ffc2e2", "c2a6ff", "9ad7ff", "7ef0e0"], "2a1030", 0, -16.11, 2.00913, 1.7),
    ("21", "El Cl&#225;sico", 500, C09, 0.02,    ["8c1c13", "bf4342", "e7d7c1", "a78a7f", "735751", "3d2c2a"], "161616", 1, -12.16, 1.6, 1.35),
    ("22", "Floodmap",        500, C10, 0.03,    ["08306b", "08519c", "2171b5", "4292c6", "6baed6", "c6dbef"], "03101f", 0, -28.05, 4.01768, 2.5),
    ("23", "Farrowdale",      500, C09, 0.01,    ["d1ec3f"] * 6,                                               "212121", 0, -30.0, 3.37975, 2.48011),
    ("24", "Neon Nites",      500, C17, 0.02,    ["ff00ff", "c300ff", "7a00ff", "00e5ff", "00ffa3", "faff00"], "0",      0, -5.53, 1.55, 2.4),
    ("25", "Nostalgic",       500, C07, 0.025,   ["5b4636", "7d6450", "a1826a", "c4a484", "dcc3a1", "efe0c5"], "1c1712", 0, -11.04, 1.76321, 1.6),
    ("26", "Painted Hills",   500, C09, 0.025,   ["7a2e1f", "b5532e", "d98e4a", "e8b77c", "b9a38a", "6f7d8c"], "1a1310", 0, -8.02, 1.49533, 2.4),
    ("27", "Wakeboard",       500, C17, 0.03,    ["023e8a", "0077b6", "0096c7", "00b4d8", "48cae4", "caf0f8"], "011627", 0, -6.51, 1.45, 1.4),
    ("28", "Sureshot",        500, C14, 0.02,    ["c1121f", "ff4d4d", "ffffff", "ff4d4d", "c1121f", "780000"], "101010", 1, -31.33, 3.9, 1.6),
    ("29", "Heatmap",         500, C10, 0.02,    ["313695", "4575b4", "74add1", "fee090", "f46d43", "a50026"], "0b0b14", 0, -33.01, 3.6, 1.6),
    ("30", "Geotherm",        500, C12, 0.02,    ["2e1f27", "6b2d2a", "a4442a", "d9782d", "f2b134", "fcefb4"], "140d0b", 0, -24.09, 2.7, 1.8),
    ("31", "Charizard",       500, C14, 0.02,    ["f08030", "f5a25d", "fbd66a", "ff6b1a", "1f7a8c", "8fd3d6"], "1a0f08", 0, -17.12, 2.1, 1.6),
    ("32", "UNKNWN 2",        500, C20, 0.02,    ["6e6e6e", "ff003c", "e0e0e0", "00e5ff", "3a3a3a", "ffffff"], "000000", 0, -3.61, 1.45, 3.4),
    ("33", "Blueberry",       500, C09, 0.02,    ["1d1a4f", "2e2a78", "4b3fa7", "6a5acd", "8a8fe6", "b7c4ff"], "0c0b1f", 0, -15.04, 1.9, 1.6),
    ("34", "Newbeginning",    500, C08, 0.02,    ["0f4c5c", "2a9d8f", "8ac926", "ffca3a", "ff924c", "ffe5ec"], "0e1a1f", 0, -7.03, 1.55, 2.02288),
    ("35", "Ol' Faithful",    500, C09, 0.02,    ["3d5a80", "98c1d9", "e0fbfc", "ee6c4d", "293241", "8d99ae"], "101418", 1, -12.52, 1.6, 1.4),
    ("36", "Peach Vibes",     500, C08, 0.022,   ["ff9a76", "ffb38a", "ffc8a2", "ffd9b7", "ffe8d1", "fff4e8"], "2b1a17", 0, -14.06, 1.9, 1.7),
    ("37", "Uknwn Plzrs",     500, C07, 0.04,    ["e6e6e6", "f0f0f0", "ffffff", "ffffff", "f0f0f0", "e6e6e6"], "000000", 0, -6.04, 1.5, 2.51149),
    ("38", "Strawberry",      500, C12, 0.02,    ["7a0019", "b3002d", "e0245e", "ff5c8a", "ffa3b5", "9bd770"], "1a0a0e", 0, -15.13, 1.9, 1.6),
    ("39", "Seedling",        500, C09, 0.02,    ["3b2a1a", "5c4023", "7f6a35", "6a9a3a", "8cc84b", "c8f08f"], "0f140b", 0, -4.02, 1.4, 1.50861),
    ("40", "Blowin' Smoke",   500, C07, 0.035,   ["2f2f2f", "4a4a4a", "666666", "8a8a8a", "b0b0b0", "d6d6d6"], "0d0d0d", 0, -14.21, 2.6, 4.03321),
    ("41", "Purple Reign",   1000, C10, 0.015,   ["2a0845", "4a0e78", "6a1b9a", "8e24aa", "ba68c8", "e1bee7"], "0d0414", 0, -16.05, 2.2, 1.8),
    ("42", "Radar",          1000, C12, 0.015,   ["003300", "006600", "00991a", "00cc33", "33ff66", "b3ffcc"], "000d05", 0, -34.02, 5.52183, 1.015625),
    ("43", "Plateaus",        500, C10, 0.025,   ["6b3e26", "a0522d", "cd853f", "deb887", "f5deb3", "87ceeb"], "1b1410", 1, -6.07, 1.7, 3.01275),
    ("44", "Icecave",         500, C09, 0.02,    ["0b132b", "1c2541", "3a506b", "5bc0be", "9ee7e5", "e0fbfc"], "050a14", 0, -6.11, 1.42, 1.3),
    ("45", "Simple",          500, C10, 0.02,    ["cfd8dc", "cfd8dc", "eceff1", "eceff1", "ffffff", "ffffff"], "1e1e1e", 0, -12.03, 1.6, 1.6),
    ("46", "Sour Patch",      500, C17, 0.02,    ["ff3f3f", "ff9f1c", "ffe600", "6bff3f", "3fb8ff", "c03fff"], "141414", 0, -16.09, 2.01434, 1.6),
    ("47", "3D Movie",        500, C10, 0.03,    ["ff0000", "ff2a2a", "ff5555", "55ffff", "2affff", "00ffff"], "0a0a0a", 0, -8.04, 1.8, 3.2),
    ("48", "Orange Soda",     500, C14, 0.02,    ["ff6a00", "ff7f11", "ff9933", "ffb347", "ffcc80", "fff0d4"], "1f0e00", 0, -15.07, 1.9, 1.6),
    ("49", "Peacock",         500, C09, 0.02,    ["003b46", "07575b", "00a19b", "66a5ad", "c4dfe6", "d4af37"], "021316", 0, -23.06, 2.9, 1.8),
    ("50", "Iceman",          500, C12, 0.02,    ["ffffff", "d6f3ff", "a8e6ff", "6fd3ff", "2fb8ff", "0077ff"], "00111e", 0, -18.03, 2.2, 1.6),
    ("51", "Forest Walk",     500, C08, 0.02,    ["1b4332", "2d6a4f", "40916c", "52b788", "74c69d", "b7e4c7"], "081c15", 0, -5.04, 1.45, 1.8),
    ("52", "rainbow Rd.",     500, C12, 0.06,    ["ff0000", "ff9900", "ffff00", "00ff00", "0099ff", "cc00ff"], "050010", 1, -15.52, 2.4, 3.0),
    ("53", "Melt Away",      1000, C07, 0.012,   ["ffffff", "ffe5ec", "ffc2d1", "ff8fab", "fb6f92", "ff477e"], "1a0f14", 0, -14.11, 2.02365, 1.8),
    ("54", "Goldenblue",      500, C10, 0.02,    ["0d1b4c", "1f3a93", "3f6fd8", "f2c14e", "f5d77f", "fff2c4"], "060b1f", 0, -15.03, 1.9, 1.7),
    ("54", "Sunburn",         500, C14, 0.02,    ["ffd1b3", "ffa07a", "ff7f50", "ff6347", "e0442e", "b22222"], "1f0c08", 0, -25.06, 2.8, 1.6),
    ("56", "Blue Zone",       500, C09, 0.02,    ["001845", "002855", "023e7d", "0353a4", "0466c8", "33a1fd"], "000814", 0, -13.04, 1.8, 1.6),
    ("57", "Skinnyboye",      500, C17, 0.015,   ["f3d9ff", "e0aaff", "c77dff", "9d4edd", "7b2cbf", "ff70a6"], "10002b", 0, -3.02, 1.4, 3.02706),
    ("58", "Fishtank",        500, C10, 0.02,    ["023047", "126782", "219ebc", "8ecae6", "ffb703", "fb8500"], "01141f", 0, -5.06, 1.50741, 2.0),
    ("59", "Rooted",          500, C08, 0.02,    ["3e2723", "5d4037", "795548", "8d6e63", "a1887f", "7cb342"], "120c0a", 0, -19.02, 2.3, 1.51623),
    ("60", "Hydra",           500, C14, 0.02,    ["0f3d3e", "146356", "1f8a70", "bedc74", "8e44ad", "5b2c6f"], "07120f", 0, -16.07, 1.99352, 1.7),
    ("61", "Stickbug",        500, C12, 0.015,   ["4b3621", "6b4f2a", "8b6b3d", "a68a4b", "9aa84b", "c2d36a"], "13110a", 0, -9.03, 1.55, 1.4),
]
# fmt: on

# Colours stored as written, without an alpha byte: Farrowdale's seven (so they apply with alpha 0) and
# Neon Nites' background ("0", transparent black).
RAW_COLOUR_IDS = {"23"}
RAW_BACKGROUND_IDS = {"23", "24"}

ATTRIBUTE_ORDER = ["name", "bucket", "energy", "history", "convergence", "interval"] + [
    "color%d" % i for i in range(6)
] + ["background", "rainbow", "cameraPosition", "x", "y", "z", "id"]


def colour_text(rgb, raw):
    return rgb if raw else "ff" + rgb


def attributes_of(entry):
    pid, name, history, convergence, interval, colours, background, rainbow, pitch, y, z = entry
    raw = pid in RAW_COLOUR_IDS
    values = [
        name,
        "75",
        "-500",
        float_text(history),
        float_text(convergence),
        float_text(interval),
    ]
    values += [colour_text(c, raw) for c in colours]
    values += [
        colour_text(background, pid in RAW_BACKGROUND_IDS),
        str(rainbow),
        float_text(pitch),
        float_text(0.0),
        float_text(y),
        float_text(z),
        pid,
    ]
    return list(zip(ATTRIBUTE_ORDER, values))


def render():
    elements = []
    for entry in PRESETS:
        attributes = " ".join('%s="%s"' % pair for pair in attributes_of(entry))
        elements.append("<Parameters %s/>" % attributes)
    return "<Presets>\r\n    " + "    ".join(elements) + "\r\n</Presets>\r\n"


# ---------------------------------------------------------------------------------------------------------
# Checks: the rules the factory list keeps, on the rendered attribute values.


def check(entries):
    problems = []

    def expect(condition, message):
        if not condition:
            problems.append(message)

    names = [e[1] for e in PRESETS]
    ids = [e[0] for e in PRESETS]
    expect(len(PRESETS) == 61, "61 entries")
    expect(len(set(names)) == len(names), "names are unique")
    expect(ids == ["%02d" % i for i in range(1, 55)] + ["54"] + ["%02d" % i for i in range(56, 62)], "ids")

    def number(text):
        # What the plug-in reads: the text as a double, narrowed to float.
        value = to_float(float(text))
        expect(float_text(value) == text, "%s is not the text of a float" % text)
        return value

    columns = {key: [] for key in ATTRIBUTE_ORDER}
    for attributes in entries:
        expect([k for k, _ in attributes] == ATTRIBUTE_ORDER, "attribute order")
        for key, value in attributes:
            columns[key].append(value)
            expect(all(32 <= ord(ch) < 127 for ch in value), "plain ASCII in %s" % value)

    expect(set(columns["bucket"]) == {"75"}, "bucket")
    expect(set(columns["energy"]) == {"-500"}, "energy")
    expect(set(columns["x"]) == {"0.0"}, "x")

    long_history = {"13", "41", "42", "53"}
    for pid, history in zip(ids, columns["history"]):
        expect(history == ("1000.0" if pid in long_history else "500.0"), "history of %s" % pid)

    rainbow_ids = {"01", "02", "07", "12", "16", "21", "28", "35", "43", "52"}
    for pid, rainbow in zip(ids, columns["rainbow"]):
        expect(rainbow == ("1" if pid in rainbow_ids else "0"), "rainbow of %s" % pid)

    def in_range(key, low, high, distinct=None):
        values = [number(v) for v in columns[key]]
        expect(min(values) == number(low) and max(values) == number(high), "%s spans %s..%s" % (key, low, high))
        if distinct is not None:
            expect(len(set(values)) == distinct, "%s has %d distinct values" % (key, distinct))

    in_range("convergence", "0.07000000029802322", "0.2000000029802322", distinct=8)
    in_range("interval", "0.009999999776482582", "0.09336999803781509")
    in_range("cameraPosition", "-36.09999847412109", "-2.050701141357422")
    in_range("y", "1.358950018882751", "9.753660202026367")
    in_range("z", "0.9089800119400024", "9.965959548950195")

    for pid, attributes in zip(ids, entries):
        colours = [v for k, v in attributes if k.startswith("color")]
        if pid not in RAW_BACKGROUND_IDS:
            colours.append(dict(attributes)["background"])
        if pid not in RAW_COLOUR_IDS:
            for colour in colours:
                expect(len(colour) == 8 and colour.startswith("ff") and colour == colour.lower(), "colour %s" % colour)
                expect(all(ch in "0123456789abcdef" for ch in colour), "hex colour %s" % colour)

    hello = dict(entries[0])
    expect(
        hello
        == {
            "name": "Hello World",
            "bucket": "75",
            "energy": "-500",
            "history": "500.0",
            "convergence": "0.09000000357627869",
            "interval": "0.01999999955296516",
            "color0": "ff470252",
            "color1": "ff15008e",
            "color2": "ff0a97a5",
            "color3": "ff0abbe1",
            "color4": "ff4ace0b",
            "color5": "ffffe419",
            "background": "ff171515",
            "rainbow": "1",
            "cameraPosition": "-12.57037353515625",
            "x": "0.0",
            "y": "1.617799997329712",
            "z": "1.306519985198975",
            "id": "01",
        },
        "Hello World row",
    )

    farrowdale = dict(entries[22])
    expect(farrowdale["name"] == "Farrowdale", "entry 23 is Farrowdale")
    expect(all(farrowdale["color%d" % i] == "d1ec3f" for i in range(6)), "Farrowdale colours")
    expect(
        [farrowdale[k] for k in ("background", "convergence", "interval", "rainbow", "cameraPosition", "y", "z")]
        == ["212121", "0.09000000357627869", "0.009999999776482582", "0", "-30.0", "3.37975001335144", "2.480109930038452"],
        "Farrowdale values",
    )

    neon = dict(entries[23])
    expect(neon["name"] == "Neon Nites" and neon["background"] == "0", "Neon Nites background")
    expect(all(len(neon["color%d" % i]) == 8 and neon["color%d" % i].startswith("ff") for i in range(6)), "Neon Nites colours")
    expect(dict(entries[7])["cameraPosition"] == "-36.09999847412109", "Amped pitch")
    expect(dict(entries[20])["name"] == "El Cl&#225;sico", "El Clasico reference")

    return problems


def main(argv):
    root = pathlib.Path(__file__).resolve().parents[2]
    entries = [attributes_of(e) for e in PRESETS]
    problems = check(entries)
    if problems:
        for p in problems:
            print("rule broken:", p, file=sys.stderr)
        return 1

    text = render().encode("ascii")

    if len(argv) >= 2 and argv[0] == "--check":
        same = pathlib.Path(argv[1]).read_bytes() == text
        if not same:
            print("%s is not what %s writes" % (argv[1], pathlib.Path(__file__).name), file=sys.stderr)
        return 0 if same else 1

    output = pathlib.Path(argv[0]) if argv else root / "resources" / "FactoryPresets.xml"
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(text)
    print("wrote %s (%d bytes, %d presets)" % (output, len(text), len(PRESETS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

