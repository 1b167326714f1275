#!/usr/bin/env python3
"""Checks that the libraries keep to their layers: a logic library neither
links Qt Widgets nor reaches it through what it links; only the *_ui
libraries, qm_widgets, qm_app, the chart drawing and the test support may.
quillmark-cli's own library links no window library: Widgets reaches it only
through the chart drawing. Usage: check-layers.py <build dir>"""
import os
import re
import subprocess
import sys
import tempfile

WINDOWED = re.compile(r"^qm_(.*_ui|widgets|app|report_charts|testsupport)$")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "deps.dot")
        subprocess.run(["cmake", "--graphviz=" + dot, "."], cwd=build, check=True, stdout=subprocess.DEVNULL)
        text = open(dot, encoding="utf-8").read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    links = {}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        links.setdefault(names[a], set()).add(names[b])

    def reach(name, seen):
        for other in links.get(name, ()):
            if other not in seen:
                seen.add(other)
                reach(other, seen)
        return seen

    faults = []
    for lib in sorted(n for n in names.values() if n.startswith("qm_")):
        if WINDOWED.match(lib):
            continue
        if lib == "qm_cli":
            wrong = [d for d in links.get(lib, ()) if d == "Qt6::Widgets" or WINDOWED.match(d) and d != "qm_report_charts"]
            if wrong:
                faults.append(f"{lib} links window libraries: {', '.join(sorted(wrong))}")
        elif "Qt6::Widgets" in reach(lib, set()):
            faults.append(f"{lib} is a logic library but reaches Qt6::Widgets")
    for fault in faults:
        print("check-layers:", fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
