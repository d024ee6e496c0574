"""Runs robot programs and controller tools the way the controller does: a separate Python
process in the program's folder, with the controller tools on the module path."""
import os
import subprocess

import pytest

CONTROLLER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_python(folder, args):
    env = dict(os.environ, PYTHONPATH=CONTROLLER, PYTHONDONTWRITEBYTECODE="1")
    return subprocess.run(["/usr/bin/python3"] + args, cwd=str(folder), env=env, capture_output=True,
                          text=True, timeout=30)


@pytest.fixture
def program(tmp_path):
    """program(name, source) writes NAME.py and returns a function that runs it."""
    def write(name, source):
        (tmp_path / (name + ".py")).write_text(source)
        return lambda: run_python(tmp_path, [name + ".py"])
    return write
