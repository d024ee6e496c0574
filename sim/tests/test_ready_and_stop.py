"""Start-up line and a clean stop on SIGTERM."""
import re
import signal
import subprocess

from conftest import REPO


def test_prints_one_ready_line_and_stops_on_sigterm(tmp_path):
    proc = subprocess.Popen(["/usr/bin/python3", "-m", "sim", "--root", str(tmp_path)], cwd=REPO,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    line = proc.stdout.readline().decode()
    assert re.match(r"^ready command=\d+ ssh=\d+ ftp=\d+ control=\d+\n$", line)
    proc.send_signal(signal.SIGTERM)
    assert proc.wait(10) == 0
    assert proc.stdout.read() == b""
    assert (tmp_path / "opt/k730/tools/read_position.py").exists()
    assert (tmp_path / "etc/ssh/ssh_host_ed25519_key").exists()
