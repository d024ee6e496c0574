"""The link watchdog stops the robot for real after three unanswered pings in a row, and not
before: the motion is aborted and the servo is off on the controller, also while the lost
pendant's connection still holds the motion permission."""
import json
import socket
import sys
import threading
import time

import pytest

from conftest import CONTROLLER

sys.path.insert(0, CONTROLLER)
import socket_checker  # noqa: E402

# Far enough that the motion still runs when the watchdog steps in (radians, 0.2 rad/s).
LONG_MOVE = [[1.5, 0.17, 1.66, 0.0, 1.31, 0.0], 0.2, 0.1, 0.1]


@pytest.mark.parametrize("answers, pings", [
    ([False, False, False], 3),
    ([True, False, False, True, False, False, False], 7),
    ([False, True, False, True, False, False, False], 7),
])
def test_stops_after_three_unanswered_pings_in_a_row(answers, pings):
    asked = []
    stopped = []

    def ping(address):
        asked.append(address)
        return answers[len(asked) - 1]

    result = socket_checker.watch("192.168.0.123", ping=ping, stop=lambda: stopped.append(True) or "stopped",
                                  sleep=lambda seconds: None)
    assert result == "stopped"
    assert len(asked) == pings
    assert stopped == [True]


class Pendant(object):
    """The pendant's command connection: takes the permission and starts a long motion."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.decoder = json.JSONDecoder()

    def call(self, cmd, params):
        self.sock.sendall(json.dumps({"cmd": cmd, "params": params}).encode())
        text = ""
        while True:
            text += self.sock.recv(4096).decode()
            try:
                reply, _ = self.decoder.raw_decode(text)
                return reply["results"]
            except ValueError:
                continue

    def start_moving(self):
        for cmd, params in ((24, []), (10, [1]), (5, LONG_MOVE)):
            assert self.call(cmd, params) == [True], cmd

    def close(self):
        self.sock.close()


def stop(sim, **options):
    return socket_checker.stop_robot("127.0.0.1", sim.ports["command"], **options)


def test_a_lost_pendant_whose_connection_is_gone_leaves_the_servo_off(sim):
    pendant = Pendant(sim.ports["command"])
    pendant.start_moving()
    assert sim.state()["queue_depth"] == 1
    pendant.close()
    done = stop(sim)
    state = sim.state()
    assert state["servo"] == 0
    assert state["queue_depth"] == 0
    assert state["permission_held"] is False
    assert done is True


def test_the_motion_stops_at_once_and_the_servo_goes_off_once_the_held_permission_is_free(sim):
    # The cable is pulled: the pendant's connection is still open and holds the permission.
    pendant = Pendant(sim.ports["command"])
    pendant.start_moving()
    result = []
    watchdog = threading.Thread(target=lambda: result.append(stop(sim, permission_wait=10.0)))
    watchdog.start()
    deadline = time.time() + 5
    while sim.state()["queue_depth"] != 0:
        assert time.time() < deadline, "abortm did not stop the motion"
        time.sleep(0.02)
    assert sim.state()["servo"] == 1  # the permission is not free yet
    before = sim.state()["joints"]
    time.sleep(0.3)
    assert sim.state()["joints"] == before, "the robot kept moving"
    pendant.close()  # the controller notices the lost connection
    watchdog.join(15)
    assert result == [True]
    assert sim.state()["servo"] == 0


def test_a_permission_that_never_comes_free_is_reported_with_the_motion_aborted(sim):
    pendant = Pendant(sim.ports["command"])
    pendant.start_moving()
    try:
        assert stop(sim, permission_wait=1.0) is False
        state = sim.state()
        assert state["queue_depth"] == 0
        assert state["servo"] == 1
    finally:
        pendant.close()


def test_a_silent_controller_does_not_hold_the_watchdog(sim):
    sim.control("silent")
    try:
        started = time.time()
        assert stop(sim, timeout=0.5, permission_wait=1.0) is False
        assert time.time() - started < 5
    finally:
        sim.control("silent", on=False)
