#!/usr/bin/python3
"""The perforated plate against a peer: `kavrin compare` of two plates timed in one run with
python3-ezdxf only reading the same two files (install python3-ezdxf for the benchmark; it is no
dependency of the product).

    bench/peer_compare.py [build/bin/kavrin] [--holes 50,150,212] [--unclosed 150] [--rounds 3]

Each plate is an n x n grid of round holes (radius 3, pitch 10) in a square outline, written as
release R2010 by ezdxf; side B has one hole moved by 0.5. Further cases: the same grid with the
outline open (three lines) or left out, side B with every radius 0.01 larger, for each size of
--unclosed (75,150 shows how they scale). Prints the best of the rounds for both programs, their
ratio and kavrin's peak resident size.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import ezdxf


def plate(path, n, outline, moved, grow):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    doc.layers.add("CUT")
    side = 10.0 * n
    cut = {"layer": "CUT"}
    if outline == "closed":
        msp.add_lwpolyline([(0, 0), (side, 0), (side, side), (0, side)], close=True, dxfattribs=cut)
    elif outline == "open":
        for a, b in [((0, 0), (side, 0)), ((side, 0), (side, side)), ((side, side), (0, side))]:
            msp.add_line(a, b, dxfattribs=cut)
    for i in range(n):
        for j in range(n):
            x = 5 + 10 * i + (0.5 if moved and i == n // 2 and j == n // 3 else 0)
            msp.add_circle((x, 5 + 10 * j), 3 + grow, dxfattribs=cut)
    doc.saveas(path)


def kavrin_run(program, a, b, out):
    """Wall time and peak resident size (MB) of one compare."""
    start = time.perf_counter()
    child = subprocess.Popen([program, "compare", a, b, "--out", out, "--force"],
                             stdout=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss / 1024


def ezdxf_read(paths):
    start = time.perf_counter()
    for path in paths:
        ezdxf.readfile(path)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/bin/kavrin")
    parser.add_argument("--holes", default="50,150,212")
    parser.add_argument("--unclosed", default="150")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    cases = [(int(n), "closed", True, 0.0) for n in args.holes.split(",")]
    for n in map(int, args.unclosed.split(",")):
        cases += [(n, "open", False, 0.01), (n, "none", False, 0.01), (n, "none", True, 0.0)]
    with tempfile.TemporaryDirectory() as scratch:
        print("holes outline  B            kavrin s  ezdxf s  ratio  kavrin peak MB")
        for n, outline, moved, grow in cases:
            folder = os.path.join(scratch, f"{n}-{outline}-{moved}")
            a, b = os.path.join(folder, "a"), os.path.join(folder, "b")
            os.makedirs(a)
            os.makedirs(b)
            plate(os.path.join(a, "plate.dxf"), n, outline, False, 0.0)
            plate(os.path.join(b, "plate.dxf"), n, outline, moved, grow)
            files = [os.path.join(a, "plate.dxf"), os.path.join(b, "plate.dxf")]
            ours, theirs, peak = [], [], 0.0
            for _ in range(args.rounds):
                seconds, size = kavrin_run(args.program, a, b, os.path.join(folder, "result.json"))
                ours.append(seconds)
                peak = max(peak, size)
                theirs.append(ezdxf_read(files))
            change = "hole moved" if moved else f"radii +{grow}"
            print(f"{n * n:6d} {outline:7s} {change:12s} {min(ours):8.3f} {min(theirs):8.3f} "
                  f"{min(theirs) / min(ours):6.1f} {peak:8.0f}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
