#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the house's layout from the #include lines under src/.

- No folder under src/ depends on another that depends back on it, directly
  or around a circle.
- Nothing under src/core/ includes a header of Qt's Gui, Widgets, Network or
  WebEngine modules.

Prints every circle and every forbidden include and exits 1 when there is
one; with --graph it also prints which folder depends on which.

Usage: check_layout.py [repository] [--graph]
"""

import os
import re
import subprocess
import sys

FORBIDDEN_MODULES = ("QtGui", "QtWidgets", "QtNetwork", "QtWebEngineCore", "QtWebEngineWidgets")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def qt_include_dir():
    for command in (["pkg-config", "--variable=includedir", "Qt6Core"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            out = subprocess.run(command, capture_output=True, text=True, check=False).stdout.strip()
        except OSError:
            continue
        if out and os.path.isdir(out):
            return out
    return None


def forbidden_headers():
    names = set(FORBIDDEN_MODULES)
    top = qt_include_dir()
    if top:
        for module in FORBIDDEN_MODULES:
            folder = os.path.join(top, module)
            if os.path.isdir(folder):
                names.update(os.listdir(folder))
    return names


def source_files(src):
    found = {}
    for root, _, files in os.walk(src):
        for name in files:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                found[os.path.relpath(path, src)] = path
    return found


def folder_edges(files):
    """Folder -> {folder: [file including a header of it]}."""
    edges = {}
    for rel, path in files.items():
        folder = os.path.dirname(rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for kind, name in INCLUDE.findall(text):
            if kind != '"':
                continue
            target = name if name in files else os.path.normpath(os.path.join(folder, name))
            if target in files and os.path.dirname(target) != folder:
                edges.setdefault(folder, {}).setdefault(os.path.dirname(target), []).append(rel)
    return edges


def impure_core_includes(files, forbidden):
    found = []
    for rel, path in files.items():
        if not rel.startswith("core" + os.sep):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for kind, name in INCLUDE.findall(text):
            if kind != "<":
                continue
            first = name.split("/")[0]
            if first in forbidden or (first == name and name in forbidden):
                found.append("%s includes <%s>" % (rel, name))
    return found


def circles(edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return result


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    repository = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    src = os.path.join(repository, "src")
    if not os.path.isdir(os.path.join(src, "core")):
        print("there is no src/core folder for the QtCore-only library")
        return 1
    files = source_files(src)
    edges = folder_edges(files)
    if "--graph" in argv:
        for folder in sorted(edges):
            print("%s -> %s" % (folder, ", ".join(sorted(edges[folder]))))
    problems = impure_core_includes(files, forbidden_headers())
    for component in circles(edges):
        lines = ["folders in a circle: " + " <-> ".join(component)]
        for a in component:
            for b in component:
                if b in edges.get(a, {}):
                    lines.append("  %s -> %s (%s)" % (a, b, ", ".join(sorted(set(edges[a][b]))[:3])))
        problems.append("\n".join(lines))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("layout holds: %d folders, no circles, core uses QtCore only" % len({os.path.dirname(r) for r in files}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
