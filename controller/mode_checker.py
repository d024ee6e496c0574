#!/usr/bin/python
# -*- coding: utf-8 -*-
"""Mode checker: started at controller start-up by /etc/init.d/S99-mode_checker, it follows the
controller's key switch for as long as the controller runs. Twice a second it runs the maker's
status script (the one the pendant polls), reads the key switch (I_CPU_MODE21, bits 5-6 of
record field 25: 0 auto, 3 teach) and whether the teach mode marker /tmp/kova_teach exists, and
writes a time-stamped line at start and at every change: "key switch teach, teach marker off".
A status script that fails or prints a bad record is reported once, with its reason, and
followed again when it recovers. SIGTERM ends it. `--once` prints the current state and ends.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import os
import signal
import subprocess
import sys
import threading
import time

STATUS_SCRIPT = "/opt/k730/tools/read_position.py"
TEACH_MARKER = "/tmp/kova_teach"
PERIOD = 0.5                  # seconds between looks at the key switch
SCRIPT_TIMEOUT = 5.0          # a status script that takes longer is killed and counts as failed
KEY_FIELD = 25                # IN_RH: bits 5-6 are I_CPU_MODE21
MODES = {0: "auto", 3: "teach"}


class StatusUnavailable(Exception):
    pass


def key_mode(record_line):
    """The key switch mode (0 auto, 3 teach, 1 and 2 as they come) of one status record."""
    fields = record_line.strip().split(",")
    if len(fields) <= KEY_FIELD:
        raise StatusUnavailable("status record has %d fields, the key switch is field %d" %
                                (len(fields), KEY_FIELD))
    try:
        in_rh = int(fields[KEY_FIELD])
    except ValueError:
        raise StatusUnavailable("status record field %d is not a number: %r" % (KEY_FIELD, fields[KEY_FIELD]))
    return (in_rh >> 5) & 3


def run_status_script(script, timeout=SCRIPT_TIMEOUT):
    """The first line the status script prints; StatusUnavailable with its reason otherwise."""
    try:
        with open(os.devnull, "rb") as nothing:
            proc = subprocess.Popen([sys.executable, script], stdin=nothing, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
    except (IOError, OSError) as e:
        raise StatusUnavailable("cannot run %s: %s" % (script, e))
    timer = threading.Timer(timeout, proc.kill)
    timer.start()
    try:
        out, err = proc.communicate()
    finally:
        timer.cancel()
    if proc.returncode != 0:
        reason = err.decode("utf-8", "replace").strip() or "exit status %d" % proc.returncode
        if proc.returncode < 0:
            reason = "no record within %g s" % timeout
        raise StatusUnavailable("%s failed: %s" % (script, reason))
    lines = out.decode("utf-8", "replace").splitlines()
    if not lines:
        raise StatusUnavailable("%s printed nothing" % script)
    return lines[0]


def describe(mode, marker_on):
    return "key switch %s, teach marker %s" % (MODES.get(mode, "mode %d" % mode), "on" if marker_on else "off")


def current_state(root=""):
    """The line that describes the controller's key switch and teach marker now."""
    mode = key_mode(run_status_script(root + STATUS_SCRIPT))
    return describe(mode, os.path.exists(root + TEACH_MARKER))


def follow(read, report, stopped, sleep, period=PERIOD):
    """Reports read()'s line (or the reason it failed) at the start and at every change, until
    stopped() says so."""
    last = None
    while not stopped():
        try:
            line = read()
        except StatusUnavailable as e:
            line = "status unavailable: %s" % e
        if line != last:
            report(line)
            last = line
        sleep(period)


def _stamped(line):
    sys.stdout.write("%s mode_checker: %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), line))
    sys.stdout.flush()


def main(argv):
    once = "--once" in argv
    root = ""
    period = PERIOD
    args = [a for a in argv[1:] if a != "--once"]
    try:
        while args:
            option, value = args[0], args[1]
            if option == "--root":      # the controller's "/" lies here (tests)
                root = value.rstrip("/")
            elif option == "--period":
                period = float(value)
            else:
                raise ValueError(option)
            args = args[2:]
    except (IndexError, ValueError):
        sys.stderr.write("usage: mode_checker.py [--once] [--period SECONDS] [--root DIR]\n")
        return 2
    if once:
        try:
            sys.stdout.write(current_state(root) + "\n")
            return 0
        except StatusUnavailable as e:
            sys.stderr.write("mode_checker: status unavailable: %s\n" % e)
            return 1

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda signum, frame: stop.set())
    signal.signal(signal.SIGINT, lambda signum, frame: stop.set())
    _stamped("following the key switch")
    try:
        follow(lambda: current_state(root), _stamped, stop.is_set, stop.wait, period)
    except Exception as e:  # reported, never a bare traceback in the controller's log
        _stamped("ended: %s" % e)
        return 1
    _stamped("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
