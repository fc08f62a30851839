#!/usr/bin/python3
"""Writes the workbook fixtures of the table reader's tests into this folder.

bom_openpyxl.xlsx is written by openpyxl (Debian python3-openpyxl); bom_libreoffice.xlsx is the
same workbook opened and saved again by LibreOffice Calc (Debian libreoffice-calc-nogui), which
stores shared strings, its own styles and the computed values of the formulas. Run it with the
Debian interpreter from this folder:  /usr/bin/python3 make_fixtures.py
"""

import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))


def write_openpyxl(path):
    book = openpyxl.Workbook()
    cover = book.active
    cover.title = "Deckblatt"
    cover["B2"] = "Stückliste Baugruppe 4711"

    bom = book.create_sheet("Stückliste")
    bom["A1"] = "Projekt 4711"
    bom.append([])
    bom.append(["Pos", "Benennung", "Menge", "Werkstoff", "Dicke [mm]", "Geprüft", "Datum"])
    bom.append([1, "  Winkel  ", 2, "S235", 3.0, True, datetime.date(2024, 1, 15)])
    bom.append([2, "Lasche", 12.0, "1.4301", 1.5, False, None])
    bom.append([3, "Blech", "=C4+C5", "S355", 0.1, None, None])
    bom.append([4, "Zuschnitt", 1e20, "AlMg3", "2,5", None, None])
    bom["D8"] = "Summe"
    bom["C8"] = "=SUM(C4:C7)"
    book.save(path)


def main():
    openpyxl_path = os.path.join(HERE, "bom_openpyxl.xlsx")
    write_openpyxl(openpyxl_path)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "bom_libreoffice.xlsx")
        shutil.copy(openpyxl_path, source)
        out = os.path.join(work, "out")
        subprocess.run(["libreoffice", "--headless", f"-env:UserInstallation=file://{work}/profile",
                        "--convert-to", "xlsx", "--outdir", out, source],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(out, "bom_libreoffice.xlsx"),
                    os.path.join(HERE, "bom_libreoffice.xlsx"))


if __name__ == "__main__":
    main()
