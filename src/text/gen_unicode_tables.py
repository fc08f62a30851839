#!/usr/bin/env python3
"""Writes unicode_tables.inc: the character properties and lower-case mappings of unicode.cpp.

Reads the Unicode Character Database as Debian's unicode-data package installs it
(/usr/share/unicode). Run it again when that data changes and commit the result:

    python3 src/text/gen_unicode_tables.py
"""

import argparse
import os
import re
import sys

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*([A-Za-z_]+)\s*(?:#|$)")
VERSION = re.compile(r"^# [A-Za-z]+-(\d+\.\d+\.\d+)\.txt")
WIDTH = 100


def read_version(path):
    with open(path, encoding="utf-8") as f:
        match = VERSION.match(f.readline())
    if not match:
        sys.exit(f"{path}: no version in the first line")
    return match.group(1)


def read_points(path, wanted):
    """Returns the set of code points whose value (third field) is one of `wanted`."""
    points = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = LINE.match(line)
            if m and m.group(3) in wanted:
                first = int(m.group(1), 16)
                last = int(m.group(2), 16) if m.group(2) else first
                points.update(range(first, last + 1))
    if not points:
        sys.exit(f"{path}: nothing for {sorted(wanted)}")
    return points


def to_ranges(points):
    ranges = []
    for cp in sorted(points):
        if ranges and cp == ranges[-1][1] + 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def read_simple_case(path, field):
    """Returns {code point: simple case mapping} from a field of UnicodeData.txt (12 upper, 13
    lower)."""
    mapping = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            if fields[field]:
                mapping[int(fields[0], 16)] = int(fields[field], 16)
    return mapping


def read_special_lower(path):
    """Returns the unconditional full lower-case mappings of SpecialCasing.txt as
    {code point: [code points]} and checks that Final_Sigma on U+03A3 is the only condition
    that does not name a language."""
    unconditional = {}
    context_only = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            code = int(fields[0], 16)
            lower = [int(x, 16) for x in fields[1].split()]
            conditions = fields[4].split() if len(fields) > 4 else []
            if not conditions:
                unconditional[code] = lower
            elif not any(re.fullmatch(r"[a-z]{2,3}", c) for c in conditions):
                context_only.append((code, lower, conditions))
    if context_only != [(0x03A3, [0x03C2], ["Final_Sigma"])]:
        sys.exit(f"{path}: unexpected context-only mappings {context_only}; unicode.cpp handles "
                 "only Final_Sigma on U+03A3")
    return unconditional


def case_runs(mappings):
    """Groups {code point: mapped code point} into runs [first, last, delta, stride] of equal delta whose code
    points step by 1 or 2; runs never overlap."""
    runs = []
    for cp in sorted(mappings):
        delta = mappings[cp] - cp
        if runs:
            run = runs[-1]
            step = cp - run[1]
            if delta == run[2] and (step == run[3] or (run[0] == run[1] and step in (1, 2))):
                run[1] = cp
                run[3] = step
                continue
        runs.append([cp, cp, delta, 1])
    return runs


def utf8_literal(code_points):
    data = "".join(chr(cp) for cp in code_points).encode("utf-8")
    return '"' + "".join(f"\\x{b:02X}" for b in data) + '"'


def write_rows(out, items):
    """Writes the items indented, as many to a line as fit in WIDTH columns."""
    line = "   "
    for item in items:
        if len(line) + 1 + len(item) > WIDTH:
            out.write(line + "\n")
            line = "   "
        line += " " + item
    out.write(line + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unicode-dir", default="/usr/share/unicode")
    parser.add_argument("--output", default=os.path.join(here, "unicode_tables.inc"))
    args = parser.parse_args()

    def source(name):
        return os.path.join(args.unicode_dir, name)

    files = ["DerivedCoreProperties.txt", "PropList.txt", "SpecialCasing.txt",
             "extracted/DerivedGeneralCategory.txt"]
    versions = {read_version(source(name)) for name in files}
    if len(versions) != 1:
        sys.exit(f"Unicode data files disagree on the version: {sorted(versions)}")
    version = versions.pop()

    properties = [
        ("kAlphabetic", "Alphabetic", read_points(source(files[0]), {"Alphabetic"})),
        ("kNumeric", "general category Nd, Nl or No",
         read_points(source(files[3]), {"Nd", "Nl", "No"})),
        ("kWhiteSpace", "White_Space", read_points(source(files[1]), {"White_Space"})),
        ("kCased", "Cased", read_points(source(files[0]), {"Cased"})),
        ("kCaseIgnorable", "Case_Ignorable", read_points(source(files[0]), {"Case_Ignorable"})),
    ]

    simple = read_simple_case(source("UnicodeData.txt"), 13)
    upper_runs = case_runs(read_simple_case(source("UnicodeData.txt"), 12))
    special = read_special_lower(source(files[2]))
    # A multi-character (or differing) unconditional mapping replaces the simple one.
    full_only = {cp: lower for cp, lower in special.items() if lower != [simple.get(cp, cp)]}
    runs = case_runs({cp: lower for cp, lower in simple.items() if cp not in full_only})

    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write(f"// Generated by src/text/gen_unicode_tables.py from Unicode {version}\n"
                  "// (Debian unicode-data). Do not edit; run the script again.\n")
        for name, meaning, points in properties:
            ranges = to_ranges(points)
            out.write(f"\n// {meaning}: {len(ranges)} ranges [first, last].\n"
                      f"constexpr CodeRange {name}[] = {{\n")
            write_rows(out, [f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in ranges])
            out.write("};\n")
        out.write(f"\n// Simple lower-case mappings: {len(runs)} runs "
                  "[first, last, delta, stride].\n"
                  "constexpr CaseRun kLowerRuns[] = {\n")
        write_rows(out, [f"{{0x{a:04X}, 0x{b:04X}, {d}, {s}}}," for a, b, d, s in runs])
        out.write("};\n")
        out.write(f"\n// Simple upper-case mappings: {len(upper_runs)} runs "
                  "[first, last, delta, stride].\n"
                  "constexpr CaseRun kUpperRuns[] = {\n")
        write_rows(out, [f"{{0x{a:04X}, 0x{b:04X}, {d}, {s}}}," for a, b, d, s in upper_runs])
        out.write("};\n"
                  f"\n// Unconditional full lower-case mappings that differ from the simple ones.\n"
                  "constexpr FullLower kFullLower[] = {\n")
        for cp in sorted(full_only):
            out.write(f"    {{0x{cp:04X}, {utf8_literal(full_only[cp])}}},\n")
        out.write("};\n")
    sizes = ", ".join(f"{name} {len(to_ranges(points))}" for name, _, points in properties)
    print(f"{args.output}: Unicode {version}; {sizes}; kLowerRuns {len(runs)}; "
          f"kUpperRuns {len(upper_runs)}; kFullLower {len(full_only)}")


if __name__ == "__main__":
    main()
