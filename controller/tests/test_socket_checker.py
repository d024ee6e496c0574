"""The link watchdog stops the robot, abortm then servo off over the command channel, after three
unanswered pings in a row, and not before."""
import json
import socket
import threading

import pytest

import socket_checker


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


def test_stop_robot_sends_abortm_then_servo_off():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    received = []

    def serve():
        conn, _ = server.accept()
        for _ in range(2):
            request = json.loads(conn.recv(4096).decode())
            received.append(request)
            conn.sendall(json.dumps({"cmd": request["cmd"], "results": [True]}).encode())
        conn.close()

    thread = threading.Thread(target=serve)
    thread.start()
    replies = socket_checker.stop_robot("127.0.0.1", server.getsockname()[1])
    thread.join(5)
    server.close()
    assert received == [{"cmd": 21, "params": []}, {"cmd": 2, "params": [0]}]
    assert [json.loads(r)["results"] for r in replies] == [[True], [True]]
