#!/usr/bin/env python3
"""Checks that a fresh Debian machine could make this build.

Every CMake package the configured build found, every library it links and
every shared library its programs load must come from a Debian package that
scripts/deps.sh installs, from a dependency of one, or from a package every
Debian machine has (Priority required or important, or Essential). Otherwise
the README's commands work here only because someone installed that package
by hand.

    scripts/check-deps.py [BUILD]      # default: build/

Prints the packages that are missing and exits 1 when there are some.
"""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else "build"
cache = os.path.join(build, "CMakeCache.txt")
if not os.path.isfile(cache):
    sys.exit(f"check-deps: no {cache}; configure the build first")


def run(args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def used_files():
    """The files under /usr the build uses: the CMake packages it found, the
    libraries it links and the shared libraries its programs load.

    Libraries that CMake's find modules found on the side but nothing links
    (FindX11's extensions, FindOpenGL's GLU) are left out: a fresh machine
    simply does not find them, and the build does not need them."""
    files = set()
    for line in open(cache, errors="replace"):
        m = re.match(r"^\w+_DIR:(?:PATH|FILEPATH|STRING|INTERNAL)=(/usr/\S+)$", line.strip())
        if not m or not os.path.isdir(m.group(1)):
            continue
        # A package's config folder (Qt6Charts_DIR): its config file belongs to the package.
        path = m.group(1)
        name = os.path.basename(path.rstrip("/"))
        for f in (name + "Config.cmake", name.lower() + "-config.cmake"):
            if os.path.isfile(os.path.join(path, f)):
                files.add(os.path.join(path, f))
                break
    for folder, _, names in os.walk(build):
        for name in names:
            path = os.path.join(folder, name)
            if name == "build.ninja" or name == "link.txt":
                text = open(path, errors="replace").read()
                files |= {p for p in re.findall(r"(/usr/\S+\.(?:so(?:\.[0-9.]+)?|a))\b", text) if os.path.isfile(p)}
                continue
            if not os.access(path, os.X_OK) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) != b"\x7fELF":
                    continue
            for m in re.finditer(r"=> (/\S+)", run(["ldd", path])):
                files.add(os.path.realpath(m.group(1)))
    return files


def owners(files):
    """File → the packages that own it (dpkg -S), for the files a package owns."""
    result = {}
    if not files:
        return result
    for line in run(["dpkg", "-S"] + sorted(files)).splitlines():
        packages, sep, path = line.partition(": ")
        if sep and path in files:
            result[path] = [p.strip().split(":")[0] for p in packages.split(",")]
    return result


def installed():
    """Installed package → (dependency alternatives, priority, essential); virtual name → providers."""
    fmt = "${Package}\t${Priority}\t${Essential}\t${Pre-Depends}, ${Depends}\t${Provides}\n"
    packages, provides = {}, {}
    for line in run(["dpkg-query", "-W", "-f=" + fmt]).splitlines():
        name, priority, essential, depends, provided = (line.split("\t") + [""] * 5)[:5]
        alternatives = []
        for clause in depends.split(","):
            names = [re.sub(r"[\s(:].*", "", a.strip()) for a in clause.split("|")]
            if any(names):
                alternatives.append([n for n in names if n])
        packages[name] = (alternatives, priority, essential == "yes")
        for p in provided.split(","):
            p = re.sub(r"[\s(:].*", "", p.strip())
            if p:
                provides.setdefault(p, set()).add(name)
    return packages, provides


def closure(start, packages, provides):
    """The named packages and everything installed they depend on."""
    seen, todo = set(), list(start)
    while todo:
        name = todo.pop()
        for real in ({name} if name in packages else provides.get(name, set())):
            if real in seen:
                continue
            seen.add(real)
            for alternatives in packages[real][0]:
                todo.extend(alternatives)
    return seen


named = run([os.path.join(root, "scripts", "deps.sh"), "--list"]).split()
if not named:
    sys.exit("check-deps: scripts/deps.sh --list printed no packages")
packages, provides = installed()
allowed = closure(named, packages, provides)
allowed |= {p for p, (_, priority, essential) in packages.items() if essential or priority in ("required", "important")}

missing = {}
for path, pkgs in owners(used_files()).items():
    if not any(p in allowed for p in pkgs):
        missing.setdefault(pkgs[0], path)
if missing:
    print("check-deps: this build used packages that scripts/deps.sh does not install,", file=sys.stderr)
    print("so the build would fail on a fresh Debian machine:", file=sys.stderr)
    for package, path in sorted(missing.items()):
        print(f"  {package}  (for {path})", file=sys.stderr)
    print("Add them to the packages in scripts/deps.sh.", file=sys.stderr)
    sys.exit(1)
