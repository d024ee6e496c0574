"""The controller's shell services: exec of its commands over SSH, SFTP and SCP through asyncssh's
client (file times kept), FTP through ftplib."""
import asyncio
import ftplib
import io
import os

import asyncssh
import pytest

from conftest import USER_PASSWORD, ssh_connect

STATUS = "python /opt/k730/tools/read_position.py"


def record(ssh_run):
    result = ssh_run(STATUS)
    assert result.exit_status == 0, result.stderr
    fields = result.stdout.rstrip("\n").split(",")
    assert len(fields) == 33
    return fields


def test_status_record_has_33_fields_in_their_layouts(sim, ssh_run):
    fields = record(ssh_run)
    floats = [float(f) for f in fields[0:6] + fields[8:14]]
    assert len(floats) == 12
    assert fields[14:17] == ["0", "0", "0"]
    assert int(fields[17]) == 1  # servo on, no emergency stop
    assert int(fields[18]) == 4 << 4  # teach status, no error
    assert fields[20] == "HXK0605P" and fields[20][7] == "P"
    assert fields[22].split("-")[0].replace(".", "")[1:] == "153"
    assert (int(fields[25]) >> 5) & 3 == 3  # key switch in teach mode


@pytest.mark.parametrize("settings, field, expected", [
    ({"servo": False}, 17, 0),
    ({"estop": True}, 17, 2),
    ({"system_status": 10, "error_code": 5}, 18, (10 << 4) | (5 << 8)),
    ({"key_mode": 0}, 25, None),
    ({"alarms": {"singular": 1, "angle_limit": 1}}, 14, 1),
    ({"alarms": {"singular": 1, "angle_limit": 1}}, 16, 1),
    ({"hardware_version": 0b1010}, 27, None),
])
def test_status_record_follows_the_controller_state(sim, ssh_run, settings, field, expected):
    sim.control("set", **settings)
    fields = record(ssh_run)
    if field == 25:
        assert (int(fields[25]) >> 5) & 3 == 0
    elif field == 27:
        bits = [int(fields[24]) & 1, (int(fields[24]) >> 1) & 1, int(fields[26]) & 1, int(fields[27]) & 1]
        assert bits == [0, 1, 0, 1]
    else:
        assert int(fields[field]) == expected


def test_status_record_shows_io_words_and_the_tqw_output_word_signed(sim, ssh_run):
    sim.control("set_io", word=0, value=0x00030001)
    sim.control("set_io", word=1, value=0x000F0081)
    sim.control("set_io", word=24, value=0x80000001)
    fields = record(ssh_run)
    assert (int(fields[29]), int(fields[19]), int(fields[32])) == (0x00030001, 0x000F0081, -0x7FFFFFFF)


def test_preprocessor_reset_and_teach_marker(sim, ssh_run):
    home = sim.path("/home/k730usr")
    os.remove(os.path.join(home, "weld")) if os.path.exists(os.path.join(home, "weld")) else None
    result = ssh_run("python /opt/k730/tools/preprocessor.py 'weld'")
    assert result.stdout.split(",")[0] == "3001"
    assert os.path.exists(os.path.join(home, "weld"))
    assert ssh_run("python /opt/k730/tools/preprocessor.py 'nothere'").stdout.split(",")[0] == "3005"
    sim.control("set", system_status=10, error_code=8)
    assert ssh_run("/opt/k730/tools/reset").exit_status == 0
    assert sim.control.state()["system_status"] == 4
    sim.control("set", system_status=11, error_code=2)
    assert ssh_run("/opt/k730/tools/reset").exit_status == 1
    assert ssh_run("touch /tmp/kova_teach").exit_status == 0
    assert record(ssh_run)[30] == "/tmp/kova_teach"
    assert ssh_run("rm -f /tmp/kova_teach").exit_status == 0
    assert ssh_run("rm -f /tmp/kova_teach").exit_status == 0
    assert record(ssh_run)[30] == ""


def test_ls_lists_the_home_folder_and_reports_missing_files_on_stderr(sim, ssh_run):
    names = ssh_run("ls").stdout.split("\n")
    assert {"pick.py", "place.py", "weld.py", "pick", "place", "teach_data"} <= set(names)
    missing = ssh_run("ls /opt/k730/tools/TP_version_none", user="root")
    assert missing.exit_status == 2 and missing.stdout == "" and "No such file" in missing.stderr
    assert ssh_run("ls /opt/k730/tools/TP_version", user="root").stderr == ""


def test_quoted_arguments_arrive_unchanged_and_nothing_reaches_a_host_shell(sim, ssh_run):
    text = "a b; touch /tmp/x $(id) `id`\nline2 'q'"
    quoted = "'" + text.replace("'", "'\\''") + "'"
    assert ssh_run("echo " + quoted).stdout == text + "\n"
    assert ssh_run("ls; touch /tmp/escaped").exit_status != 0
    assert not os.path.exists(sim.path("/tmp/escaped"))
    assert ssh_run("cat ../../../../../etc/passwd").exit_status != 0
    assert ssh_run("nosuchcommand").exit_status == 127


def test_root_commands_set_the_controller_clock(sim, ssh_run):
    assert ssh_run("date -s2024.3.5-9:7:30", user="k730usr").exit_status == 1
    assert ssh_run("date -s2024.3.5-9:7:30", user="root").exit_status == 0
    assert ssh_run("/sbin/hwclock -w", user="root").exit_status == 0
    assert ssh_run("date +%Y-%m-%d-%T", user="root").stdout.startswith("2024-03-05-09:07:3")


def test_chmod_dos2unix_and_the_watchdog_script(sim, ssh_run):
    tools = sim.path("/opt/k730/tools")
    with open(os.path.join(tools, "crlf.txt"), "wb") as f:
        f.write(b"a\r\nb\r\n")
    assert ssh_run("chmod 755 /opt/k730/tools/crlf.txt", user="k730usr").exit_status == 1
    assert ssh_run("chmod 755 /opt/k730/tools/crlf.txt", user="root").exit_status == 0
    assert os.stat(os.path.join(tools, "crlf.txt")).st_mode & 0o777 == 0o755
    assert ssh_run("dos2unix /opt/k730/tools/crlf.txt", user="root").exit_status == 0
    assert open(os.path.join(tools, "crlf.txt"), "rb").read() == b"a\nb\n"
    assert ssh_run("touch -d @1600000000 /opt/k730/tools/crlf.txt", user="root").exit_status == 0
    assert os.stat(os.path.join(tools, "crlf.txt")).st_mtime == 1600000000
    assert ssh_run("chmod 755 /opt/k730/tools/socket_checker.sh", user="root").exit_status == 0
    line = ssh_run("/opt/k730/tools/socket_checker.sh 127.0.0.1", user="root").stdout
    assert line == "socket_checker: watching 127.0.0.1\n"


def test_sftp_and_scp_copy_both_ways_keeping_file_times(sim, tmp_path):
    local = tmp_path / "TP_version"
    local.write_text("1.0.4.0")
    os.utime(local, (1600000000, 1600000000))

    async def copy():
        async with ssh_connect(sim, "root") as conn:
            async with conn.start_sftp_client() as sftp:
                await sftp.put(str(local), "/opt/k730/tools/TP_version", preserve=True)
                await sftp.get("/opt/k730/tools/read_position.py", str(tmp_path / "rp.py"), preserve=True)
            await asyncssh.scp(str(local), (conn, "/opt/k730/lib/copy"), preserve=True)
            await asyncssh.scp((conn, "/opt/k730/tools/TP_version"), str(tmp_path / "back"), preserve=True)
        async with ssh_connect(sim, "k730usr") as conn:
            async with conn.start_sftp_client() as sftp:
                with pytest.raises(asyncssh.SFTPError):
                    await sftp.put(str(local), "/opt/k730/tools/evil")
    asyncio.run(copy())
    for copied in (sim.path("/opt/k730/tools/TP_version"), sim.path("/opt/k730/lib/copy"), str(tmp_path / "back")):
        assert open(copied).read() == "1.0.4.0"
        assert int(os.stat(copied).st_mtime) == 1600000000
    assert (tmp_path / "rp.py").read_bytes() == open(sim.path("/opt/k730/tools/read_position.py"), "rb").read()
    assert not os.path.exists(sim.path("/opt/k730/tools/evil"))
    kinds = {(e["channel"], e["op"]) for e in sim.control("log")["entries"] if e["channel"] in ("sftp", "scp")}
    assert {("sftp", "put"), ("sftp", "get"), ("scp", "put"), ("scp", "get")} <= kinds


def test_ftp_binary_retr_and_stor_in_the_home_folder(sim):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", sim.ports["ftp"], timeout=5)
    ftp.login("k730usr", USER_PASSWORD)
    ftp.cwd("/home/k730usr")
    data = io.BytesIO()
    ftp.retrbinary("RETR pick", data.write)
    assert data.getvalue() == open(sim.path("/home/k730usr/pick"), "rb").read()
    payload = b'{"version": 100}\r\n\x00\xff'
    ftp.storbinary("STOR uploaded", io.BytesIO(payload))
    assert open(sim.path("/home/k730usr/uploaded"), "rb").read() == payload
    with pytest.raises(ftplib.error_perm):
        ftp.retrbinary("RETR missing", io.BytesIO().write)
    with pytest.raises(ftplib.error_perm):
        ftp.storbinary("STOR /opt/k730/tools/evil", io.BytesIO(b"x"))
    ftp.quit()
    ops = [(e["op"], e["path"]) for e in sim.control("log")["entries"] if e["channel"] == "ftp"]
    assert ("get", "/home/k730usr/pick") in ops and ("put", "/home/k730usr/uploaded") in ops


def test_ftp_keeps_roots_folders_private(sim):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", sim.ports["ftp"], timeout=5)
    ftp.login("k730usr", USER_PASSWORD)
    with pytest.raises(ftplib.error_perm):
        ftp.retrbinary("RETR /etc/ssh/ssh_host_ed25519_key", io.BytesIO().write)
    ftp.quit()


def test_mv_replaces_its_target_in_one_step_within_the_account_rights(sim, ssh_run):
    home = sim.path("/home/k730usr")
    for name, content in ((".mv_target.part", b"new"), ("mv_target", b"old")):
        with open(os.path.join(home, name), "wb") as f:
            f.write(content)
    assert ssh_run("mv -f -- /home/k730usr/.mv_target.part /home/k730usr/mv_target").exit_status == 0
    assert open(os.path.join(home, "mv_target"), "rb").read() == b"new"
    assert not os.path.exists(os.path.join(home, ".mv_target.part"))
    missing = ssh_run("mv -f -- /home/k730usr/.none.part /home/k730usr/mv_target")
    assert missing.exit_status == 1 and "No such file" in missing.stderr
    assert ssh_run("mv -f -- /home/k730usr/mv_target /opt/k730/tools/mv_target").exit_status == 1
    assert os.path.exists(os.path.join(home, "mv_target"))
