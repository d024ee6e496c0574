#!/usr/bin/python
# -*- coding: utf-8 -*-
"""Mode checker, simulator version: reports the key switch mode and whether the teach mode
marker is set. On a real controller it runs from start-up (S99-mode_checker) and follows the
key switch; the simulator keeps the key switch itself, so this version reports once.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import sys

import k730sys

MODES = {0: "auto", 3: "teach"}


def main():
    try:
        state = k730sys.read_state()
    except (IOError, OSError, ValueError) as e:
        sys.stderr.write("mode_checker: controller state unavailable: %s\n" % e)
        return 1
    mode = state.get("key_mode", 0)
    sys.stdout.write("mode=%s marker=%s\n" % (MODES.get(mode, str(mode)), "on" if k730sys.teach_mode_on() else "off"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
