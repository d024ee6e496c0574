#!/usr/bin/python
# -*- coding: utf-8 -*-
# K730-SIMULATOR-STAND-IN: reads the simulator's state file; a real controller keeps the maker's own.
"""Status script, simulator version: prints the controller's status record, one line of 33
comma-separated fields (position, posture, multi-turn, joints, alarm flags, servo and
emergency bits, system status and error code, I/O words, model and version texts, input and
output bytes), read from the state that the controller simulator publishes (k730sys).

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import sys

import k730sys


def _signed32(value):
    value &= 0xFFFFFFFF
    return value - 0x100000000 if value & 0x80000000 else value


def _text(value):
    # A comma inside a text field would shift every later field.
    return str(value).replace(",", " ").replace("\n", " ")


def status_record(state):
    fields = ["%.4f" % v for v in state["position"]]
    fields.append("%d" % state["posture"])
    fields.append("%d" % state["multiturn"])
    fields.extend("%.4f" % v for v in state["joints"])
    fields.extend("%d" % a for a in state["alarms"])
    fields.append("%d" % ((state["servo"] & 1) | ((state["estop"] & 1) << 1)))
    fields.append("%d" % (((state["system_status"] & 0xF) << 4) | ((state["error_code"] & 0xFF) << 8)))
    fields.append("%d" % state["arm_io"])
    fields.append(_text(state["model_name"]))
    fields.append(_text(state["serial"]))
    fields.append(_text(state["version"]))
    fields.append(_text(state["build"]))
    for key in ("in_rl", "in_rh", "in_x1", "in_x2", "out_rl"):
        fields.append("%d" % (state[key] & 0xFF))
    fields.append("%d" % state["digital_io"])
    fields.append(k730sys.TEACH_MARKER if k730sys.teach_mode_on() else "")
    fields.append("%d" % state["external_in"])
    fields.append("%d" % _signed32(state["external_out"]))
    return ",".join(fields)


def main():
    try:
        state = k730sys.read_state()
    except (IOError, OSError, ValueError) as e:
        sys.stderr.write("read_position: controller state unavailable: %s\n" % e)
        return 1
    line = state.get("raw_line")
    sys.stdout.write((line if line is not None else status_record(state)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
