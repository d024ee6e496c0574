#!/usr/bin/python3
"""CTest fixture of the controller simulator.

  ctest_fixture.py start --dir DIR   start the simulator (demo content, free ports) and write
                                     DIR/pendant.ini, credentials.ini, known_hosts, ports.json
  ctest_fixture.py stop --dir DIR    stop it again

The sandbox root is DIR/root (fresh at every start); the SSH host key DIR/ssh_host_ed25519_key
is kept, so the known-hosts entry stays valid across restarts."""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"
USER_PASSWORD = "k730"
ROOT_PASSWORD = "k730root"
START_TIMEOUT = 60.0


def _write(path, text, mode=0o644):
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    with os.fdopen(fd, "w") as f:
        f.write(text)
    os.chmod(tmp, mode)
    os.replace(tmp, path)


def _is_simulator(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return False
    return b"-m" in args and b"sim" in args


def _read_pid(folder):
    try:
        with open(os.path.join(folder, "sim.pid")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def stop(folder):
    pid = _read_pid(folder)
    if pid is None or not _is_simulator(pid):
        print("sim fixture: no simulator running for %s" % folder)
        return 0
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline and _is_simulator(pid):
        time.sleep(0.05)
    if _is_simulator(pid):
        os.kill(pid, signal.SIGKILL)
        print("sim fixture: simulator %d did not stop on SIGTERM and was killed" % pid)
        return 1
    os.remove(os.path.join(folder, "sim.pid"))
    print("sim fixture: simulator %d stopped" % pid)
    return 0


def _wait_ready(proc, out_path):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        with open(out_path) as f:
            line = f.readline()
        if line.endswith("\n") and line.startswith("ready "):
            return dict(item.split("=") for item in line.split()[1:])
        if proc.poll() is not None:
            raise RuntimeError("simulator exited with status %d before it was ready" % proc.returncode)
        time.sleep(0.02)
    proc.terminate()
    raise RuntimeError("simulator not ready after %d s" % START_TIMEOUT)


def start(folder):
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    stop(folder)
    root = os.path.join(folder, "root")
    shutil.rmtree(root, ignore_errors=True)
    host_key = os.path.join(folder, "ssh_host_ed25519_key")
    out_path = os.path.join(folder, "sim.out")
    credentials = os.path.join(folder, "credentials.ini")
    _write(credentials, "controller_user_password=%s\ncontroller_root_password=%s\n" % (USER_PASSWORD, ROOT_PASSWORD),
           0o600)
    with open(out_path, "w") as out, open(os.path.join(folder, "sim.log"), "w") as err:
        proc = subprocess.Popen(
            [PYTHON, "-m", "sim", "--root", root, "--demo", "--host-key", host_key,
             "--credentials", credentials],
            cwd=REPO, stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True,
            env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    ports = {name: int(value) for name, value in _wait_ready(proc, out_path).items()}
    _write(os.path.join(folder, "sim.pid"), "%d\n" % proc.pid)

    with open(host_key + ".pub") as f:
        key_type, key_text = f.read().split()[:2]
    _write(os.path.join(folder, "known_hosts"), "[127.0.0.1]:%d %s %s\n" % (ports["ssh"], key_type, key_text))
    _write(os.path.join(folder, "ports.json"), json.dumps(ports) + "\n")
    _write(os.path.join(folder, "pendant.ini"),
           "[controller]\nhost=127.0.0.1\ncommand_port=%d\nssh_port=%d\nftp_port=%d\n"
           "known_hosts=known_hosts\ncredentials_file=credentials.ini\n\n"
           "[pendant]\nplatform=desktop\nrequired_address=127.0.0.1\n\n"
           "[test]\ncontroller_is_simulator=true\n"
           % (ports["command"], ports["ssh"], ports["ftp"]))
    print("sim fixture: simulator %d ready in %s: %s" % (proc.pid, folder, json.dumps(ports)))
    return 0


def main(argv):
    p = argparse.ArgumentParser(description="Start or stop the simulator for CTest")
    p.add_argument("action", choices=("start", "stop"))
    p.add_argument("--dir", required=True, help="fixture folder (settings files, sandbox root, pid)")
    args = p.parse_args(argv)
    try:
        return start(args.dir) if args.action == "start" else stop(os.path.abspath(args.dir))
    except Exception as e:
        sys.stderr.write("sim fixture: %s\n" % e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
