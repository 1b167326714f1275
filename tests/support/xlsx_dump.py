#!/usr/bin/env python3
"""Prints the first sheet of an .xlsx file as JSON, read with nothing but the
standard library, so tests check written workbooks independently of the
program's own reader: sheet names, each cell's type ("n" number, "s" text,
"b" boolean), value, horizontal alignment and number format ("" for General,
the code of a built-in number format or an own format, "builtin:N" for
another built-in one), merged ranges, column widths."""
import json
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
BUILTIN = {1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%", 10: "0.00%", 11: "0.00E+00", 49: "@"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def text_of(node):
    return "".join(t.text or "" for t in node.iter("{%s}t" % NS["m"]))


def main(path):
    z = zipfile.ZipFile(path)
    book = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = [s.get("name") for s in book.find("m:sheets", NS)]
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    first = book.find("m:sheets", NS)[0]
    sheet_path = "xl/" + targets[first.get(REL)].lstrip("/").replace("xl/", "", 1)

    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        shared = [text_of(si) for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS)]
    aligns = []
    formats = []
    styles = ET.fromstring(z.read("xl/styles.xml"))
    codes = {}
    numfmts = styles.find("m:numFmts", NS)
    if numfmts is not None:
        codes = {int(f.get("numFmtId")): f.get("formatCode") for f in numfmts}
    for xf in styles.find("m:cellXfs", NS):
        a = xf.find("m:alignment", NS)
        aligns.append(a.get("horizontal", "") if a is not None else "")
        fid = int(xf.get("numFmtId", "0"))
        formats.append(codes.get(fid, "" if fid == 0 else BUILTIN.get(fid, "builtin:%d" % fid)))

    sheet = ET.fromstring(z.read(sheet_path))
    cells = {}
    for c in sheet.iter("{%s}c" % NS["m"]):
        t = c.get("t", "n")
        v = c.find("m:v", NS)
        if t == "s":
            kind, value = "s", shared[int(v.text)]
        elif t == "inlineStr":
            kind, value = "s", text_of(c.find("m:is", NS))
        elif t == "str":
            kind, value = "s", v.text or ""
        elif t == "b":
            kind, value = "b", v.text
        else:
            if v is None:
                kind, value = "blank", ""
            else:
                kind, value = "n", v.text
        style = int(c.get("s", "0"))
        cells[c.get("r")] = {"type": kind, "value": value, "align": aligns[style], "format": formats[style]}
    merges = [m.get("ref") for m in sheet.iter("{%s}mergeCell" % NS["m"])]
    widths = {}
    for col in sheet.iter("{%s}col" % NS["m"]):
        for i in range(int(col.get("min")), int(col.get("max")) + 1):
            widths[str(i)] = float(col.get("width"))
    json.dump({"sheets": sheets, "cells": cells, "merges": merges, "widths": widths}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
