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
        ({"link/a.cpp": '#include "common/x.h"\n', "ui/widgets/b.h": '#include "motion/y.h"\n'}, None),
        ({"link/a.cpp": '// x\n#include "device/app_log.h"\n'}, "link/a.cpp:2: link/ includes device/, a higher layer"),
        ({"io/a.h": '#include "motion/m.h"\n', "motion/m.cpp": '#include "io/a.h"\n'},
         "io/a.h:1: io/ and motion/ include each other (also motion/m.cpp:1)"),
        ({"common/s.h": '  #  include "app/startup.h"\n'}, "common/s.h:1: common/ includes app/, a higher layer"),
        # Qt Core is fine in logic; widgets belong to ui/ and above.
        ({"motion/j.h": "#include <QObject>\n#include <QString>\n", "ui/io/p.cpp": "#include <QPushButton>\n"}, None),
        ({"motion/j.h": "#include <QObject>\n#include <QPushButton>\n"},
         "motion/j.h:2: motion/ includes the Qt Widgets header <QPushButton>: logic reaches the screen through a "
         "view interface"),
        ({"motion/j.cpp": "#include <QtWidgets/QLabel>\n"},
         "motion/j.cpp:1: motion/ includes the Qt Widgets header <QtWidgets/QLabel>: logic reaches the screen "
         "through a view interface"),
        ({"io/a.cpp": "#include <QTableWidgetItem>\n"},
         "io/a.cpp:1: io/ includes the Qt Widgets header <QTableWidgetItem>: logic reaches the screen through a "
         "view interface"),
        # The operator interface's folders: the window composes the pages, the pages use the
        # shared pieces, and no source sits directly in ui/.
        ({"ui/mainwindow/w.cpp": '#include "ui/teaching/t.h"\n#include "ui/widgets/k.h"\n',
          "ui/teaching/t.cpp": '#include "ui/shell/f.h"\n'}, None),
        ({"ui/teaching/t.cpp": '#include "ui/mainwindow/mainwindow.h"\n'},
         "ui/teaching/t.cpp:1: ui/teaching/ includes ui/mainwindow/, a higher layer"),
        ({"ui/widgets/k.cpp": '#include "ui/shell/style.h"\n'},
         "ui/widgets/k.cpp:1: ui/widgets/ includes ui/shell/, a higher layer"),
        ({"ui/jog/j.cpp": '#include "ui/io/i.h"\n', "ui/io/i.cpp": '#include "ui/jog/j.h"\n'},
         "ui/io/i.cpp:1: ui/io/ and ui/jog/ include each other (also ui/jog/j.cpp:1)"),
        ({"ui/stray.cpp": "\n"}, "ui/stray.cpp: a source directly in ui/: it belongs in the folder of its screen"),
    ],
)
def test_layer_check(tmp_path, files, expected):
    result = check(tmp_path, files)
    if expected is None:
        assert result.returncode == 0, result.stdout
    else:
        assert result.returncode == 1
        assert expected in result.stdout.splitlines()
