"""The package script refuses, before building anything, to make a package without the
controller maker's files or with a simulator stand-in in their place, and says why."""

import pathlib
import subprocess

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "package"
MAKER_FILES = ("read_position.py", "k730sys.py", "libk730shm.so")


def run_package(*args):
    return subprocess.run(["sh", str(SCRIPT), *args], capture_output=True, text=True, timeout=60)


def maker_folder(tmp_path, stand_in=None, missing=None):
    for name in MAKER_FILES:
        if name != missing:
            text = "# K730-SIMULATOR-STAND-IN\n" if name == stand_in else "# the maker's own\n"
            (tmp_path / name).write_text(text)
    return str(tmp_path)


@pytest.mark.parametrize("make_args, message", [
    (lambda tmp: [], "--controller-files DIR is required"),
    (lambda tmp: ["--controller-files", str(tmp / "nowhere")], "--controller-files: no such folder"),
    (lambda tmp: ["--controller-files", maker_folder(tmp, missing="k730sys.py")], "k730sys.py is missing"),
    (lambda tmp: ["--controller-files", maker_folder(tmp, stand_in="libk730shm.so")],
     "libk730shm.so is the simulator's stand-in"),
    (lambda tmp: ["--controller-files"], "usage:"),
])
def test_refused_before_anything_is_built(tmp_path, make_args, message):
    result = run_package(*make_args(tmp_path))
    assert result.returncode == 2
    assert message in result.stderr
