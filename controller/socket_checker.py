#!/usr/bin/python
# -*- coding: utf-8 -*-
"""Link watchdog: started by the pendant at every start with the pendant's address, it pings the
pendant once a second from the controller and, when three pings in a row go unanswered (cable
pulled, pendant dead), stops the robot through the controller's own command channel on
127.0.0.1: abortm (end every queued motion), then servo off. A new start ends an earlier
watchdog first, so one pendant has one watchdog. It prints one line naming the address and
runs on in the background.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import json
import os
import signal
import socket
import subprocess
import sys
import time

COMMAND_HOST = "127.0.0.1"
COMMAND_PORT = 12345
ABORTM, SVSW = 21, 2          # the command channel's ids of abortm and svctrl
MISSES = 3                    # unanswered pings in a row that count as a lost pendant
PERIOD = 1.0                  # seconds between pings
PID_FILE = "/tmp/socket_checker.pid"


def ping_once(address):
    """True when the pendant answers one ping within a second."""
    with open(os.devnull, "wb") as quiet:
        return subprocess.call(["ping", "-c", "1", "-W", "1", address], stdout=quiet, stderr=quiet) == 0


def _reply(sock):
    """One reply object of the command channel, as text ("" when none came)."""
    data = b""
    depth = 0
    while True:
        chunk = sock.recv(4096)
        if not chunk:
            return data.decode("utf-8", "replace")
        for byte in bytearray(chunk):
            data += bytes(bytearray([byte]))
            if byte == ord("{"):
                depth += 1
            elif byte == ord("}"):
                depth -= 1
                if depth == 0:
                    return data.decode("utf-8", "replace")


def stop_robot(host=COMMAND_HOST, port=COMMAND_PORT, timeout=2.0):
    """abortm, then servo off, over the command channel; returns the two replies. The servo-off
    goes out even when abortm got no answer."""
    sock = socket.create_connection((host, port), timeout)
    replies = []
    try:
        for cmd, params in ((ABORTM, []), (SVSW, [0])):
            sock.sendall(json.dumps({"cmd": cmd, "params": params}).encode("utf-8"))
            try:
                replies.append(_reply(sock))
            except socket.timeout:
                replies.append("")
    finally:
        sock.close()
    return replies


def watch(address, ping=ping_once, stop=stop_robot, misses=MISSES, period=PERIOD, sleep=time.sleep):
    """Pings until `misses` pings in a row fail, then stops the robot and returns its replies."""
    missed = 0
    while missed < misses:
        missed = 0 if ping(address) else missed + 1
        if missed < misses:
            sleep(period)
    return stop()


def _end_earlier_watchdog():
    try:
        with open(PID_FILE) as f:
            pid = int(f.read().strip())
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            if b"socket_checker" in f.read():
                os.kill(pid, signal.SIGTERM)
    except (IOError, OSError, ValueError):
        pass


def _run_in_background(address):
    """Forks the watchdog off (a session of its own, no terminal); returns in the parent."""
    if os.fork() > 0:
        return
    os.setsid()
    if os.fork() > 0:
        os._exit(0)
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    with open(PID_FILE, "w") as f:
        f.write("%d\n" % os.getpid())
    try:
        watch(address)
    except Exception:
        # Without the command channel there is nothing left to stop the robot with.
        pass
    os._exit(0)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: socket_checker.py PENDANT_ADDRESS\n")
        return 2
    address = argv[1]
    try:
        socket.getaddrinfo(address, None)
    except socket.error as e:
        sys.stderr.write("socket_checker: bad pendant address %s: %s\n" % (address, e))
        return 1
    _end_earlier_watchdog()
    sys.stdout.write("socket_checker: watching %s\n" % address)
    sys.stdout.flush()
    _run_in_background(address)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
