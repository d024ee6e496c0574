"""Shared fixtures of the simulator tests: one simulator process (demo content, free ports) for
the session, reset to its start state before every test, and small clients for its ports."""
import json
import os
import socket
import subprocess
import sys
import time
import warnings

import pytest

warnings.filterwarnings("ignore", message=".*has been deprecated", module="asyncssh.*")


def pytest_configure(config):
    # asyncssh imports ciphers that the cryptography package marks deprecated.
    config.addinivalue_line("filterwarnings", "ignore:.*has been deprecated")

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
USER_PASSWORD, ROOT_PASSWORD = "k730", "k730root"


class CommandClient:
    """A plain socket client of the command server (one request, one reply)."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.decoder = json.JSONDecoder()
        self.pending = ""

    def send(self, cmd, params=()):
        self.sock.sendall(json.dumps({"cmd": cmd, "params": list(params)}).encode())

    def reply(self):
        while True:
            text = self.pending.lstrip()
            if text:
                try:
                    value, end = self.decoder.raw_decode(text)
                    self.pending = text[end:]
                    return value
                except ValueError:
                    pass
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("command connection closed")
            self.pending += chunk.decode()

    def call(self, cmd, *params):
        self.send(cmd, params)
        answer = self.reply()
        assert answer["cmd"] == cmd, answer
        return answer["results"]

    def close(self):
        self.sock.close()


class ControlClient:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.file = self.sock.makefile("rwb")

    def __call__(self, op, **fields):
        fields["op"] = op
        self.file.write((json.dumps(fields) + "\n").encode())
        self.file.flush()
        reply = json.loads(self.file.readline())
        assert reply["ok"], reply
        return reply

    def state(self):
        return self("state")["state"]


class Simulator:
    def __init__(self, root):
        self.root = root
        self.proc = subprocess.Popen(
            [sys.executable if sys.executable == "/usr/bin/python3" else "/usr/bin/python3", "-m", "sim",
             "--root", root, "--demo"],
            cwd=REPO, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1", SIM_USER_PASSWORD=USER_PASSWORD,
                     SIM_ROOT_PASSWORD=ROOT_PASSWORD))
        line = self.proc.stdout.readline().decode()
        assert line.startswith("ready "), line
        self.ports = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
        self.control = ControlClient(self.ports["control"])
        self.clients = []

    def command(self):
        client = CommandClient(self.ports["command"])
        self.clients.append(client)
        return client

    def path(self, controller_path):
        return os.path.join(self.root, controller_path.lstrip("/"))

    def stop(self):
        self.proc.terminate()
        return self.proc.wait(10)


@pytest.fixture(scope="session")
def simulator(tmp_path_factory):
    sim = Simulator(str(tmp_path_factory.mktemp("controller")))
    yield sim
    assert sim.stop() == 0


@pytest.fixture
def sim(simulator):
    simulator.control("reset")
    yield simulator
    for client in simulator.clients:
        client.close()
    simulator.clients = []


def wait_until(predicate, timeout=5.0, step=0.01):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False


def ssh_connect(simulator, user="k730usr", password=None):
    """An asyncssh connection that checks the simulator's host key."""
    import asyncssh
    key = asyncssh.read_public_key(simulator.path("/etc/ssh/ssh_host_ed25519_key.pub"))
    if password is None:
        password = ROOT_PASSWORD if user == "root" else USER_PASSWORD
    return asyncssh.connect("127.0.0.1", simulator.ports["ssh"], username=user, password=password,
                            known_hosts=([key], [], []))


@pytest.fixture
def ssh_run(sim):
    import asyncio

    def run(command, user="k730usr"):
        async def go():
            async with ssh_connect(sim, user) as conn:
                return await conn.run(command)
        return asyncio.run(go())
    return run
