"""Runs robot programs and controller tools the way the controller does: a separate Python
process in the program's folder, with the controller tools on the module path; and a
simulator of the session's own for the tools that talk to the controller's command server."""
import json
import os
import socket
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


REPO = os.path.dirname(CONTROLLER)


class Simulator(object):
    """A controller simulator of the test session's own on free loopback ports, and its control port."""

    def __init__(self, root):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-m", "sim", "--root", root], cwd=REPO, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        line = self.proc.stdout.readline().decode()
        assert line.startswith("ready "), line
        self.ports = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
        self._control = socket.create_connection(("127.0.0.1", self.ports["control"]), timeout=10)
        self._file = self._control.makefile("rwb")

    def control(self, op, **fields):
        fields["op"] = op
        self._file.write((json.dumps(fields) + "\n").encode())
        self._file.flush()
        reply = json.loads(self._file.readline())
        assert reply["ok"], reply
        return reply

    def state(self):
        return self.control("state")["state"]

    def stop(self):
        self._control.close()
        self.proc.terminate()
        return self.proc.wait(10)


@pytest.fixture(scope="session")
def simulator(tmp_path_factory):
    sim = Simulator(str(tmp_path_factory.mktemp("controller_sim")))
    yield sim
    assert sim.stop() == 0


@pytest.fixture
def sim(simulator):
    simulator.control("reset")
    return simulator
