#!/bin/sh
# Link watchdog start script: starts the watchdog for the pendant address given as $1.
# It prints one line that names the watched address.
python /opt/k730/tools/socket_checker.py "$1"
