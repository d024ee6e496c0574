#!/usr/bin/python
# -*- coding: utf-8 -*-
# K730-SIMULATOR-STAND-IN: records the address and stops nothing; never for a real controller.
"""Link watchdog, simulator version. On a real controller it keeps pinging the pendant and
stops the robot when the pendant stops answering. The simulated controller has no cable to
lose, so this version only checks the address, records it in /tmp/socket_checker.addr and
prints one line naming it.

Runs on Python 2.7 and 3: no f-strings, annotations or keyword-only arguments."""
import socket
import sys

import k730sys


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
    with open(k730sys.controller_path("/tmp/socket_checker.addr"), "w") as f:
        f.write(address + "\n")
    sys.stdout.write("socket_checker: watching %s\n" % address)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
