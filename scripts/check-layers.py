#!/usr/bin/env python3
"""Checks that every folder of src/ includes only from the folders below it.

core -> lang -> data -> ui -> controls -> subsystems -> app. Subsystem folders sit on one
level; among them the includes must not form a circle. core and data include no widget
header. Exits 1 and lists every offending include."""
import os
import re
import sys

LEVELS = {"core": 0, "lang": 1, "data": 2, "ui": 3, "controls": 4, "app": 6}
SUBSYSTEM_LEVEL = 5
WIDGET_HEADERS = re.compile(r"#include\s*<(QWidget|QComboBox|QLineEdit|QLabel|QDialog|QTableView|"
                            r"QPushButton|QApplication|QMessageBox|QtWidgets[^>]*)>")
INCLUDE = re.compile(r'#include\s*"([a-z]+)/[^"]+"')


def level(folder):
    return LEVELS.get(folder, SUBSYSTEM_LEVEL)


def find_cycle(edges):
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path + [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [node])
                if found:
                    return found
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main(src):
    problems = []
    subsystem_edges = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(path, src).split(os.sep)[0]
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target == folder:
                    continue
                if level(target) > level(folder):
                    problems.append(f"{path}: includes {target}/ from a lower layer")
                elif level(target) == level(folder) == SUBSYSTEM_LEVEL:
                    subsystem_edges.setdefault(folder, set()).add(target)
            if folder in ("core", "lang", "data") and WIDGET_HEADERS.search(text):
                problems.append(f"{path}: a widget header below the ui layer")
    cycle = find_cycle(subsystem_edges)
    if cycle:
        problems.append("subsystem folders include each other in a circle: " + " -> ".join(cycle))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else
                  os.path.join(os.path.dirname(__file__), "..", "src")))
