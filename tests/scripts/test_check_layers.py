"""The layer check on small trees: it names the file and line of an upward include, of two
folders that include each other and of a widget header in a folder of logic only, and passes a
tree that keeps to its layers."""

import pathlib
import subprocess
import sys

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers"


def check(tree, files):
    for name, text in files.items():
        path = tree / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return subprocess.run([sys.executable, str(SCRIPT), str(tree)], capture_output=True, text=True)


@pytest.mark.parametrize(
    "files, expected",
    [
        ({"link/a.cpp": '#include "common/x.h"\n', "ui/b.h": '#include "motion/y.h"\n'}, None),
        ({"link/a.cpp": '// x\n#include "device/app_log.h"\n'}, "link/a.cpp:2: link/ includes device/, a higher layer"),
        ({"io/a.h": '#include "motion/m.h"\n', "motion/m.cpp": '#include "io/a.h"\n'},
         "io/a.h:1: io/ and motion/ include each other (also motion/m.cpp:1)"),
        ({"common/s.h": '  #  include "app/startup.h"\n'}, "common/s.h:1: common/ includes app/, a higher layer"),
        # Qt Core is fine in logic; widgets belong to ui/ and above.
        ({"motion/j.h": "#include <QObject>\n#include <QString>\n", "ui/p.cpp": "#include <QPushButton>\n"}, None),
        ({"motion/j.h": "#include <QObject>\n#include <QPushButton>\n"},
         "motion/j.h:2: motion/ includes the Qt Widgets header <QPushButton>: logic reaches the screen through a "
         "view interface"),
        ({"motion/j.cpp": "#include <QtWidgets/QLabel>\n"},
         "motion/j.cpp:1: motion/ includes the Qt Widgets header <QtWidgets/QLabel>: logic reaches the screen "
         "through a view interface"),
        ({"io/a.cpp": "#include <QTableWidgetItem>\n"},
         "io/a.cpp:1: io/ includes the Qt Widgets header <QTableWidgetItem>: logic reaches the screen through a "
         "view interface"),
    ],
)
def test_layer_check(tmp_path, files, expected):
    result = check(tmp_path, files)
    if expected is None:
        assert result.returncode == 0, result.stdout
    else:
        assert result.returncode == 1
        assert expected in result.stdout.splitlines()
