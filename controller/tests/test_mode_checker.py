"""The mode checker follows the key switch from start-up: it reads the status script's record
as the pendant does and logs the key switch and the teach marker at start and at every change,
rides over a failing status script, and ends on SIGTERM. Here the controller is the simulator's
own state on a sandbox tree, published as the simulator publishes it for the status script."""
import os
import subprocess
import sys
import time

import pytest

from conftest import CONTROLLER

REPO = os.path.dirname(CONTROLLER)
sys.path.insert(0, REPO)
sys.path.insert(0, CONTROLLER)
from sim.controller import Controller  # noqa: E402
from sim.sandbox import Sandbox, SITE_PACKAGES, STATE_FILE, TEACH_MARKER, TOOLS  # noqa: E402

import mode_checker  # noqa: E402

LINE_TIMEOUT = 20.0


@pytest.mark.parametrize("in_rh, mode", [(0, 0), (3 << 5, 3), (3 << 5 | 0x1F, 3), (1 << 5 | 1, 1), (0x9F, 0)])
def test_key_switch_is_bits_5_and_6_of_field_25(in_rh, mode):
    record = ",".join(["0"] * 25 + [str(in_rh)] + ["0"] * 7)
    assert mode_checker.key_mode(record) == mode


@pytest.mark.parametrize("record, reason", [
    ("", "has 1 fields"),
    (",".join(["0"] * 25), "has 25 fields"),
    (",".join(["0"] * 25 + ["x"] + ["0"] * 7), "field 25 is not a number"),
])
def test_a_bad_record_says_why(record, reason):
    with pytest.raises(mode_checker.StatusUnavailable) as e:
        mode_checker.key_mode(record)
    assert reason in str(e.value)


class Controller_:
    """The simulator's controller state on a sandbox tree, republished after every change."""

    def __init__(self, root):
        self.sandbox = Sandbox(str(root))
        self.sandbox.prepare()
        self.controller = Controller()
        self.root = str(root)
        self.publish()

    def publish(self):
        self.sandbox.write_state(self.controller.snapshot())

    def set_key(self, mode):
        self.controller.key_mode = mode
        self.publish()

    def path(self, controller_path):
        return self.sandbox.host_path(controller_path)

    def env(self):
        return dict(os.environ, PYTHONPATH=self.path(SITE_PACKAGES), K730_ROOT=self.root, PYTHONDONTWRITEBYTECODE="1")


class Checker:
    """The installed mode checker, run as its start script runs it, its log read line by line."""

    def __init__(self, controller, log):
        self.log = log
        self.proc = subprocess.Popen([sys.executable, controller.path(TOOLS + "/mode_checker.py"),
                                      "--root", controller.root, "--period", "0.05"],
                                     stdout=open(log, "w"), stderr=subprocess.STDOUT, env=controller.env())
        self.seen = 0

    def next_line(self):
        deadline = time.monotonic() + LINE_TIMEOUT
        while time.monotonic() < deadline:
            with open(self.log) as f:
                lines = f.read().splitlines(True)
            if len(lines) > self.seen and lines[self.seen].endswith("\n"):
                self.seen += 1
                return lines[self.seen - 1].split(" mode_checker: ", 1)[1].rstrip("\n")
            assert self.proc.poll() is None, "the mode checker ended: " + "".join(lines)
            time.sleep(0.02)
        raise AssertionError("no new line in %s within %g s" % (self.log, LINE_TIMEOUT))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        return self.proc.wait(10)


@pytest.fixture
def controller(tmp_path):
    return Controller_(tmp_path / "root")


def test_follows_the_key_switch_and_the_marker_and_rides_over_a_failing_status_script(controller, tmp_path):
    checker = Checker(controller, str(tmp_path / "mode_checker.log"))
    try:
        assert checker.next_line() == "following the key switch"
        assert checker.next_line() == "key switch teach, teach marker off"
        controller.set_key(0)
        assert checker.next_line() == "key switch auto, teach marker off"
        open(controller.path(TEACH_MARKER), "w").close()
        assert checker.next_line() == "key switch auto, teach marker on"
        controller.set_key(3)
        assert checker.next_line() == "key switch teach, teach marker on"

        # The status script fails: said once, with the script's own reason; followed again after.
        os.remove(controller.path(STATE_FILE))
        line = checker.next_line()
        assert line.startswith("status unavailable: ") and "controller state unavailable" in line, line
        time.sleep(0.3)
        controller.set_key(0)
        assert checker.next_line() == "key switch auto, teach marker on"
        os.remove(controller.path(TEACH_MARKER))
        assert checker.next_line() == "key switch auto, teach marker off"
    finally:
        status = checker.stop()
    assert checker.next_line() == "stopped"
    assert status == 0
    with open(checker.log) as f:
        assert len(f.read().splitlines()) == checker.seen, "a line for nothing that changed"


def test_once_prints_the_state_and_ends(controller):
    controller.set_key(0)
    once = subprocess.run([sys.executable, controller.path(TOOLS + "/mode_checker.py"), "--once",
                           "--root", controller.root], capture_output=True, text=True, env=controller.env(), timeout=30)
    assert (once.returncode, once.stdout) == (0, "key switch auto, teach marker off\n")
    os.remove(controller.path(STATE_FILE))
    failed = subprocess.run([sys.executable, controller.path(TOOLS + "/mode_checker.py"), "--once",
                             "--root", controller.root], capture_output=True, text=True, env=controller.env(),
                            timeout=30)
    assert failed.returncode == 1
    assert "controller state unavailable" in failed.stderr


def test_start_script_starts_one_checker_and_stops_it(controller, tmp_path):
    env = dict(controller.env(), MODE_CHECKER_LOG=str(tmp_path / "log"), MODE_CHECKER_PID=str(tmp_path / "pid"),
               MODE_CHECKER=controller.path(TOOLS + "/mode_checker.py"), MODE_CHECKER_PYTHON=sys.executable,
               MODE_CHECKER_ARGS="--root %s --period 0.05" % controller.root)
    script = controller.path("/etc/init.d/S99-mode_checker")

    def run(*args):
        return subprocess.run(["/bin/sh", script] + list(args), capture_output=True, text=True, env=env, timeout=30)

    started = run()
    assert started.returncode == 0 and "started" in started.stdout, started.stdout + started.stderr
    with open(str(tmp_path / "pid")) as f:
        pid = int(f.read())
    try:
        again = run("start")
        assert "already running (process %d)" % pid in again.stdout
        deadline = time.monotonic() + LINE_TIMEOUT
        while time.monotonic() < deadline and "key switch teach" not in open(str(tmp_path / "log")).read():
            time.sleep(0.05)
        assert "key switch teach, teach marker off" in open(str(tmp_path / "log")).read()
    finally:
        stopped = run("stop")
    assert "stopped (process %d)" % pid in stopped.stdout
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and os.path.exists("/proc/%d" % pid):
        time.sleep(0.05)
    assert not os.path.exists("/proc/%d" % pid) or open("/proc/%d/stat" % pid).read().split()[2] == "Z"
    assert not os.path.exists(str(tmp_path / "pid"))
