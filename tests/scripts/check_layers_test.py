#!/usr/bin/env python3
"""The layer check finds an include from above however it is spelled, and a Qt module a
layer may not use. Usage: check_layers_test.py BUILD_DIR (whose compile_commands.json names
the Qt include folders)."""
import importlib.util
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layers.py")
spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

BUILD_DIR = None


def qt_root_of_build():
    _, qt_root = check_layers.read_compile_commands(BUILD_DIR, "/nonexistent")
    return qt_root


class LayerCheckTest(unittest.TestCase):
    """A small tree of core/, data/ and ui/ compiled the way the build compiles them: each
    folder sees only itself and the folders below it, and only its own Qt modules."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.dir.name, "src")
        qt = qt_root_of_build()
        self.assertIsNotNone(qt, "no Qt include folder in compile_commands.json")
        modules = {"core": ["QtCore"], "data": ["QtCore", "QtSql"],
                   "ui": ["QtCore", "QtGui", "QtWidgets"]}
        below = {"core": ["core"], "data": ["core", "data"], "ui": ["core", "data", "ui"]}
        entries = []
        for folder in modules:
            os.makedirs(os.path.join(self.src, folder))
            root = os.path.join(self.dir.name, "layers", folder)
            os.makedirs(root)
            for visible in below[folder]:
                os.symlink(os.path.join(self.src, visible), os.path.join(root, visible))
            self.write(f"{folder}/{folder.title()}.h", "#pragma once\n")
            source = os.path.join(self.src, folder, f"{folder.title()}.cpp")
            self.write(f"{folder}/{folder.title()}.cpp", "#include <QString>\n")
            arguments = ["c++", f"-I{root}", "-isystem", qt]
            arguments += [f"-isystem{os.path.join(qt, m)}" for m in modules[folder]]
            entries.append({"directory": self.dir.name, "file": source,
                            "arguments": arguments + ["-c", source]})
        self.write("ui/WorkArea.h", "#pragma once\n")
        with open(os.path.join(self.dir.name, "compile_commands.json"), "w") as f:
            json.dump(entries, f)

    def tearDown(self):
        self.dir.cleanup()

    def write(self, relative, text):
        with open(os.path.join(self.src, relative), "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        output = io.StringIO()
        with redirect_stdout(output):
            code = check_layers.main(self.dir.name, self.src)
        return code, output.getvalue()

    def test_a_tree_that_keeps_its_layers_passes(self):
        self.write("ui/Screen.cpp", '#include "data/Data.h"\n#include "../core/Core.h"\n'
                                     "#include <QHeaderView>\n")
        self.write("data/Store.cpp", "#include <core/Core.h>\n#include <QSqlDatabase>\n")
        self.assertEqual(self.run_check(), (0, ""))

    def test_every_planted_violation_is_found(self):
        planted = [
            ("data/Planted.cpp", '#include "ui/WorkArea.h"\n', "ui/"),
            ("data/Planted.cpp", '#include "../ui/WorkArea.h"\n', "ui/"),
            ("data/Planted.h", "#include <ui/WorkArea.h>\n", "ui/"),
            ("core/Planted.cpp", '#include "data/Data.h"\n', "data/"),
            ("data/Planted.cpp", "#include <QWidget>\n", "QtWidgets"),
            ("data/Planted.cpp", "#include <QHeaderView>\n", "QtWidgets"),
            ("data/Planted.h", "#include <QMainWindow>\n", "QtWidgets"),
            ("core/Planted.cpp", "#include <QPainter>\n", "QtGui"),
            ("core/Planted.cpp", "#include <QtGui/QPainter>\n", "QtGui"),
            ("core/Planted.cpp", "#include <QSqlQuery>\n", "QtSql"),
        ]
        for relative, text, named in planted:
            with self.subTest(file=relative, include=text.strip()):
                self.write(relative, text)
                code, output = self.run_check()
                os.remove(os.path.join(self.src, relative))
                self.assertEqual(code, 1)
                self.assertIn(named, output)
                self.assertIn(relative.split("/")[1], output)


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    unittest.main()
