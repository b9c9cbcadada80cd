#!/usr/bin/env python3
"""Checks that every folder of src/ includes only from the folders below it and only the Qt
modules it may use.

Usage: check-layers.py BUILD_DIR [SRC_DIR]

core -> lang -> data -> ui -> controls -> subsystems -> app. Subsystem folders sit on one
level; among them the includes must not form a circle. Every #include is resolved the way
the compiler resolves it, with the include paths that BUILD_DIR/compile_commands.json gives
the folder's sources (a quoted include first beside the including file), so "../ui/X.h",
<ui/X.h> and "ui/X.h" all count as includes of ui/. A Qt header is found in the Qt include
folders and judged by its module: core and lang use QtCore only, data QtCore and QtSql, ui
and controls no more than QtCore, QtGui and QtWidgets. Exits 1 and lists every offending
include."""
import json
import os
import re
import sys

LEVELS = {"core": 0, "lang": 1, "data": 2, "ui": 3, "controls": 4, "app": 6}
SUBSYSTEM_LEVEL = 5
QT_MODULES = {
    "core": {"QtCore"},
    "lang": {"QtCore"},
    "data": {"QtCore", "QtSql"},
    "ui": {"QtCore", "QtGui", "QtWidgets"},
    "controls": {"QtCore", "QtGui", "QtWidgets"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
INCLUDE_FLAG = re.compile(r"^-(I|isystem|iquote)(.*)$")


def level(folder):
    return LEVELS.get(folder, SUBSYSTEM_LEVEL)


def include_dirs(arguments):
    dirs = []
    pending = None
    for arg in arguments:
        if pending:
            dirs.append(arg)
            pending = None
            continue
        match = INCLUDE_FLAG.match(arg)
        if match:
            if match.group(2):
                dirs.append(match.group(2))
            else:
                pending = match.group(1)
    return dirs


def command_arguments(entry):
    if "arguments" in entry:
        return entry["arguments"]
    return entry["command"].split()


def read_compile_commands(build_dir, src):
    """The include folders of each source folder, and the Qt include root."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    per_folder = {}
    qt_root = None
    for entry in entries:
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        dirs = [os.path.join(entry.get("directory", ""), d)
                for d in include_dirs(command_arguments(entry))]
        for d in dirs:
            if os.path.basename(os.path.normpath(d)) == "QtCore":
                qt_root = os.path.dirname(os.path.normpath(d))
        folder = source_folder(path, src)
        if folder:
            known = per_folder.setdefault(folder, [])
            known.extend(d for d in dirs if d not in known)
    return per_folder, qt_root


def source_folder(path, src):
    relative = os.path.relpath(path, src)
    if relative.startswith(".."):
        return None
    parts = relative.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def qt_module_dirs(qt_root):
    if not qt_root or not os.path.isdir(qt_root):
        return []
    return [os.path.join(qt_root, name) for name in sorted(os.listdir(qt_root))
            if name.startswith("Qt") and os.path.isdir(os.path.join(qt_root, name))]


def resolve(name, quoted, including_file, dirs):
    candidates = ([os.path.dirname(including_file)] if quoted else []) + dirs
    for d in candidates:
        path = os.path.join(d, name)
        if os.path.isfile(path):
            return os.path.realpath(path)
    return None


def qt_module_of(path, qt_root):
    if not qt_root:
        return None
    relative = os.path.relpath(path, os.path.realpath(qt_root))
    if relative.startswith(".."):
        return None
    first = relative.split(os.sep)[0]
    return first if first.startswith("Qt") else None


def check_file(path, folder, src, dirs, qt_root, qt_dirs, subsystem_edges):
    problems = []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for bracket, name in INCLUDE.findall(text):
        found = (resolve(name, bracket == '"', path, dirs) or resolve(name, False, path, qt_dirs)
                 or resolve(name, False, path, [src]))
        if not found:
            continue
        target = source_folder(found, src)
        if target and target != folder:
            if level(target) > level(folder):
                problems.append(f"{path}: includes {target}/ ({name}) from a lower layer")
            elif level(target) == level(folder) == SUBSYSTEM_LEVEL:
                subsystem_edges.setdefault(folder, set()).add(target)
        module = qt_module_of(found, qt_root)
        allowed = QT_MODULES.get(folder)
        if module and allowed is not None and module not in allowed:
            problems.append(f"{path}: <{name}> is {module}, which {folder}/ may not use")
    return problems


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


def main(build_dir, src):
    src = os.path.realpath(src)
    per_folder, qt_root = read_compile_commands(build_dir, src)
    qt_dirs = qt_module_dirs(qt_root)
    problems = []
    subsystem_edges = {}
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            folder = source_folder(path, src)
            if not folder:
                continue
            dirs = per_folder.get(folder, [])
            problems += check_file(path, folder, src, dirs, qt_root, qt_dirs, subsystem_edges)
    cycle = find_cycle(subsystem_edges)
    if cycle:
        problems.append("subsystem folders include each other in a circle: " + " -> ".join(cycle))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "src")))
