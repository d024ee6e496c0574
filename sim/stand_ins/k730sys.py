# -*- coding: utf-8 -*-
# K730-SIMULATOR-STAND-IN: reads the simulator's state file; a real controller keeps the maker's own.
"""Controller system library, simulator version: the controller state that the status script
and the mode checker read. A real controller maps its shared memory here; the controller
simulator publishes the same values as a JSON file in its sandbox, and this module reads it.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import json
import os

STATE_FILE = "/var/run/k730/state.json"
TEACH_MARKER = "/tmp/kova_teach"


def controller_path(path):
    """Where a controller path lies: under the simulator's sandbox root when one is given."""
    root = os.environ.get("K730_ROOT", "")
    if root:
        return os.path.join(root, path.lstrip("/"))
    return path


def read_state():
    """The controller state as the simulator last published it (a dict)."""
    with open(controller_path(STATE_FILE)) as f:
        return json.load(f)


def teach_mode_on():
    return os.path.exists(controller_path(TEACH_MARKER))
