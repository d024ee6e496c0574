"""The stock-server fixture itself: it must start wherever the build folder lies, including under
the folders it covers with scratch file systems in the servers' namespace (/root, /home, /opt, /run)."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import real_servers_fixture  # noqa: E402

FIXTURE = os.path.join(HERE, "real_servers_fixture.py")
PYTHON = "/usr/bin/python3"


def _run(action, folder):
    return subprocess.run([PYTHON, FIXTURE, action, "--dir", folder], capture_output=True, text=True, timeout=60)


def _read(path):
    with open(path) as f:
        return f.read()


@pytest.fixture(params=["/root", "/home", "/opt", "/run", "/tmp"])
def fixture_folder(request):
    why = real_servers_fixture._why_unavailable()
    if why:
        pytest.skip(why)
    if not os.path.isdir(request.param):
        pytest.skip("%s does not exist here" % request.param)
    parent = tempfile.mkdtemp(prefix="real-servers-fixture-test.", dir=request.param)
    folder = os.path.join(parent, "build", "real-servers-fixture")
    yield folder
    _run("stop", folder)
    shutil.rmtree(parent, ignore_errors=True)


def test_servers_start_and_log_into_the_fixture_folder_wherever_it_lies(fixture_folder):
    started = _run("start", fixture_folder)
    assert started.returncode == 0, started.stdout + started.stderr
    assert not os.path.exists(os.path.join(fixture_folder, "unavailable.txt"))
    ports = json.loads(_read(os.path.join(fixture_folder, "ports.json")))

    # Each SSH server answers with the fixture's own host key...
    key_type, key_text = _read(os.path.join(fixture_folder, "ssh_host_ed25519_key.pub")).split()[:2]
    for name in ("ssh", "ssh_scp"):
        scan = subprocess.run(["ssh-keyscan", "-t", "ed25519", "-p", str(ports[name]), "127.0.0.1"],
                              capture_output=True, text=True, timeout=30)
        assert "%s %s" % (key_type, key_text) in scan.stdout, name + ": " + scan.stderr
    # ... and vsftpd greets.
    with socket.create_connection(("127.0.0.1", ports["ftp"]), timeout=10) as ftp:
        assert ftp.makefile("rb").readline().startswith(b"220")

    # The servers' logs reach the fixture folder as the host sees it, where the tests read them.
    for log, port in (("sshd_sftp.log", ports["ssh"]), ("sshd_scp.log", ports["ssh_scp"])):
        assert "Server listening on 127.0.0.1 port %d" % port in _read(os.path.join(fixture_folder, log))
    assert "CONNECT" in _read(os.path.join(fixture_folder, "vsftpd.log"))

    stopped = _run("stop", fixture_folder)
    assert stopped.returncode == 0, stopped.stdout + stopped.stderr
    assert not os.path.exists(os.path.join(fixture_folder, "credentials.ini"))
