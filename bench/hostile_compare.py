#!/usr/bin/python3
"""Drawings that reach the reader's entity limit from a few kilobytes, compared pair by pair with
`kavrin compare`; prints the time, kavrin's peak resident size and the size of the result.
Needs python3-ezdxf (for the benchmark only) to write the files.

    bench/hostile_compare.py [build/bin/kavrin] [--limit SECONDS] [--cases array,nest,slots]
                             [--max-mb MIB] [--keep FOLDER]

- array: a block of one circle inserted as a 30,000 x 30,000 array; radius 1 on side A, 1.01 on B.
- nest: twelve levels of blocks, each inserting the next nine times, a small square at the bottom
  (side 1 on A, 1.01 on B).
- slots: a block of a slot (line and arc) inserted as a row of 2,000, the row inserted 2,000
  times, inside a plate outline (slot radius 1 on A, 1.01 on B).
- arrayN (for example array300): the array case with N x N copies, to see how it scales;
  nestN (for example nest4) the nest with N levels, slotsN the slots with N x N.
- delivery: twelve files a side, four of each kind above (array-1.dxf ... slots-4.dxf), the
  k-th with its radius or side 1 + 0.1 (k - 1) on A and 1.01 times that on B, compared in one run
  (deliveryN: the same with arrayN, nest4 and slotsN).
A run that passes the time limit, or whose resident size passes --max-mb, is stopped and
reported as such. With --keep, each result is kept as FOLDER/<case>.json (to compare the results
of two builds) instead of being removed.
"""
import argparse
import os
import shutil
import signal
import subprocess
import tempfile
import time

import ezdxf


def array(path, radius, side):
    doc = ezdxf.new("R2010")
    doc.layers.add("CUT")
    doc.blocks.new("HOLE").add_circle((0, 0), radius, dxfattribs={"layer": "CUT"})
    ref = doc.modelspace().add_blockref("HOLE", (0, 0), dxfattribs={"layer": "CUT"})
    ref.grid(size=(side, side), spacing=(3, 3))
    doc.saveas(path)


def nest(path, side, levels=12):
    doc = ezdxf.new("R2010")
    doc.layers.add("CUT")
    doc.blocks.new("L0").add_lwpolyline([(0, 0), (side, 0), (side, side), (0, side)], close=True,
                                       dxfattribs={"layer": "CUT"})
    for level in range(1, levels + 1):
        block = doc.blocks.new(f"L{level}")
        for i in range(3):
            for j in range(3):
                block.add_blockref(f"L{level - 1}", (i * 3 ** level, j * 3 ** level))
    doc.modelspace().add_blockref(f"L{levels}", (0, 0), dxfattribs={"layer": "CUT"})
    doc.saveas(path)


def slots(path, radius, side=2000):
    doc = ezdxf.new("R2010")
    doc.layers.add("CUT")
    slot = doc.blocks.new("SLOT")
    slot.add_line((0, 0), (2, 0), dxfattribs={"layer": "CUT"})
    slot.add_arc((2, radius), radius, -90, 90, dxfattribs={"layer": "CUT"})
    doc.blocks.new("ROW").add_blockref("SLOT", (0, 0)).grid(size=(1, side), spacing=(5, 5))
    msp = doc.modelspace()
    far = 5 * side + 10
    msp.add_lwpolyline([(-10, -10), (far, -10), (far, far), (-10, far)], close=True,
                       dxfattribs={"layer": "CUT"})
    msp.add_blockref("ROW", (0, 0)).grid(size=(side, 1), spacing=(5, 5))
    doc.saveas(path)


def write(case, path, side_b, base=1.0):
    grown = base * (1.01 if side_b else 1.0)
    if case == "array":
        array(path, grown, 30000)
    elif case.startswith("array"):
        array(path, grown, int(case[5:]))
    elif case == "nest":
        nest(path, grown)
    elif case.startswith("nest"):
        nest(path, grown, int(case[4:]))
    elif case == "slots":
        slots(path, grown)
    elif case.startswith("slots"):
        slots(path, grown, int(case[5:]))
    else:
        raise SystemExit(f"unknown case {case}")


def write_side(case, folder, side_b):
    if not case.startswith("delivery"):
        write(case, os.path.join(folder, f"{case}.dxf"), side_b)
        return
    scale = case[len("delivery"):]
    kinds = [f"array{scale}", "nest4", f"slots{scale}"] if scale else ["array", "nest", "slots"]
    for kind in kinds:
        for k in range(1, 5):
            name = f"{kind.rstrip('0123456789')}-{k}.dxf"
            write(kind, os.path.join(folder, name), side_b, 1 + 0.1 * (k - 1))


def resident_mb(pid):
    """The resident size of a running process in MiB (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default="build/bin/kavrin")
    parser.add_argument("--limit", type=float, default=300)
    parser.add_argument("--cases", default="array,nest,slots")
    parser.add_argument("--max-mb", type=float, default=0,
                        help="stop a run whose resident size passes this many MiB (0: no limit)")
    parser.add_argument("--keep", default="",
                        help="keep each result as FOLDER/<case>.json instead of removing it")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        print("case       seconds  peak MB  result MB")
        for case in args.cases.split(","):
            a, b = os.path.join(scratch, case, "a"), os.path.join(scratch, case, "b")
            os.makedirs(a)
            os.makedirs(b)
            write_side(case, a, False)
            write_side(case, b, True)
            out = os.path.join(scratch, case, "result.json")
            start = time.perf_counter()
            child = subprocess.Popen([args.program, "compare", a, b, "--out", out, "--force"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            stopped = ""
            while True:
                pid, _, usage = os.wait4(child.pid, os.WNOHANG)
                if pid != 0:
                    break
                if not stopped and time.perf_counter() - start > args.limit:
                    stopped = "time"
                elif not stopped and args.max_mb and resident_mb(child.pid) > args.max_mb:
                    stopped = "memory"
                if stopped:
                    child.send_signal(signal.SIGKILL)
                time.sleep(0.05)
            seconds = time.perf_counter() - start
            result = os.path.getsize(out) / 2**20 if os.path.exists(out) and not stopped else 0
            note = f" (stopped at the {stopped} limit)" if stopped else ""
            print(f"{case:10s} {seconds:8.2f} {usage.ru_maxrss / 1024:8.0f} {result:10.1f}{note}",
                  flush=True)
            if os.path.exists(out):
                if args.keep and not stopped:
                    shutil.move(out, os.path.join(args.keep, f"{case}.json"))
                else:
                    os.remove(out)


if __name__ == "__main__":
    main()
