#!/usr/bin/python
# -*- coding: utf-8 -*-
"""Link watchdog: started by the pendant at every start with the pendant's address, it pings the
pendant once a second from the controller and, when three pings in a row go unanswered (cable
pulled, pendant dead), stops the robot through the controller's own command channel on
127.0.0.1: abortm (end every queued motion; it needs no permission), then it takes the motion
permission, switches the servo off (svctrl 2) and gives the permission back. A new start ends
an earlier watchdog first, so one pendant has one watchdog. It prints one line naming the
address and runs on in the background.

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
ACQ_PERMISSION, REL_PERMISSION = 24, 25
SERVO_OFF = 2                 # svctrl's value for servo off
REPLY_TIMEOUT = 2.0           # seconds for a whole reply
PERMISSION_WAIT = 30.0        # seconds to keep asking for the permission the lost pendant held
PERMISSION_RETRY = 0.5        # seconds between two asks
MISSES = 3                    # unanswered pings in a row that count as a lost pendant
PERIOD = 1.0                  # seconds between pings
PID_FILE = "/tmp/socket_checker.pid"


def ping_once(address):
    """True when the pendant answers one ping within a second."""
    with open(os.devnull, "wb") as quiet:
        return subprocess.call(["ping", "-c", "1", "-W", "1", address], stdout=quiet, stderr=quiet) == 0


class Channel(object):
    """One connection to the command server: a request, then its whole reply within a deadline."""

    def __init__(self, host, port, timeout):
        self.timeout = timeout
        self.sock = socket.create_connection((host, port), timeout)
        self.pending = ""
        self.decoder = json.JSONDecoder()

    def close(self):
        self.sock.close()

    def call(self, cmd, params):
        """The reply's results list, or None when no reply to `cmd` came in time."""
        self.sock.sendall(json.dumps({"cmd": cmd, "params": params}).encode("ascii"))
        deadline = time.time() + self.timeout
        while True:
            reply = self._next_reply(deadline)
            if reply is None:
                return None
            if isinstance(reply, dict) and reply.get("cmd") == cmd and isinstance(reply.get("results"), list):
                return reply["results"]
            # A reply to something else (the connection is fresh, so nothing of ours): skip it.

    def _next_reply(self, deadline):
        while True:
            text = self.pending.lstrip()
            if text:
                try:
                    value, end = self.decoder.raw_decode(text)
                    self.pending = text[end:]
                    return value
                except ValueError:
                    if len(text) > 65536:
                        self.pending = ""
                        return None
            left = deadline - time.time()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                return None
            if not chunk:
                return None
            self.pending += chunk.decode("utf-8", "replace")


def _done(results):
    return bool(results) and results[0] is True


def stop_robot(host=COMMAND_HOST, port=COMMAND_PORT, timeout=REPLY_TIMEOUT, permission_wait=PERMISSION_WAIT,
               sleep=time.sleep):
    """Stops the robot over the command channel: abortm, then the motion permission, servo off
    and the permission given back. The permission is still held by the lost pendant's
    connection until the controller notices that connection is gone, so it is asked again for
    up to `permission_wait` seconds, each time after another abortm. True once the servo is
    off; False when it could not be switched off (the motion is aborted all the same)."""
    channel = Channel(host, port, timeout)
    try:
        channel.call(ABORTM, [])
        deadline = time.time() + permission_wait
        while not _done(channel.call(ACQ_PERMISSION, [])):
            if time.time() >= deadline:
                return False
            sleep(PERMISSION_RETRY)
            channel.call(ABORTM, [])
        servo_off = _done(channel.call(SVSW, [SERVO_OFF]))
        channel.call(REL_PERMISSION, [])
        return servo_off
    finally:
        channel.close()


def watch(address, ping=ping_once, stop=stop_robot, misses=MISSES, period=PERIOD, sleep=time.sleep):
    """Pings until `misses` pings in a row fail, then stops the robot and returns what stop says."""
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
