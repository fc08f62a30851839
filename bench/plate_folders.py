#!/usr/bin/python3
"""Writes the key-less plate deliveries of bench/run_bench as two folders, for timing
`kavrin compare` on them from the command line (the program reads drawings on threads there):

    bench/plate_folders.py OUT [--plates 4999] [--renamed]
    /usr/bin/time -v build/bin/kavrin compare OUT/a OUT/b --out OUT/result.json --force

Part i is a plate of (100 + i % 97) x (40 + i % 31) mm with four holes; every tenth part of side
B has one hole moved by 2 mm; with --renamed side B's files are named b-i.dxf instead of
part-i.dxf. No parts list, so the drawings are paired by likeness alone.
"""
import argparse
import os


def number(v):
    return repr(float(v)).removesuffix(".0")


def part(i, moved):
    w, h = 100 + i % 97, 40 + i % 31
    entities = []
    corners = [(0, 0), (w, 0), (w, h), (0, h)]
    for k in range(4):
        (x0, y0), (x1, y1) = corners[k], corners[(k + 1) % 4]
        entities.append(f"0\nLINE\n8\nCUT\n10\n{number(x0)}\n20\n{number(y0)}\n"
                        f"11\n{number(x1)}\n21\n{number(y1)}\n")
    for x, y, d in [(10, 10, 5), (w - 10, 10, 5), (w - 10, h - 10, 5),
                    (12 if moved else 10, h - 10, 8)]:
        entities.append(f"0\nCIRCLE\n8\nCUT\n10\n{number(x)}\n20\n{number(y)}\n40\n{number(d / 2)}\n")
    return ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nCUT\n70\n0\n62\n7\n"
            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + "".join(entities) +
            "0\nENDSEC\n0\nEOF\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--plates", type=int, default=4999)
    parser.add_argument("--renamed", action="store_true")
    args = parser.parse_args()
    for side in ("a", "b"):
        os.makedirs(os.path.join(args.out, side), exist_ok=True)
    for i in range(args.plates):
        with open(os.path.join(args.out, "a", f"part-{i}.dxf"), "w") as f:
            f.write(part(i, False))
        name = f"b-{i}.dxf" if args.renamed else f"part-{i}.dxf"
        with open(os.path.join(args.out, "b", name), "w") as f:
            f.write(part(i, i % 10 == 0))


if __name__ == "__main__":
    main()
